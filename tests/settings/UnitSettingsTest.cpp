// The display settings dialog on the offscreen platform with a recording stand-in for the
// rest of the program: each control's change to the model and its effect, the special days,
// the writing on the close button, and the controls at creation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Fakes.h"
#include "platform/system/IniFile.h"
#include "settings/UnitSettings.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using testing::At;
using Calls = std::vector<std::string>;

// The rest of the program as the dialog sees it: queries answer from fields, actions are
// recorded in order.
class RecordingEffects final : public SettingsEffects {
 public:
  void ChangeWallpaper(const std::string& fileName) override {
    calls.push_back("wallpaper " + fileName);
  }
  void ChangeBackground(TColor color) override {
    calls.push_back("background " + std::to_string(color));
  }
  TColor GetBackground() override { return desktopColor; }
  std::optional<TColor> GetPictureColor(const std::string& fileName, PictureColor which) override {
    if (fileName == "/unreadable") return std::nullopt;
    return pictureColors[static_cast<int>(which)];
  }
  bool CalendarShown() override { return calendarShown; }
  void RedrawCalendar() override { calls.push_back("calendar"); }
  void ApplyCalendarBackdrop() override { calls.push_back("calendar backdrop"); }
  TColor GetCalendarColor(CalendarColor which) override {
    return calendarColors[static_cast<int>(which)];
  }
  void SetCalendarColor(CalendarColor which, TColor color) override {
    calendarColors[static_cast<int>(which)] = color;
    calls.push_back("calendar colour " + std::to_string(static_cast<int>(which)));
  }
  void SaveCalendar() override { calls.push_back("save calendar"); }
  bool ClockShown() override { return clockShown; }
  std::int32_t CountHands() override { return hands; }
  void ChangeClockSize() override { calls.push_back("clock size"); }
  void GetFrame() override { calls.push_back("dial"); }
  void RedrawHands() override { calls.push_back("hands"); }
  void ApplyDigit() override { calls.push_back("read-out"); }
  void ApplyClockBackdrop() override { calls.push_back("clock backdrop"); }

  Calls calls;
  TColor desktopColor = 0x336699;
  TColor pictureColors[3] = {0xEEEEEE, 0x111111, 0x777777};  // bright, dark, average
  TColor calendarColors[8] = {1, 2, 3, 4, 5, 6, 7, 8};       // CalendarColor order
  bool calendarShown = true;
  bool clockShown = true;
  std::int32_t hands = 4;
};

class SettingsDialog : public ::testing::Test {
 public:  // the tables of cases drive the controls
  SettingsDialog() {
    test::OffscreenApp("settings_ui_tests");
    settings.INIPath = dir.folder();
    settings.INIFile = "Tapestra.ini";
  }

  // As at start-up: the model is read, then the dialog is made. The standard dialogs answer
  // from the script below.
  TFormSettings& make() {
    form = std::make_unique<TFormSettings>(settings, effects, clock, box);
    form->chooseColor = [this](QWidget*, TColor initial) {
      dialogs.push_back("colour " + std::to_string(initial));
      return color;
    };
    form->chooseFaceName = [this](QWidget*, const std::string& face) {
      dialogs.push_back("face " + face);
      return face_;
    };
    form->chooseClockFont = [this](QWidget*, const ClockFont& initial) {
      dialogs.push_back("clock font " + initial.name);
      return clockFont;
    };
    return *form;
  }

