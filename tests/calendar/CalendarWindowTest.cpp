// The calendar window and its backdrop without a display: what is drawn and shown, move mode,
// closing, and the section it reads and writes. The widget layer keeps its state in memory
// here, so places, visibility and opacity can be read back.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "calendar/UnitCalendar.h"
#include "calendar/UnitCalendarTransparent.h"
#include "core/Fakes.h"
#include "platform/system/DataFolder.h"
#include "platform/system/IniFile.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"
#include "support/WidgetMonitors.h"

namespace tapestra {
namespace {

using testing::At;

class CalendarWindowTest : public ::testing::Test {
 protected:
  CalendarWindowTest() {
    test::OffscreenApp("calendar_window_tests", test::kTwoScreens);
    settings.INIPath = DataFolderIn(dir.folder());
    settings.INIFile = "tapestra.ini";
    PrepareDataFolder(settings.INIPath);
    clock.set(At(2021, 5, 15, 12, 0));  // May 2021: six week rows
  }

  // Makes the windows as the program does, after an optional section Calendar is on disk.
  void create(const std::string& ini = "") {
    if (!ini.empty()) IniFile::FromContent(path(), ini).save();
    calendar = std::make_unique<TFormCalendar>(settings, clock, box);
    backdrop = std::make_unique<TFormCalendarTransparent>();
    calendar->SetBackdrop(backdrop.get());
    calendar->onClosed = [this] { ++closed; };
  }

  std::string path() const { return settings.INIPath + settings.INIFile; }
  std::string saved(const char* key) const {
    return IniFile(path()).readString("Calendar", key, "?");
  }
  DesktopWidgetWindow& widget() { return calendar->window(); }
  DesktopBackdropWindow& panel() { return backdrop->window(); }

