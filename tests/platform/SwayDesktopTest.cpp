// sway without a sway: its answers read, and its socket played by a stand-in that answers,
// never answers (stopped), or trickles its answer a byte at a time.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/wayland/SwayIpc.h"
#include "support/DesktopTestSupport.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;
using test::EnsureGuiApp;
using test::ProcessEventsUntil;
using test::ScopedEnv;
using test::TempDir;

// Two outputs as sway lists them; which one has the focus is the only thing that changes.
std::string Outputs(bool secondFocused) {
  return std::string(R"([{"name": "HEADLESS-1", "active": true, "focused": )") +
         (secondFocused ? "false" : "true") +
         R"(, "scale": 1.0, "transform": "normal", "rect": {"x": 0, "y": 0, "width": 640,)"
         R"( "height": 480}, "current_mode": {"width": 640, "height": 480}},)"
         R"( {"name": "HEADLESS-2", "active": true, "focused": )" +
         (secondFocused ? "true" : "false") +
         R"(, "scale": 1.5, "transform": "normal", "rect": {"x": 640, "y": 0, "width": 1280,)"
         R"( "height": 720}, "current_mode": {"width": 1920, "height": 1080}}])";
}

TEST(SwayAnswers, OutputsAsMonitors) {
  // Trimmed get_outputs answer: one turned a quarter at scale 2 at the origin, a disabled one,
  // and the focused one at 1.5 beside it.
  const char* json = R"([
    {"name": "eDP-1", "active": true, "focused": false, "scale": 2.0, "transform": "270",
     "rect": {"x": 0, "y": 0, "width": 800, "height": 1280},
     "current_mode": {"width": 2560, "height": 1600, "refresh": 60000}},
    {"name": "HDMI-A-1", "active": false, "rect": {"x": 0, "y": 0, "width": 0, "height": 0}},
    {"name": "DP-2", "active": true, "focused": true, "scale": 1.5, "transform": "flipped-90",
     "rect": {"x": 800, "y": 0, "width": 960, "height": 1707},
     "current_mode": {"width": 2560, "height": 1440, "refresh": 60000}}])";
  EXPECT_EQ(ParseSwayOutputs(json),
            (std::vector<Monitor>{{"eDP-1", {0, 0, 800, 1280}, {1600, 2560}, 2.0, true, 270},
                                  {"DP-2", {800, 0, 960, 1707}, {1440, 2560}, 1.5, false, 90}}));
  // None at the origin: the first in reading order, not the first listed.
  const char* apart = R"([
    {"name": "B", "active": true, "rect": {"x": 1000, "y": 10, "width": 640, "height": 480}},
    {"name": "A", "active": true, "rect": {"x": 10, "y": 10, "width": 640, "height": 480}}])";
  EXPECT_EQ(ParseSwayOutputs(apart),
            (std::vector<Monitor>{{"B", {1000, 10, 640, 480}, {640, 480}, 1.0, false},
                                  {"A", {10, 10, 640, 480}, {640, 480}, 1.0, true}}));
  // The focus is no part of the list: moving it changes nothing.
  EXPECT_EQ(ParseSwayOutputs(Outputs(false)), ParseSwayOutputs(Outputs(true)));
  for (const char* broken : {"{\"error\": 1}", "not json", "",
                             R"([{"name": "X", "active": true, "rect": {"x": 0,)"
                             R"( "y": 0, "width": 2147483647, "height": 1}}])"}) {
    EXPECT_TRUE(ParseSwayOutputs(broken).empty()) << broken;
  }

  EXPECT_EQ(SwayCommandError(R"([{"success": true}, {"success": true}])"), "");
  EXPECT_EQ(SwayCommandError(R"([{"success": true}, {"success": false, "error": "Unknown"}])"),
            "Unknown");
  EXPECT_NE(SwayCommandError("[]"), "");
  EXPECT_NE(SwayCommandError(""), "");
}

// A stand-in for sway's socket. Answers: each request gets answer(type, payload). Stopped: it
// listens but never reads or answers (a sway stopped with SIGSTOP). Trickles: it announces a
// long answer and sends it one byte every 20 ms.
class FakeSway {
 public:
  enum class Mode { Answers, Stopped, Trickles };
  using Answer = std::function<std::string(std::uint32_t type, const std::string& payload)>;