  template <class T>
  T* control(const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void click(const char* name) { control<QAbstractButton>(name)->click(); }
  void spin(const char* name, int value) { control<QSpinBox>(name)->setValue(value); }
  void choose(const char* name, int index) { control<QComboBox>(name)->setCurrentIndex(index); }
  void type(const char* name, const char* text) {
    control<QLineEdit>(name)->setText(QString::fromUtf8(text));
  }
  TColor swatch(const char* name) { return control<QPushButton>(name)->property("color").toInt(); }
  QTableWidget* grid() { return control<QTableWidget>("StringGridSpecial"); }
  void showSpecialTab() {
    form->show();
    control<QTabWidget>("PageControl1")->setCurrentIndex(2);
  }
  void selectRow(int row) { grid()->setCurrentCell(row, 1); }
  void editEntry(int month, int day, const char* memo) {
    spin("SpinEditMonth", month);
    spin("SpinEditDay", day);
    control<QLineEdit>("EditCaption")->setText(QString::fromUtf8(memo));
  }
  std::vector<std::string> gridRows() {
    std::vector<std::string> rows;
    for (int r = 0; r < grid()->rowCount(); ++r) {
      const auto cell = [&](int c) {
        return grid()->item(r, c) ? grid()->item(r, c)->text().toStdString() : std::string();
      };
      rows.push_back(cell(0) + "|" + cell(1));
    }
    return rows;
  }
  std::string file() const { return test::ReadFile(dir.folder() + "Tapestra.ini"); }

  test::TempDir dir;
  Settings settings;
  testing::FakeClock clock{At(2021, 3, 15, 10, 0)};
  testing::RecordingMessageBox box;
  RecordingEffects effects;
  std::unique_ptr<TFormSettings> form;

  std::optional<TColor> color = 0x123456;
  std::optional<std::string> face_ = std::string("IPAGothic");
  std::optional<ClockFont> clockFont = ClockFont{"Noto Sans Mono", true, false, true, false};
  Calls dialogs;
};

TEST_F(SettingsDialog, EachControlChangesItsFieldAndShowsItAtOnce) {
  struct Case {
    const char* name;
    std::function<void(SettingsDialog&)> setUp;  // before the dialog is made
    std::function<void(SettingsDialog&)> act;
    std::function<void(SettingsDialog&)> check;  // the model and the controls
    Calls calls;
  } cases[] = {
      {"style recomposes the current picture",
       [](SettingsDialog& t) { t.settings.CurrentPicture = "/p/a.jpg"; },
       [](SettingsDialog& t) { t.choose("ComboBoxStyle", 6); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.settings.WallpaperStyleNo, 6);
         EXPECT_EQ(t.settings.WallPaperStyle, 0);
       },
       {"wallpaper /p/a.jpg"}},
      {"style without a current picture",
       [](SettingsDialog& t) { t.settings.WallpaperStyleNo = 6; },
       [](SettingsDialog& t) { t.choose("ComboBoxStyle", 1); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.WallPaperStyle, 60); },
       {}},
      {"filter is used by the next composition",
       [](SettingsDialog& t) { t.settings.CurrentPicture = "/p"; },
       [](SettingsDialog& t) { t.control<QComboBox>("ComboBoxResize")->setCurrentText("Lanczos"); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.ResizeMode, TResizeMode::rmLanczos); },
       {}},
      {"single colour chosen",
       [](SettingsDialog& t) {
         t.settings.BackgroundSingle = false;
         t.settings.BackgroundBright = true;
       },
       [](SettingsDialog& t) { t.click("RadioButtonSingle"); },
       [](SettingsDialog& t) {
         EXPECT_TRUE(t.settings.BackgroundSingle);
         EXPECT_FALSE(t.settings.BackgroundBright);
         EXPECT_EQ(t.settings.BackgroundColor, 0x123456);
         EXPECT_EQ(t.swatch("PanelColor"), 0x123456);
         EXPECT_EQ(t.dialogs, Calls{"colour " + std::to_string(0x336699)});
       },
       {"background " + std::to_string(0x123456)}},
      {"single colour cancelled: the mode only",
       [](SettingsDialog& t) {
         t.settings.BackgroundSingle = false;
         t.settings.BackgroundDark = true;
         t.color.reset();
       },
       [](SettingsDialog& t) { t.click("RadioButtonSingle"); },
       [](SettingsDialog& t) {
         EXPECT_TRUE(t.settings.BackgroundSingle);
         EXPECT_FALSE(t.settings.BackgroundDark);
         EXPECT_EQ(t.settings.BackgroundColor, 0);
         EXPECT_EQ(t.swatch("PanelColor"), 0x336699);
       },
       {}},
      {"swatch selects single with one colour dialog",
       [](SettingsDialog& t) {
         t.settings.BackgroundSingle = false;
         t.settings.BackgroundAverage = true;
       },
       [](SettingsDialog& t) { t.click("PanelColor"); },
       [](SettingsDialog& t) {
         EXPECT_TRUE(t.control<QRadioButton>("RadioButtonSingle")->isChecked());
         EXPECT_FALSE(t.settings.BackgroundAverage);
         EXPECT_EQ(t.dialogs.size(), 1u);
       },
       {"background " + std::to_string(0x123456)}},
      {"bright from the current picture",
       [](SettingsDialog& t) { t.settings.CurrentPicture = "/p"; },
       [](SettingsDialog& t) { t.click("RadioButtonBright"); },
       [](SettingsDialog& t) {
         EXPECT_TRUE(t.settings.BackgroundBright);
         EXPECT_FALSE(t.settings.BackgroundSingle);
         EXPECT_EQ(t.settings.BackgroundColor, 0xEEEEEE);
       },
       {"background " + std::to_string(0xEEEEEE)}},
      {"average from the current picture",
       [](SettingsDialog& t) { t.settings.CurrentPicture = "/p"; },
       [](SettingsDialog& t) { t.click("RadioButtonAverage"); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.BackgroundColor, 0x777777); },
       {"background " + std::to_string(0x777777)}},
      {"dark from a picture that cannot be decoded: the mode only",
       [](SettingsDialog& t) { t.settings.CurrentPicture = "/unreadable"; },
       [](SettingsDialog& t) { t.click("RadioButtonDark"); },
       [](SettingsDialog& t) {
         EXPECT_TRUE(t.settings.BackgroundDark);
         EXPECT_EQ(t.settings.BackgroundColor, 0);
       },
       {}},
      {"dark before any picture: the mode only",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("RadioButtonDark"); },
       [](SettingsDialog& t) {
         EXPECT_TRUE(t.settings.BackgroundDark);
         EXPECT_EQ(t.settings.BackgroundColor, 0);
       },
       {}},
      {"calendar font",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("ButtonCalendarFontName"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.settings.CalendarFontName, "IPAGothic");
         EXPECT_EQ(t.control<QPushButton>("ButtonCalendarFontName")->text(), "IPAGothic");
         EXPECT_EQ(t.dialogs, Calls{"face Courier"});
       },
       {"calendar"}},
      {"holiday font cancelled",
       [](SettingsDialog& t) { t.face_.reset(); },
       [](SettingsDialog& t) { t.click("ButtonCalendarHolidayFontName"); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.CalendarHolidayFontName, "Courier"); },
       {}},
      {"era year, calendar hidden",
       [](SettingsDialog& t) { t.effects.calendarShown = false; },
       [](SettingsDialog& t) { t.click("CheckBoxGengo"); },
       [](SettingsDialog& t) { EXPECT_TRUE(t.settings.CalendarGengo); },
       {}},
      {"neighbouring months",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("CheckBoxOtherMonth"); },
       [](SettingsDialog& t) { EXPECT_FALSE(t.settings.CalendarShowOtherMonth); },
       {"calendar"}},
      {"bold day numbers",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("CheckBoxDateBold"); },
       [](SettingsDialog& t) { EXPECT_TRUE(t.settings.CalendarDateBold); },
       {"calendar"}},
      {"month names",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.choose("ComboBoxMonthStyle", 2); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.CalendarMonthStyleIndex, 2); },
       {"calendar"}},
      {"weekday names",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.choose("ComboBoxDayStyle", 1); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.CalendarDayStyleIndex, 1); },
       {"calendar"}},
      {"calendar transparency 30 %",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.spin("SpinEditCalendarTransparent", 30); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.CalendarTransparentValue, 70); },
       {"calendar backdrop", "calendar"}},
      {"large clock",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("RadioButtonLarge"); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.ClockSize, 160); },
       {"clock size"}},
      {"small clock while hidden",
       [](SettingsDialog& t) { t.effects.clockShown = false; },
       [](SettingsDialog& t) { t.click("RadioButtonSmall"); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.ClockSize, 96); },
       {}},
      {"dial",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.spin("SpinEditBGType", 21); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.BGType, 21); },
       {"dial"}},
      {"hand type",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.spin("SpinEditHandType", 3); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.HandType, 3); },
       {"hands"}},
      {"hand length",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.spin("SpinEditHandLength", 20); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.HandLength, 20); },
       {"hands"}},
      {"hour and minute hands together",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("PanelColorHur"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.settings.ColorHur, 0x123456);
         EXPECT_EQ(t.settings.ColorMin, 0x123456);
         EXPECT_EQ(t.swatch("PanelColorHur"), 0x123456);
         EXPECT_EQ(t.dialogs, Calls{"colour 255"});
       },
       {"hands"}},
      {"second hand at its next second",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("PanelColorSec"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.settings.ColorSec, 0x123456);
         EXPECT_EQ(t.settings.ColorHur, 255);
       },
       {}},
      {"clock transparency 0 %",
       [](SettingsDialog& t) { t.settings.ClockTransparentValue = 50; },
       [](SettingsDialog& t) { t.spin("SpinEditClockTransparent", 0); },
       [](SettingsDialog& t) { EXPECT_EQ(t.settings.ClockTransparentValue, 100); },
       {"clock backdrop"}},
      {"read-out, clock hidden",
       [](SettingsDialog& t) { t.effects.clockShown = false; },
       [](SettingsDialog& t) { t.click("CheckBoxDigit"); },
       [](SettingsDialog& t) { EXPECT_TRUE(t.settings.ShowDigit); },
       {"read-out"}},
      {"read-out font",
       [](SettingsDialog& t) {
         t.settings.ClockFontItalic = true;
         t.settings.ClockFontColor = 0x00FF00;
       },
       [](SettingsDialog& t) { t.click("ButtonClockFontName"); },
       [](SettingsDialog& t) {
         const Settings& s = t.settings;
         EXPECT_EQ(s.ClockFontName, "Noto Sans Mono");
         EXPECT_EQ(t.control<QPushButton>("ButtonClockFontName")->text(), "Noto Sans Mono");
         EXPECT_TRUE(s.ClockFontBold && s.ClockFontUnderline);
         EXPECT_FALSE(s.ClockFontItalic || s.ClockFontStrikeOut);
         EXPECT_EQ(s.ClockFontColor, 0x00FF00) << "the colour has its own swatch";
       },
       {"read-out"}},
      {"read-out colour beside the font",
       [](SettingsDialog& t) { t.settings.ClockFontColor = 0x00FF00; },
       [](SettingsDialog& t) { t.click("PanelClockFontColor"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.settings.ClockFontColor, 0x123456);
         EXPECT_EQ(t.swatch("PanelClockFontColor"), 0x123456);
         EXPECT_EQ(t.dialogs, Calls{"colour " + std::to_string(0x00FF00)});
       },
       {"read-out"}},
      {"calendar title colour",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("PanelColorMonth"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.effects.calendarColors[0], 0x123456);
         EXPECT_EQ(t.swatch("PanelColorMonth"), 0x123456);
         EXPECT_EQ(t.dialogs, Calls{"colour 1"});
       },
       {"calendar colour 0"}},
      {"today's frame colour cancelled",
       [](SettingsDialog& t) { t.color.reset(); },
       [](SettingsDialog& t) { t.click("PanelColorToday"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.swatch("PanelColorToday"), 8);
         EXPECT_EQ(t.dialogs, Calls{"colour 8"});
       },
       {}},
      {"calendar backdrop colour",
       [](SettingsDialog&) {},
       [](SettingsDialog& t) { t.click("PanelColorCalendarBack"); },
       [](SettingsDialog& t) {
         EXPECT_EQ(t.settings.AlphaBlendColor, 0x123456);
         EXPECT_EQ(t.dialogs, Calls{"colour " + std::to_string(0xFFFFFF)});
       },
       {"calendar backdrop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings = Settings{};
    settings.INIPath = dir.folder();
    effects = RecordingEffects{};
    color = 0x123456;
    face_ = "IPAGothic";
    dialogs.clear();
    c.setUp(*this);
    make();
    form->show();
    EXPECT_EQ(effects.calls, Calls{}) << "loading the controls shows nothing";
    c.act(*this);
    c.check(*this);
    EXPECT_EQ(effects.calls, c.calls);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.folder() + "Tapestra.ini")));
  }
}

