#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

#include "app/UnitMain.h"
#include "core/DesktopWidgetsStub.h"
#include "core/Fakes.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

// The real main window, offscreen, with no tray and a data folder of its own.
class CommandsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No bus and no X display: nothing outside the test can show a tray icon.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");
    test::OffscreenApp("app_tests");
  }
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config.path().string().c_str(), 1);
    main = std::make_unique<TFormMain>(changer, widgets, clock, random);
  }
  void TearDown() override { main.reset(); }

  QWidget* commandsWindow() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("FormCommands")) return w;
    return nullptr;
  }
  QToolButton* buttonFor(const QAction* action) const {
    for (auto* button : commandsWindow()->findChildren<QToolButton*>())
      if (button->defaultAction() == action) return button;
    return nullptr;
  }
  QAction* entry(const char* name) const { return main->menu()->findChild<QAction*>(name); }

  test::TempDir config;
  testing::RecordingChanger changer;
  DesktopWidgetsStub widgets;
  testing::FakeClock clock{testing::At(2024, 5, 1, 12, 0)};
  testing::ScriptedRandom random;
  std::unique_ptr<TFormMain> main;
};

TEST_F(CommandsWindowTest, EveryMenuEntryHasItsButtonAndEveryButtonItsEntry) {
  ASSERT_NE(commandsWindow(), nullptr);
  int entries = 0;
  for (QAction* action : main->menu()->actions()) {
    if (action->isSeparator()) continue;
    ++entries;
    const QToolButton* button = buttonFor(action);
    ASSERT_NE(button, nullptr) << action->objectName().toStdString();
    EXPECT_EQ(button->text(), action->text());
  }
  // No button left without an entry (one renamed in the menu, say).
  for (auto* button : commandsWindow()->findChildren<QToolButton*>())
    EXPECT_NE(button->defaultAction(), nullptr) << button->objectName().toStdString();
  EXPECT_EQ(commandsWindow()->findChildren<QToolButton*>().size(), entries);
}

TEST_F(CommandsWindowTest, ButtonsRunTheCommandsAndShowTheMenusStates) {
  QToolButton* calendar = buttonFor(entry("PM_Show_Calendar"));
  QToolButton* moveCalendar = buttonFor(entry("PM_Move_Calendar"));
  ASSERT_NE(calendar, nullptr);
  ASSERT_NE(moveCalendar, nullptr);
  EXPECT_FALSE(moveCalendar->isEnabled()) << "moving needs the calendar shown";

  QTest::mouseClick(calendar, Qt::LeftButton);
  EXPECT_TRUE(main->core().menu().PM_Show_Calendar);
  EXPECT_TRUE(calendar->isChecked());
  EXPECT_TRUE(moveCalendar->isEnabled());

  QTest::mouseClick(calendar, Qt::LeftButton);
  EXPECT_FALSE(main->core().menu().PM_Show_Calendar);
  EXPECT_FALSE(calendar->isChecked());
  // Without a library there is nothing to step through.
  EXPECT_FALSE(buttonFor(entry("PM_Next"))->isEnabled());
}

TEST_F(CommandsWindowTest, ASecondStartWithoutATrayShowsThem) {
  ASSERT_FALSE(commandsWindow()->isVisible());
  main->SecondStart();
  EXPECT_TRUE(commandsWindow()->isVisible());
}

}  // namespace
}  // namespace tapestra