  test::TempDir dir;
  test::WidgetMonitors screens;
  Settings settings;
  testing::FakeClock clock;
  testing::RecordingMessageBox box;
  std::unique_ptr<TFormCalendar> calendar;
  std::unique_ptr<TFormCalendarTransparent> backdrop;
  int closed = 0;
};

// The desktop's monitors, whatever Qt's screens and their scale say (the QT_SCALE_FACTOR runs).
TEST_F(CalendarWindowTest, PlaceFromTheSectionOrFromThePrimaryMonitor) {
  create();
  const Rect s = test::WidgetMonitors::kPrimary;
  EXPECT_EQ(widget().geometry(),
            QRect(s.x + static_cast<int>(s.width * 0.75), s.y + static_cast<int>(s.height * 0.65),
                  static_cast<int>(s.width * 0.2), static_cast<int>(s.height * 0.2)));
  EXPECT_FALSE(widget().isVisible()) << "shown by the first timer tick, not at creation";
  EXPECT_EQ(widget().name(), QStringLiteral("カレンダー")) << "the name its frame shows";

  create("[Calendar]\nLeft=10\nTop=-20\nWidth=400\nHeight=240\nTransparentColor=255\n");
  EXPECT_EQ(widget().geometry(), QRect(10, -20, 400, 240));
  EXPECT_EQ(settings.AlphaBlendColor, 255);
}

// A place on no monitor (its monitor unplugged, a hand-edited place) is shown on the primary
// monitor, as near as it fits; a place on any monitor stays. The section keeps the place.
TEST_F(CalendarWindowTest, ShownOnAMonitor) {
  const Rect p = test::WidgetMonitors::kPrimary;
  struct Case {
    const char* place;
    QRect shown;
  };
  const Case cases[] = {
      {"Left=2500\nTop=100", QRect(2500, 100, 400, 240)},             // the other monitor
      {"Left=3100\nTop=900", QRect(3100, 900, 400, 240)},             // partly on it
      {"Left=3200\nTop=300", QRect(p.right() - 400, 300, 400, 240)},  // just right of it
      {"Left=9000\nTop=300", QRect(p.right() - 400, 300, 400, 240)},
      {"Left=-5000\nTop=-5000", QRect(p.x, p.y, 400, 240)},
  };
  for (const Case& c : cases) {
    const std::string place = std::string("[Calendar]\n") + c.place + "\nWidth=400\nHeight=240\n";
    create(place);
    calendar->Show();
    EXPECT_EQ(widget().geometry(), c.shown) << c.place;
    calendar->Hide();
    EXPECT_EQ("Left=" + saved("Left") + "\nTop=" + saved("Top"), c.place) << "kept in the section";
  }
}

// A calendar whose monitor goes away is shown on the primary one but keeps its saved place,
// in memory and in the file (exit, restart), until the user moves it; when the monitor comes
// back, however late and in however many steps, it goes back there.
TEST_F(CalendarWindowTest, ARescuedPlaceNeverOverwritesTheSavedOne) {
  const QRect onRight(2500, 100, 400, 240);
  const QRect rescued(test::WidgetMonitors::kPrimary.right() - 400, 100, 400, 240);
  create("[Calendar]\nLeft=2500\nTop=100\nWidth=400\nHeight=240\n");
  calendar->Show();
  ASSERT_EQ(widget().geometry(), onRight);

  screens.unplugRight();
  calendar->KeepOnScreens();
  EXPECT_EQ(widget().geometry(), rescued);
  calendar->WriteIni();  // 終了
  EXPECT_EQ(saved("Left"), "2500");

  create();  // started again while the monitor is away
  calendar->Show();
  EXPECT_EQ(widget().geometry(), rescued);
  calendar->SetMoveMode(true);  // in and out of move mode without a drag is no move
  calendar->SetMoveMode(false);
  calendar->KeepOnScreens();
  EXPECT_EQ(calendar->SavedPlace(), onRight);

  // A slow dock: the monitor first comes at another size, then as it was.
  screens.monitors.push_back({"right", {1920, 0, 480, 360}, {480, 360}, 1.0, false});
  calendar->KeepOnScreens();
  EXPECT_EQ(widget().geometry(), rescued);
  screens.plugRight();
  calendar->KeepOnScreens();
  EXPECT_EQ(widget().geometry(), onRight);
  calendar->Hide();
  EXPECT_EQ(saved("Left"), "2500");
  EXPECT_EQ(saved("Top"), "100");
}

// Moved by the user while rescued, the new place is the saved one: the monitor's return
// does not take it back.
TEST_F(CalendarWindowTest, AUserMoveWhileRescuedIsSaved) {
  create("[Calendar]\nLeft=2500\nTop=100\nWidth=400\nHeight=240\n");
  screens.unplugRight();
  calendar->Show();
  calendar->SetMoveMode(true);
  widget().setGeometry(QRect(700, 300, 400, 240));  // what the user's drag leaves
  widget().onMoved(widget().geometry());
  calendar->SetMoveMode(false);
  screens.plugRight();
  calendar->KeepOnScreens();
  EXPECT_EQ(widget().geometry(), QRect(700, 300, 400, 240));
  calendar->WriteIni();
  EXPECT_EQ(saved("Left"), "700");
}

// A hand-edited size of any height is drawn, not fitted for ever: fonts of tens of thousands of
// pixels are asked for.
TEST_F(CalendarWindowTest, AHugeHeightStillDraws) {
  create("[Calendar]\nLeft=0\nTop=0\nWidth=24\nHeight=480000\n");
  calendar->Show();
  EXPECT_EQ(widget().picture().size(), QSize(24, 480000));
  EXPECT_EQ(calendar->Weeks(), 6) << "May 2021";
}

// Text colours from the section are drawn as they are: white text is opaque white, not a
// hole through which the wallpaper shows.
TEST_F(CalendarWindowTest, WhiteTextIsOpaque) {
  create(
      "[Calendar]\nLeft=0\nTop=0\nWidth=400\nHeight=240\nColorMonth=16777215\n"
      "ColorDay=16777215\nColorWeekday=16777215\n");
  calendar->Show();
  const QImage picture = widget().picture();
  int white = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) white += picture.pixel(x, y) == 0xFFFFFFFF;
  }
  EXPECT_GT(white, 200);
}

