// The special days as the settings dialog edits them: an entry's cells and editing fields,
// the entry the fields make, and the list operations at their edges.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/SpecialDayList.h"

namespace tapestra {
namespace {

using Days = std::vector<std::string>;

TEST(SpecialDayFields, EntryGivesItsCellsAndTheEditingFields) {
  struct Case {
    const char* entry;
    SpecialDayText row;
    bool shown;  // the editing controls change
    SpecialDayFields fields;
  } cases[] = {
      {"5/3", {"5/3", ""}, true, {false, 2021, 5, 3, "", {}}},
      {" 12/24 , Eve ", {"12/24", "Eve"}, true, {false, 2021, 12, 24, "Eve", {}}},
      {"2022/5/3,abc", {"2022/5/3", "abc"}, true, {true, 2022, 5, 3, "abc", {}}},
      {"5/3,a,b", {"5/3", "a,b"}, true, {false, 2021, 5, 3, "a,b", {}}},
      // Year 0 is no year, as in the calendar.
      {"0/12/25,Xmas", {"0/12/25", "Xmas"}, true, {false, 2021, 12, 25, "Xmas", {}}},
      // Year, month and day are clamped into the boxes' ranges; the year is held.
      {"2040/0/40", {"2040/0/40", ""}, true, {true, 2026, 1, 31, "", 2040}},
      {"2019/13/+2", {"2019/13/+2", ""}, true, {true, 2021, 12, 2, "", 2019}},
      // Not two or three parts: read as 0/0, shown clamped.
      {"Xmas,party", {"Xmas", "party"}, true, {false, 2021, 1, 1, "party", {}}},
      {"1/2/3/4", {"1/2/3/4", ""}, true, {false, 2021, 1, 1, "", {}}},
      // An empty date cell leaves the controls alone.
      {" ,memo", {"", "memo"}, false, {}},
      {"", {"", ""}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const SpecialDayText row = SplitSpecialDay(c.entry);
    EXPECT_EQ(row.date, c.row.date);
    EXPECT_EQ(row.caption, c.row.caption);
    const SpecialDayFieldsResult result = FieldsOfRow(row, 2021);
    EXPECT_EQ(result.badPart, std::nullopt);
    ASSERT_EQ(result.fields.has_value(), c.shown);
    if (!c.shown) continue;
    const SpecialDayFields& f = *result.fields;
    EXPECT_EQ(f.hasYear, c.fields.hasYear);
    EXPECT_EQ(f.year, c.fields.year);
    EXPECT_EQ(f.month, c.fields.month);
    EXPECT_EQ(f.day, c.fields.day);
    EXPECT_EQ(f.memo, c.fields.memo);
    EXPECT_EQ(f.heldYear, c.fields.heldYear);
  }
}

TEST(SpecialDayFields, DatePartThatIsNoNumberIsNamedAndShowsNothing) {
  for (const auto& [entry, bad] :
       {std::pair{"x/3,foo", "x"}, std::pair{"2021/5/3a", "3a"}, std::pair{"5/,gap", ""}}) {
    const SpecialDayFieldsResult result = FieldsOfRow(SplitSpecialDay(entry), 2021);
    EXPECT_FALSE(result.fields.has_value()) << entry;
    EXPECT_EQ(result.badPart, std::optional<std::string>(bad)) << entry;
  }
}

TEST(SpecialDayFields, FieldsMakeTheEntry) {
  struct Case {
    SpecialDayFields fields;
    const char* entry;
  } cases[] = {
      {{false, 2021, 5, 3, "", {}}, "5/3"},
      {{false, 2021, 5, 3, "abc", {}}, "5/3,abc"},
      {{true, 2022, 5, 3, "abc", {}}, "2022/5/3,abc"},
      {{false, 2021, 12, 24, "  Eve  ", {}}, "12/24,Eve"},
      {{true, 2021, 2, 31, " \t ", {}}, "2021/2/31"},  // no validation of the day
      {{true, 2026, 1, 1, "x", 2099}, "2099/1/1,x"},
      {{false, 2026, 1, 1, "x", 2099}, "1/1,x"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSpecialDay(c.fields), c.entry);
  EXPECT_EQ(MonthOfSpecialDay("2022/5/3,abc"), 5);
  EXPECT_EQ(MonthOfSpecialDay(" 12/24 ,Eve"), 12);
  EXPECT_EQ(MonthOfSpecialDay("x/3"), 0);
}

// A far entry shown in a year box that cannot reach it keeps its year while the box stays
// where it was put; moving the box or taking the year off gives up the held year.
TEST(SpecialDayFields, HeldYearSurvivesOnlyAnUntouchedYearBox) {
  const SpecialDayFields shown = *FieldsOfRow(SplitSpecialDay("2099/1/1,x"), 2026).fields;
  ASSERT_EQ(shown.year, 2031);
  struct Case {
    const char* name;
    bool hasYear;
    int year;
    const char* entry;
  } cases[] = {
      {"only the caption changed", true, 2031, "2099/1/1,y"},
      {"year box moved", true, 2030, "2030/1/1,y"},
      {"year taken off", false, 2031, "1/1,y"},
  };
  for (const Case& c : cases) {
    SpecialDayFields edited{c.hasYear, c.year, 1, 1, "y", {}};
    EXPECT_EQ(MakeSpecialDay(KeepHeldYear(shown, edited)), c.entry) << c.name;
  }
  const SpecialDayFields near = *FieldsOfRow(SplitSpecialDay("2027/1/1"), 2026).fields;
  SpecialDayFields stale{true, 2031, 1, 1, "", 2099};  // a held year from an older row
  EXPECT_EQ(MakeSpecialDay(KeepHeldYear(near, stale)), "2031/1/1");
}

TEST(SpecialDayFields, AnyUnreadableDateIsFound) {
  EXPECT_FALSE(HasUnreadableSpecialDay({"5/3", "0/12/25,x", "1/2/3/4", "Xmas"}));
  EXPECT_TRUE(HasUnreadableSpecialDay({"5/3", "x/3,bad"}));
  EXPECT_TRUE(HasUnreadableSpecialDay({"5/,gap"}));
}

TEST(SpecialDayOperations, ActOnlyOnRowsInsideTheList) {
  enum Op { Delete, Replace, Up, Down };
  struct Case {
    const char* name;
    Days days;
    Op op;
    int row;
    std::optional<int> selected;
    Days after;
  } cases[] = {
      {"delete the last of three", {"a", "b", "c"}, Delete, 2, 1, {"a", "b"}},
      {"delete the first", {"a", "b", "c"}, Delete, 0, 0, {"b", "c"}},
      {"delete the only one", {"a"}, Delete, 0, 0, {}},
      {"delete on an empty list", {}, Delete, 0, std::nullopt, {}},
      {"replace on an empty list", {}, Replace, 0, std::nullopt, {}},
      {"replace the second", {"a", "b"}, Replace, 1, 1, {"a", "new"}},
      {"replace past the end", {"a"}, Replace, 1, std::nullopt, {"a"}},
      {"no row selected", {"a"}, Delete, -1, std::nullopt, {"a"}},
      {"up from the second", {"a", "b", "c"}, Up, 1, 0, {"b", "a", "c"}},
      {"up from the first", {"a", "b"}, Up, 0, std::nullopt, {"a", "b"}},
      {"down from the first", {"a", "b", "c"}, Down, 0, 1, {"b", "a", "c"}},
      {"down from the last", {"a", "b"}, Down, 1, std::nullopt, {"a", "b"}},
      {"up on an empty list", {}, Up, 0, std::nullopt, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<int> selected;
    switch (c.op) {
      case Delete:
        selected = DeleteSpecialDay(c.days, c.row);
        break;
      case Replace:
        selected = ReplaceSpecialDay(c.days, c.row, "new");
        break;
      case Up:
        selected = MoveSpecialDayUp(c.days, c.row);
        break;
      case Down:
        selected = MoveSpecialDayDown(c.days, c.row);
        break;
    }
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(c.days, c.after);
  }
}

TEST(SpecialDayOperations, ListsLongerThan255Entries) {
  Days days;
  for (int i = 0; i < 300; ++i) AddSpecialDay(days, "1/" + std::to_string(i));
  EXPECT_EQ(AddSpecialDay(days, "12/31"), 300);
  EXPECT_EQ(MoveSpecialDayUp(days, 300), 299);
  EXPECT_EQ(days[299], "12/31");
  EXPECT_EQ(ReplaceSpecialDay(days, 256, "2/2"), 256);
  EXPECT_EQ(days[256], "2/2");
  EXPECT_EQ(DeleteSpecialDay(days, 300), 299);
  EXPECT_EQ(days.size(), 300u);
  EXPECT_EQ(days.back(), "12/31");
}

}  // namespace
}  // namespace tapestra
