// Putting a written temporary in a file's place when the system's steps fail, the old file's
// content or the new one lost in none of the cases.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/PlaceTemporary.h"

namespace tapestra {
namespace {

// A file and its temporary as the steps see them, with steps that fail on request.
struct Case {
  const char* name;
  bool targetThere;
  bool replaceWorks;
  bool replaceLosesTarget;  // a failing replacement that removed the old file first
  bool renameWorks;
  // Expected: where the new content ends up ("target", "temporary", "kept" or "" for nowhere)
  // and whether the old content survives.
  const char* newContent;
  bool oldSurvives;
};

struct Files {
  std::string target;  // "old", "new" or "" for none
  std::string temporary = "new";
  std::string kept;
};

PlaceResult PlaceWith(const Case& c, Files& files) {
  files.target = c.targetThere ? "old" : "";
  PlaceSteps steps;
  steps.targetExists = [&] { return !files.target.empty(); };
  steps.replace = [&] {
    if (c.replaceWorks) {
      files.target = files.temporary;
      files.temporary.clear();
      return true;
    }
    if (c.replaceLosesTarget) files.target.clear();
    return false;
  };
  steps.rename = [&] {
    if (!c.renameWorks) return false;
    files.target = files.temporary;
    files.temporary.clear();
    return true;
  };
  steps.removeTemporary = [&] { files.temporary.clear(); };
  steps.keepTemporary = [&] {
    files.kept = files.temporary;
    files.temporary.clear();
    return std::string("file.ini.new");
  };
  return PlaceTemporary(steps);
}

class PlaceTemporaryTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlaceTemporaryTest, NoContentIsLost) {
  const Case& c = GetParam();
  Files files;
  const PlaceResult result = PlaceWith(c, files);
  const std::string expected = c.newContent;
  EXPECT_EQ(result.placed, expected == "target");
  EXPECT_EQ(files.target == "new", expected == "target");
  EXPECT_EQ(files.kept == "new", expected == "kept");
  EXPECT_EQ(result.keptAs, expected == "kept" ? "file.ini.new" : "");
  EXPECT_EQ(files.target == "old", c.oldSurvives);
  // A temporary that is not needed is never left behind.
  EXPECT_EQ(files.temporary, "");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PlaceTemporaryTest,
    ::testing::Values(
        Case{"Replaced", true, true, false, false, "target", false},
        Case{"RenamedAfterAFailedReplacement", true, false, false, true, "target", false},
        Case{"RenamedAfterAReplacementThatLostTheFile", true, false, true, true, "target", false},
        Case{"FirstFileRenamed", false, false, false, true, "target", false},
        Case{"NothingWorksOldFileUntouched", true, false, false, false, "", true},
        Case{"NothingWorksOldFileLostNewOneKept", true, false, true, false, "kept", false},
        Case{"FirstFileNotWritten", false, false, false, false, "", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tapestra
