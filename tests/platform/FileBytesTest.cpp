#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/Clock.h"
#include "platform/system/FileBytes.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

// A file put in place once: never over something that is there, never leaving litter.
TEST(CreateFileIfMissing, WritesOnlyWhereNothingIs) {
  struct Case {
    const char* what;
    const char* existing;  // nullptr: nothing there
    bool created;
    const char* afterwards;
  };
  const Case cases[] = {
      {"nothing there", nullptr, true, "[A]\nH1=0,1\n"},
      {"a user's file", "mine", false, "mine"},
      {"an empty file", "", false, ""},
  };
  for (const Case& k : cases) {
    test::TempDir dir;
    const std::string path = dir.file("Hands.dat");
    if (k.existing != nullptr) dir.write("Hands.dat", k.existing);
    std::string error;
    EXPECT_EQ(CreateFileIfMissing(path, "[A]\nH1=0,1\n", &error), k.created) << k.what;
    EXPECT_EQ(k.created, error.empty()) << k.what << ": " << error;
    EXPECT_EQ(test::ReadFile(path), k.afterwards) << k.what;
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      ++files;
    }
    EXPECT_EQ(files, 1) << k.what << ": a temporary file was left behind";
  }
}

TEST(CreateFileIfMissing, SymbolicLinkCountsAsThere) {
  test::TempDir dir;
  const std::string path = dir.file("Hands.dat");
  std::filesystem::create_symlink(dir.file("elsewhere"), path);
  EXPECT_FALSE(CreateFileIfMissing(path, "x", nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

TEST(CreateFileIfMissing, NoFolder) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(CreateFileIfMissing(dir.file("none/Hands.dat"), "x", &error));
  EXPECT_FALSE(error.empty());
}

// The zone is looked up at every reading, so a zone changed while the program runs shows.
TEST(SystemClock, FollowsTimeZoneChanges) {
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  SystemClock clock;
  ::setenv("TZ", "UTC0", 1);
  const TDateTime utc = clock.now();
  ::setenv("TZ", "JST-9", 1);
  const TDateTime tokyo = clock.now();
  if (before != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  // Nine hours apart, give or take the moment between the two readings.
  EXPECT_NEAR((tokyo - utc) * 24, 9.0, 0.01);
}

// The offset of a date follows the zone's summer time (POSIX rules written out, so that no
// zone database is needed): Berlin an hour east in winter, two in summer; St. John's three and
// a half hours west, two and a half in summer; on the day of the change, the offset at noon.
TEST(SystemClock, UtcOffsetOfADateFollowsSummerTime) {
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  struct Case {
    const char* zone;
    int year, month, day;
    int minutes;
  };
  const Case cases[] = {
      {"JST-9", 2021, 1, 1, 540},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2021, 1, 15, 60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2021, 7, 15, 120},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2021, 3, 28, 120},
      {"NST3:30NDT,M3.2.0,M11.1.0", 2021, 1, 15, -210},
      {"NST3:30NDT,M3.2.0,M11.1.0", 2021, 7, 15, -150},
  };
  for (const Case& c : cases) {
    ::setenv("TZ", c.zone, 1);
    EXPECT_EQ(UtcOffsetMinutesOn(c.year, c.month, c.day), c.minutes)
        << c.zone << " " << c.year << "-" << c.month << "-" << c.day;
  }
  if (before != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
}

}  // namespace
}  // namespace tapestra
