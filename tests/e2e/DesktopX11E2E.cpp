// The bare X11 backend against a real X server (run by desktop_x11_e2e.sh under Xvfb):
// sets a four-colour picture in every placement and reads the root window back.

#include <gtest/gtest.h>

#include <QImage>
// GoogleTest and Qt before Xlib: Xlib's macros (Bool, Status, None) break their headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/session/SessionDesktop.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

// Channels are 0 to 255 when read from the screen; rootPixel gives {-1, -1, -1} when the read
// fails.
struct Rgb {
  int r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
// 0x00BBGGRR
constexpr TColor kBackground = 0x00336699;
// kBackground unpacked from 0x00BBGGRR into channels: 0x00336699 gives red 0x99, green 0x66 and
// blue 0x33.
constexpr Rgb kBack{0x99, 0x66, 0x33};

// Prints colours in the failure messages of expectPixels and the import test.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Each channel may differ by up to 3. A failed read {-1, -1, -1} is not within 3 of any colour
// these tests expect, so it fails the check.
bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

struct Probe {
  int x, y;
  Rgb expected;
};

class X11DesktopE2E : public ::testing::Test {
 protected:
  // The picture is written once for the whole suite. The process id in the directory name keeps
  // runs that happen at the same time apart.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("tapestra-x11-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // 160 × 60, quadrants of 80 × 30: red, green / blue, white.
    QImage image(160, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 160; ++x) {
        // Worked example: (100, 40) has y ≥ 30 and x ≥ 80, so it is white. (10, 10) is red.
        const Rgb c = y < 30 ? (x < 80 ? kRed : kGreen) : (x < 80 ? kBlue : kWhite);
        image.setPixel(x, y, qRgb(c.r, c.g, c.b));
      }
    }
    // The non-ASCII file name makes every wallpaper call in these tests go through such a path.
    picture_ = (dir_ / "四色 quadrants.bmp").string();
    ASSERT_TRUE(image.save(QString::fromStdString(picture_), "BMP"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    // Checked before XOpenDisplay, so the tests skip rather than fail outside the script's Xvfb.
    // It also guarantees that DISPLAY is set wherever the tests read it later.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    root_ = DefaultRootWindow(display_);
    desktop_ = CreateX11Desktop();
    // Every test starts from this known colour, which the kBack probes depend on.
    ASSERT_TRUE(desktop_->setBackgroundColor(kBackground));
  }
  void TearDown() override {
    // The backend goes first. display_ stays null when SetUp skipped, so it is closed only if
    // opened.
    desktop_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Reads one root pixel and splits it with the default visual's masks. Each channel is shifted
  // down by its mask's lowest set bit. Example: red_mask 0xFF0000 gives shift 16, so pixel
  // 0x996633 has red 0x99.
  Rgb rootPixel(int x, int y) {
    XImage* image = XGetImage(display_, root_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    Visual* v = DefaultVisual(display_, DefaultScreen(display_));
    const auto channel = [p](unsigned long mask) {
      int shift = 0;
      while (((mask >> shift) & 1) == 0) ++shift;
      return static_cast<int>((p & mask) >> shift);
    };
    return {channel(v->red_mask), channel(v->green_mask), channel(v->blue_mask)};
  }

  // Uses EXPECT rather than ASSERT, so every wrong probe of a list is reported, not only the
  // first.
  void expectPixels(const char* what, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
      const Rgb got = rootPixel(p.x, p.y);
      EXPECT_TRUE(Near(got, p.expected))
          << what << " at " << p.x << "," << p.y << ": " << got << " expected " << p.expected;
    }
  }

  // With only_if_exists True, an atom that was never interned yields None without creating it. One
  // 32-bit item of type PIXMAP is read, which Xlib returns as an unsigned long. The result is None
  // when the property is missing or has another type or length.
  Pixmap rootPixmap(const char* name) {
    const Atom atom = XInternAtom(display_, name, True);
    if (atom == None) return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap p = None;
    if (XGetWindowProperty(display_, root_, atom, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_PIXMAP && count == 1) {
      p = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return p;
  }

  // Asks the server for the drawable's geometry. A freed pixmap produces an X error, which the
  // temporary handler records. The first XSync hands earlier errors to the previous handler. The
  // second makes the reply or error arrive before that handler is restored. error is static
  // because a captureless lambda is needed as a C function pointer.
  bool pixmapExists(Pixmap p) {
    static int error = 0;
    error = 0;
    XSync(display_, False);
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) {
      error = 1;
      return 0;
    });
    Window r;
    int x, y;
    unsigned w, h, border, depth;
    XGetGeometry(display_, p, &r, &x, &y, &w, &h, &border, &depth);
    XSync(display_, False);
    XSetErrorHandler(previous);
    return error == 0;
  }

  bool show(int style, int tile) {
    // setWallpaper is not called when setPlacement fails. The numbers are the placements named by
    // the labels in RendersEveryPlacement.
    return desktop_->setPlacement(style, tile, 0, 0) && desktop_->setWallpaper(picture_);
  }

  static inline fs::path dir_;
  static inline std::string picture_;
  Display* display_ = nullptr;
  Window root_ = None;
  std::unique_ptr<Desktop> desktop_;
};

// Fill on 640 × 480: scale max(640/160, 480/60) = 8 gives 1280 × 480, cropped by 320 on each side.
// Screen x 630 is picture x (630 + 320) / 8 ≈ 118, so green. Screen x 200 is picture x 65, so red.
TEST_F(X11DesktopE2E, RendersEveryPlacement) {
  // 640 × 480 screen, one monitor.
  ASSERT_TRUE(show(10, 0));
  // Fill: scaled by 8 to 1280 × 480, the middle half shown.
  expectPixels(
      "fill",
      {{10, 10, kRed}, {200, 10, kRed}, {630, 10, kGreen}, {10, 470, kBlue}, {630, 470, kWhite}});
  // Fit: scale min(4, 8) = 4 gives 640 × 240 at y (480 − 240) / 2 = 120. Row 130 is picture row 2
  // and row 350 is picture row 57.
  ASSERT_TRUE(show(6, 0));
  // Fit: 640 × 240 at y 120, the colour above and below.
  expectPixels("fit", {{10, 10, kBack},
                       {10, 130, kRed},
                       {630, 130, kGreen},
                       {10, 350, kBlue},
                       {630, 350, kWhite},
                       {320, 470, kBack}});
  // Screen x 330 is picture x 82.5, just into green. Screen x 200 is picture x 50, so red.
  ASSERT_TRUE(show(2, 0));
  // Stretch: scaled by 4 across and 8 down.
  expectPixels(
      "stretch",
      {{10, 10, kRed}, {200, 10, kRed}, {330, 10, kGreen}, {10, 470, kBlue}, {630, 470, kWhite}});
  // Tiles of 160 × 60 from the origin: x 170 → 10 and y 70 → 10 are red again, and y 40 is the
  // blue row.
  ASSERT_TRUE(show(0, 1));
  expectPixels("tile", {{10, 10, kRed},
                        {90, 10, kGreen},
                        {170, 10, kRed},
                        {10, 40, kBlue},
                        {10, 70, kRed},
                        {630, 470, kWhite}});  // 630 - 480 = 150 across, 470 - 420 = 50 down
  // (640 − 160) / 2 = 240 and (480 − 60) / 2 = 210. Columns 238 and 401 lie just outside 240 to
  // 399.
  ASSERT_TRUE(show(0, 0));
  // Centre: 160 × 60 at (240, 210).
  expectPixels("centre", {{10, 10, kBack},
                          {250, 220, kRed},
                          {390, 220, kGreen},
                          {250, 260, kBlue},
                          {390, 260, kWhite},
                          {238, 220, kBack},
                          {401, 220, kBack}});
  ASSERT_TRUE(show(18, 0));
  // On one monitor only the two corners are checked.
  expectPixels("span", {{10, 10, kRed}, {630, 470, kWhite}});
}

TEST_F(X11DesktopE2E, PublishesTheRootPixmapAndFreesTheOldOne) {
  ASSERT_TRUE(show(6, 0));
  // Reads the two root properties that other programs use to find the wallpaper pixmap; both must
  // name the same pixmap.
  const Pixmap first = rootPixmap("_XROOTPMAP_ID");
  ASSERT_NE(first, static_cast<Pixmap>(None));
  EXPECT_EQ(rootPixmap("ESETROOT_PMAP_ID"), first);
  ASSERT_TRUE(show(0, 0));
  const Pixmap second = rootPixmap("_XROOTPMAP_ID");
  EXPECT_NE(second, first);
  EXPECT_EQ(rootPixmap("ESETROOT_PMAP_ID"), second);
  EXPECT_TRUE(pixmapExists(second));
  EXPECT_FALSE(pixmapExists(first)) << "the previous wallpaper pixmap was leaked";
  // The pixmap outlives the backend (and so the program).
  desktop_.reset();
  EXPECT_TRUE(pixmapExists(second));
  // (250, 220) is in the red quadrant of the centred picture that show(0, 0) set, read after the
  // backend is gone.
  expectPixels("after exit", {{250, 220, kRed}});
}

TEST_F(X11DesktopE2E, BackgroundColourRoundTripsAndRecolours) {
  ASSERT_TRUE(show(6, 0));
  EXPECT_EQ(desktop_->backgroundColor(), kBackground);
  // A new colour shows in the margins while the picture stays.
  ASSERT_TRUE(desktop_->setBackgroundColor(0x0000FF00));
  expectPixels("recoloured", {{10, 10, kGreen}, {10, 130, kRed}});
  // A restart finds the colour and still knows the picture.
  desktop_ = CreateX11Desktop();
  EXPECT_EQ(desktop_->backgroundColor(), 0x0000FF00);
  // 0x00FF0000 is blue in 0x00BBGGRR.
  ASSERT_TRUE(desktop_->setBackgroundColor(0x00FF0000));
  expectPixels("recoloured after restart", {{10, 10, kBlue}, {10, 130, kRed}});
  // Clearing leaves only the colour.
  ASSERT_TRUE(desktop_->clearWallpaper());
  expectPixels("cleared", {{10, 10, kBlue}, {10, 130, kBlue}, {320, 240, kBlue}});
  ASSERT_TRUE(desktop_->setBackgroundColor(kBackground));
  expectPixels("cleared, new colour", {{320, 240, kBack}});
}

TEST_F(X11DesktopE2E, RefusesWhatItCannotShow) {
  ASSERT_TRUE(show(0, 0));
  // Both refusals must leave the centred picture and the margin colour from show(0, 0) as they
  // were.
  EXPECT_FALSE(desktop_->setWallpaper((dir_ / "missing.bmp").string()));
  const std::string junk = (dir_ / "junk.jpg").string();
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a picture", f);
  std::fclose(f);
  EXPECT_FALSE(desktop_->setWallpaper(junk));
  expectPixels("unchanged", {{250, 220, kRed}, {10, 10, kBack}});
}

TEST_F(X11DesktopE2E, WithoutDisplayEveryCallFails) {
  // Cannot be null: SetUp skips when DISPLAY is unset. The value is restored right after creation,
  // so only this backend sees the display with no server.
  const std::string saved = std::getenv("DISPLAY");
  setenv("DISPLAY", ":65000", 1);
  auto none = CreateX11Desktop();
  setenv("DISPLAY", saved.c_str(), 1);
  // Each call must fail rather than crash on the backend that has no connection.
  EXPECT_FALSE(none->setPlacement(10, 0, 0, 0));
  EXPECT_FALSE(none->setWallpaper(picture_));
  EXPECT_FALSE(none->clearWallpaper());
  EXPECT_FALSE(none->setBackgroundColor(255));
  EXPECT_EQ(none->screenSize().width, 0);
}

// Checks the fit result through another X client. The probes repeat those of the fit case in
// RendersEveryPlacement.
TEST_F(X11DesktopE2E, OutsideViewThroughImport) {
  if (!fs::exists("/usr/bin/import")) GTEST_SKIP() << "ImageMagick import missing";
  ASSERT_TRUE(show(6, 0));
  const fs::path shot = dir_ / "root.png";
  // The path is single-quoted for the shell.
  const std::string command = "/usr/bin/import -window root '" + shot.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.width(), 640);
  const auto at = [&](int x, int y) {
    const QRgb c = image.pixel(x, y);
    return Rgb{qRed(c), qGreen(c), qBlue(c)};
  };
  EXPECT_TRUE(Near(at(10, 10), kBack)) << at(10, 10);
  EXPECT_TRUE(Near(at(10, 130), kRed)) << at(10, 130);
  EXPECT_TRUE(Near(at(630, 350), kWhite)) << at(630, 350);
}

// Two monitors of different size: RandR 1.5 monitors set on the running server.
TEST_F(X11DesktopE2E, PlacesPerMonitorAndSpansThemAll) {
  int major = 0, minor = 0;
  // Monitor objects (XRRSetMonitor) need RandR 1.5.
  if (!XRRQueryVersion(display_, &major, &minor) || (major == 1 && minor < 5)) {
    GTEST_SKIP() << "no RandR 1.5";
  }
  // A monitor on the server's one output replaces the automatic whole-screen monitor.
  int count = 0;
  XRRMonitorInfo* existing = XRRGetMonitors(display_, root_, False, &count);
  const bool hasOutput = count == 1 && existing[0].noutput == 1;
  const RROutput output = hasOutput ? existing[0].outputs[0] : None;
  XRRFreeMonitors(existing);
  if (!hasOutput) GTEST_SKIP() << "not the one-output server we expect";
  // A takes the only output, one output slot; B has none.
  XRRMonitorInfo* a = XRRAllocateMonitor(display_, 1);
  a->outputs[0] = output;
  a->name = XInternAtom(display_, "TAPESTRA-A", False);
  a->primary = True;
  // A is 400 × 480 at the origin and B is 240 × 240 at (400, 0). Their bounding box is the whole
  // 640 × 480 screen.
  a->x = 0, a->y = 0, a->width = 400, a->height = 480, a->mwidth = 100, a->mheight = 120;
  XRRMonitorInfo* b = XRRAllocateMonitor(display_, 0);
  b->name = XInternAtom(display_, "TAPESTRA-B", False);
  b->x = 400, b->y = 0, b->width = 240, b->height = 240, b->mwidth = 60, b->mheight = 60;
  XRRSetMonitor(display_, root_, a);
  XRRSetMonitor(display_, root_, b);
  XSync(display_, False);
  int now = 0;
  // Counts the active monitors. Exactly two means both A and B were taken in place of the
  // automatic one.
  XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &now);
  XRRFreeMonitors(monitors);
  if (now != 2) {
    GTEST_SKIP() << "the server did not take the extra monitors";
  }
  // The size reported is the primary monitor's, which is A.
  const ScreenSize primary = desktop_->screenSize();
  EXPECT_EQ(primary.width, 400);
  EXPECT_EQ(primary.height, 480);
  // Fit on A: 400 × 150 at y 165; on B: 240 × 90 at (400, 75); below B the colour.
  ASSERT_TRUE(show(6, 0));
  // A: min(400/160, 480/60) = 2.5 gives 400 × 150 at y (480 − 150) / 2 = 165. B: min(240/160,
  // 240/60) = 1.5 gives 240 × 90 at y (240 − 90) / 2 = 75. (410, 300) lies below B, on no monitor.
  expectPixels("fit per monitor", {{10, 170, kRed},
                                   {390, 310, kWhite},
                                   {410, 80, kRed},
                                   {630, 160, kWhite},
                                   {410, 300, kBack}});
  // Span: the bounding box 640 × 480 filled as one.
  ASSERT_TRUE(show(18, 0));
  // The bounding box is scaled like the single-screen fill: by 8, with 320 cut from each side.
  expectPixels("span", {{10, 10, kRed}, {630, 10, kGreen}, {630, 470, kWhite}});