// Qt's own font dialog, answered with OK as it opens: the read-out keeps its weight, slant
// and colour.
TEST_F(SettingsDialog, ClockFontDialogTakenAsOpenedKeepsTheStyle) {
  for (const bool bold : {false, true}) {
    settings.ClockFontBold = bold;
    settings.ClockFontColor = 0x0000FF;
    form = std::make_unique<TFormSettings>(settings, effects, clock, box);
    form->show();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        answer.stop();
        dialog->accept();
      }
    });
    answer.start(10);
    click("ButtonClockFontName");
    EXPECT_EQ(settings.ClockFontBold, bold);
    EXPECT_FALSE(settings.ClockFontItalic || settings.ClockFontUnderline ||
                 settings.ClockFontStrikeOut);
    EXPECT_EQ(settings.ClockFontColor, 0x0000FF);
    EXPECT_EQ(control<QPushButton>("ButtonClockFontName")->text().toStdString(),
              settings.ClockFontName);
  }
}

TEST_F(SettingsDialog, ControlsStartFromTheModel) {
  settings.WallpaperStyleNo = 7;
  settings.BackgroundSingle = false;
  settings.BackgroundDark = true;
  settings.CalendarFontName = "Serif";
  settings.ClockFontName = "Mono";
  settings.CalendarMonthStyleIndex = 3;
  settings.CalendarTransparentValue = 70;
  settings.ClockTransparentValue = 100;
  settings.HandType = 3;
  settings.ColorSec = 0x00AA00;
  settings.ResizeMode = static_cast<TResizeMode>(42);
  effects.hands = 6;
  make();
  form->show();
  EXPECT_EQ(control<QComboBox>("ComboBoxStyle")->currentIndex(), 7);
  EXPECT_TRUE(control<QRadioButton>("RadioButtonDark")->isChecked());
  EXPECT_FALSE(control<QRadioButton>("RadioButtonSingle")->isChecked());
  EXPECT_EQ(swatch("PanelColor"), 0x336699);  // the desktop's colour, not the model's
  EXPECT_EQ(swatch("PanelColorSec"), 0x00AA00);
  EXPECT_EQ(control<QPushButton>("ButtonCalendarFontName")->text(), "Serif");
  EXPECT_EQ(control<QPushButton>("ButtonClockFontName")->text(), "Mono");
  EXPECT_EQ(control<QComboBox>("ComboBoxMonthStyle")->currentText(), "睦月");
  EXPECT_EQ(control<QSpinBox>("SpinEditCalendarTransparent")->value(), 30);
  EXPECT_EQ(control<QSpinBox>("SpinEditClockTransparent")->value(), 0);
  EXPECT_EQ(control<QSpinBox>("SpinEditHandType")->maximum(), 5);
  EXPECT_EQ(control<QSpinBox>("SpinEditHandType")->value(), 3);
  EXPECT_EQ(control<QComboBox>("ComboBoxResize")->currentText(), "Bilinear");
  EXPECT_EQ(control<QTabWidget>("PageControl1")->currentIndex(), 0);
  EXPECT_TRUE(control<QSpinBox>("SpinEditYear")->isHidden());
  // No list takes typed text, so none can be left with nothing chosen.
  for (QComboBox* list : form->findChildren<QComboBox*>()) {
    EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
  }

  const std::pair<int, const char*> sizes[] = {{96, "RadioButtonSmall"},
                                               {160, "RadioButtonLarge"},
                                               {128, "RadioButtonMiddle"},
                                               {100, "RadioButtonMiddle"}};
  for (const auto& [size, button] : sizes) {
    settings.ClockSize = size;
    make();
    EXPECT_TRUE(control<QRadioButton>(button)->isChecked()) << size;
  }
  EXPECT_EQ(effects.calls, Calls{});
}

