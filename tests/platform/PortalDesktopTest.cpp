// The Wallpaper portal backend against a stand-in portal on a private session bus, which
// answers each request through its handle's Response signal: granted, cancelled, or never.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <deque>
#include <mutex>

#include "platform/desktop/DesktopBackends.h"
#include "support/DesktopTestSupport.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using test::EnsureGuiApp;
using test::PrivateBus;
using test::ProcessEventsUntil;
using test::ScopedEnv;
using test::StandInService;
using test::TempDir;

enum class Answer { Granted, Cancelled, Never };

// Answers in a thread of its own, as a portal process would: the method's reply is the
// request's handle, the outcome a Response signal on it.
class FakeWallpaperPortal : public QDBusVirtualObject {
 public:
  // Forgets the calls so far; the next ones are answered in this order, then granted.
  void answerWith(std::deque<Answer> answers) {
    std::lock_guard lock(mutex_);
    calls_.clear();
    answers_ = std::move(answers);
  }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString wallpaper = QStringLiteral("org.freedesktop.portal.Wallpaper");
    if (message.member() == QLatin1String("Get") &&
        message.arguments().value(0).toString() == wallpaper) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
      return true;
    }
    if (message.interface() != wallpaper || message.member() != QLatin1String("SetWallpaperURI")) {
      return false;
    }
    Answer answer = Answer::Granted;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(message);
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
    }
    // The handle from the caller's name and its token, as the portal makes it.
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(2));
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString handle =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
    if (answer != Answer::Never) {
      QDBusMessage response = QDBusMessage::createSignal(
          handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
      response << static_cast<uint>(answer == Answer::Granted ? 0 : 1) << QVariantMap();
      connection.send(response);
    }
    return true;
  }
  std::vector<QDBusMessage> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<QDBusMessage> calls_;
  std::deque<Answer> answers_;
};

// One bus and portal for all the tests: Qt connects to the session bus once per process.
class PortalDesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus({QStringLiteral("--session")});
    if (bus_->address().isEmpty()) return;
    address_ = new ScopedEnv("DBUS_SESSION_BUS_ADDRESS", bus_->address().constData());
    EnsureGuiApp();
    portal_ = new FakeWallpaperPortal;
    service_ = new StandInService(bus_->address(), QStringLiteral("org.freedesktop.portal.Desktop"),
                                  QStringLiteral("/org/freedesktop/portal/desktop"), portal_);
    serving_ = service_->join();
  }
  static void TearDownTestSuite() {
    delete service_;
    delete portal_;
    delete address_;
    delete bus_;
  }

  void SetUp() override {
    if (address_ == nullptr) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(serving_);
    portal_->answerWith({});
  }
  void TearDown() override { desktop_.reset(); }

  // The backend, telling what it hears late into late_; a request unanswered for 300 ms is
  // given up.
  Desktop& desktop() {
    desktop_ = CreatePortalDesktop(300);
    desktop_->onLateRefusal([this](const DesktopRefusal& r) { late_.push_back(r); });
    return *desktop_;
  }

  static inline PrivateBus* bus_ = nullptr;
  static inline ScopedEnv* address_ = nullptr;
  static inline StandInService* service_ = nullptr;
  static inline FakeWallpaperPortal* portal_ = nullptr;
  static inline bool serving_ = false;
  std::unique_ptr<Desktop> desktop_;
  std::vector<DesktopRefusal> late_;
};

TEST_F(PortalDesktopTest, HandsThePrimaryMonitorsPictureToThePortal) {
  TempDir dir;
  const std::string photo = dir.write("写真 1.jpg", "jpeg").string();
  const std::string other = dir.write("other.jpg", "jpeg").string();
  Desktop& portal = desktop();
  // One picture for all monitors: a picture of each would never be seen.
  EXPECT_FALSE(portal.showsPicturePerMonitor());
  ASSERT_TRUE(portal.setPlacement(6, 0, 0, 0));
  ASSERT_TRUE(portal.setWallpaper(photo));
  const Monitor a{"A", {0, 0, 10, 10}, {10, 10}, 1.0, false};
  const Monitor b{"B", {10, 0, 10, 10}, {10, 10}, 1.0, true};
  ASSERT_TRUE(portal.setMonitorWallpapers({{a, photo, 10, 0, 0}, {b, other, 10, 0, 0}}, ""));
  EXPECT_FALSE(portal.setWallpaper(dir.file("gone.jpg")));

  ASSERT_TRUE(ProcessEventsUntil([&] { return portal_->calls().size() == 2; }));
  const std::vector<QDBusMessage> calls = portal_->calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const QDBusMessage& call = calls[i];
    EXPECT_EQ(call.signature(), QStringLiteral("ssa{sv}"));
    const QList<QVariant> args = call.arguments();
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0].toString(), QString());
    EXPECT_EQ(args[1].toString().toStdString(), FileUri(i == 0 ? photo : other));
    const QVariantMap options = qdbus_cast<QVariantMap>(args[2]);
    EXPECT_EQ(options.value(QStringLiteral("show-preview")), QVariant(false));
    EXPECT_EQ(options.value(QStringLiteral("set-on")), QVariant(QStringLiteral("background")));
  }
}

// The lock screen too, while it is wanted: the same request sets both.
TEST_F(PortalDesktopTest, SetsTheLockScreenInTheSameRequestWhileWanted) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", "jpeg").string();
  Desktop& portal = desktop();
  EXPECT_TRUE(portal.setsLockScreen());
  bool wanted = true;
  portal.setLockScreenWanted([&wanted] { return wanted; });
  ASSERT_TRUE(portal.setWallpaper(photo));
  wanted = false;
  ASSERT_TRUE(portal.setWallpaper(photo));
  ASSERT_TRUE(ProcessEventsUntil([&] { return portal_->calls().size() == 2; }));
  std::vector<QString> setOn;
  for (const QDBusMessage& call : portal_->calls()) {
    setOn.push_back(qdbus_cast<QVariantMap>(call.arguments().value(2))
                        .value(QStringLiteral("set-on"))
                        .toString());
  }
  EXPECT_EQ(setOn, (std::vector<QString>{QStringLiteral("both"), QStringLiteral("background")}));
}

// The reply to the call is only the request's handle: granted, cancelled or unanswered is known
// from its Response. Answered in order, so the granted request is heard before the others.
TEST_F(PortalDesktopTest, TheOutcomeComesFromTheResponseSignal) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", "jpeg").string();
  portal_->answerWith({Answer::Granted, Answer::Cancelled, Answer::Never});
  Desktop& portal = desktop();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(portal.setWallpaper(photo));
  EXPECT_TRUE(late_.empty());
  ASSERT_TRUE(ProcessEventsUntil([&] { return late_.size() >= 2; }));
  ASSERT_EQ(late_.size(), 2u);
  EXPECT_EQ(late_[0].kind, "portal-cancelled");
  EXPECT_NE(late_[0].message.find("取り消されました"), std::string::npos);
  EXPECT_EQ(late_[1].kind, "portal-silent");
  EXPECT_NE(late_[1].message.find("時間内に答えません"), std::string::npos);
}

}  // namespace
}  // namespace tapestra
