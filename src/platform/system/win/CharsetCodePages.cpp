// The Japanese code sets through the Windows code-page converters: 932 (Shift_JIS with the NEC
// and IBM extensions), 20932 (EUC-JP) and 50220 (ISO-2022-JP with half-width katakana).
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/system/Charset.h"
#include "platform/system/win/WideText.h"

namespace tapestra::charset_detail {

namespace {

constexpr UINT kShiftJis = 932;
constexpr UINT kEucJp = 20932;
constexpr UINT kIso2022Jp = 50220;

// One character of the code page, or nothing when these bytes are not one.
bool DecodeOne(UINT codePage, const std::uint8_t* data, int length, std::string& out) {
  wchar_t wide[4];
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                    reinterpret_cast<const char*>(data), length, wide, 4);
  if (n <= 0) return false;
  out += Narrow(wide, static_cast<std::size_t>(n));
  return true;
}

// A text in a stateless code page. Where the converter refuses the whole, the text is taken
// one character at a time (one to three bytes) so that each byte that starts no character gives
// one U+FFFD and the rest still decodes, as the POSIX converter does.
void DecodeStateless(UINT codePage, const std::uint8_t* data, std::size_t size, std::string& out) {
  const int n =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(data),
                          static_cast<int>(size), nullptr, 0);
  if (n > 0) {
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(data),
                        static_cast<int>(size), wide.data(), n);
    out += Narrow(wide);
    return;
  }
  std::size_t i = 0;
  while (i < size) {
    int length = 1;
    const int longest = static_cast<int>(std::min<std::size_t>(3, size - i));
    while (length <= longest && !DecodeOne(codePage, data + i, length, out)) ++length;
    if (length > longest) {
      AppendUtf8(0xFFFD, out);
      length = 1;
    }
    i += static_cast<std::size_t>(length);
  }
}

// ISO-2022-JP read by its escape sequences, for systems whose converters lack code page 50220
// (Wine): ESC ( B ASCII, ESC ( J JIS Roman, ESC ( I half-width katakana, ESC $ @ and ESC $ B
// JIS X 0208, whose byte pairs are EUC-JP's with the high bits cleared.
void DecodeIso2022Jp(const std::uint8_t* data, std::size_t size, std::string& out) {
  enum class Set { Ascii, Roman, Katakana, Kanji } set = Set::Ascii;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t b = data[i];
    if (b == 0x1B && i + 2 < size) {
      const std::uint8_t a = data[i + 1], c = data[i + 2];
      std::optional<Set> next;
      if (a == '(' && c == 'B') next = Set::Ascii;
      if (a == '(' && c == 'J') next = Set::Roman;
      if (a == '(' && c == 'I') next = Set::Katakana;
      if (a == '$' && (c == '@' || c == 'B')) next = Set::Kanji;
      if (next) {
        set = *next;
        i += 3;
        continue;
      }
    }
    if (b == '\r' || b == '\n' || b >= 0x80 || b < 0x21 || set == Set::Ascii) {
      // Controls and spaces in any set; bytes above 0x7F belong to no set.
      if (b >= 0x80 || b == 0x1B) {
        AppendUtf8(0xFFFD, out);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    switch (set) {
      case Set::Roman:
        AppendUtf8(b == 0x5C ? 0x00A5 : b == 0x7E ? 0x203E : b, out);
        ++i;
        break;
      case Set::Katakana:
        AppendUtf8(b <= 0x5F ? 0xFF61 + (b - 0x21) : 0xFFFD, out);
        ++i;
        break;
      case Set::Kanji: {
        const std::uint8_t euc[2] = {
            static_cast<std::uint8_t>(b | 0x80),
            static_cast<std::uint8_t>(i + 1 < size ? data[i + 1] | 0x80 : 0)};
        if (i + 1 >= size || data[i + 1] < 0x21 || data[i + 1] > 0x7E ||
            !DecodeOne(kEucJp, euc, 2, out)) {
          AppendUtf8(0xFFFD, out);
          if (i + 1 >= size) return;  // a pair cut off by the end of the text
        }
        i += 2;
        break;
      }
      case Set::Ascii:
        break;
    }
  }
}

}  // namespace

bool DecodeWithSystem(Charset charset, const std::uint8_t* data, std::size_t size,
                      std::string& out) {
  switch (charset) {
    case Charset::ShiftJis:
      if (!IsValidCodePage(kShiftJis)) return false;
      DecodeStateless(kShiftJis, data, size, out);
      return true;
    case Charset::EucJp:
      if (!IsValidCodePage(kEucJp)) return false;
      DecodeStateless(kEucJp, data, size, out);
      return true;
    case Charset::Iso2022Jp:
      if (size == 0) return true;
      if (IsValidCodePage(kIso2022Jp)) {
        // A stateful code page: no MB_ERR_INVALID_CHARS, the converter replaces what it cannot
        // read itself.
        const char* in = reinterpret_cast<const char*>(data);
        const int n = MultiByteToWideChar(kIso2022Jp, 0, in, static_cast<int>(size), nullptr, 0);
        if (n > 0) {
          std::wstring wide(static_cast<std::size_t>(n), L'\0');
          MultiByteToWideChar(kIso2022Jp, 0, in, static_cast<int>(size), wide.data(), n);
          out += Narrow(wide);
          return true;
        }
      }
      if (!IsValidCodePage(kEucJp)) return false;
      DecodeIso2022Jp(data, size, out);
      return true;
    default:
      return false;
  }
}

}  // namespace tapestra::charset_detail