TEST_F(SettingsDialog, DesignSizeHoldsEveryTab) {
  make();
  form->show();
  EXPECT_EQ(form->size(), QSize(268, 441));
  const QSize needed = form->minimumSizeHint();
  EXPECT_LE(needed.width(), 268);
  EXPECT_LE(needed.height(), 441);
}

TEST_F(SettingsDialog, SpecialDaysTabShowsTheListAndItsFirstRow) {
  settings.SpecialDays = {" 2022/5/3 , abc ", "12/24,Eve", "1/1"};
  make();
  showSpecialTab();
  EXPECT_EQ(gridRows(), (std::vector<std::string>{"2022/5/3|abc", "12/24|Eve", "1/1|"}));
  EXPECT_EQ(grid()->currentRow(), 0);
  EXPECT_FALSE(control<QSpinBox>("SpinEditYear")->isHidden());
  EXPECT_EQ(control<QSpinBox>("SpinEditYear")->value(), 2022);
  EXPECT_EQ(control<QSpinBox>("SpinEditYear")->minimum(), 2021);
  EXPECT_EQ(control<QSpinBox>("SpinEditYear")->maximum(), 2026);
  EXPECT_EQ(control<QSpinBox>("SpinEditMonth")->value(), 5);
  EXPECT_EQ(control<QLineEdit>("EditCaption")->text(), "abc");

  selectRow(1);
  EXPECT_TRUE(control<QSpinBox>("SpinEditYear")->isHidden());
  EXPECT_EQ(control<QSpinBox>("SpinEditYear")->value(), 2021);
  EXPECT_EQ(control<QSpinBox>("SpinEditDay")->value(), 24);
  EXPECT_EQ(control<QLineEdit>("EditCaption")->text(), "Eve");

  // The two columns share the client width less 12, also after the dialog is resized.
  for (const int width : {268, 401}) {
    form->resize(width, 441);
    QCoreApplication::processEvents();
    const int client = grid()->viewport()->width();
    EXPECT_NEAR(grid()->columnWidth(0) * 2, client - 12, 1) << width;
    EXPECT_EQ(grid()->columnWidth(0), grid()->columnWidth(1));
  }
}

