// The INI reader and writer on any system; the POSIX file situations in
// posix/IniFilePosixTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/IniFileFixture.h"
#include "platform/system/FileBytes.h"
#include "platform/system/IniFile.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

// The file starts with a UTF-8 byte order mark and uses CR LF, and neither may leak into names or
// values. Spaces around '=' and the surrounding quotes are dropped, and of two keys equal but for
// case, the first one is read.
TEST_F(IniFileTest, LookupIsCaseInsensitiveAndDropsQuotes) {
  write("\xEF\xBB\xBF[main]\r\nCurrentPicture = \"/p/a b.jpg\"\r\nkey=first\r\nKEY=second\r\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.readString("MAIN", "currentpicture", "-"), "/p/a b.jpg");
  EXPECT_EQ(ini.readString("Main", "Key", "-"), "first");
  EXPECT_EQ(ini.readString("Main", "Missing", "-"), "-");
  EXPECT_EQ(ini.readString("Other", "Key", "-"), "-");
}

TEST(IniFileContent, OddFilesReadLikeAnyOther) {
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"LF", "[Main]\nCurrentPictureNo=3\nCurrentPicture=/p/a=b.jpg\n[Auto]\nRandom=1\n"},
      {"CR LF",
       "[Main]\r\nCurrentPictureNo=3\r\nCurrentPicture=/p/a=b.jpg\r\n[Auto]\r\nRandom=1\r\n"},
      {"lone CR", "[Main]\rCurrentPictureNo=3\rCurrentPicture=/p/a=b.jpg\r[Auto]\rRandom=1\r"},
      {"no final line break",
       "[Main]\nCurrentPictureNo=3\nCurrentPicture=/p/a=b.jpg\n[Auto]\nRandom=1"},
      {"keys before any section",
       "CurrentPictureNo=9\nRandom=0\n[Main]\nCurrentPictureNo=3\n"
       "CurrentPicture=/p/a=b.jpg\n[Auto]\nRandom=1\n"},
      {"empty keys and bare lines",
       "[Main]\n=9\n  = 9\nCurrentPictureNo\nCurrentPictureNo=3\n"
       "CurrentPicture=/p/a=b.jpg\n[Auto]\nRandom=1\n"},
  };
  // Every variant must read the same three values. Keys above the first heading belong to no
  // section, and lines with an empty name or without '=' are skipped, which is why Main holds just
  // two entries. A value splits at the first '=' only, keeping /p/a=b.jpg.
  for (const Case& c : cases) {
    const IniFile ini = IniFile::FromContent("unused.ini", c.content);
    EXPECT_EQ(ini.readInteger("Main", "CurrentPictureNo", -1), 3) << c.name;
    EXPECT_EQ(ini.readString("Main", "CurrentPicture", "-"), "/p/a=b.jpg") << c.name;
    EXPECT_TRUE(ini.readBool("Auto", "Random", false)) << c.name;
    EXPECT_EQ(ini.readSection("Main").size(), 2u) << c.name;
  }
}

// A value with line breaks is written with each break turned into a space. Reading the saved text
// back therefore finds ChangeHr still 0 in Auto and the whole string as one value of Main.
TEST(IniFileContent, ALineBreakInAValueCannotStartKeysOrSectionsOfItsOwn) {
  IniFile ini = IniFile::FromContent("unused.ini", "[Main]\n[Auto]\nChangeHr=0\n");
  ini.replaceSection("Main",
                     {{"CurrentPicture", "/tmp/a\n[Auto]\nChangeHr=1"}, {"ShowClock", "1"}});
  const IniFile back = IniFile::FromContent("unused.ini", ini.content());
  EXPECT_EQ(back.readInteger("Auto", "ChangeHr", -1), 0);
  EXPECT_EQ(back.readSection("Main"),
            (IniEntries{{"CurrentPicture", "/tmp/a [Auto] ChangeHr=1"}, {"ShowClock", "1"}}));
}

// Decimal, $ and 0x hex, and a leading space are accepted. Trailing text, a fraction, an empty
// value or a number beyond 32 bits gives the default 99, while INT32_MIN itself still fits.
TEST_F(IniFileTest, IntegersFallBackToTheDefault) {
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"42", 42},
               {"-7", -7},
               {" 12", 12},
               {"$FF", 255},
               {"0x10", 16},
               {"12abc", 99},
               {"", 99},
               {"abc", 99},
               {"1.5", 99},
               {"99999999999", 99},
               {"-2147483648", INT32_MIN}};
  std::string text = "[S]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
  }
  write(text);
  IniFile ini(path_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ini.readInteger("S", "k" + std::to_string(i), 99), cases[i].expected)
        << cases[i].text;
  }
  // k0 holds 42, which reads as true; a missing key gives the default.
  EXPECT_TRUE(ini.readBool("S", "k0", false));
  EXPECT_FALSE(ini.readBool("S", "missing", false));
}

// The section is found whatever its case and keeps its heading's spelling and its place between A
// and B; only its keys are swapped. The comment and blank line stay, and an unknown section is
// appended at the end.
TEST_F(IniFileTest, ReplacingASectionKeepsEverythingElseInPlace) {
  write("; comment\n[A]\nx=1\n\n[Main]\nold=1\nCurrentPictureNo=9\n[B]\ny=2\n");
  IniFile ini(path_);
  ini.replaceSection("main", {{"CurrentPictureNo", "3"}, {"CurrentPicture", "p"}});
  ini.replaceSection("New", {{"k", "v"}});
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(read(),
            "; comment\n[A]\nx=1\n\n[Main]\nCurrentPictureNo=3\nCurrentPicture=p\n[B]\ny=2\n"
            "[New]\nk=v\n");
  EXPECT_EQ(IniFile(path_).readSection("Main"),
            (IniEntries{{"CurrentPictureNo", "3"}, {"CurrentPicture", "p"}}));
}

TEST_F(IniFileTest, ErasingRemovesTheWholeSection) {
  write("[Pictures]\n0=a\n1=b\n[Auto]\nRandom=1\n");
  IniFile ini(path_);
  ini.eraseSection("PICTURES");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(read(), "[Auto]\nRandom=1\n");
}

// A file that does not exist is no error: every lookup gives its default.
TEST_F(IniFileTest, MissingFileReadsEmpty) {
  IniFile ini(dir_.file("none.ini"));
  EXPECT_FALSE(ini.hasSection("Main"));
  EXPECT_EQ(ini.readInteger("Main", "AutoChange", 5), 5);
}

}  // namespace
}  // namespace tapestra
