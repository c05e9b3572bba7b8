#pragma once

// The Exif tag dictionary and the value formatter: tag numbers to Japanese labels, plain value
// texts to what the picture information dialog shows after the "=". No Qt; all texts UTF-8.
//
// A value text is what the reader makes of an entry's values: decimal numbers (rationals as
// "n/d") separated by ",", UNDEFINED bytes as two upper-case hexadecimal digits separated by
// ",", ASCII bytes one character each (code 0 … 255, terminating NUL included), FLOAT and
// DOUBLE as the empty text. The value bytes are the entry's value exactly as stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tapestra {

using ExifBytes = std::span<const std::uint8_t>;

// How texts without a recognised character code are decoded, and whether the free-text tags
// are decoded at all; set by the caller for each analysis.
struct ExifSettings {
  // "JIS", "UNICODE", "UTF8", "EUC"; anything else means Shift_JIS (code page 932).
  std::string TranscodeFm = "UTF8";
  // ImageDescription, Artist, Copyright and CameraOwnerName decoded from their bytes with
  // GetString (true) or taken one character per byte (false).
  bool Ambiguous = true;
};

// The byte order of the file's TIFF header, which the reader finds (not a choice of the
// caller); UTF-16 text without a byte-order mark follows it.
enum class ByteOrder { Little, Big };

// Label sources "EnglishName(日本語名)" of the 0th, 1st and Exif IFDs, the GPS IFD and the
// Interoperability IFD. An unknown tag gives "$" and its number in upper-case hexadecimal (at
// least 4 digits, 2 for GPS), which the reader takes as "not shown".
std::string SetID(std::uint16_t tag);
std::string SetGPSID(std::uint16_t tag);
std::string SetIntID(std::uint16_t tag);

// Display texts of one entry's value. nullopt when the value text is not of the form the tag's
// rule needs (letters where a number belongs, a division by zero, a number too large); the
// caller then shows the plain value text.
std::optional<std::string> SetData(std::uint16_t tag, const std::string& text, ExifBytes raw,
                                   const ExifSettings& settings, ByteOrder order);
std::optional<std::string> SetGPSData(std::uint16_t tag, const std::string& text, ExifBytes raw,
                                      const ExifSettings& settings, ByteOrder order);
std::optional<std::string> SetIntData(std::uint16_t tag, const std::string& text);

// Decodes text that may begin with an 8-byte character code ("ASCII", "JIS", "UNICODE", eight
// NUL bytes); other text, and text of 8 bytes or fewer, is decoded whole by TranscodeFm. NUL
// bytes become NUL characters; nothing is trimmed. Where UTF-8 is expected (TranscodeFm "UTF8",
// the UTF-8 form of "UNICODE") or "ASCII" text holds bytes above 0x7F, bytes that are not valid
// UTF-8 are read as Shift_JIS: Japanese cameras and editors write that under any label.
std::string GetString(ExifBytes bytes, const ExifSettings& settings, ByteOrder order);

// "n/d" as a number. RationalToFloat takes both parts' low 32 bits unsigned and gives 0 when a
// part is 0 or 0xFFFFFFFF; SRationalToFloat takes them signed and gives 0 when a part is 0.
std::optional<double> RationalToFloat(std::string_view text);
std::optional<double> SRationalToFloat(std::string_view text);

// An APEX aperture value as an f-number to one decimal; 0 when it cannot be computed.
double Apex(double x);

// The general number format: up to 15 significant digits, no trailing zeros, a point as the
// decimal separator, plain for magnitudes from 0.00001 below 10^15, else "1.5E-7", "2E20".
std::string FormatNumber(double value);

// Without leading and trailing blanks and control characters (codes up to 32).
std::string_view TrimControls(std::string_view text);

}  // namespace tapestra