  FakeSway(fs::path path, Mode mode, Answer answer = {})
      : path_(std::move(path)), mode_(mode), answer_(std::move(answer)) {
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listen_, 16) != 0) {
      ADD_FAILURE() << "cannot listen on " << path_;
    }
    if (mode_ != Mode::Stopped) thread_ = std::thread([this] { serve(); });
  }
  ~FakeSway() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
    fs::remove(path_);
  }
  FakeSway(const FakeSway&) = delete;
  FakeSway& operator=(const FakeSway&) = delete;

  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 20) > 0;
  }
  bool readExactly(int fd, char* to, std::size_t count) {
    while (count > 0 && !stop_) {
      if (!readable(fd)) continue;
      const ssize_t n = recv(fd, to, count, 0);
      if (n <= 0) return false;
      to += n;
      count -= static_cast<std::size_t>(n);
    }
    return count == 0;
  }
  void serve() {
    while (!stop_) {
      if (!readable(listen_)) continue;
      const int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      while (!stop_) {
        char head[kSwayIpcHeaderSize];
        if (!readExactly(fd, head, sizeof head)) break;
        const auto header = ParseSwayIpcHeader(std::string_view(head, sizeof head));
        if (!header) break;
        std::string payload(header->length, '\0');
        if (!readExactly(fd, payload.data(), payload.size())) break;
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(payload);
        }
        if (mode_ == Mode::Trickles) {
          const std::string start =
              SwayIpcMessage(static_cast<SwayIpcType>(header->type), std::string(100000, ' '));
          for (std::size_t i = 0; i < start.size() && !stop_; ++i) {
            if (::send(fd, &start[i], 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          break;
        }
        const std::string reply =
            SwayIpcMessage(static_cast<SwayIpcType>(header->type), answer_(header->type, payload));
        if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
      }
      ::close(fd);
    }
  }

  fs::path path_;
  Mode mode_;
  Answer answer_;
  int listen_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

std::string Succeeded(std::uint32_t type, const std::string&) {
  return type == static_cast<std::uint32_t>(SwayIpcType::GetOutputs) ? Outputs(false)
                                                                     : R"([{"success": true}])";
}

// One deadline for the whole request: a peer that never answers and one that answers a byte
// at a time both give up there, instead of waiting a time limit per read.
TEST(SwayIpc, ARequestGivesUpAtOneDeadline) {
  TempDir dir;
  for (const FakeSway::Mode mode : {FakeSway::Mode::Stopped, FakeSway::Mode::Trickles}) {
    FakeSway sway(dir.path() / "sway.sock", mode);
    SwayIpc ipc(dir.file("sway.sock"), 300);
    ASSERT_TRUE(ipc.connected());
    EXPECT_EQ(ipc.request(SwayIpcType::GetOutputs, {}), std::nullopt);
    EXPECT_FALSE(ipc.connected());
  }
  FakeSway sway(dir.path() / "sway.sock", FakeSway::Mode::Answers, Succeeded);
  SwayIpc ipc(dir.file("sway.sock"), 300);
  EXPECT_EQ(ipc.request(SwayIpcType::GetOutputs, {}), Outputs(false));
  EXPECT_EQ(ipc.request(SwayIpcType::RunCommand, "output * bg x fill"), R"([{"success": true}])");
  EXPECT_EQ(sway.requests(), (std::vector<std::string>{"", "output * bg x fill"}));
}

// SWAYSOCK names an earlier sway's socket (sway restarted, or a session inherited it): the live
// socket in the runtime folder is the one.
TEST(SwayIpc, AStaleSwaysockFallsBackToTheLiveSocket) {
  TempDir runtime;
  const std::string own = "sway-ipc." + std::to_string(getuid()) + ".42.sock";
  const std::string stale = runtime.file("sway-ipc.0.1.sock");
  std::ofstream(stale) << "not a socket";
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  {
    ScopedEnv sock("SWAYSOCK", stale.c_str());
    EXPECT_EQ(FindSwaySocket(), "");
    FakeSway live(runtime.path() / own, FakeSway::Mode::Answers, Succeeded);
    EXPECT_EQ(FindSwaySocket(), runtime.file(own));
  }
  {
    // Another user's sway (we run as root beside it) in our runtime folder counts too.
    FakeSway other(runtime.path() / "sway-ipc.65534.7.sock", FakeSway::Mode::Answers, Succeeded);
    ScopedEnv sock("SWAYSOCK", "/nonexistent/sway-ipc.sock");
    EXPECT_EQ(FindSwaySocket(), runtime.file("sway-ipc.65534.7.sock"));
    ScopedEnv live("SWAYSOCK", runtime.file("sway-ipc.65534.7.sock").c_str());
    EXPECT_EQ(FindSwaySocket(), runtime.file("sway-ipc.65534.7.sock"));
  }

  // The backend itself: the wallpaper reaches the live sway.
  FakeSway live(runtime.path() / own, FakeSway::Mode::Answers, Succeeded);
  ScopedEnv sock("SWAYSOCK", stale.c_str());
  const std::string photo = runtime.write("a.png", "png").string();
  auto desktop = CreateSwayDesktop();
  EXPECT_EQ(desktop->monitors().size(), 2u);
  ASSERT_TRUE(desktop->setWallpaper(photo));
  EXPECT_TRUE(ProcessEventsUntil([&] { return live.requests().size() == 2; }));
}

// What sway says of a change comes after the call has returned, on the event loop.
class SwayDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    desktop_->onLateRefusal([this](const DesktopRefusal& r) { late_.push_back(r); });
  }
  std::string socket() const { return dir_.file("sway.sock"); }

  TempDir dir_;
  ScopedEnv sock_{"SWAYSOCK", dir_.file("sway.sock").c_str()};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
  std::string photo_ = dir_.write("写真.png", "png").string();
  std::unique_ptr<Desktop> desktop_ = CreateSwayDesktop();
  std::vector<DesktopRefusal> late_;
};

