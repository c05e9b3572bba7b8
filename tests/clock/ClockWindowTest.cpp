#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "clock/ClockPictures.h"
#include "clock/ClockSettings.h"
#include "clock/HandsData.h"
#include "clock/UnitClock.h"
#include "clock/UnitClockTransparent.h"
#include "core/Fakes.h"
#include "platform/system/IniFile.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"
#include "support/WidgetMonitors.h"

namespace tapestra {
namespace {

using testing::At;
using testing::FakeClock;
using testing::RecordingMessageBox;

// The in-memory widget, counting the pictures handed to it.
class RecordingWidget final : public DesktopWidgetWindow {
 public:
  void setPicture(const QImage& picture) override {
    picture_ = picture.copy();
    ++pushes;
  }
  QImage picture() const override { return picture_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override { geometry_ = geometry; }
  void show() override { visible_ = true; }
  void hide() override { visible_ = false; }
  bool isVisible() const override { return visible_; }
  void lower() override {}
  void setMoveMode(bool on) override { moveMode_ = on; }
  bool moveMode() const override { return moveMode_; }
  void setSeeThrough(bool on) override { seeThrough_ = on; }
  bool seeThrough() const override { return seeThrough_; }
  void setBackdrop(DesktopBackdropWindow* backdrop) override { backdrop_ = backdrop; }
  WidgetBlending blending() const override { return WidgetBlending::Offscreen; }
  unsigned long long nativeWindow() const override { return 0; }

  int pushes = 0;
  DesktopBackdropWindow* backdrop_ = nullptr;

 private:
  QImage picture_;
  QRect geometry_;
  bool visible_ = false, moveMode_ = false, seeThrough_ = true;
};

// A data folder with a configuration, the clock and its backdrop.
class ClockWindow : public ::testing::Test {
 protected:
  ClockWindow() {
    test::OffscreenApp("clock_window_tests", test::kTwoScreens);
    settings.INIPath = dir.folder();
    settings.INIFile = "tapestra.ini";
  }

  TFormClock& Make() {
    auto widget = std::make_unique<RecordingWidget>();
    recorder = widget.get();
    clock = std::make_unique<TFormClock>(settings, time, box, std::move(widget));
    backdrop = std::make_unique<TFormClockTransparent>(*clock, settings);
    return *clock;
  }

  std::string Ini() const { return test::ReadFile(dir.file("tapestra.ini")); }

  // The clock drawn from scratch at one time, with the shapes of the data folder.
  QImage Expected(int h, int m, int s) const {
    ClockLayers layers(ReadHandsData(PrepareHandsData(settings.INIPath)), ClockLookFrom(settings));
    layers.DrawAll(h, m, s);
    return layers.Composed().copy();
  }

