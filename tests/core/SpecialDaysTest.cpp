// The one reading of a special day's date that the calendar, the settings dialog and the
// configuration writer share.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/SpecialDays.h"

namespace tapestra {
namespace {

TEST(SpecialDayDate, DateSeparatorSplitsAtEverySlash) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t y, m, d;
    const char* badPart;
  };
  for (const Case& c :
       {Case{"12/25", true, 0, 12, 25, ""}, Case{"2021/12/25", true, 2021, 12, 25, ""},
        Case{"0/12/25", true, 0, 12, 25, ""}, Case{"25", true, 0, 0, 0, ""},
        Case{"", true, 0, 0, 0, ""}, Case{"1/2/3/4", true, 0, 0, 0, ""},
        Case{"+3/-1", true, 0, 3, 65535, ""}, Case{"70000/1/1", true, 70000 & 0xFFFF, 1, 1, ""},
        Case{"12/x", false, 0, 0, 0, "x"}, Case{"12 /25", false, 0, 0, 0, "12 "},
        Case{"12/", false, 0, 0, 0, ""}, Case{"5000000000/1/1", false, 0, 0, 0, "5000000000"},
        Case{"+-1/2", false, 0, 0, 0, "+-1"}}) {
    std::uint16_t y = 9, m = 9, d = 9;
    std::string bad;
    EXPECT_EQ(DateSeparator(c.text, y, m, d, &bad), c.ok) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(m, c.m) << c.text;
    EXPECT_EQ(d, c.d) << c.text;
    EXPECT_EQ(bad, c.badPart) << c.text;
  }
}

}  // namespace
}  // namespace tapestra
