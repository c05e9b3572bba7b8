#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock/HandsData.h"
#include "platform/system/IniFile.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

constexpr double kTurn = 6.283185307179586;

HandTables Read(const std::string& content) {
  return ReadHandsData(IniFile::FromContent("/nonexistent/Hands.dat", content));
}

// One file with a single hand type, and what its hour hand and cap become.
struct OneTypeCase {
  const char* name;
  const char* content;
  HandOutline hour;
  double cap;
};

class HandsDataOneType : public testing::TestWithParam<OneTypeCase> {};

TEST_P(HandsDataOneType, LoadsAsOneHandType) {
  const OneTypeCase& c = GetParam();
  const HandTables t = Read(c.content);
  ASSERT_EQ(t.Count(), 1);
  ASSERT_EQ(t.ARHandH.size(), 1u);
  ASSERT_EQ(t.ARHandM.size(), 1u);
  ASSERT_EQ(t.ARHandS.size(), 1u);
  EXPECT_EQ(t.ARHandH[0], c.hour);
  EXPECT_EQ(t.ARCTR[0], c.cap);
}

const OneTypeCase kOneType[] = {
    {"MirroredHalf",
     "[A]\nH1=0,0.5\nH2=0.3,0.1\nH3=3.14159,0.15\n",
     {{0, 0.5}, {0.3, 0.1}, {3.14159, 0.15}, {kTurn - 3.14159, 0.15}, {kTurn - 0.3, 0.1}},
     0},
    {"UpperXAsWritten",
     "[AX]\nH1=0,0.5\nH2=0.3,0.1\nH3=3.14159,0.15\n",
     {{0, 0.5}, {0.3, 0.1}, {3.14159, 0.15}},
     0},
    {"LowerXAsWritten", "[slimx]\nH1=0,0.5\nH2=0.3,0.1\n", {{0, 0.5}, {0.3, 0.1}}, 0},
    {"XInsideNameMirrors",
     "[XA]\nH1=0,0.5\nH2=0.3,0.1\n",
     {{0, 0.5}, {0.3, 0.1}, {kTurn - 0.3, 0.1}},
     0},
    {"OnePointUnchanged", "[A]\nH1=0.2,0.5\n", {{0.2, 0.5}}, 0},
    {"TwoPointsGainOne", "[A]\nH1=0,0.5\nH2=1,0.25\n", {{0, 0.5}, {1, 0.25}, {kTurn - 1, 0.25}}, 0},
    {"OnlyCap", "[A]\nCP=0.08\n", {}, 0.08},
    {"CapAnywhereInSection",
     "[A]\nH1=0,0.5\nCP=0.1\nH2=0.3,0.1\n",
     {{0, 0.5}, {0.3, 0.1}, {kTurn - 0.3, 0.1}},
     0.1},
    {"MissingCapIsNone", "[A]\nH1=0,0.5\n", {{0, 0.5}}, 0},
    {"LowerCaseLettersIgnored", "[AX]\nh1=0,0.9\nH2=0,0.5\ncp2=1\nm1=1,1\nQ1=1,1\n", {{0, 0.5}}, 0},
    {"NoCommaIsLength", "[AX]\nH1=0.5\n", {{0, 0.5}}, 0},
    {"EmptyAngleIsZero", "[AX]\nH1=,0.5\n", {{0, 0.5}}, 0},
    {"EmptyLengthIsZero", "[AX]\nH1=0.5,\n", {{0.5, 0}}, 0},
    {"EmptyValueIsOrigin", "[AX]\nH1=\n", {{0, 0}}, 0},
    {"FreeKeyNamesInFileOrder",
     "[AX]\nHtip=0,0.5\nM1=0,1\nHback=3,0.1\nHz=1,0.2\n",
     {{0, 0.5}, {3, 0.1}, {1, 0.2}},
     0},
    // Values are looked up by key name, so a repeated key repeats the first value.
    {"RepeatedKeyTakesFirstValue", "[AX]\nH1=0,0.5\nH1=1,0.7\n", {{0, 0.5}, {0, 0.5}}, 0},
    {"CommentsAndBlanks", "; shapes\n[AX]\n; the tip\nH1 = -0.25 , +.5 \n", {{-0.25, 0.5}}, 0},
    {"ExponentAndBarePoint", "[AX]\nH1=5.,1e-1\nH2=2.5E-1,.75\n", {{5, 0.1}, {0.25, 0.75}}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, HandsDataOneType, testing::ValuesIn(kOneType),
                         [](const auto& info) { return std::string(info.param.name); });

// A section with any value that is not a number is dropped alone; the count still sees it.
struct BadSectionCase {
  const char* name;
  const char* lines;
};

class HandsDataBadSection : public testing::TestWithParam<BadSectionCase> {};

TEST_P(HandsDataBadSection, IsDroppedAndStillCounted) {
  const std::string content =
      std::string("[A]\nH1=0,0.5\n[B]\n") + GetParam().lines + "\n[C]\nH1=0,0.25\nCP=0.1\n";
  const HandTables t = Read(content);
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.ARHandH[0], (HandOutline{{0, 0.5}}));
  EXPECT_EQ(t.ARHandH[1], (HandOutline{{0, 0.25}}));
  EXPECT_EQ(t.ARCTR[1], 0.1);
  EXPECT_EQ(t.ARHandM.size(), 2u);
  EXPECT_EQ(t.ARHandS.size(), 2u);
  EXPECT_EQ(CountHands(IniFile::FromContent("/nonexistent/Hands.dat", content)), 3);
}