// The picture has the window's size, see-through where nothing is drawn; the backdrop covers the
// title, the weekday names and the week rows of this month, with opacity trunc(value × 255 / 100).
struct ShowCase {
  const char* name;
  TDateTime today;
  std::uint8_t value;
  int weeks;
  bool backdrop;
  int opacity;
  int backdropHeight;  // of a 400 × 240 calendar
};

class CalendarShowTest : public CalendarWindowTest,
                         public ::testing::WithParamInterface<ShowCase> {};

TEST_P(CalendarShowTest, DrawsAndShowsWithItsBackdrop) {
  const ShowCase& c = GetParam();
  clock.set(c.today);
  settings.CalendarTransparentValue = c.value;
  create("[Calendar]\nLeft=100\nTop=50\nWidth=400\nHeight=240\nTransparentColor=65280\n");
  calendar->Show();
  EXPECT_TRUE(widget().isVisible());
  const QImage picture = widget().picture();
  EXPECT_EQ(picture.size(), QSize(400, 240));
  EXPECT_EQ(qAlpha(picture.pixel(399, 239)), 0) << "see-through where nothing is drawn";
  EXPECT_EQ(calendar->Weeks(), c.weeks);
  EXPECT_EQ(settings.CurrentDate, std::floor(c.today));
  EXPECT_EQ(panel().isVisible(), c.backdrop);
  if (c.backdrop) {
    EXPECT_EQ(panel().opacity(), c.opacity);
    EXPECT_EQ(panel().geometry(), QRect(100, 50, 400, c.backdropHeight));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Months, CalendarShowTest,
    ::testing::Values(ShowCase{"FourRows", At(2015, 2, 10, 9, 0), 30, 4, true, 76, 180},
                      ShowCase{"SixRowsInvisibleBackdrop", At(2021, 5, 15, 9, 0), 0, 6, true, 0,
                               240},
                      ShowCase{"FiveRowsNearlyOpaque", At(2021, 3, 1, 9, 0), 99, 5, true, 252, 210},
                      ShowCase{"NoBackdrop", At(2021, 5, 15, 9, 0), 100, 6, false, 0, 0}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

TEST_F(CalendarWindowTest, ADateChangeRedrawsAndTheBackdropFollowsTheRows) {
  clock.set(At(2015, 2, 28, 23, 59));  // four rows
  settings.CalendarTransparentValue = 50;
  create("[Calendar]\nLeft=0\nTop=0\nWidth=400\nHeight=240\n");
  calendar->Show();
  ASSERT_EQ(panel().geometry().height(), 180);
  calendar->SetCalendar(At(2015, 3, 1, 0, 0));  // five rows
  EXPECT_EQ(settings.CurrentDate, At(2015, 3, 1, 0, 0));
  EXPECT_EQ(calendar->Weeks(), 5);
  EXPECT_EQ(panel().geometry().height(), 210);
}

struct MoveCase {
  const char* name;
  bool transparentOnMove;
};

class CalendarMoveTest : public CalendarWindowTest,
                         public ::testing::WithParamInterface<MoveCase> {};

// In and out without dragging leaves everything where it was; the backdrop stays away while
// the frame is on.
TEST_P(CalendarMoveTest, InAndOutLeavesThePlace) {
  settings.CalendarTransparentOnMove = GetParam().transparentOnMove;
  settings.CalendarTransparentValue = 40;
  create("[Calendar]\nLeft=300\nTop=200\nWidth=384\nHeight=216\n");
  calendar->Show();
  calendar->SetMoveMode(true);
  EXPECT_TRUE(widget().moveMode());
  EXPECT_EQ(widget().seeThrough(), !GetParam().transparentOnMove);
  EXPECT_FALSE(panel().isVisible());
  calendar->ShowBackdropBehindAll();  // a date change while moving
  EXPECT_FALSE(panel().isVisible());

  calendar->SetMoveMode(false);
  EXPECT_FALSE(widget().moveMode());
  EXPECT_TRUE(widget().seeThrough());
  EXPECT_TRUE(widget().isVisible());
  EXPECT_EQ(widget().geometry(), QRect(300, 200, 384, 216));
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().geometry().topLeft(), QPoint(300, 200));
}

INSTANTIATE_TEST_SUITE_P(Modes, CalendarMoveTest,
                         ::testing::Values(MoveCase{"WhiteShownWhileMoving", true},
                                           MoveCase{"SeeThroughWhileMoving", false}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                           return std::string(info.param.name);
                         });

// Dragged and resized in move mode, then closed: the frameless place is written, the picture
// follows the new size, and the tray is told.
TEST_F(CalendarWindowTest, ClosingInMoveModeWritesTheFramelessPlace) {
  settings.CalendarTransparentValue = 40;
  create("[Calendar]\nLeft=300\nTop=200\nWidth=384\nHeight=216\nColorSunday=123\n");
  calendar->Show();
  calendar->SetMoveMode(true);
  widget().setGeometry(QRect(320, 180, 500, 300));  // what the user's drag leaves
  widget().onResized(QSize(500, 300));
  EXPECT_EQ(widget().picture().size(), QSize(500, 300));

  calendar->WriteIni();  // the exit command, still in move mode
  EXPECT_EQ(saved("Left"), "320");
  EXPECT_EQ(saved("Width"), "500");
  EXPECT_EQ(closed, 0);

  calendar->Hide();
  EXPECT_FALSE(widget().isVisible());
  EXPECT_FALSE(widget().moveMode());
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(saved("Top"), "180");
  EXPECT_EQ(saved("Height"), "300");
  EXPECT_EQ(saved("ColorSunday"), "123");
  EXPECT_EQ(saved("ExtraMonthSize"), "90");
}

TEST_F(CalendarWindowTest, TheBackdropFollowsItsValueAtOnce) {
  create("[Calendar]\nLeft=0\nTop=0\nWidth=400\nHeight=240\n");
  calendar->Show();
  EXPECT_FALSE(panel().isVisible());
  settings.CalendarTransparentValue = 40;
  calendar->ApplyBackdrop();
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().opacity(), 102);
  settings.CalendarTransparentValue = 100;
  calendar->ApplyBackdrop();
  EXPECT_FALSE(panel().isVisible()) << "no opaque panel left behind";
}

// A special day that does not parse stops the drawing and is said once, after the event that
// drew it, however often the calendar is redrawn; mended and broken again, it is said again.
TEST_F(CalendarWindowTest, ABadSpecialDayIsReportedWhenADrawingFirstStopsOnIt) {
  settings.SpecialDays = {"5/x,Party"};
  create();
  calendar->Show();
  EXPECT_TRUE(box.warnings.empty()) << "not inside the drawing";
  calendar->Redraw();
  calendar->SetCalendar(At(2021, 5, 16, 0, 0));
  QCoreApplication::processEvents();
  ASSERT_EQ(box.warnings.size(), 1u);
  EXPECT_NE(box.warnings[0].find("5/x,Party"), std::string::npos) << box.warnings[0];
  EXPECT_NE(box.warnings[0].find("表示設定 › 特別な日"), std::string::npos)
      << "says where to mend it: " << box.warnings[0];
  EXPECT_EQ(settings.CurrentDate, At(2021, 5, 16, 0, 0)) << "the date still counts as built";

  settings.SpecialDays = {"y/5/1"};
  calendar->Redraw();
  calendar->Redraw();
  QCoreApplication::processEvents();
  ASSERT_EQ(box.warnings.size(), 2u);
  EXPECT_NE(box.warnings[1].find("y/5/1"), std::string::npos) << box.warnings[1];

  settings.SpecialDays = {"5/1,Party"};
  calendar->Redraw();
  settings.SpecialDays = {"y/5/1"};
  calendar->Redraw();
  QCoreApplication::processEvents();
  EXPECT_EQ(box.warnings.size(), 3u) << "broken again after a good drawing";
}

}  // namespace
}  // namespace tapestra
