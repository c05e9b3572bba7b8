#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ComposerTestSupport.h"
#include "imaging/ChangePreparer.h"
#include "imaging/Composer.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/picture/PictureDecoder.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using testing::MakePicture;
using testing::WriteJpeg;

Monitor MonitorOf(const char* spec, bool primary = false) {
  Monitor m = *ParseMonitorSpec(spec);
  m.primary = primary;
  return m;
}

// Every file under a folder, by its path inside it, with its bytes.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).generic_string()] =
          test::ReadFile(entry.path().string());
    }
  }
  return files;
}

// Pictures of several kinds, kept apart from the data folders the changes write into.
class Pictures {
 public:
  Pictures() {
    WriteJpeg(MakePicture(1200, 900, 3), photo());
    SaveBmp24(MakePicture(300, 200, 5), small());
    SaveBmp24(MakePicture(2400, 500, 7), wide());
  }
  std::string photo() const { return dir_.file("photo.jpg"); }
  std::string small() const { return dir_.file("small.bmp"); }
  std::string wide() const { return dir_.file("wide.bmp"); }

 private:
  TempDir dir_;
};

struct ChangeSetup {
  const char* name;
  int styleNo;
  enum { Single, Bright, Dark, Average } colour;
  std::vector<Monitor> monitors;
  bool perMonitor;
  std::function<std::vector<std::string>(const Pictures&)> files;
};

Settings SettingsFor(const ChangeSetup& s, const TempDir& data) {
  Settings settings;
  settings.INIPath = data.folder();
  settings.OriginalFile = data.file("_WallPaper.bmp");
  settings.WallpaperStyleNo = static_cast<std::uint8_t>(s.styleNo);
  settings.WallPaperStyle = WallPaperStyleFor(s.styleNo);
  settings.BackgroundSingle = s.colour == ChangeSetup::Single;
  settings.BackgroundBright = s.colour == ChangeSetup::Bright;
  settings.BackgroundDark = s.colour == ChangeSetup::Dark;
  settings.BackgroundAverage = s.colour == ChangeSetup::Average;
  settings.BackgroundColor = 0x123456;
  return settings;
}

// The data folder's own name left out, with one separator for both systems (Windows names files
// with backslashes).
std::vector<std::string> InFolder(std::vector<std::string> lines, const TempDir& data) {
  std::string folder = data.path().string();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  for (std::string& line : lines) {
    std::replace(line.begin(), line.end(), '\\', '/');
    for (std::size_t at; (at = line.find(folder)) != std::string::npos;) {
      line.replace(at, folder.size(), "<data>");
    }
  }
  return lines;
}

