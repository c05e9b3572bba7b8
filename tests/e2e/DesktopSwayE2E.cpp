// The sway backend against a real headless sway (run by desktop_sway_e2e.sh): HEADLESS-1 is
// 320 × 240 at 0,0; HEADLESS-2 320 × 240 pixels at scale 2 (160 × 120) at 320,0; HEADLESS-3,
// plugged in by the last test, 480 × 360 pixels at scale 1.5 (320 × 240) at 480,0. Reads each
// output back with grim.

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/wayland/SwayIpc.h"
#include "platform/desktop/wayland/WaylandOutputs.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
// 0x00BBGGRR
constexpr TColor kBackground = 0x00336699, kOther = 0x00804020, kThird = 0x00102030;
constexpr Rgb kBack{0x99, 0x66, 0x33}, kOtherBack{0x20, 0x40, 0x80}, kThirdBack{0x30, 0x20, 0x10};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

struct Probe {
  int x, y;  // in the output's pixels
  Rgb expected;
};

// 160 × 60: a red quarter and green three quarters on top, blue and white below, so fill
// (which crops the sides) and stretch tell apart.
void WritePicture(const std::string& path) {
  QImage image(160, 60, QImage::Format_RGB32);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 160; ++x) {
      const Rgb c = y < 30 ? (x < 40 ? kRed : kGreen) : (x < 40 ? kBlue : kWhite);
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  }
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

