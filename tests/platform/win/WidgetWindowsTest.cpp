// The widget windows on Windows, as the system sees them: which pixels take clicks, the stack
// order every restacking ends in, the backdrop under its widget, move mode's frame and a drag
// on its caption. Needs a display (Wine on an X server; tools/windows/program-test.sh runs it).

#include <windows.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {
namespace {

HWND Handle(const DesktopWidgetWindow& w) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.nativeWindow()));
}
HWND Handle(const DesktopBackdropWindow& w) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.nativeWindow()));
}

LRESULT HitAt(HWND hwnd, int x, int y) {
  return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

// True when `lower` comes after `upper` in the system's stack (top first).
bool Below(HWND lower, HWND upper) {
  for (HWND h = GetWindow(upper, GW_HWNDNEXT); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == lower) return true;
  }
  return false;
}

void Pump() {
  QCoreApplication::processEvents();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The stack as it settles: under Wine the window manager's answers to a mapping come back as
// messages a moment later, and each restacking they cause must end at the bottom again.
bool SettlesBelow(HWND lower, HWND upper) {
  for (int i = 0; i < 40; ++i) {
    Pump();
    if (Below(lower, upper)) return true;
    Sleep(50);
  }
  return false;
}

// 40 × 20: the left half drawn, the right half see-through.
QImage HalfDrawn() {
  QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) image.setPixel(x, y, 0xFF204080u);
  }
  return image;
}

class WidgetWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_ = DesktopWidgetWindow::Create(QStringLiteral("FormTest"));
    widget_->setGeometry(QRect(200, 150, 40, 20));
    widget_->setPicture(HalfDrawn());
    ASSERT_NE(widget_->nativeWindow(), 0u) << "no native widget window: not on Windows' Qt";
  }
  std::unique_ptr<DesktopWidgetWindow> widget_;
};

TEST_F(WidgetWindowsTest, ClicksFallThroughWhereNothingIsDrawn) {
  widget_->show();
  const HWND w = Handle(*widget_);
  struct Case {
    int x, y;
    LRESULT seeThrough, opaque;
  };
  // Screen points: the drawn left half, the see-through right half, the edges.
  const Case cases[] = {{205, 155, HTCLIENT, HTCLIENT},
                        {219, 169, HTCLIENT, HTCLIENT},
                        {220, 155, HTTRANSPARENT, HTCLIENT},
                        {239, 169, HTTRANSPARENT, HTCLIENT}};
  for (const Case& c : cases) EXPECT_EQ(HitAt(w, c.x, c.y), c.seeThrough) << c.x << "," << c.y;
  // The calendar's "transparent on move" off: the whole rectangle is shown and takes clicks.
  widget_->setSeeThrough(false);
  for (const Case& c : cases) EXPECT_EQ(HitAt(w, c.x, c.y), c.opaque) << c.x << "," << c.y;
}

TEST_F(WidgetWindowsTest, EveryRestackingEndsAtTheBottomWithTheBackdropBelow) {
  auto backdrop = DesktopBackdropWindow::Create();
  backdrop->setColor(Qt::white);
  backdrop->setOpacity(128);
  backdrop->setGeometry(QRect(200, 150, 40, 20));
  widget_->setBackdrop(backdrop.get());
  backdrop->show();
  widget_->show();
  EXPECT_TRUE(SettlesBelow(Handle(*backdrop), Handle(*widget_)));

  // Someone brings the backdrop to the top: it goes back down, under its widget.
  SetWindowPos(Handle(*backdrop), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(SettlesBelow(Handle(*backdrop), Handle(*widget_)));

  // The rewrite itself: whatever the position record proposes, it leaves with the bottom.
  for (const HWND h : {Handle(*widget_), Handle(*backdrop)}) {
    WINDOWPOS pos{};
    pos.hwnd = h;
    pos.hwndInsertAfter = HWND_TOP;
    pos.flags = SWP_NOMOVE | SWP_NOSIZE;
    SendMessageW(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_EQ(pos.hwndInsertAfter, HWND_BOTTOM);
  }

  widget_->setBackdrop(nullptr);
}

TEST_F(WidgetWindowsTest, MoveModeFramesThePictureAndItsCaptionDragsIt) {
  widget_->show();
  const HWND w = Handle(*widget_);
  const WidgetFrame frame = DesktopWidgetWindow::Frame();
  ASSERT_GT(frame.titleBarHeight, 0);
  std::vector<QRect> moves;
  widget_->onMoved = [&moves](const QRect& g) { moves.push_back(g); };

  widget_->setMoveMode(true);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
            QRect(200 - frame.barWidth, 150 - frame.titleBarHeight, 40 + 2 * frame.barWidth,
                  20 + frame.titleBarHeight + frame.barWidth));
  EXPECT_EQ(widget_->geometry(), QRect(200, 150, 40, 20));
  // The frame takes clicks everywhere; the picture still lets them through where see-through.
  EXPECT_EQ(HitAt(w, r.left + 1, r.top + 1), HTCLIENT);
  EXPECT_EQ(HitAt(w, 230, 160), HTTRANSPARENT);

  // A drag on the caption, by (30, 40): pressed, moved, released where the pointer is.
  const POINT grab{r.left + frame.barWidth + 2, r.top + frame.titleBarHeight / 2};
  SetCursorPos(grab.x, grab.y);
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x - r.left, grab.y - r.top));
  SetCursorPos(grab.x + 10, grab.y + 15);
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x - r.left + 10, grab.y - r.top + 15));
  SetCursorPos(grab.x + 30, grab.y + 40);
  // The release in the coordinates of the window where it is now, as the system sends it.
  RECT moved;
  GetWindowRect(w, &moved);
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(grab.x - moved.left + 30, grab.y - moved.top + 40));
  Pump();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], QRect(230, 190, 40, 20));

  widget_->setMoveMode(false);
  GetWindowRect(w, &r);
  EXPECT_EQ(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(230, 190, 40, 20));
}

}  // namespace
}  // namespace tapestra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The system's own platform, whatever the environment says: the layer serves only there.
  qputenv("QT_QPA_PLATFORM", "windows");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
