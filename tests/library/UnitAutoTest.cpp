// The auto-change dialog: what takes effect at once, what only through the close button, and
// the schedule it restarts.

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include "DialogFixture.h"
#include "core/Configuration.h"
#include "core/GroupSchedule.h"
#include "core/Scheduler.h"
#include "library/UnitAuto.h"
#include "platform/system/IniFile.h"

namespace tapestra::test {
namespace {

class AutoDialogTest : public DialogTest {
 public:  // the table of cases drives the controls
  TFormAuto& makeAuto() {
    if (!pics) makePics();
    form = std::make_unique<TFormAuto>(core, box, db);
    return *form;
  }
  template <class T>
  T* control(const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QComboBox* groups() { return control<QComboBox>("ComboBoxCategories"); }
  // Opens the group list and chooses an entry as the user does: a click on it, or the arrow
  // keys and Return.
  void choose(int index, bool mouse) {
    QComboBox* list = groups();
    list->showPopup();
    QAbstractItemView* view = list->view();
    if (mouse) {
      const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
      QTest::mouseMove(view->viewport(), at);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    } else {
      for (int row = view->currentIndex().row(); row < index; ++row) {
        QTest::keyClick(view, Qt::Key_Down);
      }
      QTest::keyClick(view, Qt::Key_Return);
    }
    EXPECT_FALSE(view->isVisible()) << "the list is still open";
  }
  void setSpin(const char* name, int value) { control<QSpinBox>(name)->setValue(value); }
  void close() { control<QPushButton>("ButtonClose")->click(); }
  QAction* action(const char* name) { return form->findChild<QAction*>(QString::fromLatin1(name)); }
  IniFile ini() const { return IniFile(dir.file("Tapestra.ini")); }

  std::unique_ptr<TFormAuto> form;
};

TEST_F(AutoDialogTest, IntervalOfZeroIsRefusedAndNothingIsApplied) {
  makeAuto();
  form->show();
  control<QRadioButton>("RadioButtonInt")->setChecked(true);
  control<QRadioButton>("RadioButtonRnd")->setChecked(true);
  setSpin("SpinEditH", 0);
  setSpin("SpinEditM", 0);
  close();
  EXPECT_EQ(box.warnings,
            (std::vector<std::string>{"張替タイミング(指定時間後)が指定されていません"}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(core.settings().RB_Int);
  EXPECT_TRUE(core.settings().RB_Seq);
  EXPECT_EQ(core.settings().IntH, 1);
  EXPECT_EQ(core.NextChangeTime(), 0);
  EXPECT_FALSE(ini().hasSection("Auto"));
}

TEST_F(AutoDialogTest, CloseButtonAppliesStoresAndRestartsTheSchedule) {
  using testing::At;
  struct Case {
    const char* name;
    void (*setUp)(Settings&);
    void (*edit)(AutoDialogTest&);
    TDateTime expected;
  } cases[] = {
      {"interval 0 h 5 m", [](Settings&) {},
       [](AutoDialogTest& t) {
         t.control<QRadioButton>("RadioButtonInt")->setChecked(true);
         t.setSpin("SpinEditH", 0);
         t.setSpin("SpinEditM", 5);
       },
       At(2024, 5, 17, 10, 25, 0)},
      {"daily 07:30 already passed",
       [](Settings& s) {
         s.RB_OS = false;
         s.RB_Day = true;
         s.DayH = 7;
         s.DayM = 30;
       },
       [](AutoDialogTest&) {}, At(2024, 5, 18, 7, 30, 0)},
      {"daily 23:05 still ahead", [](Settings&) {},
       [](AutoDialogTest& t) {
         t.control<QRadioButton>("RadioButtonDay")->setChecked(true);
         t.setSpin("SpinEditDayH", 23);
         t.setSpin("SpinEditDayM", 5);
       },
       At(2024, 5, 17, 23, 5, 0)},
      {"each monitor its own picture", [](Settings&) {},
       [](AutoDialogTest& t) {
         t.control<QCheckBox>("CheckBoxPerMonitor")->setChecked(true);
         t.control<QRadioButton>("RadioButtonDay")->setChecked(true);
         t.setSpin("SpinEditDayH", 23);
         t.setSpin("SpinEditDayM", 5);
       },
       At(2024, 5, 17, 23, 5, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings() = Settings{};
    core.settings().INIPath = dir.file("");
    core.settings().INIFile = "Tapestra.ini";
    c.setUp(core.settings());
    makeAuto();
    form->show();
    c.edit(*this);
    close();
    EXPECT_TRUE(box.warnings.empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_NEAR(core.NextChangeTime(), c.expected, 1e-9);
    // Section Auto holds what the model now holds, keys in their order.
    IniFile expected("");
    WriteAutoSection(expected, core.settings());
    EXPECT_EQ(ini().readSection("Auto"), expected.readSection("Auto"));
  }
  EXPECT_TRUE(core.settings().RB_Day);
  EXPECT_EQ(core.settings().DayH, 23);
  EXPECT_TRUE(core.settings().PerMonitor);
  EXPECT_EQ(ini().readString("Auto", "PerMonitor", ""), "1");
}

TEST_F(AutoDialogTest, FormShowFillsTheControlsFromTheModel) {
  makePics();
  addGroup("A", 1);
  addGroup("Same", 2);
  addGroup("B");
  addGroup("Same", 3);
  Settings& s = core.settings();
  s.Category = "Same";
  s.RB_Seq = false;
  s.RB_Rnd = true;
  s.Shuffle = true;
  s.RB_OS = false;
  s.RB_Day = true;
  s.DayH = 7;
  s.DayM = 30;
  s.CB_Omit = true;
  s.FM_H = 22;
  s.TO_M = 45;
  s.PerMonitor = true;
  makeAuto();
  form->show();
  ASSERT_EQ(groups()->count(), 4);
  EXPECT_TRUE(control<QCheckBox>("CheckBoxPerMonitor")->isChecked());
  EXPECT_EQ(groups()->currentIndex(), 3);  // the later of the two groups named "Same"
  EXPECT_TRUE(control<QRadioButton>("RadioButtonRnd")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("RadioButtonDay")->isChecked());
  EXPECT_FALSE(control<QRadioButton>("RadioButtonOS")->isChecked());
  EXPECT_EQ(control<QSpinBox>("SpinEditDayH")->value(), 7);
  EXPECT_EQ(control<QSpinBox>("SpinEditDayM")->value(), 30);
  EXPECT_EQ(control<QSpinBox>("SpinEditFmH")->value(), 22);
  EXPECT_EQ(control<QSpinBox>("SpinEditToM")->value(), 45);
  EXPECT_EQ(control<QSpinBox>("SpinEditH")->maximum(), 168);
  EXPECT_EQ(control<QSpinBox>("SpinEditDayH")->maximum(), 23);
  // Filling the list picks nothing, and the group cursor is back on the first group.
  EXPECT_EQ(s.Category, "Same");
  EXPECT_EQ(db.currentCategoryRow(), 0);
}

// The two boxes below the timing show the model and hand the dialog's values to it on closing.
TEST_F(AutoDialogTest, BatteryAndLockScreenBoxesShowAndStoreTheirSettings) {
  makePics();
  addGroup("A", 1);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    core.settings().Category = "A";
    core.settings().PauseOnBattery = on;
    core.settings().LockScreen = !on;
    makeAuto();
    form->show();
    auto* battery = control<QCheckBox>("CheckBoxPauseOnBattery");
    auto* lock = control<QCheckBox>("CheckBoxLockScreen");
    EXPECT_EQ(battery->isChecked(), on);
    EXPECT_EQ(lock->isChecked(), !on);
    battery->setChecked(!on);
    lock->setChecked(on);
    close();
    EXPECT_EQ(core.settings().PauseOnBattery, !on);
    EXPECT_EQ(core.settings().LockScreen, on);
    EXPECT_EQ(ini().readBool("Auto", "PauseOnBattery", on), !on);
    EXPECT_EQ(ini().readBool("Auto", "LockScreen", !on), on);
  }
}

// A desktop without a lock-screen picture of its own to set: the box cannot be changed and says
// why; the choice stays stored for a desktop that has one.
TEST_F(AutoDialogTest, LockScreenIsDisabledWhereTheDesktopHasNoneToSet) {
  makePics();
  addGroup("A", 1);
  core.settings().Category = "A";
  core.settings().LockScreen = true;
  makeAuto();
  auto* box = control<QCheckBox>("CheckBoxLockScreen");
  for (const bool sets : {false, true}) {
    changer.setsLockScreen = sets;
    form->show();
    EXPECT_EQ(box->isEnabled(), sets);
    EXPECT_EQ(box->toolTip().contains(QStringLiteral("ロック画面")), !sets);
    EXPECT_TRUE(box->isChecked());
    close();
    EXPECT_TRUE(core.settings().LockScreen);
  }
}

// A desktop that shows one picture everywhere: the box cannot be changed and says why; the
// choice stays stored for a desktop that can.
TEST_F(AutoDialogTest, PerMonitorIsDisabledWhereTheDesktopShowsOnePicture) {
  makePics();
  addGroup("A", 1);
  core.settings().Category = "A";
  core.settings().PerMonitor = true;
  makeAuto();
  auto* box = control<QCheckBox>("CheckBoxPerMonitor");
  for (const bool perMonitor : {false, true}) {
    changer.picturePerMonitor = perMonitor;
    form->show();
    EXPECT_EQ(box->isEnabled(), perMonitor);
    EXPECT_EQ(box->toolTip().contains(QStringLiteral("同じ画像")), !perMonitor);
    EXPECT_TRUE(box->isChecked());
    close();
    EXPECT_TRUE(core.settings().PerMonitor);
  }
}

// Each monitor by name and size with its group, the program's group first; the rows follow
// the per-monitor box; closing stores the choices beside those of monitors not plugged in.
TEST_F(AutoDialogTest, MonitorGroupsListTheMonitorsAndStoreTheChoice) {
  makePics();
  addGroup("風景", 1);
  addGroup("Dogs", 2);
  changer.monitors = {2, 0, {{"HDMI-1", 1920, 1080, 0}, {"DP=2;x", 800, 1280, 90}}};
  core.settings().PerMonitor = true;
  core.settings().MonitorGroups = {{"DP=2;x", "Dogs"}, {"VGA-1", "風景"}};
  makeAuto();
  form->show();
  auto* monitors = control<QGroupBox>("GroupBoxMonitors");
  const auto labels = monitors->findChildren<QLabel*>();
  const auto combos = monitors->findChildren<QComboBox*>();
  ASSERT_EQ(labels.size(), 2);
  ASSERT_EQ(combos.size(), 2);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("HDMI-1 (1920×1080)"));
  EXPECT_EQ(labels[1]->text(), QStringLiteral("DP=2;x (800×1280)"));
  EXPECT_EQ(combos[0]->currentText(), QStringLiteral("（全体と同じグループ）"));
  EXPECT_EQ(combos[1]->currentText(), QStringLiteral("Dogs"));
  EXPECT_EQ(combos[0]->count(), 3);
  EXPECT_TRUE(monitors->isEnabled());
  control<QCheckBox>("CheckBoxPerMonitor")->setChecked(false);
  EXPECT_FALSE(monitors->isEnabled());
  control<QCheckBox>("CheckBoxPerMonitor")->setChecked(true);

  combos[0]->setCurrentIndex(1);
  combos[1]->setCurrentIndex(0);
  control<QCheckBox>("CheckBoxPortrait")->setChecked(true);
  close();
  EXPECT_EQ(core.settings().MonitorGroups,
            (MonitorGroupList{{"VGA-1", "風景"}, {"HDMI-1", "風景"}}));
  EXPECT_TRUE(core.settings().PortraitToPortrait);
  EXPECT_EQ(ini().readString("Auto", "PortraitToPortrait", ""), "1");
  EXPECT_EQ(ini().readString("Auto", "MonitorGroups", ""), "VGA-1|風景|HDMI-1|風景");

  // One monitor: nothing to tell apart.
  changer.monitors = {1, 0, {{"HDMI-1", 1920, 1080, 0}}};
  makeAuto();
  form->show();
  EXPECT_FALSE(control<QGroupBox>("GroupBoxMonitors")->isVisible());
}

TEST_F(AutoDialogTest, SeveralTimingFlagsShowAndKeepTheModeInForce) {
  makePics();
  addGroup("A", 1);
  Settings& s = core.settings();
  s.Category = "A";
  s.RB_Hr = true;  // added by hand, "ChangeOS=1" left standing
  s.RB_OS = true;
  makeAuto();
  form->show();
  EXPECT_TRUE(control<QRadioButton>("RadioButtonHr")->isChecked());
  EXPECT_FALSE(control<QRadioButton>("RadioButtonOS")->isChecked());
  close();
  EXPECT_TRUE(s.RB_Hr);
  EXPECT_FALSE(s.RB_OS);
  EXPECT_EQ(DecidingMode(s), TimingMode::Hourly);

  // No flag at all: no button stays checked from the last opening.
  s.RB_Hr = false;
  form->show();
  for (const char* name : {"RadioButtonHr", "RadioButtonOS", "RadioButton10min", "RadioButton30min",
                           "RadioButtonInt", "RadioButtonDay"}) {
    EXPECT_FALSE(control<QRadioButton>(name)->isChecked()) << name;
  }
}

TEST_F(AutoDialogTest, PickingAGroupOrAllGroupsRestartsTheRotationAtOnce) {
  makePics();
  addGroup("A", 2);
  addGroup("B", 3);
  core.settings().AllCategories = true;
  core.settings().CurrentPictureNo = 2;
  makeAuto();
  form->show();
  choose(1, true);
  EXPECT_EQ(core.settings().Category, "B");
  EXPECT_FALSE(core.settings().AllCategories);
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  EXPECT_EQ(core.Pictures(), (Paths{"/B/0", "/B/1", "/B/2"}));

  core.settings().CurrentPictureNo = 1;
  form->PMAPopup();
  EXPECT_FALSE(action("PMA_AllCategories")->isChecked());
  action("PMA_AllCategories")->trigger();
  EXPECT_TRUE(core.settings().AllCategories);
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  EXPECT_EQ(core.Pictures(), (Paths{"/A/0", "/A/1", "/B/0", "/B/1", "/B/2"}));
  action("PMA_AllCategories")->trigger();
  EXPECT_FALSE(core.settings().AllCategories);
  EXPECT_EQ(core.Pictures(), (Paths{"/B/0", "/B/1", "/B/2"}));

  // The window's close box keeps the group choice but applies none of the other controls.
  control<QRadioButton>("RadioButtonHr")->setChecked(true);
  form->close();
  EXPECT_FALSE(core.settings().RB_Hr);
  EXPECT_EQ(core.settings().Category, "B");
  EXPECT_EQ(core.NextChangeTime(), 0);
  EXPECT_FALSE(ini().hasSection("Auto"));
}

// Every choice counts, the entry already shown included: on a new library (no group chosen
// yet) the first entry is shown, and choosing it must make it the active group.
TEST_F(AutoDialogTest, EveryChoiceFromTheGroupListRestartsTheRotation) {
  struct Case {
    const char* name;
    std::string category;
    bool allCategories;
    int choice;
    bool mouse;
    Paths rotation;
  } cases[] = {
      {"new library, the shown entry by keyboard", "", false, 0, false, {"/A/0", "/A/1"}},
      {"new library, the shown entry by mouse", "", false, 0, true, {"/A/0", "/A/1"}},
      {"the active group again, all groups on", "B", true, 1, true, {"/B/0", "/B/1", "/B/2"}},
      {"another group by keyboard", "A", false, 1, false, {"/B/0", "/B/1", "/B/2"}},
  };
  makePics();
  addGroup("A", 2);
  addGroup("B", 3);
  makeAuto();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings().Category = c.category;
    core.settings().AllCategories = c.allCategories;
    core.settings().CurrentPictureNo = 1;
    core.Pictures().clear();
    form->show();
    choose(c.choice, c.mouse);
    EXPECT_EQ(core.settings().Category, groups()->itemText(c.choice).toStdString());
    EXPECT_FALSE(core.settings().AllCategories);
    EXPECT_EQ(core.settings().CurrentPictureNo, 0);
    EXPECT_EQ(core.Pictures(), c.rotation);
    form->hide();
  }
}

TEST_F(AutoDialogTest, ShuffleFollowsTheModelsOrderNotTheButton) {
  makePics();
  addGroup("A", 3);
  core.settings().Category = "A";
  makeAuto();
  form->show();
  control<QRadioButton>("RadioButtonRnd")->setChecked(true);
  form->PMAPopup();
  EXPECT_FALSE(action("PMA_Shuffle")->isEnabled());

  core.settings().RB_Seq = false;
  core.settings().RB_Rnd = true;
  core.settings().CurrentPictureNo = 2;
  form->PMAPopup();
  EXPECT_TRUE(action("PMA_Shuffle")->isEnabled());
  random = testing::ScriptedRandom({2, 2, 2, 0, 0, 0});
  action("PMA_Shuffle")->trigger();
  // LoadPictures shuffles once (draws 2,2,2 give 2,0,1), the command once more (0,0,0).
  EXPECT_EQ(core.Pictures(), (Paths{"/A/1", "/A/2", "/A/0"}));
  EXPECT_EQ(random.seeds, 2);
  EXPECT_EQ(core.settings().CurrentPictureNo, 2);
}

TEST_F(AutoDialogTest, ClosingWithoutAChosenGroupTakesTheSelectedOne) {
  makePics();
  makeAuto();
  form->show();
  close();  // an empty list: nothing to take
  EXPECT_EQ(core.settings().Category, "");
  EXPECT_TRUE(ini().hasSection("Auto"));

  addGroup("A", 1);
  addGroup("B", 2);
  core.settings().CurrentPictureNo = 1;
  form->show();
  close();
  EXPECT_EQ(core.settings().Category, "A");
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  EXPECT_EQ(core.Pictures(), (Paths{"/A/0"}));
  EXPECT_EQ(ini().readString("Auto", "Category", "?"), "A");
}

// The group switching: the stored entries (one naming a group the library lacks), the light and
// dark groups and the place are shown; the editors of the choice not made are greyed out; an
// entry added and one removed, then the close button stores them and the choice, and the
// user's own group stays in the list and in the file.
TEST_F(AutoDialogTest, TheGroupSwitchingShowsAndStoresItsEntries) {
  makePics();
  addGroup("昼", 1);
  addGroup("夜 ,=;", 1);
  core.settings().Category = "昼";
  core.settings().TimeGroups =
      JoinTimeGroups({{{StartKind::Sunrise, 0}, "昼"}, {{StartKind::Clock, 1110}, "gone"}});
  core.settings().DarkGroup = "夜 ,=;";
  core.settings().Latitude = 43.06;
  makeAuto();
  form->show();
  auto* table = control<QTableWidget>("TableTimeGroups");
  ASSERT_EQ(table->rowCount(), 2);
  const auto cell = [&](int row, int column) {
    return static_cast<QComboBox*>(table->cellWidget(row, column));
  };
  EXPECT_EQ(cell(0, 0)->currentText(), QStringLiteral("日の出"));
  EXPECT_FALSE(table->cellWidget(0, 1)->isEnabled());
  EXPECT_EQ(static_cast<QTimeEdit*>(table->cellWidget(1, 1))->time(), QTime(18, 30));
  EXPECT_EQ(cell(1, 2)->currentText(), QStringLiteral("gone"));
  EXPECT_EQ(control<QComboBox>("ComboBoxDarkGroup")->currentText(), QStringLiteral("夜 ,=;"));
  EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("SpinEditLatitude")->value(), 43.06);
  EXPECT_TRUE(control<QRadioButton>("RadioButtonGroupChosen")->isChecked());
  EXPECT_FALSE(table->isEnabled());
  EXPECT_FALSE(control<QComboBox>("ComboBoxDarkGroup")->isEnabled());

  control<QRadioButton>("RadioButtonGroupTime")->setChecked(true);
  EXPECT_TRUE(table->isEnabled());
  table->setCurrentCell(0, 2);
  control<QPushButton>("ButtonTimeGroupDel")->click();
  table->setCurrentCell(0, 2);
  control<QPushButton>("ButtonTimeGroupAdd")->click();
  ASSERT_EQ(table->rowCount(), 2);
  cell(1, 2)->setCurrentText(QStringLiteral("夜 ,=;"));
  close();
  const std::vector<TimeGroup> expected{{{StartKind::Clock, 1110}, "gone"},
                                        {{StartKind::Clock, 1170}, "夜 ,=;"}};
  EXPECT_EQ(SplitTimeGroups(core.settings().TimeGroups), expected);
  EXPECT_EQ(core.settings().GroupChoice, static_cast<int>(GroupBy::TimeOfDay));
  EXPECT_EQ(SplitTimeGroups(ini().readString("Auto", "TimeGroups", "")), expected);
  EXPECT_EQ(ini().readString("Auto", "Category", ""), "昼");
  EXPECT_EQ(groups()->currentText(), QStringLiteral("昼"));
}

}  // namespace
}  // namespace tapestra::test
