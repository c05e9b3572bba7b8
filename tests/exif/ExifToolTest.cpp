// tapestra-exif as a process: exit codes, one escaped item per line, the two settings.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ExifFixtures.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace tapestra {
namespace {

using namespace std::string_literals;
using test::ExifBytesVec;
using test::Ifd;
using test::TiffWriter;

using test::ToolRun;

ToolRun Tool(const std::vector<std::string>& args) {
  return test::RunTool(TAPESTRA_EXIF_TOOL, args);
}

class ExifTool : public testing::Test {
 protected:
  std::string Write(const std::string& name, const ExifBytesVec& bytes) {
    return temp_.write(name, std::string(bytes.begin(), bytes.end())).string();
  }
  // A JPEG with Make, a free-text description, a user comment without character code and a
  // comment segment holding control characters.
  std::string Photo() {
    TiffWriter w(false);
    const Ifd exif{{w.Bytes(0x9286, test::kUndefined, "\xc6\xfc\xcb\xdc")}};
    const Ifd ifd0{{w.Ascii(0x010F, "Maker"), w.Ascii(0x010E, "写"), w.Pointer(0x8769, exif)}};
    return Write("photo.jpg", test::Cat({{0xFF, 0xD8},
                                         test::ExifSegment(w.Build(ifd0)),
                                         test::Segment(0xFFFE, test::Str("x\x01y\x7Fz\\w\tv")),
                                         test::Segment(0xFFDA, {1, 1, 0, 0, 0x3F, 0}),
                                         {0x11, 0xFF, 0xD9}}));
  }
  test::TempDir temp_;
};

TEST_F(ExifTool, PrintsEachItemEscapedOnItsOwnLine) {
  const ToolRun run = Tool({Photo()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "<< 0th IFD >>\n"
            "画像入力機器のメーカ名=Maker\\0\n"
            "画像タイトル=写\\0\n"
            "\\r\\n\n"
            "<< Exif IFD >>\n"
            // EUC-JP, but nothing says so, and not valid UTF-8 (the set asked for): nothing.
            "ユーザーコメント=\n"
            "\\r\\n\n"
            "<< Comment >>\n"
            "x\\x01y\\x7Fz\\\\w\\tv\n"
            "\\r\\n--------------------\n"
            "ADRS=$000002 TAG=$FFE1 APP1\n"
            "  Byte Order=$4949 (リトルエンディアン)\n"
            "ADRS=$000056 TAG=$FFFE COM\n"
            "ADRS=$000063 TAG=$FFDA SOS\n"
            "ADRS=$00006E TAG=$FFD9 EOI\n"s);
}

TEST_F(ExifTool, SettingsChangeTheDecoding) {
  const std::string photo = Photo();
  const ToolRun euc = Tool({photo, "--transcode", "EUC"});
  EXPECT_EQ(euc.status, 0);
  EXPECT_NE(euc.out.find("ユーザーコメント=日本\n"), std::string::npos) << euc.out;
  // Byte by byte, the description's UTF-8 bytes are three Latin-1 characters.
  const ToolRun plain = Tool({"--no-ambiguous", photo});
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.out.find("画像タイトル=\xC3\xA5\xC2\x86\xC2\x99\\0\n"), std::string::npos)
      << plain.out;
}

TEST_F(ExifTool, ExitCodes) {
  const std::string png = Write("p.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  const ToolRun diagnosis = Tool({png});
  EXPECT_EQ(diagnosis.status, 1);
  EXPECT_EQ(diagnosis.out, "  *** Must be PNG file. Marker=$8950\n");

  const std::string photo = Photo();
  const std::vector<std::vector<std::string>> malformed = {
      {}, {photo, photo}, {"--bogus", photo}, {photo, "--transcode"}};
  for (const auto& args : malformed) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_EQ(run.out, "");
  }
  for (const std::string& unreadable : {temp_.file("missing.jpg"), temp_.folder()}) {
    const ToolRun run = Tool({unreadable});
    EXPECT_EQ(run.status, 3) << unreadable;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tapestra