// A change shown from its preparation equals the change made at once: the same desktop calls,
// the same files with the same bytes, the same settings left behind.
TEST(ChangePreparation, ShowsWhatTheChangeMadeAtOnceShows) {
  const Pictures pictures;
  const std::vector<Monitor> one{MonitorOf("A=1280x800", true)};
  const std::vector<Monitor> two{MonitorOf("A=1280x800", true), MonitorOf("B=1024x1280+1280+0")};
  const auto photo = [](const Pictures& p) { return std::vector<std::string>{p.photo()}; };
  const ChangeSetup setups[] = {
      {"blurred margins of a JPEG", 6, ChangeSetup::Single, one, false, photo},
      {"blurred margins, bright colour, two sizes", 6, ChangeSetup::Bright, two, false, photo},
      {"tile", 9, ChangeSetup::Single, one, false,
       [](const Pictures& p) { return std::vector<std::string>{p.small()}; }},
      {"automatic, scaled and tiled", 7, ChangeSetup::Average, one, false,
       [](const Pictures& p) { return std::vector<std::string>{p.wide()}; }},
      {"the file itself, dark colour", 0, ChangeSetup::Dark, one, false, photo},
      {"a picture per monitor", 6, ChangeSetup::Single, two, true,
       [](const Pictures& p) {
         return std::vector<std::string>{p.photo(), p.wide()};
       }},
  };
  for (const ChangeSetup& s : setups) {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> files = s.files(pictures);

    TempDir atOnceData;
    Settings atOnceSettings = SettingsFor(s, atOnceData);
    RecordingDesktop atOnceDesktop(s.monitors);
    WallpaperComposer atOnce(atOnceSettings, atOnceDesktop);
    ASSERT_TRUE(s.perMonitor ? atOnce.ChangeWallpapers(files) : atOnce.ChangeWallpaper(files[0]));

    TempDir preparedData;
    Settings preparedSettings = SettingsFor(s, preparedData);
    RecordingDesktop preparedDesktop(s.monitors);
    WallpaperComposer composer(preparedSettings, preparedDesktop);
    const auto prepared = PrepareChange(composer.KeyFor(files, s.perMonitor), preparedSettings,
                                        preparedData.file("_Prepared/1"));
    ASSERT_TRUE(prepared.has_value());
    EXPECT_TRUE(preparedDesktop.calls().empty()) << "the desktop is touched only when shown";
    EXPECT_EQ(composer.ShowPrepared(*prepared), std::optional<bool>(true));
    DiscardPrepared(*prepared);

    EXPECT_EQ(InFolder(preparedDesktop.calls(), preparedData),
              InFolder(atOnceDesktop.calls(), atOnceData));
    EXPECT_EQ(FilesIn(preparedData.path()), FilesIn(atOnceData.path()));
    EXPECT_EQ(preparedSettings.BackgroundColor, atOnceSettings.BackgroundColor);
    EXPECT_EQ(preparedSettings.WallPaperStyle, atOnceSettings.WallPaperStyle);
    EXPECT_EQ(fs::path(composer.HandedFile()).filename(), fs::path(atOnce.HandedFile()).filename());
  }
}

