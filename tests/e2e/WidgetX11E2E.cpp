// The desktop widget layer against a real X server with a window manager (run by
// widget_x11_e2e.sh under Xvfb and openbox, once without and, where one is installed, once
// with a compositor): stacking below ordinary windows, click-through shape, move mode, and
// edges blended with the wallpaper rather than with white.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
// GoogleTest and Qt before Xlib: Xlib's macros (Bool, Status, None) break their headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {
namespace {

// A connection separate from Qt's. Windows and properties are read through it the way another
// program or the window manager sees them.
Display* g_display = nullptr;  // the observer's own connection
// Root window of g_display's default screen, set in main.
Window g_root = 0;

// Processes Qt events, then tests done, every 10 ms until the timeout. With 3000 ms that is at
// most 301 checks. done is checked once more after the last sleep before false is returned.
bool Pump(const std::function<bool()>& done, int timeoutMs = 3000) {
  for (int waited = 0;; waited += 10) {
    QCoreApplication::processEvents();
    if (done()) return true;
    if (waited >= timeoutMs) return false;
    QThread::msleep(10);
  }
}

void Settle(int ms = 300) {
  // A fixed wait that keeps Qt's events flowing, so the widget can answer the window manager
  // meanwhile.
  Pump([] { return false; }, ms);
}

bool Compositing() {
  // Set by the script for the run with a compositor.
  return std::getenv("TAPESTRA_E2E_COMPOSITOR") != nullptr;
}

// Reads up to 1024 32-bit items of any type, which Xlib hands back as unsigned longs. Missing
// properties and other formats give an empty vector. Used for atom lists, window lists and
// cardinals alike.
std::vector<unsigned long> Longs(Window w, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(g_display, w, XInternAtom(g_display, property, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    out.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

bool HasAtom(Window w, const char* property, const char* value) {
  const auto atoms = Longs(w, property);
  // Interning with False creates the value atom if needed, so a name never used simply does not
  // match.
  return std::find(atoms.begin(), atoms.end(), XInternAtom(g_display, value, False)) != atoms.end();
}

int StackIndex(Window w) {
  // The list is ordered bottom to top, so a lower index means lower in the stack. -1 means the
  // window manager does not manage the window yet.
  const auto stack = Longs(g_root, "_NET_CLIENT_LIST_STACKING");
  const auto it = std::find(stack.begin(), stack.end(), w);
  return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

// A solid root pixmap published the way wallpaper setters do.
void SetWallpaper(unsigned long rgb) {
  const int screen = DefaultScreen(g_display);
  // The pixmap is the size of the default screen, so it covers the whole root.
  const int w = DisplayWidth(g_display, screen), h = DisplayHeight(g_display, screen);
  const Pixmap pixmap =
      XCreatePixmap(g_display, g_root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                    static_cast<unsigned>(DefaultDepth(g_display, screen)));
  GC gc = XCreateGC(g_display, pixmap, 0, nullptr);
  // rgb is used directly as the pixel value. This gives the intended colour on a visual whose
  // pixels are 0xRRGGBB, which Grab assumes too.
  XSetForeground(g_display, gc, rgb);
  XFillRectangle(g_display, pixmap, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(g_display, gc);
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    const unsigned long id = pixmap;
    XChangeProperty(g_display, g_root, XInternAtom(g_display, name, False), XA_PIXMAP, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
  }
  // Besides publishing the pixmap, it is made the root background and shown, as a setter would.
  XSetWindowBackgroundPixmap(g_display, g_root, pixmap);
  XClearWindow(g_display, g_root);
  XSync(g_display, False);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// What the screen shows, compositor output included.
std::vector<Rgb> Grab(const QRect& area) {
  XImage* image =
      XGetImage(g_display, g_root, area.x(), area.y(), static_cast<unsigned>(area.width()),
                static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  std::vector<Rgb> out;
  if (image == nullptr) return out;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                     static_cast<int>(p & 0xFF)});
    }
  }
  XDestroyImage(image);
  return out;
}

bool Inside(const std::vector<XRectangle>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(), [&](const XRectangle& r) {
    // Window-local coordinates and half-open rectangles: a 10-wide rectangle at x 0 covers 0 to 9.
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  });
}

std::vector<XRectangle> ShapeOf(Window w, int kind) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(g_display, w, kind, &count, &ordering);
  // Shape requests are sent on g_display, the observer's connection.
  std::vector<XRectangle> out(rects, rects + count);
  if (rects != nullptr) XFree(rects);
  return out;
}

void Click(int x, int y) {
  const std::string command =
      "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  // The assertion only ends this helper; the calling test goes on.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// 300 × 200: an opaque black block at (20, 20, 100, 60), red anti-aliased text below it, the
// rest see-through.
QImage Picture() {
  // Premultiplied ARGB filled transparent, so every pixel outside the block and the text has alpha
  // 0.
  QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The block covers widget-local (30, 30), the opaque spot the tests click and probe. (200, 40)
  // and (5, 5) stay see-through.
  p.fillRect(20, 20, 100, 60, Qt::black);
  // Anti-aliasing gives the text partly transparent edge pixels, which ExpectNoHalo checks.
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(40);
  p.setFont(font);
  p.setPen(QColor(255, 0, 0));
  p.drawText(QRect(10, 100, 280, 90), Qt::AlignCenter, QStringLiteral("令和 2025"));
  return image;
}

class WidgetX11E2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dark wallpaper against which a white-blended edge would stand out.
    SetWallpaper(0x181830);
    widget_ = DesktopWidgetWindow::Create(QStringLiteral("FormTest"));
    widget_->setGeometry(kPlace);
    widget_->setPicture(Picture());
    widget_->show();
    window_ = static_cast<Window>(widget_->nativeWindow());
    ASSERT_NE(window_, 0u);
    // Waits until the window manager lists the widget. Without this wait, stacking and property
    // checks could run before it is managed.
    ASSERT_TRUE(Pump([&] { return StackIndex(window_) >= 0; }));
    Settle();
  }
  void TearDown() override {
    widget_.reset();
    // other_ stays 0 unless OpenOrdinaryWindow ran.
    if (other_ != 0) XDestroyWindow(g_display, other_);
    XSync(g_display, False);
  }

  // An ordinary window of another program over part of the widget.
  void OpenOrdinaryWindow(const QRect& r) {
    // A white window with no border, at the requested place.
    other_ = XCreateSimpleWindow(g_display, g_root, r.x(), r.y(), static_cast<unsigned>(r.width()),
                                 static_cast<unsigned>(r.height()), 0, 0, 0xFFFFFF);
    XSizeHints hints{};
    // User-specified position and size ask the window manager to keep the requested geometry
    // rather than place the window itself.
    hints.flags = USPosition | USSize;
    XSetWMNormalHints(g_display, other_, &hints);
    XMapWindow(g_display, other_);
    XSync(g_display, False);
    // Same wait as in SetUp: StackIndex is meaningful only once the window is listed.
    ASSERT_TRUE(Pump([&] { return StackIndex(other_) >= 0; }));
    Settle();
  }

  // Same size as Picture, so widget-local and picture coordinates agree.
  static constexpr QRect kPlace{100, 100, 300, 200};
  std::unique_ptr<DesktopWidgetWindow> widget_;
  Window window_ = 0;
  Window other_ = 0;
};

TEST_F(WidgetX11E2E, DesktopWindowOnEveryWorkspaceOutOfTaskBarAndPager) {
  // Per-pixel alpha needs a compositor; without one the widget blends over the wallpaper itself.
  EXPECT_EQ(widget_->blending(),
            Compositing() ? WidgetBlending::PerPixelAlpha : WidgetBlending::OverWallpaper);
  EXPECT_TRUE(HasAtom(window_, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"));
  // As the window manager sees them (it rewrites the states; "sticky" it shows as the
  // workspace "all").
  for (const char* state :
       {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_TRUE(HasAtom(window_, "_NET_WM_STATE", state)) << state;
  }
  const auto desktop = Longs(window_, "_NET_WM_DESKTOP");
  ASSERT_EQ(desktop.size(), 1u);
  // 0xFFFFFFFF is "all desktops". Only the low 32 bits of the long are compared.
  EXPECT_EQ(desktop[0] & 0xFFFFFFFFul, 0xFFFFFFFFul);
}

TEST_F(WidgetX11E2E, StaysBelowAnOrdinaryWindowAlsoAfterClicksAndShowingTheDesktop) {
  // Overlaps the widget's lower right. Screen (130, 130) is widget-local (30, 30), in the opaque
  // block and left of x 250 where the other window starts. (500, 300) is inside the other window.
  OpenOrdinaryWindow({250, 150, 300, 200});
  EXPECT_LT(StackIndex(window_), StackIndex(other_));
  Click(130, 130);  // the widget's opaque block, outside the other window
  Settle();
  EXPECT_LT(StackIndex(window_), StackIndex(other_)) << "after a click on the widget";
  Click(500, 300);  // the other window
  Click(130, 130);
  Settle();
  EXPECT_LT(StackIndex(window_), StackIndex(other_)) << "after clicking both";
  // An explicit lower must not put the widget above the other window either.
  widget_->lower();
  Settle();
  EXPECT_LT(StackIndex(window_), StackIndex(other_)) << "after lowering";

  // "Show desktop" hides ordinary windows, not the widget.
  XEvent show{};
  show.xclient.type = ClientMessage;
  show.xclient.window = g_root;
  show.xclient.message_type = XInternAtom(g_display, "_NET_SHOWING_DESKTOP", False);
  show.xclient.format = 32;
  show.xclient.data.l[0] = 1;
  // Sent to the root with both masks so the window manager, which redirects the root's
  // substructure, gets the request.
  XSendEvent(g_display, g_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &show);
  XSync(g_display, False);
  const auto viewable = [](Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(g_display, w, &a) != 0 && a.map_state == IsViewable;
  };
  EXPECT_TRUE(Pump([&] { return !viewable(other_); })) << "the ordinary window stays";
  // Checked once, right after the ordinary window has gone.
  EXPECT_TRUE(viewable(window_));
  show.xclient.data.l[0] = 0;
  XSendEvent(g_display, g_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &show);
  XSync(g_display, False);
  // Waits for the ordinary window to return so TearDown finds it as usual. The result is not
  // checked.
  Pump([&] { return viewable(other_); });
}

TEST_F(WidgetX11E2E, SeeThroughPixelsAreNotPartOfTheShape) {
  // Widget-local coordinates: (30, 30) is the black block, (200, 40) and (5, 5) are transparent in
  // Picture.
  const auto input = ShapeOf(window_, ShapeInput);
  EXPECT_TRUE(Inside(input, 30, 30)) << "opaque block";
  EXPECT_FALSE(Inside(input, 200, 40)) << "see-through corner";
  EXPECT_FALSE(Inside(input, 5, 5));
  const auto bounding = ShapeOf(window_, ShapeBounding);
  if (Compositing()) {
    // Per-pixel alpha hides the pixels; the outline stays whole.
    EXPECT_TRUE(Inside(bounding, 200, 40));
  } else {
    EXPECT_TRUE(Inside(bounding, 30, 30));
    EXPECT_FALSE(Inside(bounding, 200, 40));
  }
  // See-through off (move mode with the white shown): the whole rectangle takes clicks.
  widget_->setSeeThrough(false);
  EXPECT_TRUE(Inside(ShapeOf(window_, ShapeInput), 200, 40));
  widget_->setSeeThrough(true);
  EXPECT_FALSE(Inside(ShapeOf(window_, ShapeInput), 200, 40));
}

TEST_F(WidgetX11E2E, MoveModeInAndOutKeepsThePictureWhereItWas) {
  // Captured before move mode for the pixel-exact comparison at the end.
  const std::vector<Rgb> before = Grab(kPlace);
  const WidgetFrame frame = DesktopWidgetWindow::Frame();
  EXPECT_GT(frame.titleBarHeight, 0) << "openbox gives a caption bar";

  widget_->setMoveMode(true);
  // geometry stays the client area; the frame grows around it.
  EXPECT_EQ(widget_->geometry(), kPlace);
  const auto position = [&] {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(g_display, window_, g_root, 0, 0, &x, &y, &child);
    return QPoint(x, y);
  };
  EXPECT_TRUE(Pump([&] {
    // The caption bar is in place once the top extent is above 0.
    const auto extents = Longs(window_, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    return extents.size() == 4 && extents[2] > 0;
  })) << "it has a caption bar";
  Settle();
  EXPECT_EQ(position(), kPlace.topLeft()) << "the picture stays put inside the frame";
  // The frame adds barWidth left, right and below, and the caption bar on top. With barWidth 1 and
  // titleBarHeight 20 that is (99, 80, 302, 221).
  EXPECT_EQ(widget_->frameGeometry(), kPlace.adjusted(-frame.barWidth, -frame.titleBarHeight,
                                                      frame.barWidth, frame.barWidth));

  widget_->setMoveMode(false);
  EXPECT_EQ(widget_->geometry(), kPlace);
  // Back as a desktop window once the type atom returns.
  EXPECT_TRUE(
      Pump([&] { return HasAtom(window_, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"); }));
  Settle();
  EXPECT_EQ(position(), kPlace.topLeft());
  const std::vector<Rgb> after = Grab(kPlace);
  ASSERT_EQ(before.size(), after.size());
  int differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // A bool adds 1 for each pixel whose colour differs in any channel.
    differing +=
        before[i].r != after[i].r || before[i].g != after[i].g || before[i].b != after[i].b;
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(WidgetX11E2E, DraggingInMoveModeReportsTheNewFramelessGeometry) {
  QRect moved;
  widget_->onMoved = [&](const QRect& g) { moved = g; };
  widget_->setMoveMode(true);
  Settle();
  // The middle of the caption bar above the client area.
  const int titleY = kPlace.y() - DesktopWidgetWindow::Frame().titleBarHeight / 2;
  // In small steps with pauses, as a hand drags: the window manager starts a move only after
  // the pointer passed its threshold with the button held.
  const auto at = [&](int x, int dy) {
    // Each step moves the pointer to x at titleY + dy, then pauses 0.1 s.
    return " mousemove " + std::to_string(x) + " " + std::to_string(titleY + dy) + " sleep 0.1";
  };
  // From (250, titleY) to (300, titleY + 30): the frame should move by (50, 30).
  const std::string drag = "xdotool" + at(250, 0) + " mousedown 1 sleep 0.1" + at(255, 3) +
                           at(265, 10) + at(280, 20) + at(300, 30) + " mouseup 1";
  ASSERT_EQ(std::system(drag.c_str()), 0);
  // onMoved reports the client area without the frame, so kPlace moved by the drag's offset.
  EXPECT_TRUE(Pump([&] { return moved == kPlace.translated(50, 30); }))
      << moved.x() << "," << moved.y();
  widget_->setMoveMode(false);
  Settle();
  // The new place must stay after move mode ends, both in geometry and on screen.
  EXPECT_EQ(widget_->geometry(), kPlace.translated(50, 30));
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(g_display, window_, g_root, 0, 0, &x, &y, &child);
  EXPECT_EQ(QPoint(x, y), kPlace.topLeft() + QPoint(50, 30));
}

// Every pixel of the text and its edges stays within the colours of the text (red) and the
// wallpaper: an edge blended with white would be light in green and blue.
void ExpectNoHalo(const std::vector<Rgb>& pixels, const Rgb& wallpaper, const char* when) {
  // red counts strongly red pixels, proving the text was found. light counts pixels whose green or
  // blue is above the wallpaper's by more than 3. Red over the wallpaper never raises those
  // channels; red over white does. Example: half-covered red over white is about (255, 128, 128),
  // while over (0x18, 0x18, 0x30) it is about (0x8B, 0x0C, 0x18).
  int red = 0, light = 0;
  for (const Rgb& p : pixels) {
    red += p.r > 200 && p.g < 40;
    light += p.g > wallpaper.g + 3 || p.b > wallpaper.b + 3;
  }
  EXPECT_GT(red, 100) << when << ": the text is there";
  EXPECT_EQ(light, 0) << when << ": no light fringe";
}

TEST_F(WidgetX11E2E, NoHaloOnADarkWallpaperAndARedrawWhenItChanges) {
  // Picture's text rectangle moved to where the widget sits on screen.
  const QRect text(kPlace.x() + 10, kPlace.y() + 100, 280, 90);
  ExpectNoHalo(Grab(text), {0x18, 0x18, 0x30}, "dark wallpaper");
  // Another program changes the wallpaper: edges follow at once.
  SetWallpaper(0x301008);
  // Waits until no pixel shows blue above 0x0B. The old wallpaper's blue 0x30 would still show in
  // see-through pixels and in edges blended with it.
  EXPECT_TRUE(Pump([&] {
    const auto pixels = Grab(text);
    return std::none_of(pixels.begin(), pixels.end(), [](const Rgb& p) { return p.b > 0x08 + 3; });
  })) << "edges still blended with the old wallpaper";
  ExpectNoHalo(Grab(text), {0x30, 0x10, 0x08}, "new wallpaper");
}

TEST_F(WidgetX11E2E, BackdropShowsItsOpacityBelowTheWidget) {
  SetWallpaper(0x000000);
  auto backdrop = DesktopBackdropWindow::Create();
  widget_->setBackdrop(backdrop.get());
  backdrop->setColor(Qt::white);
  // 30 × 255 / 100 = 76 in integer arithmetic.
  backdrop->setOpacity(30 * 255 / 100);
  backdrop->setGeometry(kPlace);
  backdrop->show();
  widget_->show();
  const Window under = static_cast<Window>(backdrop->nativeWindow());
  ASSERT_TRUE(Pump([&] { return StackIndex(under) >= 0; }));
  Settle();
  EXPECT_LT(StackIndex(under), StackIndex(window_));
  if (Compositing()) {
    const auto opacity = Longs(under, "_NET_WM_WINDOW_OPACITY");
    ASSERT_EQ(opacity.size(), 1u);
    // 0xFFFFFFFF / 255 = 0x01010101, so 76 maps to 0x4C4C4C4C.
    EXPECT_EQ(opacity[0], 76ul * 0xFFFFFFFFul / 255);
  }
  // White at 76 / 255 over black, where the widget is see-through; the opaque block on top.
  EXPECT_TRUE(Pump([&] {
    // (200, 40) is see-through in the widget, so white at 76 / 255 over black reads about 76 per
    // channel, within 2.
    const auto p = Grab({kPlace.x() + 200, kPlace.y() + 40, 1, 1});
    return !p.empty() && std::abs(p[0].r - 76) <= 2 && std::abs(p[0].b - 76) <= 2;
  }));
  const auto block = Grab({kPlace.x() + 30, kPlace.y() + 30, 1, 1});
  ASSERT_FALSE(block.empty());
  // The opaque black block must cover the backdrop completely.
  EXPECT_EQ(block[0].r + block[0].g + block[0].b, 0);
  // The backdrop is local and destroyed when the test ends, while the widget lives until TearDown,
  // so the link is cleared first.
  widget_->setBackdrop(nullptr);
}

}  // namespace
}  // namespace tapestra

// GoogleTest takes its flags out of argv before Qt sees the rest.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The widget windows need a Qt application.
  QGuiApplication app(argc, argv);
  tapestra::g_display = XOpenDisplay(nullptr);
  // Without a display no test could run, so the process fails at once.
  if (tapestra::g_display == nullptr) return 1;
  tapestra::g_root = DefaultRootWindow(tapestra::g_display);
  if (tapestra::Compositing()) {
    // The compositor may still be starting.
    const Atom selection = XInternAtom(tapestra::g_display, "_NET_WM_CM_S0", False);
    // A compositing manager on screen 0 owns this selection. The wait lasts up to 10 s, and the
    // tests run whether or not it ends.
    tapestra::Pump([&] { return XGetSelectionOwner(tapestra::g_display, selection) != 0; }, 10000);
  }
  return RUN_ALL_TESTS();
}