TEST_F(SettingsDialog, AddMakesTheEntryFromTheEditingControls) {
  struct Case {
    bool dated;  // a dated row selected first shows the year box
    const char* memo;
    const char* entry;
  } cases[] = {{false, "", "5/3"}, {false, " abc ", "5/3,abc"}, {true, "abc", "2022/5/3,abc"}};
  for (const Case& c : cases) {
    settings.SpecialDays = {"2022/1/1", "2/2"};
    make();
    showSpecialTab();
    selectRow(c.dated ? 0 : 1);
    editEntry(5, 3, c.memo);
    click("ButtonAdd");
    EXPECT_EQ(settings.SpecialDays.back(), c.entry);
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(grid()->currentRow(), c.dated ? 0 : 1) << "the selection stays";
  }
}

// 年を指定 shows the year box for a new dated entry; the date's boxes stay where they are.
TEST_F(SettingsDialog, YearCheckBoxMakesADatedEntryWithoutMovingTheBoxes) {
  settings.SpecialDays = {"2/2"};
  make();
  showSpecialTab();
  QCoreApplication::processEvents();
  auto* year = control<QSpinBox>("SpinEditYear");
  auto* label = control<QLabel>("LabelDate");
  const QPoint month = control<QSpinBox>("SpinEditMonth")->pos();
  EXPECT_FALSE(control<QCheckBox>("CheckBoxYear")->isChecked());
  EXPECT_TRUE(year->isHidden());
  EXPECT_EQ(label->text(), "月/日");

  click("CheckBoxYear");
  QCoreApplication::processEvents();
  EXPECT_FALSE(year->isHidden());
  EXPECT_EQ(label->text(), "年/月/日");
  EXPECT_EQ(control<QSpinBox>("SpinEditMonth")->pos(), month);
  spin("SpinEditYear", 2023);
  editEntry(5, 3, "abc");
  click("ButtonAdd");
  EXPECT_EQ(settings.SpecialDays.back(), "2023/5/3,abc");

  click("CheckBoxYear");
  EXPECT_TRUE(year->isHidden());
  EXPECT_EQ(label->text(), "月/日");
  click("ButtonAdd");
  EXPECT_EQ(settings.SpecialDays.back(), "5/3,abc");
}