TEST_F(SwayDesktopTest, AStoppedSwayHoldsNothingAndIsToldLate) {
  FakeSway sway(dir_.path() / "sway.sock", FakeSway::Mode::Stopped);
  ASSERT_TRUE(desktop_->setWallpaper(photo_));
  EXPECT_TRUE(late_.empty());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !late_.empty(); }));
  EXPECT_EQ(late_.front().kind, "sway-silent");
  EXPECT_NE(late_.front().message.find("応答しません"), std::string::npos);
}

TEST_F(SwayDesktopTest, WhatSwayRefusesIsToldLateInItsOwnWords) {
  FakeSway sway(dir_.path() / "sway.sock", FakeSway::Mode::Answers,
                [](std::uint32_t, const std::string&) {
                  return R"([{"success": false, "error": "Unable to access background file"}])";
                });
  ASSERT_TRUE(desktop_->setWallpaper(photo_));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !late_.empty(); }));
  EXPECT_EQ(late_.front().kind, "sway-refused");
  EXPECT_NE(late_.front().message.find("Unable to access background file"), std::string::npos);
}

TEST_F(SwayDesktopTest, AnAcceptedChangeIsNoRefusalAndFocusIsNoMonitorChange) {
  bool secondFocused = false;
  std::mutex mutex;
  FakeSway sway(dir_.path() / "sway.sock", FakeSway::Mode::Answers,
                [&](std::uint32_t type, const std::string& payload) {
                  std::lock_guard lock(mutex);
                  secondFocused = !secondFocused;
                  return type == static_cast<std::uint32_t>(SwayIpcType::GetOutputs)
                             ? Outputs(secondFocused)
                             : Succeeded(type, payload);
                });
  ASSERT_EQ(desktop_->monitors().size(), 2u);
  EXPECT_EQ(desktop_->monitors()[0].name, "HEADLESS-1");
  EXPECT_TRUE(desktop_->monitors()[0].primary);
  EXPECT_EQ(desktop_->screenSize(), (ScreenSize{640, 480}));
  EXPECT_FALSE(desktop_->refreshMonitors());
  EXPECT_FALSE(desktop_->refreshMonitors());
  ASSERT_TRUE(desktop_->setWallpaper(photo_));
  ASSERT_TRUE(ProcessEventsUntil([&] { return sway.requests().size() == 4; }));
  EXPECT_EQ(sway.requests().back().rfind("output \"*\" bg ", 0), 0u) << sway.requests().back();
  // The answer has been read: nothing is pending, nothing was refused.
  QCoreApplication::processEvents();
  EXPECT_TRUE(late_.empty());
  EXPECT_EQ(desktop_->takeRefusal(), DesktopRefusal{});
}

TEST_F(SwayDesktopTest, NoSwayAnywhereIsRefusedAtOnceNamingTheSocket) {
  EXPECT_FALSE(desktop_->setWallpaper(photo_));
  const DesktopRefusal refusal = desktop_->takeRefusal();
  EXPECT_EQ(refusal.kind, "sway-socket");
  EXPECT_NE(refusal.message.find(socket()), std::string::npos) << refusal.message;
}

}  // namespace
}  // namespace tapestra