  // Each monitor its own picture: the quadrants fitted on A over A's colour, a blue picture
  // filling B, and below B (on no monitor) A's colour as the gap.
  const std::string blue = (dir_ / "blue.bmp").string();
  QImage solid(30, 30, QImage::Format_RGB32);
  solid.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(solid.save(QString::fromStdString(blue), "BMP"));
  const std::vector<Monitor> placed = desktop_->monitors();
  ASSERT_EQ(placed.size(), 2u);
  // The backend's monitor order is not relied on; A is found by name.
  const bool aFirst = placed[0].name == "TAPESTRA-A";
  // 0x00008000 in 0x00BBGGRR is green 0x80, matching darkGreen below.
  const MonitorWallpaper onA{placed[aFirst ? 0 : 1], picture_, 6, 0, 0x00008000};  // green
  const MonitorWallpaper onB{placed[aFirst ? 1 : 0], blue, 10, 0, 0};
  ASSERT_TRUE(desktop_->setMonitorWallpapers({onA, onB}, (dir_ / "_WallPaper.bmp").string()));
  const Rgb darkGreen{0, 0x80, 0};
  // (10, 10) lies above A's fitted picture, which starts at y 165, so it shows A's colour. (500,
  // 400) is below B, on no monitor, where A's colour fills the gap.
  expectPixels("per monitor", {{10, 170, kRed},
                               {10, 10, darkGreen},
                               {390, 310, kWhite},
                               {410, 10, kBlue},
                               {630, 230, kBlue},
                               {500, 400, darkGreen}});
  // Deleted by name so the next tests find one 640 × 480 monitor again. The structures are freed
  // only after their name atoms have been used.
  XRRDeleteMonitor(display_, root_, a->name);
  XRRDeleteMonitor(display_, root_, b->name);
  XSync(display_, False);
  XRRFreeMonitors(a);
  XRRFreeMonitors(b);
}

// In a Wayland session $DISPLAY is Xwayland's, which names and places the outputs its own
// way: the session's monitors are not asked of it (here no Qt application answers instead).
TEST(SessionMonitors, XwaylandIsNotAskedInAWaylandSession) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  // With both variables cleared, the session counts as X11 and the server is asked. Xvfb's one 640
  // × 480 screen is expected.
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
  ASSERT_EQ(SessionMonitors().size(), 1u);
  EXPECT_EQ(SessionRootSize(), (ScreenSize{640, 480}));
  // Either variable alone marks a Wayland session; each is removed again so later tests run as
  // X11.
  setenv("WAYLAND_DISPLAY", "wayland-9", 1);
  EXPECT_TRUE(SessionMonitors().empty());
  EXPECT_EQ(SessionRootSize(), ScreenSize{});
  unsetenv("WAYLAND_DISPLAY");
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  EXPECT_TRUE(SessionMonitors().empty());
  unsetenv("XDG_SESSION_TYPE");
}

}  // namespace
}  // namespace tapestra
