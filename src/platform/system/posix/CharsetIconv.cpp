// The Japanese code sets through glibc's iconv.
#include <errno.h>
#include <iconv.h>

#include "platform/system/Charset.h"

namespace tapestra::charset_detail {

namespace {

// ISO-2022-JP-2 is a superset of ISO-2022-JP that also switches to half-width katakana
// (ESC ( I), which Japanese Windows software writes; CP932 carries the NEC and IBM extensions
// that plain Shift_JIS lacks.
const char* const* Names(Charset charset) {
  static const char* const kJis[] = {"ISO-2022-JP-2", "ISO-2022-JP", nullptr};
  static const char* const kEuc[] = {"EUC-JP", nullptr};
  static const char* const kSjis[] = {"CP932", "SHIFT_JIS", nullptr};
  switch (charset) {
    case Charset::Iso2022Jp:
      return kJis;
    case Charset::EucJp:
      return kEuc;
    case Charset::ShiftJis:
      return kSjis;
    default:
      return nullptr;
  }
}

class Converter {
 public:
  explicit Converter(Charset charset) {
    for (const char* const* name = Names(charset); name && *name; ++name) {
      cd_ = iconv_open("UTF-8", *name);
      if (cd_ != reinterpret_cast<iconv_t>(-1)) return;
    }
  }
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace

bool DecodeWithSystem(Charset charset, const std::uint8_t* data, std::size_t size,
                      std::string& out) {
  Converter conv(charset);
  if (!conv.ok()) return false;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
  std::size_t inLeft = size;
  char buffer[1024];
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    const std::size_t rc = iconv(conv.get(), &in, &inLeft, &o, &oLeft);
    const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    if (error == 0 || error == E2BIG) continue;
    AppendUtf8(0xFFFD, out);
    if (error != EILSEQ) break;  // EINVAL: a sequence cut off by the end of the text
    // One byte that starts no valid sequence; the shift state stays as it was.
    ++in;
    --inLeft;
  }
  // Returns a pending shift state to the initial one (writes nothing when decoding to UTF-8).
  char* o = buffer;
  std::size_t oLeft = sizeof buffer;
  iconv(conv.get(), nullptr, nullptr, &o, &oLeft);
  out.append(buffer, static_cast<std::size_t>(o - buffer));
  return true;
}

}  // namespace tapestra::charset_detail
