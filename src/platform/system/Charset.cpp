#include "platform/system/Charset.h"

namespace tapestra {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// UTF-8 with "maximal subparts" replaced: a lead byte and the continuation bytes that could
// still complete it form one ill-formed unit and give one U+FFFD; the byte that breaks the
// sequence is read again as the start of the next one. False when anything was replaced.
bool DecodeUtf8(const std::uint8_t* d, std::size_t n, std::string& out) {
  bool wellFormed = true;
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = d[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    std::uint32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      cp = b & 0x0F;
      if (b == 0xE0) low = 0xA0;   // overlong
      if (b == 0xED) high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      cp = b & 0x07;
      if (b == 0xF0) low = 0x90;   // overlong
      if (b == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      AppendUtf8(kReplacement, out);
      wellFormed = false;
      ++i;
      continue;
    }
    int k = 1;
    for (; k < length; ++k) {
      if (i + k >= n) break;
      const std::uint8_t c = d[i + k];
      const std::uint8_t lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
      if (c < lo || c > hi) break;
      cp = cp << 6 | (c & 0x3F);
    }
    if (k == length) {
      AppendUtf8(cp, out);
    } else {
      AppendUtf8(kReplacement, out);
      wellFormed = false;
    }
    i += k;
  }
  return wellFormed;
}

void DecodeUtf16(const std::uint8_t* d, std::size_t n, bool bigEndian, std::string& out) {
  auto unit = [&](std::size_t at) -> std::uint32_t {
    return bigEndian ? (d[at] << 8 | d[at + 1]) : (d[at] | d[at + 1] << 8);
  };
  std::size_t i = 0;
  while (i + 1 < n) {
    const std::uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      const std::uint32_t v = unit(i);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
        i += 2;
        continue;
      }
    }
    AppendUtf8(u, out);  // a lone surrogate comes out as U+FFFD
  }
  if (i < n) AppendUtf8(kReplacement, out);
}

// Even length, and every surrogate in a pair.
bool WellFormedUtf16(const std::uint8_t* d, std::size_t n, bool bigEndian) {
  if (n % 2 != 0) return false;
  bool highPending = false;
  for (std::size_t i = 0; i < n; i += 2) {
    const std::uint32_t u = bigEndian ? (d[i] << 8 | d[i + 1]) : (d[i] | d[i + 1] << 8);
    const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
    if (low != highPending) return false;
    highPending = high;
  }
  return !highPending;
}

}  // namespace

void AppendUtf8(std::uint32_t cp, std::string& out) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool DecodeText(Charset charset, const std::uint8_t* data, std::size_t size, std::string& out) {
  switch (charset) {
    case Charset::Ascii:
      for (std::size_t i = 0; i < size; ++i) {
        AppendUtf8(data[i] < 0x80 ? data[i] : kReplacement, out);
      }
      return true;
    case Charset::Latin1:
      for (std::size_t i = 0; i < size; ++i) AppendUtf8(data[i], out);
      return true;
    case Charset::Utf8:
      DecodeUtf8(data, size, out);
      return true;
    case Charset::Utf8OrShiftJis: {
      std::string utf8;
      // Without a Shift_JIS converter the UTF-8 reading, marks and all, is still the better one.
      if (!DecodeUtf8(data, size, utf8) &&
          charset_detail::DecodeWithSystem(Charset::ShiftJis, data, size, out)) {
        return true;
      }
      out += utf8;
      return true;
    }
    case Charset::Utf16Le:
    case Charset::Utf16Be:
      DecodeUtf16(data, size, charset == Charset::Utf16Be, out);
      return true;
    case Charset::Iso2022Jp:
    case Charset::EucJp:
    case Charset::ShiftJis:
      return charset_detail::DecodeWithSystem(charset, data, size, out);
  }
  return false;
}

bool DecodeTextExactly(Charset charset, const std::uint8_t* data, std::size_t size,
                       std::string& out) {
  std::string text;
  bool exact = true;
  switch (charset) {
    case Charset::Ascii:
      for (std::size_t i = 0; i < size && exact; ++i) exact = data[i] < 0x80;
      if (exact) text.assign(reinterpret_cast<const char*>(data), size);
      break;
    case Charset::Latin1:
      DecodeText(charset, data, size, text);
      break;
    case Charset::Utf8:
      exact = DecodeUtf8(data, size, text);
      break;
    case Charset::Utf8OrShiftJis:
      if (DecodeUtf8(data, size, text)) break;
      return DecodeTextExactly(Charset::ShiftJis, data, size, out);
    case Charset::Utf16Le:
    case Charset::Utf16Be:
      exact = WellFormedUtf16(data, size, charset == Charset::Utf16Be);
      if (exact) DecodeUtf16(data, size, charset == Charset::Utf16Be, text);
      break;
    case Charset::Iso2022Jp:
    case Charset::EucJp:
    case Charset::ShiftJis:
      // None of these sets holds U+FFFD: where it shows, the converter put it for a bad byte.
      exact = charset_detail::DecodeWithSystem(charset, data, size, text) &&
              text.find("\xEF\xBF\xBD") == std::string::npos;
      break;
  }
  if (!exact) return false;
  out += text;
  return true;
}

}  // namespace tapestra
