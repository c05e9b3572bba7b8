#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Colour.h"
#include "base/ResizeMode.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/RecordingDesktop.h"

namespace tapestra {

// A file as it was when it was read: another size or time of writing is another picture.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t written = 0;  // the file system's own time unit
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// Nothing for a file that does not exist or cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& fileName);

// Everything that shapes what a change hands to the desktop, apart from the pictures' bytes:
// a change made ahead of time is shown only while its key still holds.
struct ChangeKey {
  std::vector<std::string> files;
  bool perMonitor = false;  // each monitor its own picture (ChangeWallpapers)
  std::vector<std::optional<FileStamp>> stamps;
  std::vector<Monitor> monitors;
  bool picturePerMonitor = true;
  // What a monitor left without a picture keeps; read only where there are several monitors.
  TColor desktopColour = 0;
  int styleNo = 0;
  int wallPaperStyle = 0;
  TResizeMode resizeMode = TResizeMode::rmBilinear;
  bool backgroundSingle = true, backgroundBright = false, backgroundDark = false,
       backgroundAverage = false;
  TColor backgroundColor = 0;  // fills tiles and shows through transparent pictures
  std::string composedFile;
  bool fastPipeline = true;
  friend bool operator==(const ChangeKey&, const ChangeKey&) = default;
};

// A change composed ahead of time: its compositions wait in `folder`, under the names the
// change gives them, until it is shown.
struct PreparedChange {
  ChangeKey key;
  std::vector<DesktopCall> calls;
  std::string folder;
  std::string handedFile;
  // What the change leaves in the settings.
  TColor backgroundColor = 0;
  std::uint8_t wallPaperStyle = 0;
};

}  // namespace tapestra
