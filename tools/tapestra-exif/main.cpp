// tapestra-exif: the picture information dialog's Exif dump on standard output.
//
//   tapestra-exif FILE [--transcode NAME] [--no-ambiguous]
//
// Runs the same analysis as the dialog (text of unknown character code decoded as NAME, UTF8
// unless told; the free-text tags decoded from their bytes unless --no-ambiguous) and prints
// each item of the dump on its own line, exactly as the reader produced it, with CR, LF, TAB,
// NUL and backslash written \r \n \t \0 \\ and other control bytes \xNN.
//
// Exit status 0 for a JPEG (dump printed), 1 for another kind of file (its diagnosis printed),
// 2 for a malformed command, 3 when the file cannot be read.

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "exif/ExifData.h"
#include "platform/system/FileBytes.h"

namespace {

using namespace tapestra;

// Larger files are no pictures we show; the reader needs the whole file in memory.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

constexpr const char* kUsage = "usage: tapestra-exif FILE [--transcode NAME] [--no-ambiguous]\n";

int Usage(const std::string& why) {
  std::cerr << "tapestra-exif: " << why << "\n" << kUsage;
  return 2;
}

std::string Escaped(const std::string& item) {
  std::string out;
  out.reserve(item.size());
  for (const char ch : item) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> file;
  ExifSettings settings;
  settings.TranscodeFm = "UTF8";
  settings.Ambiguous = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--transcode") {
      if (i + 1 >= argc) return Usage("missing value after --transcode");
      settings.TranscodeFm = argv[++i];
    } else if (a == "--no-ambiguous") {
      settings.Ambiguous = false;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (file) {
      return Usage("more than one file given");
    } else {
      file = a;
    }
  }
  if (!file) return Usage("no file given");

  FileBytes bytes;
  if (!ReadFileBytes(*file, kMaxFileBytes, bytes)) {
    std::cerr << "tapestra-exif: cannot read " << *file << "\n";
    return 3;
  }
  if (!bytes.complete()) {
    std::cerr << "tapestra-exif: " << *file << " is too large\n";
    return 3;
  }
  std::vector<std::string> ExifStrings;
  const bool jpeg = AnalyzeExif(bytes.data.get(), bytes.size, settings, ExifStrings);
  std::string out;
  for (const std::string& item : ExifStrings) out += Escaped(item) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return jpeg ? 0 : 1;
}