// A dated row checks 年を指定; one further ahead than the year box reaches keeps its year
// when only its caption changes.
TEST_F(SettingsDialog, FarDatedEntryKeepsItsYearWhenRecaptioned) {
  settings.SpecialDays = {"1/1", "2099/1/1,x"};
  make();
  showSpecialTab();
  selectRow(1);
  EXPECT_TRUE(control<QCheckBox>("CheckBoxYear")->isChecked());
  EXPECT_EQ(control<QLabel>("LabelDate")->text(), "年/月/日");
  EXPECT_EQ(control<QSpinBox>("SpinEditYear")->value(), 2026);
  control<QLineEdit>("EditCaption")->setText("y");
  click("ButtonReplace");
  EXPECT_EQ(settings.SpecialDays[1], "2099/1/1,y");
  spin("SpinEditYear", 2025);
  click("ButtonReplace");
  EXPECT_EQ(settings.SpecialDays[1], "2025/1/1,y");
  selectRow(0);
  EXPECT_FALSE(control<QCheckBox>("CheckBoxYear")->isChecked());
}

TEST_F(SettingsDialog, EditsInTheCurrentMonthRedrawTheCalendar) {
  struct Case {
    const char* name;
    std::function<void(SettingsDialog&)> act;
    std::vector<std::string> days;
    Calls calls;
  } cases[] = {
      {"add in March",
       [](SettingsDialog& t) { t.editEntry(3, 20, ""), t.click("ButtonAdd"); },
       {"3/1,A", "4/1,B", "3/20"},
       {"calendar"}},
      {"add in April",
       [](SettingsDialog& t) { t.editEntry(4, 20, ""), t.click("ButtonAdd"); },
       {"3/1,A", "4/1,B", "4/20"},
       {}},
      {"replace March by April",
       [](SettingsDialog& t) { t.editEntry(4, 2, "A"), t.click("ButtonReplace"); },
       {"4/2,A", "4/1,B"},
       {"calendar"}},
      {"replace April by April",
       [](SettingsDialog& t) { t.selectRow(1), t.editEntry(4, 2, "B"), t.click("ButtonReplace"); },
       {"3/1,A", "4/2,B"},
       {}},
      {"delete March", [](SettingsDialog& t) { t.click("ButtonDel"); }, {"4/1,B"}, {"calendar"}},
      {"delete April",
       [](SettingsDialog& t) { t.selectRow(1), t.click("ButtonDel"); },
       {"3/1,A"},
       {}},
      {"move", [](SettingsDialog& t) { t.click("SpeedButtonDn"); }, {"4/1,B", "3/1,A"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SpecialDays = {"3/1,A", "4/1,B"};
    effects.calls.clear();
    make();
    showSpecialTab();
    c.act(*this);
    EXPECT_EQ(settings.SpecialDays, c.days);
    EXPECT_EQ(effects.calls, c.calls);
    std::vector<std::string> rows;
    for (const std::string& day : c.days) {
      const SpecialDayText row = SplitSpecialDay(day);
      rows.push_back(row.date + "|" + row.caption);
    }
    EXPECT_EQ(gridRows(), rows) << "grid and list stay in step";
  }
  // A hidden calendar is drawn when it is shown next.
  settings.SpecialDays = {"3/1,A"};
  effects.calls.clear();
  effects.calendarShown = false;
  make();
  showSpecialTab();
  click("ButtonDel");
  EXPECT_EQ(effects.calls, Calls{});
}

// A drawing that stopped on an unreadable entry shows no days, so mending the list redraws
// whatever month the edit touches.
TEST_F(SettingsDialog, EditsWhileAnEntryDoesNotReadRedrawTheCalendar) {
  struct Case {
    const char* name;
    std::vector<std::string> days;
    std::function<void(SettingsDialog&)> act;
    std::vector<std::string> after;
  } cases[] = {
      {"delete the bad entry",
       {"x/4,bad", "4/1,B"},
       [](SettingsDialog& t) { t.selectRow(0), t.click("ButtonDel"); },
       {"4/1,B"}},
      {"replace the bad entry",
       {"x/4,bad", "4/1,B"},
       [](SettingsDialog& t) { t.selectRow(0), t.editEntry(4, 2, "A"), t.click("ButtonReplace"); },
       {"4/2,A", "4/1,B"}},
      {"replace another entry",
       {"4/1,B", "5/x"},
       [](SettingsDialog& t) { t.editEntry(4, 2, "B"), t.click("ButtonReplace"); },
       {"4/2,B", "5/x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SpecialDays = c.days;
    effects.calls.clear();
    make();
    showSpecialTab();
    c.act(*this);
    EXPECT_EQ(settings.SpecialDays, c.after);
    EXPECT_EQ(effects.calls, Calls{"calendar"});
  }
}

// No special day: no row, so none shows highlighted as if it were one; the columns say what
// they hold.
TEST_F(SettingsDialog, EmptyListAndLongLists) {
  make();
  showSpecialTab();
  EXPECT_EQ(gridRows(), std::vector<std::string>{});
  EXPECT_EQ(grid()->currentRow(), -1);
  EXPECT_FALSE(grid()->horizontalHeader()->isHidden());
  ASSERT_NE(grid()->horizontalHeaderItem(1), nullptr);
  EXPECT_EQ(grid()->horizontalHeaderItem(0)->text(), QStringLiteral("日付"));
  EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), QStringLiteral("メモ"));
  click("ButtonDel");
  click("ButtonReplace");
  click("SpeedButtonUp");
  click("SpeedButtonDn");
  EXPECT_TRUE(settings.SpecialDays.empty());
  EXPECT_EQ(gridRows(), std::vector<std::string>{});
  editEntry(7, 7, "Tanabata");
  click("ButtonAdd");
  EXPECT_EQ(gridRows(), std::vector<std::string>{"7/7|Tanabata"});
  EXPECT_EQ(grid()->currentRow(), 0);
  click("ButtonDel");
  EXPECT_EQ(gridRows(), std::vector<std::string>{});
  EXPECT_EQ(grid()->currentRow(), -1);

  // Rows past 255 are rows like any other.
  settings.SpecialDays.clear();
  for (int i = 0; i < 300; ++i) settings.SpecialDays.push_back("1/" + std::to_string(i % 31 + 1));
  settings.SpecialDays[290] = "2/2,two";
  make();
  showSpecialTab();
  selectRow(290);
  click("SpeedButtonUp");
  EXPECT_EQ(settings.SpecialDays[289], "2/2,two");
  EXPECT_EQ(grid()->currentRow(), 289);
  EXPECT_EQ(grid()->item(289, 1)->text(), "two");
  selectRow(299);
  click("ButtonDel");
  EXPECT_EQ(settings.SpecialDays.size(), 299u);
  EXPECT_EQ(grid()->rowCount(), 299);
  EXPECT_EQ(grid()->currentRow(), 298);
}

TEST_F(SettingsDialog, DeletingTheLastOfThreeSelectsTheSecondAndShowsIt) {
  settings.SpecialDays = {"1/1,a", "2/2,b", "3/3,c"};
  make();
  showSpecialTab();
  selectRow(2);
  click("ButtonDel");
  EXPECT_EQ(grid()->currentRow(), 1);
  EXPECT_EQ(control<QLineEdit>("EditCaption")->text(), "b");
  EXPECT_EQ(control<QSpinBox>("SpinEditMonth")->value(), 2);
}

TEST_F(SettingsDialog, EntryWhoseDateIsNoNumberIsReportedWhenShown) {
  settings.SpecialDays = {"5/5,ok", "x/3,bad"};
  make();
  showSpecialTab();
  selectRow(1);
  ASSERT_EQ(box.warnings.size(), 1u);
  EXPECT_EQ(box.warnings[0], BadSpecialDayMessage("x/3,bad", "x"));
  EXPECT_EQ(control<QLineEdit>("EditCaption")->text(), "ok") << "the controls stay";
}

TEST_F(SettingsDialog, CloseButtonWritesSettingsAndSpecialDaysKeyByKey) {
  test::WriteFile(dir.folder() + "Tapestra.ini",
                  "[Main]\nCurrentPicture=/p.jpg\n[Settings]\nStale=1\n[SpecialDays]\n9=1/1\n");
  settings.ResizeMode = TResizeMode::rmMitchell;
  settings.CalendarTransparentOnMove = false;
  settings.SpecialDays = {"2021/2/10,gone", "5/1,Y", "2021/3/1", "2/10", "2099/1/1,Z"};
  make();
  form->show();
  choose("ComboBoxStyle", 8);
  click("RadioButtonAverage");
  click("CheckBoxGengo");
  choose("ComboBoxDayStyle", 2);
  spin("SpinEditCalendarTransparent", 30);
  spin("SpinEditClockTransparent", 100);
  click("RadioButtonSmall");
  spin("SpinEditBGType", 12);
  spin("SpinEditHandLength", 90);
  click("PanelColorHur");
  click("ButtonClockFontName");
  click("PanelClockFontColor");
  click("CheckBoxDigit");
  type("EditAfterChange", "wal -i %f");
  showSpecialTab();
  selectRow(1);
  click("SpeedButtonUp");  // 5/1,Y becomes entry 0
  click("ButtonClose");

  EXPECT_TRUE(form->isHidden());
  EXPECT_EQ(file(),
            "[Main]\nCurrentPicture=/p.jpg\n"
            "[Settings]\n"
            "ResizeMode=Mitchell\nWallpaperStyleNo=8\n"
            "BackgroundSingle=0\nBackgroundBright=0\nBackgroundDark=0\nBackgroundAverage=1\n"
            "CalendarFontName=Courier\nCalendarHolidayFontName=Courier\n"
            "CalendarGengo=1\nCalendarShowHoliday=1\nCalendarShowOtherMonth=1\n"
            "CalendarMonthStyleIndex=0\nCalendarMonthBold=0\n"
            "CalendarDayStyleIndex=2\nCalendarDayBold=0\nCalendarDateBold=0\n"
            "CalendarTransparentValue=70\nClockTransparentValue=0\n"
            "BGType=12\nHandType=0\nHandLength=90\n"
            "ColorHur=1193046\nColorMin=1193046\nColorSec=16711680\n"
            "CalendarTransparentOnMove=0\nClockTransparentOnMove=1\n"
            "ClockSize=96\nShowDigit=1\nClockFontName=Noto Sans Mono\n"
            "ClockFontBold=1\nClockFontItalic=0\nClockFontUnderline=1\nClockFontStrikeOut=0\n"
            "ClockFontColor=1193046\n"
            "AfterChangeCommand=wal -i %f\n"
            "[SpecialDays]\n0=5/1,Y\n2=2021/3/1\n3=2/10\n4=2099/1/1,Z\n");
  EXPECT_EQ(box.errors, std::vector<std::string>{});
}

// The command after a change: shown from the model, taken as typed, its mistakes said under it.
TEST_F(SettingsDialog, TheCommandAfterAChangeIsTakenAsTypedAndItsMistakesShown) {
  settings.AfterChangeCommand = "wal -i %f > log";
  make();
  form->show();
  QLabel* error = control<QLabel>("LabelAfterChangeError");
  EXPECT_EQ(control<QLineEdit>("EditAfterChange")->text().toStdString(), "wal -i %f > log");
  EXPECT_TRUE(error->isVisible());
  EXPECT_NE(error->text().toStdString().find("記号 >"), std::string::npos);

  type("EditAfterChange", "notify-send \"新しい壁紙\" %f");
  EXPECT_EQ(settings.AfterChangeCommand, "notify-send \"新しい壁紙\" %f");
  EXPECT_FALSE(error->isVisible());
  type("EditAfterChange", "echo %x");
  EXPECT_EQ(settings.AfterChangeCommand, "echo %x");
  EXPECT_NE(error->text().toStdString().find("%x は使えません"), std::string::npos);
}

// Values edited by hand beyond what the spin boxes take are written as the boxes show them.
TEST_F(SettingsDialog, CloseButtonWritesTheClockNumbersTheSpinBoxesHold) {
  struct Case {
    int bgType, handType, handLength;
    const char* written;
  } cases[] = {
      {99, 99, 500, "BGType=21\nHandType=3\nHandLength=100\n"},
      {-5, -1, 3, "BGType=1\nHandType=0\nHandLength=20\n"},
  };
  for (const Case& c : cases) {
    settings.BGType = c.bgType;
    settings.HandType = c.handType;
    settings.HandLength = c.handLength;
    make();
    form->show();
    click("ButtonClose");
    EXPECT_NE(file().find(c.written), std::string::npos) << file();
  }
}

// Every calendar swatch sets its own colour, and section Calendar is written by its own
// writer on クローズ only when a colour changed.
TEST_F(SettingsDialog, CalendarColoursAreSavedWithTheirSection) {
  const char* swatches[] = {"PanelColorMonth",   "PanelColorDay",      "PanelColorWeekday",
                            "PanelColorSunday",  "PanelColorSaturday", "PanelColorHoliday",
                            "PanelColorSpecial", "PanelColorToday"};
  make();
  form->show();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(swatch(swatches[i]), effects.calendarColors[i]) << swatches[i];
  }
  click("ButtonClose");
  EXPECT_EQ(effects.calls, Calls{});

  for (int i = 0; i < 8; ++i) {
    color = 0x100 + i;
    click(swatches[i]);
    EXPECT_EQ(effects.calendarColors[i], 0x100 + i) << swatches[i];
  }
  effects.calls.clear();
  click("ButtonClose");
  EXPECT_EQ(effects.calls, Calls{"save calendar"});
  effects.calls.clear();
  click("ButtonClose");
  EXPECT_EQ(effects.calls, Calls{}) << "saved once";
}

TEST_F(SettingsDialog, CloseBoxKeepsTheChangesAndWritesNothing) {
  make();
  form->show();
  choose("ComboBoxDayStyle", 1);
  form->close();
  EXPECT_TRUE(form->isHidden());
  EXPECT_EQ(settings.CalendarDayStyleIndex, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.folder() + "Tapestra.ini")));
  // Shown again, the controls are as they were left.
  form->show();
  EXPECT_EQ(control<QComboBox>("ComboBoxDayStyle")->currentIndex(), 1);
}

TEST_F(SettingsDialog, DataFolderThatCannotBeMadeIsReportedAndTheDialogStillCloses) {
  settings.INIPath = dir.folder() + "missing/Tapestra/";
  make();
  form->show();
  click("ButtonClose");
  EXPECT_EQ(box.errors, std::vector<std::string>{"<" + settings.INIPath +
                                                 "> creation error.\nConfigurations may not be "
                                                 "saved."});
  EXPECT_TRUE(form->isHidden());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(settings.INIPath)));
}

}  // namespace
}  // namespace tapestra
