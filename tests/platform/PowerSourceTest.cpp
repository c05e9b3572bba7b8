// The power source on Linux against a stand-in UPower on a bus of the test's own, made like the
// system bus (dbus-daemon with a configuration of ours) and found through
// DBUS_SYSTEM_BUS_ADDRESS, as the program finds the real one; and the timed changes that wait
// for mains power while the manual ones still come.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "core/AppCore.h"
#include "core/DesktopWidgetsStub.h"
#include "core/Fakes.h"
#include "platform/system/DataFolder.h"
#include "platform/system/PowerSource.h"
#include "support/DesktopTestSupport.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using test::ProcessEventsUntil;

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's object as far as OnBattery goes, answering in a thread of its own while the source
// waits for its first answer.
class FakeUPower : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kProperties) return false;
    const QVariant value(onBattery.load());
    if (message.member() == QLatin1String("Get") &&
        message.arguments().value(1).toString() == QLatin1String("OnBattery")) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    } else if (message.member() == QLatin1String("GetAll")) {
      connection.send(message.createReply(QVariantMap{{QStringLiteral("OnBattery"), value}}));
    } else {
      connection.send(message.createErrorReply(QDBusError::UnknownProperty, message.member()));
    }
    return true;
  }
  std::atomic<bool> onBattery = false;
};

// The bus lives as long as the test program (Qt keeps its one system bus connection); each test
// puts UPower on it and takes it off again.
class UPowerSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "power_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    config_ = new test::TempDir;
    const std::string file = config_->file("system.conf");
    std::ofstream(file) << "<busconfig>\n"
                           "  <type>system</type>\n"
                           "  <listen>unix:dir="
                        << config_->folder()
                        << "</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow user=\"*\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "    <allow send_destination=\"*\"/>\n"
                           "    <allow receive_sender=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
    bus_ = new test::PrivateBus({QStringLiteral("--config-file=") + QString::fromStdString(file)});
    if (bus_->address().isEmpty()) return;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().constData(), 1);
  }
  static void TearDownTestSuite() {
    delete bus_;
    delete config_;
  }

  void SetUp() override {
    if (bus_->address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    service_.emplace(bus_->address(), kService, kPath, &upower_);
  }

  // UPower comes on the bus with OnBattery as given.
  void join(bool onBattery) {
    upower_.onBattery = onBattery;
    ASSERT_TRUE(service_->join());
  }
  void leave() { service_->leave(); }
  // Plugged in or out, told as UPower tells it: the new value, or only that it changed.
  void plug(bool onBattery, bool invalidateOnly = false) {
    upower_.onBattery = onBattery;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    QVariantMap changed;
    QStringList invalidated;
    if (invalidateOnly) {
      invalidated << QStringLiteral("OnBattery");
    } else {
      changed.insert(QStringLiteral("OnBattery"), onBattery);
    }
    signal << kService << changed << invalidated;
    service_->connection().send(signal);
  }

  static inline test::TempDir* config_ = nullptr;
  static inline test::PrivateBus* bus_ = nullptr;
  FakeUPower upower_;
  std::optional<test::StandInService> service_;
};

TEST_F(UPowerSourceTest, WithoutUPowerNeverOnBattery) {
  const std::unique_ptr<PowerSource> power = CreateSystemPowerSource();
  EXPECT_FALSE(power->OnBattery());
}

TEST_F(UPowerSourceTest, FollowsOnBatteryAsUPowerTellsIt) {
  join(true);
  const std::unique_ptr<PowerSource> power = CreateSystemPowerSource();
  // The first answer is there at once, for a change at start.
  EXPECT_TRUE(power->OnBattery());
  plug(false);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !power->OnBattery(); }));
  plug(true, true);
  EXPECT_TRUE(ProcessEventsUntil([&] { return power->OnBattery(); }));
  // UPower gone: nobody tells, so not on battery; back again, asked at once.
  leave();
  EXPECT_TRUE(ProcessEventsUntil([&] { return !power->OnBattery(); }));
  join(true);
  EXPECT_TRUE(ProcessEventsUntil([&] { return power->OnBattery(); }));
}

// Hourly from 09:30 with PauseOnBattery, on battery at first: no timed change at 10:00, 次画像
// at 10:30 changes; plugged in, the 11:00 change comes; unplugged again, the 12:00 one does not.
TEST_F(UPowerSourceTest, TimedChangesWaitOnBatteryAndNextStillChanges) {
  join(true);
  const std::unique_ptr<PowerSource> power = CreateSystemPowerSource();
  test::TempDir dir;
  testing::FakeClock clock(testing::At(2021, 1, 4, 9, 30));
  testing::ScriptedRandom random;
  testing::RecordingMessageBox box;
  testing::RecordingChanger changer;
  DesktopWidgetsStub widgets;
  AppCore core(clock, random, box, changer, widgets);
  PrepareDataFolder(DataFolderIn(dir.folder()));
  core.LoadConfiguration(dir.folder(), "tapestra.ini");
  core.SetPowerSource(power.get());
  core.settings().PauseOnBattery = true;
  core.settings().RB_OS = false;
  core.settings().RB_Hr = true;
  core.Pictures() = {"A", "B", "C"};
  core.menu().PM_Auto = true;
  core.StartSchedule();
  const auto tickUntil = [&](int hour, int minute) {
    while (clock.now() < testing::At(2021, 1, 4, hour, minute)) {
      clock.advanceSeconds(0.5);
      core.Timer1Timer();
    }
  };
  using Shown = std::vector<std::string>;
  tickUntil(10, 30);
  EXPECT_EQ(changer.shown, Shown{});
  core.PM_NextClick();
  EXPECT_EQ(changer.shown, Shown{"A"});
  plug(false);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !power->OnBattery(); }));
  tickUntil(11, 30);
  EXPECT_EQ(changer.shown, (Shown{"A", "B"}));
  plug(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return power->OnBattery(); }));
  tickUntil(12, 30);
  EXPECT_EQ(changer.shown, (Shown{"A", "B"}));
}

}  // namespace
}  // namespace tapestra
