#pragma once

// The JPEG and TIFF structure reader: a whole picture file held in memory in, a text dump out.
// No Qt; all texts UTF-8.
//
// For a JPEG the dump holds the Exif entries the dictionary knows, grouped by IFD ("<< 0th IFD
// >>", "<< Exif IFD >>", "<< GPS IFD >>", "<< Interoperability IFD >>", "<< 1st IFD >>"), each
// line "label=value"; the JPEG comments behind the Exif segment; and a trace of the marker
// segments with their file addresses. Other files get a one-line diagnosis from their first
// two bytes. An item may contain line breaks (CR LF) and NUL characters.
//
// Every read is checked against the file's bytes, each IFD is entered at most once and nesting
// is bounded, and the whole analysis reads at most kMaxExifEntries entries and
// kMaxExifValueBytes value bytes, so a crafted file costs little time and memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Rounding.h"
#include "exif/ExifDetails.h"

namespace tapestra {

// One IFD entry as read.
struct IFDRec {
  std::uint16_t ID = 0;
  std::uint16_t DataType = 0;  // TIFF field type 1 … 12
  std::uint32_t Count = 0;
  std::uint32_t Offset = 0;       // the value field: the value itself (≤ 4 bytes) or its offset
  std::vector<std::uint8_t> Raw;  // the values as stored, only whole values inside the file
  std::uint16_t IDX = 0;
};

inline constexpr std::size_t kMaxExifEntries = 16384;
inline constexpr std::size_t kMaxExifValueBytes = std::size_t{1} << 20;
// The 0th IFD is level 1; a real file goes 0th → Exif → Interoperability.
inline constexpr int kMaxIfdDepth = 8;

// Appends the dump of the file's bytes to ExifStrings (an Exif segment first empties it).
// True when the file starts with the JPEG start-of-image marker; false, with the one-line
// diagnosis appended, for any other file.
bool AnalyzeExif(const std::uint8_t* FmStream, std::size_t size, const ExifSettings& settings,
                 std::vector<std::string>& ExifStrings);

// The dump of an Exif block held as a bare TIFF structure (from its "II" or "MM" header on), as
// HEIF files keep it: the IFD sections as for a JPEG, without a marker trace. ExifStrings is
// replaced; false when the bytes are no TIFF structure or hold no entry the dictionary knows.
bool AnalyzeExifTiff(const std::uint8_t* tiff, std::size_t size, const ExifSettings& settings,
                     std::vector<std::string>& ExifStrings);

// Size in bytes of one value of a TIFF field type; 0 for an unknown type.
std::uint32_t DataLength(std::uint16_t dataType);

// The value text of an entry: its whole values in Raw, decoded with the file's byte order.
std::string ReadData(const IFDRec& entry, bool bigEndian);

}  // namespace tapestra