class SwayDesktopE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("tapestra-sway-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // sway's own user reads these: a name with a space, Japanese and a quote.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // The shares of a spanned picture are drawn in the data folder, where sway must read them.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    picture_ = (dir_ / "四色 it's.bmp").string();
    WritePicture(picture_);
    other_ = (dir_ / "other.bmp").string();
    QImage one(20, 20, QImage::Format_RGB32);
    one.fill(qRgb(kBlue.r, kBlue.g, kBlue.b));
    ASSERT_TRUE(one.save(QString::fromStdString(other_), "BMP"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    if (std::getenv("SWAYSOCK") == nullptr || std::getenv("TAPESTRA_E2E_GRIM") == nullptr) {
      GTEST_SKIP() << "no sway";
    }
    desktop_ = CreateSwayDesktop();
  }

  // grim runs as sway's user, who may not write here: the picture comes through a pipe.
  static QImage grab(const std::string& output) {
    const std::string command =
        std::string(std::getenv("TAPESTRA_E2E_GRIM")) + " -t ppm -o " + output + " -";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    QByteArray bytes;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      bytes.append(buffer, static_cast<qsizetype>(n));
    }
    if (pclose(pipe) != 0) return {};
    return QImage::fromData(bytes, "PPM");
  }

  static Rgb At(const QImage& image, int x, int y) {
    if (x >= image.width() || y >= image.height()) return {-1, -1, -1};
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
  }

  // sway restarts its swaybg after each change: the output is read until it shows what is
  // expected, or a few seconds have passed.
  void expectOutput(const char* what, const std::string& output,
                    std::initializer_list<Probe> probes) {
    QImage shot;
    const auto matches = [&] {
      for (const Probe& p : probes) {
        if (!Near(At(shot, p.x, p.y), p.expected)) return false;
      }
      return true;
    };
    for (int attempt = 0; attempt < 50; ++attempt) {
      shot = grab(output);
      if (!shot.isNull() && matches()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(shot.isNull()) << what << ": grim could not read " << output;
    for (const Probe& p : probes) {
      EXPECT_TRUE(Near(At(shot, p.x, p.y), p.expected))
          << what << " on " << output << " at " << p.x << "," << p.y << ": " << At(shot, p.x, p.y)
          << " expected " << p.expected;
    }
  }

  static inline fs::path dir_;
  static inline std::string picture_, other_;
  std::unique_ptr<Desktop> desktop_;
};

TEST_F(SwayDesktopE2E, MonitorsComeFromSway) {
  const std::vector<Monitor> monitors = desktop_->monitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(monitors[0], (Monitor{"HEADLESS-1", {0, 0, 320, 240}, {320, 240}, 1.0, true}));
  EXPECT_EQ(monitors[1], (Monitor{"HEADLESS-2", {320, 0, 160, 120}, {320, 240}, 2.0, false}));
}

TEST_F(SwayDesktopE2E, OnePictureEverywhereThenOnePerOutput) {
  ASSERT_TRUE(desktop_->setBackgroundColor(kBackground));
  ASSERT_TRUE(desktop_->setPlacement(6, 0, 0, 0));
  ASSERT_TRUE(desktop_->setWallpaper(picture_));
  // Fit: 320 × 120 from y 60, the colour above and below, on both outputs alike.
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    expectOutput("fit", output,
                 {{5, 5, kBack},
                  {5, 70, kRed},
                  {315, 70, kGreen},
                  {5, 170, kBlue},
                  {315, 170, kWhite},
                  {160, 235, kBack}});
  }

  // Each output its own picture, mode and colour: HEADLESS-1 stretched (red up to x 80),
  // HEADLESS-2 the 20 × 20 picture centred in its own colour (swaybg centres pixel for pixel,
  // whatever the scale).
  const std::vector<Monitor> monitors = desktop_->monitors();
  ASSERT_EQ(monitors.size(), 2u);
  ASSERT_TRUE(desktop_->setMonitorWallpapers(
      {{monitors[0], picture_, 2, 0, kBackground}, {monitors[1], other_, 0, 0, kOther}}, ""));
  expectOutput("stretch", "HEADLESS-1",
               {{5, 5, kRed}, {75, 5, kRed}, {85, 5, kGreen}, {315, 235, kWhite}});
  expectOutput("centre", "HEADLESS-2",
               {{5, 5, kOtherBack}, {160, 120, kBlue}, {152, 112, kBlue}, {146, 120, kOtherBack}});

  // A new colour goes around what each output shows.
  ASSERT_TRUE(desktop_->setBackgroundColor(kThird));
  EXPECT_EQ(desktop_->backgroundColor(), kThird);
  expectOutput("recoloured", "HEADLESS-2", {{5, 5, kThirdBack}, {160, 120, kBlue}});
  expectOutput("recoloured", "HEADLESS-1", {{5, 5, kRed}, {85, 5, kGreen}});

  // No picture: the colour alone.
  ASSERT_TRUE(desktop_->clearWallpaper());
  expectOutput("cleared", "HEADLESS-2", {{5, 5, kThirdBack}, {160, 120, kThirdBack}});
}

// The box of both outputs is 480 × 240: the picture filled over it is 640 × 240 from x -80, its
// red quarter left of x 80. Filling each output alone would show no red on either.
TEST_F(SwayDesktopE2E, SpanCutsThePictureAcrossTheOutputs) {
  ASSERT_TRUE(desktop_->setPlacement(22, 0, 0, 0));
  ASSERT_TRUE(desktop_->setWallpaper(picture_));
  expectOutput("span", "HEADLESS-1",
               {{5, 5, kRed}, {75, 5, kRed}, {85, 5, kGreen}, {5, 235, kBlue}, {315, 235, kWhite}});
  // HEADLESS-2 lies in the top half, green through and through.
  expectOutput("span", "HEADLESS-2", {{5, 5, kGreen}, {315, 235, kGreen}});
}

TEST_F(SwayDesktopE2E, RefusesWhatSwayCannotBeGiven) {
  EXPECT_FALSE(desktop_->setWallpaper((dir_ / "gone.bmp").string()));
  const fs::path quoted = dir_ / "say \"hi\".bmp";
  fs::copy_file(other_, quoted);
  EXPECT_FALSE(desktop_->setWallpaper(quoted.string()));
}

// Last: sway cannot take a plugged-in headless output away again, and the other tests expect
// two monitors.
TEST_F(SwayDesktopE2E, AnOutputPluggedInLaterIsListedAndGetsTheWallpaper) {
  // Tiled everywhere, then a monitor is plugged in: it is listed and shows the tiles too.
  ASSERT_TRUE(desktop_->setPlacement(0, 1, 0, 0));
  ASSERT_TRUE(desktop_->setWallpaper(picture_));
  SwayIpc ipc(std::getenv("SWAYSOCK"));
  const auto answer = ipc.request(SwayIpcType::RunCommand, "create_output");
  ASSERT_TRUE(answer);
  EXPECT_EQ(SwayCommandError(*answer), "");
  ASSERT_TRUE(desktop_->refreshMonitors());
  const std::vector<Monitor> now = desktop_->monitors();
  ASSERT_EQ(now.size(), 3u);
  // Its pixels are the mode's, not its layout size times Wayland's rounded-up scale of 2.
  EXPECT_EQ(now[2], (Monitor{"HEADLESS-3", {480, 0, 320, 240}, {480, 360}, 1.5, false}));
  // Our own Wayland reader, which the other wlroots compositors' backend uses, says the same.
  EXPECT_EQ(ReadWaylandMonitors(), now);
  expectOutput("tile", "HEADLESS-1",
               {{5, 5, kRed}, {45, 5, kGreen}, {165, 5, kRed}, {5, 35, kBlue}, {5, 65, kRed}});
  // At scale 1.5 sway's swaybg draws each tile at three quarters: 120 × 45 pixels.
  expectOutput("tile", "HEADLESS-3",
               {{5, 5, kRed}, {60, 5, kGreen}, {125, 5, kRed}, {5, 30, kBlue}, {5, 50, kRed}});
}

}  // namespace
}  // namespace tapestra