// Public: the table of changes below reaches into the fixture.
class ChangePreparerTest : public ::testing::Test {
 public:
  ChangePreparerTest() : desktop(std::vector<Monitor>{MonitorOf("A=1280x800", true)}) {
    settings.INIPath = data.folder();
    settings.OriginalFile = data.file("_WallPaper.bmp");
    settings.WallpaperStyleNo = 6;
    settings.WallPaperStyle = WallPaperStyleFor(6);
  }
  ChangeKey keyOf(const std::string& file) { return composer.KeyFor({file}, false); }
  std::string folder() const { return data.file("_Prepared"); }
  std::size_t preparedFolders() const {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  Pictures pictures;
  TempDir data;
  Settings settings;
  RecordingDesktop desktop;
  WallpaperComposer composer{settings, desktop};
};

// Whatever shapes the change, changed after it was prepared, makes it unusable; it is dropped.
TEST_F(ChangePreparerTest, AnythingThatShapesTheChangeDropsIt) {
  struct Change {
    const char* name;
    std::function<void(ChangePreparerTest&)> make, undo;
  };
  const Change changes[] = {
      {"style", [](auto& t) { t.settings.WallpaperStyleNo = 9; },
       [](auto& t) { t.settings.WallpaperStyleNo = 6; }},
      {"filter", [](auto& t) { t.settings.ResizeMode = TResizeMode::rmLanczos; },
       [](auto& t) { t.settings.ResizeMode = TResizeMode::rmBilinear; }},
      {"colour from the picture",
       [](auto& t) { t.settings.BackgroundSingle = !(t.settings.BackgroundBright = true); },
       [](auto& t) { t.settings.BackgroundSingle = !(t.settings.BackgroundBright = false); }},
      {"background colour", [](auto& t) { t.settings.BackgroundColor = 0xFF; },
       [](auto& t) { t.settings.BackgroundColor = 0; }},
      {"monitors",
       [](auto& t) {
         t.desktop.setScreenSize({1024, 768});
       },
       [](auto& t) { t.desktop.setMonitors({MonitorOf("A=1280x800", true)}); }},
      {"picture rewritten",
       [](auto& t) {
         const fs::path photo = t.pictures.photo();
         fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(2));
       },
       [](auto&) {}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ChangePreparer preparer(folder());
    preparer.Prepare(keyOf(pictures.photo()), settings);
    preparer.WaitUntilIdle();
    ASSERT_EQ(preparedFolders(), 1u);
    change.make(*this);
    EXPECT_FALSE(preparer.Take(keyOf(pictures.photo())).has_value());
    EXPECT_EQ(preparedFolders(), 0u);
    change.undo(*this);
  }
  // Another picture next (the group or the list changed), or a picture per monitor.
  ChangePreparer preparer(folder());
  preparer.Prepare(keyOf(pictures.photo()), settings);
  preparer.WaitUntilIdle();
  EXPECT_FALSE(preparer.Take(keyOf(pictures.wide())).has_value());
  preparer.Prepare(keyOf(pictures.photo()), settings);
  preparer.WaitUntilIdle();
  EXPECT_FALSE(preparer.Take(composer.KeyFor({pictures.photo()}, true)).has_value());
  // Nothing changed: the change is there.
  preparer.Prepare(keyOf(pictures.photo()), settings);
  preparer.WaitUntilIdle();
  const auto prepared = preparer.Take(keyOf(pictures.photo()));
  ASSERT_TRUE(prepared.has_value());
  EXPECT_TRUE(fs::exists(prepared->handedFile));
}

// At most one change is kept: a new one replaces the one being prepared or prepared.
TEST_F(ChangePreparerTest, ANewChangeReplacesTheOneBefore) {
  ChangePreparer preparer(folder());
  preparer.Prepare(keyOf(pictures.photo()), settings);
  preparer.Prepare(keyOf(pictures.small()), settings);
  preparer.WaitUntilIdle();
  EXPECT_EQ(preparedFolders(), 1u);
  preparer.Prepare(keyOf(pictures.wide()), settings);
  preparer.WaitUntilIdle();
  EXPECT_EQ(preparedFolders(), 1u);
  const auto taken = preparer.Take(keyOf(pictures.wide()));
  ASSERT_TRUE(taken.has_value());
  DiscardPrepared(*taken);
  preparer.Prepare(keyOf(pictures.photo()), settings);
  preparer.Drop();
  preparer.WaitUntilIdle();
  EXPECT_EQ(preparedFolders(), 0u);
}

// A picture that cannot be shown prepares nothing; the change then tells it as it always did.
TEST_F(ChangePreparerTest, ADamagedPicturePreparesNothing) {
  const std::string whole = test::ReadFile(pictures.photo());
  const std::string cut = data.write("cut.jpg", whole.substr(0, whole.size() / 2)).string();
  const std::string text = data.write("text.jpg", "not a picture").string();
  for (const std::string& file : {cut, text, data.file("gone.jpg")}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(PrepareChange(keyOf(file), settings, data.file("_Prepared/1")).has_value());
    EXPECT_FALSE(fs::exists(data.file("_Prepared/1")));
  }
  EXPECT_EQ(composer.ChangeWallpaperIfReadable(cut), ChangeResult::Unreadable);
  EXPECT_EQ(composer.ChangeWallpaperIfReadable(text), ChangeResult::Unreadable);
}

// Work no longer wanted stops, and leaves nothing behind; also when the program ends during it.
TEST_F(ChangePreparerTest, CancelledWorkLeavesNothing) {
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(
      PrepareChange(keyOf(pictures.photo()), settings, data.file("_Prepared/1"), &cancelled));
  EXPECT_FALSE(fs::exists(data.file("_Prepared/1")));

  const std::string large = data.file("large.jpg");
  WriteJpeg(MakePicture(4000, 3000, 9), large);
  {
    ChangePreparer preparer(folder());
    preparer.Prepare(keyOf(large), settings);
  }
  EXPECT_FALSE(fs::exists(folder()));
}

}  // namespace
}  // namespace tapestra