const BadSectionCase kBadSections[] = {
    {"Letters", "H1=0,abc"},
    {"EmptyCap", "CP="},
    {"CapKeyWithoutCp", "CP2=0.1"},
    {"SecondComma", "M1=1,2,3"},
    {"Hexadecimal", "S1=0x10"},
    {"Infinity", "H1=inf"},
    {"NotANumber", "H1=nan,1"},
    {"BeyondDouble", "H1=1e999"},
    {"TwoPoints", "H1=1.5.2"},
    {"InnerBlank", "H1=1 2"},
    {"LaterPointBad", "H1=0,0.5\nH2=0,1,5"},
    {"CapWithComma", "CP=0,1"},
    {"BarePoint", "H1=."},
    {"ExponentWithoutDigits", "H1=1e"},
    {"DecimalComma", "H1=0;5\nH2=0,5;0"},
};

INSTANTIATE_TEST_SUITE_P(Values, HandsDataBadSection, testing::ValuesIn(kBadSections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandsData, AllThreeHandsMirrorIndependently) {
  const HandTables t = Read("[A]\nS1=0,0.9\nS2=0.05,0.8\nM1=0,0.7\nH1=0,0.5\nH2=0.1,0.3\n");
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.ARHandH[0], (HandOutline{{0, 0.5}, {0.1, 0.3}, {kTurn - 0.1, 0.3}}));
  EXPECT_EQ(t.ARHandM[0], (HandOutline{{0, 0.7}}));
  EXPECT_EQ(t.ARHandS[0], (HandOutline{{0, 0.9}, {0.05, 0.8}, {kTurn - 0.05, 0.8}}));
}

TEST(HandsData, MissingFileGivesNoHandTypes) {
  test::TempDir dir;
  const std::string path = dir.file("Hands.dat");
  EXPECT_EQ(ReadHandsData(path).Count(), 0);
  EXPECT_EQ(CountHands(path), 0);
  dir.write("Hands.dat", "[A]\nCP=0.1\n[B]\nCP=x\n");
  EXPECT_EQ(ReadHandsData(path).Count(), 1);
  EXPECT_EQ(CountHands(path), 2);
}

TEST(HandsData, HasOnlyForLoadedTypes) {
  const HandTables t = Read("[A]\nCP=0.1\n[B]\nCP=0.2\n");
  EXPECT_FALSE(t.Has(-1));
  EXPECT_TRUE(t.Has(0));
  EXPECT_TRUE(t.Has(1));
  EXPECT_FALSE(t.Has(2));
  EXPECT_FALSE(HandTables{}.Has(0));
}

// A German or French session writes 0,5 for one half; the file still means 0.5.
TEST(HandsData, NumbersIgnoreTheUserLocale) {
  test::TempDir dir;
  const std::string build =
      "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
  const char* oldPath = std::getenv("LOCPATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("LOCPATH", dir.path().c_str(), 1);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  const bool comma = std::localeconv()->decimal_point[0] == ',';
  const HandTables t = Read("[AX]\nH1=0.25,0.5\nCP=0.125\n");
  std::setlocale(LC_ALL, "C");
  if (oldPath != nullptr)
    setenv("LOCPATH", saved.c_str(), 1);
  else
    unsetenv("LOCPATH");

  ASSERT_TRUE(comma) << "the locale did not take effect";
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.ARHandH[0], (HandOutline{{0.25, 0.5}}));
  EXPECT_EQ(t.ARCTR[0], 0.125);
}

}  // namespace
}  // namespace tapestra