  test::TempDir dir;
  test::WidgetMonitors screens;
  Settings settings;
  FakeClock time{At(2024, 5, 1, 10, 0, 0)};
  RecordingMessageBox box;
  RecordingWidget* recorder = nullptr;
  std::unique_ptr<TFormClock> clock;
  std::unique_ptr<TFormClockTransparent> backdrop;
};

// Each tick compares the wall-clock time with what is drawn: the picture is handed over only
// when it changed, and it is then exactly the clock drawn from scratch for that time, after
// sleeps, clock changes and zone changes alike.
TEST_F(ClockWindow, TickRedrawsWhatTheTimeChanged) {
  settings.ShowDigit = true;
  struct Step {
    const char* what;
    TDateTime at;
    bool pushed;
  };
  const Step steps[] = {
      {"first showing", At(2024, 5, 1, 10, 0, 0), true},
      {"same second", At(2024, 5, 1, 10, 0, 0, 400), false},
      {"next second", At(2024, 5, 1, 10, 0, 1), true},
      {"next minute", At(2024, 5, 1, 10, 1, 0), true},
      {"clock set back", At(2024, 5, 1, 9, 55, 0), true},
      {"zone moved an hour, same minute and second", At(2024, 5, 1, 10, 55, 0, 300), true},
      {"resumed next morning", At(2024, 5, 2, 7, 12, 40), true},
      {"afternoon hour", At(2024, 5, 2, 15, 30, 59), true},
      {"still the same", At(2024, 5, 2, 15, 30, 59, 900), false},
  };
  TFormClock& c = Make();
  for (const Step& step : steps) {
    time.set(step.at);
    const int before = recorder->pushes;
    if (c.Visible()) {
      c.Timer1Timer();
    } else {
      c.Show();
    }
    EXPECT_EQ(recorder->pushes > before, step.pushed) << step.what;
    const DateTimeParts t = DecodeDateTime(step.at);
    EXPECT_EQ(recorder->picture(), Expected(t.hour, t.minute, t.second)) << step.what;
  }
}

TEST_F(ClockWindow, HandsDataComesFromTheDataFolder) {
  const std::string shipped = ShippedHandsData().toStdString();
  const int shippedCount = CountHands(IniFile::FromContent({}, shipped));
  const std::string mine = "[Mine]\nH1=0,0.5\nM1=0,0.7\nS1=0,0.9\n";
  struct Case {
    const char* what;
    const char* existing;  // nullptr: no file
    bool folderMissing;
    int count;
    std::string afterwards;  // the file's content afterwards; empty: no file
  };
  const Case cases[] = {
      {"first start", nullptr, false, shippedCount, shipped},
      {"the user's own file", mine.c_str(), false, 1, mine},
      {"no folder to put it in", nullptr, true, shippedCount, ""},
  };
  for (const Case& k : cases) {
    test::TempDir folder;
    settings.INIPath = k.folderMissing ? folder.file("none/") : folder.folder();
    if (k.existing != nullptr) folder.write("Hands.dat", k.existing);
    TFormClock& c = Make();
    EXPECT_EQ(c.Face().Hands().Count(), k.count) << k.what;
    EXPECT_EQ(c.CountHands(), k.count) << k.what;
    EXPECT_EQ(test::ReadFile(settings.INIPath + "Hands.dat"), k.afterwards) << k.what;
    backdrop.reset();
    clock.reset();
  }
}

// The desktop's primary monitor, whatever Qt's screens and their scale say (the
// QT_SCALE_FACTOR runs).
TEST_F(ClockWindow, PositionFromSectionClock) {
  // Defaults: 65 % and 55 % into the primary monitor, truncated.
  const Rect screen = test::WidgetMonitors::kPrimary;
  EXPECT_EQ(Make().Geometry(), QRect(screen.x + static_cast<int>(screen.width * 0.65),
                                     screen.y + static_cast<int>(screen.height * 0.55), 128, 128));
  dir.write("tapestra.ini", "[Main]\nShowClock=1\n[Clock]\nLeft=-40\nTop=300\n");
  settings.ClockSize = 160;
  EXPECT_EQ(Make().Geometry(), QRect(-40, 300, 160, 160));

  clock->SetMoveMode(true);
  recorder->setGeometry(QRect(812, 7, 160, 160));  // dragged in move mode
  ASSERT_TRUE(clock->WriteIni());
  EXPECT_EQ(Ini(), "[Main]\nShowClock=1\n[Clock]\nLeft=812\nTop=7\n");
  EXPECT_TRUE(box.errors.empty());
}

TEST_F(ClockWindow, ItsFrameShowsItsName) {
  TFormClock c(settings, time, box);
  EXPECT_EQ(c.Window().name(), QStringLiteral("クロック"));
}

TEST_F(ClockWindow, PositionNotSavedWithoutDataFolder) {
  const std::string blocker = dir.write("file", "").string();
  settings.INIPath = blocker + "/Tapestra/";
  Make();
  EXPECT_FALSE(clock->WriteIni());
  ASSERT_EQ(box.errors.size(), 1u);
  EXPECT_EQ(box.errors[0],
            "<" + settings.INIPath + "> creation error.\nConfigurations may not be saved.");
}

TEST_F(ClockWindow, BackdropOpacity) {
  struct Case {
    int value, opacity;
  };
  for (const Case k : {Case{0, 0}, Case{30, 76}, Case{70, 178}, Case{99, 252}, Case{100, 255}}) {
    EXPECT_EQ(TFormClockTransparent::Opacity(k.value), k.opacity) << k.value;
  }
}

TEST_F(ClockWindow, BackdropOnlyInUseBelowOneHundred) {
  settings.ClockTransparentValue = 100;
  Make().Show();
  EXPECT_FALSE(backdrop->Visible());
  clock->Hide();

  settings.ClockTransparentValue = 30;
  clock->Show();
  ASSERT_TRUE(backdrop->Visible());
  EXPECT_EQ(backdrop->Window().opacity(), 76);
  EXPECT_EQ(backdrop->Window().geometry(), clock->Geometry());
  EXPECT_EQ(recorder->backdrop_, &backdrop->Window());

  settings.ClockTransparentValue = 70;
  clock->ApplyBackdrop();
  EXPECT_EQ(backdrop->Window().opacity(), 178);
}

// The settings dialog's value crossing 100 shows or hides the backdrop at once while the
// clock is shown, and never in move mode or while the clock is hidden.
TEST_F(ClockWindow, BackdropFollowsTheValueAtOnce) {
  settings.ClockTransparentValue = 100;
  TFormClock& c = Make();
  c.Show();
  struct Step {
    const char* what;
    std::uint8_t value;
    void (TFormClock::*before)(bool);
    bool argument;
    bool shown;
  };
  const Step steps[] = {
      {"from none to half", 50, nullptr, false, true},
      {"back to none", 100, nullptr, false, false},
      {"invisible yet in use", 0, nullptr, false, true},
      {"in move mode", 50, &TFormClock::SetMoveMode, true, false},
      {"move mode left", 50, &TFormClock::SetMoveMode, false, true},
  };
  for (const Step& step : steps) {
    if (step.before != nullptr) (c.*step.before)(step.argument);
    settings.ClockTransparentValue = step.value;
    c.ApplyBackdrop();
    EXPECT_EQ(backdrop->Visible(), step.shown) << step.what;
    EXPECT_EQ(backdrop->Window().opacity(), TFormClockTransparent::Opacity(step.value))
        << step.what;
  }
  c.Hide();
  settings.ClockTransparentValue = 20;
  c.ApplyBackdrop();
  EXPECT_FALSE(backdrop->Visible()) << "hidden clock";
}

// A place on no monitor (its monitor unplugged) is shown on the primary monitor; a place on
// any monitor stays. The section keeps the place until the user moves the clock, and the clock
// goes back there when the monitor comes back.
TEST_F(ClockWindow, ShownOnAMonitor) {
  const Rect primary = test::WidgetMonitors::kPrimary;
  struct Case {
    const char* ini;
    QRect shown;
  };
  const Case cases[] = {
      {"[Clock]\nLeft=2000\nTop=300\n", QRect(2000, 300, 128, 128)},    // the other monitor
      {"[Clock]\nLeft=1900\nTop=1100\n", QRect(1900, 1100, 128, 128)},  // partly on one
      {"[Clock]\nLeft=5000\nTop=300\n",
       QRect(primary.right() - 128, 300, 128, 128)},  // right of every monitor
      {"[Clock]\nLeft=-900\nTop=-700\n", QRect(primary.x, primary.y, 128, 128)},
  };
  settings.ClockTransparentValue = 50;  // the backdrop comes along
  for (const Case& k : cases) {
    dir.write("tapestra.ini", k.ini);
    TFormClock& c = Make();
    c.Show();
    EXPECT_EQ(c.Geometry(), k.shown) << k.ini;
    EXPECT_EQ(backdrop->Window().geometry(), c.Geometry()) << k.ini;
    c.Hide();
    EXPECT_EQ(Ini(), k.ini) << "the section keeps the place";
  }
}

TEST_F(ClockWindow, ARescuedPlaceNeverOverwritesTheSavedOne) {
  settings.ClockTransparentValue = 50;
  const QRect onRight(2500, 300, 128, 128);
  const QRect rescued(test::WidgetMonitors::kPrimary.right() - 128, 300, 128, 128);
  dir.write("tapestra.ini", "[Clock]\nLeft=2500\nTop=300\n");
  TFormClock& c = Make();
  c.Show();
  screens.unplugRight();
  c.KeepOnScreens();
  EXPECT_EQ(c.Geometry(), rescued);
  EXPECT_EQ(backdrop->Window().geometry(), rescued);
  c.SaveOnExit();
  EXPECT_EQ(Ini(), "[Clock]\nLeft=2500\nTop=300\n");

  // A new size while rescued keeps the saved place's centre.
  settings.ClockSize = 160;
  c.ChangeSize();
  EXPECT_EQ(c.SavedPlace(), QRect(2484, 284, 160, 160));
  EXPECT_EQ(c.Geometry(), QRect(rescued.right() + 1 - 160, 284, 160, 160));

  screens.plugRight();
  c.KeepOnScreens();
  EXPECT_EQ(c.Geometry(), QRect(2484, 284, 160, 160));
  EXPECT_EQ(backdrop->Window().geometry(), c.Geometry());

  // Moved by the user while rescued: that is the new place, kept when the monitor returns.
  screens.unplugRight();
  c.KeepOnScreens();
  c.SetMoveMode(true);
  recorder->setGeometry(QRect(600, 400, 160, 160));
  c.SetMoveMode(false);
  screens.plugRight();
  c.KeepOnScreens();
  EXPECT_EQ(c.Geometry(), QRect(600, 400, 160, 160));
  c.Hide();
  EXPECT_EQ(Ini(), "[Clock]\nLeft=600\nTop=400\n");
}

// One wake a second, just after the second turns, and none while the clock is hidden.
TEST_F(ClockWindow, TicksOnceASecondOnTheTurn) {
  time.set(At(2024, 5, 1, 10, 0, 0, 400));
  TFormClock& c = Make();
  EXPECT_FALSE(c.Ticking());
  c.Show();
  EXPECT_TRUE(c.Ticking());
  EXPECT_EQ(c.TickInterval(), 601);
  time.set(At(2024, 5, 1, 10, 0, 1, 2));
  c.Timer1Timer();
  EXPECT_EQ(c.TickInterval(), 999);
  c.Hide();
  EXPECT_FALSE(c.Ticking());
  c.ChangeSize();
  EXPECT_FALSE(c.Ticking()) << "a redraw while hidden starts no tick";
}

// A colour the dialog does not announce (the second hand's) shows at the next second.
TEST_F(ClockWindow, SecondHandColourAtTheNextSecond) {
  TFormClock& c = Make();
  c.Show();
  settings.ColorSec = 0x00FF00;
  time.set(At(2024, 5, 1, 10, 0, 1));
  c.Timer1Timer();
  EXPECT_EQ(recorder->picture(), Expected(10, 0, 1));
}

// Entering and leaving move mode keeps the face where it is; closing in move mode saves the
// frameless position.
TEST_F(ClockWindow, MoveMode) {
  for (const bool transparentOnMove : {true, false}) {
    settings.ClockTransparentValue = 50;
    settings.ClockTransparentOnMove = transparentOnMove;
    dir.write("tapestra.ini", "[Clock]\nLeft=800\nTop=600\n");
    TFormClock& c = Make();
    c.Show();
    EXPECT_FALSE(recorder->resizable());

    c.SetMoveMode(true);
    EXPECT_TRUE(c.MoveMode());
    EXPECT_FALSE(backdrop->Visible());
    EXPECT_EQ(recorder->seeThrough(), !transparentOnMove);
    EXPECT_EQ(c.Geometry(), QRect(800, 600, 128, 128));

    c.SetMoveMode(false);
    EXPECT_FALSE(c.MoveMode());
    EXPECT_TRUE(recorder->seeThrough());
    EXPECT_TRUE(backdrop->Visible());
    EXPECT_TRUE(c.Visible());
    EXPECT_EQ(c.Geometry(), QRect(800, 600, 128, 128));

    c.SetMoveMode(true);
    recorder->setGeometry(QRect(700, 500, 128, 128));  // dragged
    bool closed = false;
    c.onClosed = [&] { closed = true; };
    recorder->onCloseRequested();  // the frame's close button
    EXPECT_TRUE(closed);
    EXPECT_FALSE(c.Visible());
    EXPECT_FALSE(c.MoveMode());
    EXPECT_TRUE(recorder->seeThrough());
    EXPECT_FALSE(backdrop->Visible());
    EXPECT_EQ(Ini(), "[Clock]\nLeft=700\nTop=500\n");
  }
}

TEST_F(ClockWindow, ChangeSizeKeepsTheCentre) {
  settings.ClockTransparentValue = 50;
  dir.write("tapestra.ini", "[Clock]\nLeft=800\nTop=600\n");
  TFormClock& c = Make();
  c.Show();
  c.SetMoveMode(true);
  bool moveLeft = false;
  c.onMoveModeLeft = [&] { moveLeft = true; };

  settings.ClockSize = 160;
  c.ChangeSize();
  EXPECT_TRUE(moveLeft);
  EXPECT_FALSE(c.MoveMode());
  EXPECT_EQ(c.Geometry(), QRect(784, 584, 160, 160));
  EXPECT_EQ(backdrop->Window().geometry(), c.Geometry());
  EXPECT_TRUE(backdrop->Visible());
  EXPECT_EQ(recorder->picture(), Expected(10, 0, 0));

  // A size chosen while the clock is hidden is applied when it is shown again.
  c.Hide();
  settings.ClockSize = 96;
  settings.BGType = 12;
  c.Show();
  EXPECT_EQ(c.Geometry(), QRect(816, 616, 96, 96));
  EXPECT_EQ(recorder->picture(), Expected(10, 0, 0));
}

TEST_F(ClockWindow, LookChangesRedrawAtOnce) {
  TFormClock& c = Make();
  c.Show();
  struct Change {
    const char* what;
    void (*apply)(Settings&);
    void (TFormClock::*call)();
  };
  const Change changes[] = {
      {"dial", [](Settings& s) { s.BGType = 19; }, &TFormClock::GetFrame},
      {"hand type", [](Settings& s) { s.HandType = 3; }, &TFormClock::RedrawHands},
      {"hand length", [](Settings& s) { s.HandLength = 40; }, &TFormClock::RedrawHands},
      {"colours", [](Settings& s) { s.ColorHur = s.ColorMin = 0x00FF00; },
       &TFormClock::RedrawHands},
      {"read-out on", [](Settings& s) { s.ShowDigit = true; }, &TFormClock::ApplyDigit},
      {"white digits", [](Settings& s) { s.ClockFontColor = 0xFFFFFF; }, &TFormClock::ApplyDigit},
  };
  for (const Change& change : changes) {
    const QImage before = recorder->picture();
    change.apply(settings);
    (c.*change.call)();
    EXPECT_NE(recorder->picture(), before) << change.what;
    EXPECT_EQ(recorder->picture(), Expected(10, 0, 0)) << change.what;
  }
}

}  // namespace
}  // namespace tapestra
