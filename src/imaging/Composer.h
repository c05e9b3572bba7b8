#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bitmap24.h"
#include "base/Colour.h"
#include "base/Rounding.h"
#include "core/Interfaces.h"
#include "core/Settings.h"
#include "imaging/PreparedChange.h"
#include "platform/desktop/Desktop.h"

namespace tapestra {

// Sizes and positions of the two compositions, worked out before any pixel is touched so
// that a picture too narrow or too flat to scale (a side rounding to 0 pixels) is refused
// before anything is written.
struct StretchBlurGeometry {
  int screenWidth = 0, screenHeight = 0;  // the blurred background, SW × SH
  int fitWidth = 0, fitHeight = 0;        // the sharp picture fitted into the screen
  int x = 0, y = 0;                       // where the fitted picture is drawn
};
struct StretchTileGeometry {
  int tileWidth = 0, tileHeight = 0;
  int fitWidth = 0, fitHeight = 0;  // the picture fitted into one tile
  int x = 0, y = 0;
};
// False when a size comes out below 1 pixel (or the screen has no size).
bool PlanStretchBlur(int width, int height, int screenWidth, int screenHeight,
                     StretchBlurGeometry& plan);
bool PlanStretchTile(int width, int height, int screenWidth, int screenHeight,
                     StretchTileGeometry& plan);

// Turns one picture file into the desktop wallpaper: hands the file itself to the desktop
// with a placement, or composes "_WallPaper.bmp" (blurred margins or one tile) and hands
// that over. Reads and writes the wallpaper fields of the settings model.
class WallpaperComposer {
 public:
  WallpaperComposer(Settings& settings, Desktop& desktop)
      : settings_(settings), desktop_(desktop) {}

  // True when the desktop accepted the change. A composed style on monitors of different sizes
  // goes the way of ChangeWallpapers with this one picture, so each monitor gets it made for
  // its own size (where the desktop shows a picture per monitor).
  bool ChangeWallpaper(const std::string& FileName);
  // Each monitor its own picture: files[i] goes to the i-th monitor in reading order (the
  // files repeat when there are fewer), composed for that monitor's own pixels as
  // ChangeWallpaper composes for the primary one, and the desktop is given them in one go.
  // With one monitor this is ChangeWallpaper(files[0]). The wallpaper fields of the settings
  // end as the primary monitor's picture leaves them. A monitor whose picture cannot be made
  // (missing, undecodable, too narrow to fit) keeps only its colour. True when some monitor
  // got a picture and the desktop accepted them; monitors of one size showing one picture share
  // its composition.
  bool ChangeWallpapers(const std::vector<std::string>& files);
  // ChangeWallpaper for a file that exists and whose header a decoder reads; for any other the
  // desktop is not touched at all (a handed-over file would show as a blank desktop), and the
  // result says why. A change that fails for a picture that then does not decode (damage
  // behind a sound header) is Unreadable too, not Refused.
  ChangeResult ChangeWallpaperIfReadable(const std::string& FileName);
  // Missing or Unreadable for a file ChangeWallpaperIfReadable would not show; else nothing.
  static std::optional<ChangeResult> WhyNotShowable(const std::string& FileName);

  // The file the last change handed to the desktop (for the primary monitor when each monitor
  // got its own): the picture itself or our composition of it.
  const std::string& HandedFile() const { return handedFile_; }

  // Replaces BMP by the screen-size composition: the picture fitted into the screen over a
  // blurred, contrast-reduced stretch of itself. False (BMP unchanged) when the picture
  // cannot be fitted.
  bool StretchBlur(Bitmap24& BMP);
  // Replaces BMP by one tile of a whole-number tiling of the screen, the picture fitted and
  // centred on BackgroundColor. False (BMP unchanged) when the picture cannot be fitted.
  bool StretchTile(Bitmap24& BMP);

  // The last change showed nothing because the picture could not be decoded (not because the
  // desktop refused it).
  bool LastPictureUndecodable() const { return undecodable_; }

  // Writes the desktop's placement values: tens of WallPaperStyle are the placement style,
  // units the tile switch.
  bool ChangeWallpaperStyle(std::int32_t WallPaperStyle, std::int32_t nX, std::int32_t nY);
  TColor GetBackground();
  bool ChangeBackground(TColor BGColor);

  // The blurred-margin style of a JPEG is composed while it is decoded, in row bands on two
  // threads, without ever holding the whole decoded picture. Off: always the step-by-step
  // path (tests compare the two).
  void setFastPipeline(bool on) { fastPipeline_ = on; }

  // A flag that turns true makes the composition give up at its next decoding step, as for a
  // picture that cannot be decoded (for work that is no longer wanted).
  void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

  // What shapes the change that ChangeWallpaper (perMonitor false, one file) or ChangeWallpapers
  // would make now.
  ChangeKey KeyFor(const std::vector<std::string>& files, bool perMonitor);
  // Shows a change composed ahead of time: its compositions take their places beside
  // OriginalFile and the desktop gets the calls the change made, as it would have made them.
  // The desktop's answer; nothing when a composition could not be put in place (the change is
  // then to be made at once).
  std::optional<bool> ShowPrepared(const PreparedChange& prepared);

  // Removes what earlier runs left in the data folder: compositions half-written when the
  // program was killed, and the compositions of monitors beyond those there are now. At start;
  // each change sweeps after itself.
  void SweepLeftovers();

 private:
  // One monitor's share of a change of several: composed as for a desktop of that one monitor,
  // into its own file. Nothing when the picture cannot be made for that monitor.
  std::optional<MonitorWallpaper> ComposeForMonitor(const Monitor& monitor, std::size_t index,
                                                    const std::string& file, TColor colour,
                                                    Settings& own);
  // With several monitors of different sizes, a composed style is made for each monitor's own
  // size even when one picture goes to all.
  bool ComposesPerMonitor(const std::vector<Monitor>& monitors) const;
  // Removes the compositions of this change's folder that no monitor shows now, and what a
  // killed write left.
  void SweepAfterChange(const std::vector<std::string>& inUse);
  // The decoded picture for a composition: see-through parts over the background colour, as the
  // desktop shows them around a picture it is handed.
  void DecodeForComposition(const std::string& FileName, Bitmap24& bmp, bool decoded);
  bool StretchBlurOnScreen(Bitmap24& BMP, ScreenSize screen);
  bool StretchTileOnScreen(Bitmap24& BMP, ScreenSize screen);
  bool AutomaticStyle(const std::string& FileName, Bitmap24& bmp, bool decoded);
  // ChangeWallpaper for the primary monitor's size: the desktop places the one picture.
  bool ChangeOnScreen(const std::string& FileName);
  // The background colour from the picture's corners, when a colour mode asks.
  void TakeBackgroundFromPicture(const Bitmap24& bmp);
  bool ColourFromPicture() const;
  bool SaveAndSet(const Bitmap24& bmp);
  // Hands the picture file itself to the desktop, or an upright copy of a photo stored
  // sideways (not every desktop honours the Exif orientation). bmp is the picture when it is
  // already decoded (upright), else empty.
  bool HandOverFile(const std::string& FileName, const Bitmap24& bmp);

  Settings& settings_;
  Desktop& desktop_;
  bool fastPipeline_ = true;
  const std::atomic<bool>* cancel_ = nullptr;
  bool Cancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }
  // A monitor's share of a change of several: the change as a whole sweeps.
  bool sweeps_ = true;
  // The last change failed because the picture could not be decoded, not because the desktop
  // refused it.
  bool undecodable_ = false;
  std::string handedFile_;
};

}  // namespace tapestra
