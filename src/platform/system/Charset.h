#pragma once

// Character-set conversion for text found inside files (Exif comments and descriptions). The
// result is always UTF-8; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tapestra {

enum class Charset {
  Ascii,      // 7-bit; bytes above 0x7F cannot be decoded
  Latin1,     // every byte is the character of the same code (U+0000 … U+00FF)
  Iso2022Jp,  // the Japanese mail and Exif "JIS" code, with its half-width katakana
  EucJp,
  ShiftJis,  // with the vendor extensions of code page 932
  Utf8,
  // Text whose character set nobody named: UTF-8 when the bytes are valid UTF-8, else Shift_JIS
  // (code page 932), the two a Japanese picture file most likely holds.
  Utf8OrShiftJis,
  Utf16Le,
  Utf16Be,
};

// Decodes size bytes of text in the given character set, appending UTF-8 to out. NUL bytes
// become NUL characters; bytes that cannot be decoded each give U+FFFD (for UTF-8 one U+FFFD
// for each maximal ill-formed subsequence, as the Unicode standard recommends; an odd trailing
// byte of UTF-16 also gives U+FFFD). False, with nothing appended, only when the system has no
// converter for the character set.
bool DecodeText(Charset charset, const std::uint8_t* data, std::size_t size, std::string& out);

// The same for text that must be valid in its character set: false, with nothing appended,
// when any byte cannot be decoded (or the system has no converter for it).
bool DecodeTextExactly(Charset charset, const std::uint8_t* data, std::size_t size,
                       std::string& out);

// The code point as UTF-8; surrogates and values above U+10FFFF give U+FFFD.
void AppendUtf8(std::uint32_t codePoint, std::string& out);

namespace charset_detail {
// The system's converter for the Japanese code sets (Iso2022Jp, EucJp, ShiftJis); one
// implementation per operating system.
bool DecodeWithSystem(Charset charset, const std::uint8_t* data, std::size_t size,
                      std::string& out);
}  // namespace charset_detail

}  // namespace tapestra
