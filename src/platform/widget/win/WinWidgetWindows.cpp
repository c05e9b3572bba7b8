// The widget layer on Windows: layered windows of our own window class, not Qt windows.
//
// - The picture reaches the screen through UpdateLayeredWindow with a premultiplied 32-bit
//   DIB, so anti-aliased edges blend with whatever lies behind: no halo on any wallpaper.
// - Alpha-0 pixels answer WM_NCHITTEST with HTTRANSPARENT, so clicks there fall through.
// - Every position change is sent to the bottom of the stack in WM_WINDOWPOSCHANGING (the
//   window manager's "stays on bottom" is not honoured everywhere, Wine among them).
// - Move mode draws its own frame into the picture and drags it with the mouse captured:
//   the system's move loop needs an active window, and these windows never activate.

#include <windows.h>

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/widget/BackdropLook.h"
#include "platform/widget/WidgetBackend.h"
#include "platform/widget/WidgetMoveFrame.h"
#include "platform/widget/WidgetPixels.h"

namespace tapestra::widget {

namespace {

constexpr wchar_t kClassName[] = L"TapestraDesktopWidget";
// The frame drawn in move mode: thin borders to resize by, a caption bar to drag by.
constexpr FrameMetrics kFrame{4, 24};
constexpr QRgb kFrameColor = 0xFF3C4350u;
constexpr QRgb kFrameText = 0xFFF0F0F0u;

bool OnWindowsPlatform() {
  return QGuiApplication::platformName() == QLatin1String("windows");
}

const std::uint32_t* Pixels(const QImage& image) {
  return reinterpret_cast<const std::uint32_t*>(image.constBits());
}
std::size_t Stride(const QImage& image) {
  return static_cast<std::size_t>(image.bytesPerLine()) / 4;
}

QRect ToQt(const Rect& r) {
  return {r.x, r.y, r.width, r.height};
}
Rect ToPixels(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QPoint PointOf(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Wine's X11 driver never lowers a window on the X server, and a window it keeps to itself
// (no window manager: our tool windows) floats above every managed window. As an application
// window it is managed, and then at least stays below whatever is opened or raised later.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

DWORD ExtendedStyle() {
  DWORD style = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  if (UnderWine()) style |= WS_EX_APPWINDOW;
  return style;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// One layered window: the part the widget and the backdrop share.
class WinDesktopWindow {
 public:
  explicit WinDesktopWindow(const QString& caption) {
    RegisterWindowClass();
    const std::wstring title = caption.toStdWString();
    hwnd_ = CreateWindowExW(ExtendedStyle(), kClassName, title.c_str(), WS_POPUP, 0, 0, 1, 1,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // Routes the window's messages to this object; called once it is fully constructed, as
  // the handlers are virtual.
  void attach() {
    if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  virtual ~WinDesktopWindow() {
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }
  WinDesktopWindow(const WinDesktopWindow&) = delete;
  WinDesktopWindow& operator=(const WinDesktopWindow&) = delete;

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_WINDOWPOSCHANGING:
        // Whatever restacks us (a click, the window manager, another program) puts us back
        // at the bottom; nothing else of the change is touched.
        reinterpret_cast<WINDOWPOS*>(lParam)->hwndInsertAfter = HWND_BOTTOM;
        return 0;
      case WM_WINDOWPOSCHANGED:
        if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER) == 0) restacked();
        break;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_NCHITTEST:
        return hitTest(PointOf(lParam) - windowRect().topLeft());
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && setCursor()) return TRUE;
        break;
      case WM_LBUTTONDOWN:
        buttonDown(PointOf(lParam));
        return 0;
      case WM_MOUSEMOVE:
        mouseMoved();
        return 0;
      case WM_LBUTTONUP:
        buttonUp(Qt::LeftButton, PointOf(lParam));
        return 0;
      case WM_RBUTTONUP:
        buttonUp(Qt::RightButton, PointOf(lParam));
        return 0;
      case WM_MBUTTONUP:
        buttonUp(Qt::MiddleButton, PointOf(lParam));
        return 0;
      case WM_CAPTURECHANGED:
        dragging_ = false;
        return 0;
      case WM_CLOSE:
        closeRequested();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 protected:
  // The window's whole picture, premultiplied, of windowRect()'s size.
  virtual QImage windowImage() = 0;
  virtual BYTE constantAlpha() const { return 255; }
  // The window's rectangle on the screen: geometry_, grown by the frame in move mode.
  virtual QRect windowRect() const { return geometry_; }
  virtual LRESULT hitTest(const QPoint& at) {
    return ShownAt(Pixels(shown_image_), shown_image_.width(), shown_image_.height(),
                   Stride(shown_image_), at.x(), at.y())
               ? HTCLIENT
               : HTTRANSPARENT;
  }
  virtual void restacked() {}
  virtual bool setCursor() { return false; }
  virtual void buttonDown(const QPoint&) {}
  virtual void mouseMoved() {}
  virtual void buttonUp(Qt::MouseButton button, const QPoint& at) = 0;
  virtual void closeRequested() { hideWindow(); }

  // Hands the current picture to the window system; also moves and sizes the window.
  void present() {
    ++presentations_;
    const QRect r = windowRect();
    if (hwnd_ == nullptr || r.isEmpty()) return;
    QImage image = windowImage();
    if (image.size() != r.size()) return;
    shown_image_ = image;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = r.width();
    info.bmiHeader.biHeight = -r.height();  // rows top down, as in the QImage
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib != nullptr && bits != nullptr) {
      // Qt's premultiplied ARGB32 words are the B, G, R, A bytes the DIB expects.
      const auto rowBytes = static_cast<std::size_t>(r.width()) * 4;
      for (int y = 0; y < r.height(); ++y) {
        std::memcpy(static_cast<std::uint8_t*>(bits) + rowBytes * static_cast<std::size_t>(y),
                    image.constScanLine(y), rowBytes);
      }
      HGDIOBJ old = SelectObject(memory, dib);
      POINT to{r.x(), r.y()};
      SIZE size{r.width(), r.height()};
      POINT from{0, 0};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha(), AC_SRC_ALPHA};
      UpdateLayeredWindow(hwnd_, screen, &to, &size, memory, &from, 0, &blend, ULW_ALPHA);
      SelectObject(memory, old);
    }
    if (dib != nullptr) DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }

  void showWindow() {
    if (hwnd_ == nullptr) return;
    present();
    shown_ = true;
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  void hideWindow() {
    shown_ = false;
    dragging_ = false;
    if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
  }
  void lowerWindow() {
    if (hwnd_ != nullptr && shown_) {
      SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }

  HWND hwnd_ = nullptr;
  QRect geometry_;
  bool shown_ = false;
  bool dragging_ = false;
  QImage shown_image_;
  unsigned presentations_ = 0;
};

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<WinDesktopWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return window->handle(message, wParam, lParam);
}

class WinWidgetWindow;

class WinBackdropWindow final : public LookBackdropWindow, public WinDesktopWindow {
 public:
  WinBackdropWindow() : WinDesktopWindow(QStringLiteral("Backdrop")) {}
  ~WinBackdropWindow() override;

  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override {
    geometry_ = geometry;
    present();
  }
  void show() override {
    showWindow();
    dependentsLower();
  }
  void hide() override { hideWindow(); }
  bool isVisible() const override { return shown_; }
  void lower() override { lowerWindow(); }
  WidgetBlending blending() const override { return WidgetBlending::PerPixelAlpha; }
  unsigned long long nativeWindow() const override {
    return reinterpret_cast<std::uintptr_t>(hwnd_);
  }

  bool shownNow() const { return shown_; }
  void lowerNow() { lowerWindow(); }
  void addDependent(WinWidgetWindow* w) { dependents_.push_back(w); }
  void removeDependent(WinWidgetWindow* w) { std::erase(dependents_, w); }

 protected:
  QImage windowImage() override { return look().at(geometry_.size()); }
  BYTE constantAlpha() const override { return static_cast<BYTE>(look().opacity()); }
  void lookChanged() override {
    // Fully invisible, it takes no clicks either.
    if (hwnd_ != nullptr) {
      const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
      SetWindowLongPtrW(
          hwnd_, GWL_EXSTYLE,
          look().opacity() == 0 ? style | WS_EX_TRANSPARENT : style & ~WS_EX_TRANSPARENT);
    }
    present();
  }
  void buttonUp(Qt::MouseButton button, const QPoint& at) override {
    if (onClicked) onClicked(button, at);
  }

 private:
  void dependentsLower();

  std::vector<WinWidgetWindow*> dependents_;
};

class WinWidgetWindow final : public DesktopWidgetWindow, public WinDesktopWindow {
 public:
  explicit WinWidgetWindow(const QString& caption) : WinDesktopWindow(caption), caption_(caption) {}
  ~WinWidgetWindow() override {
    if (backdrop_ != nullptr) backdrop_->removeDependent(this);
  }

  void setPicture(const QImage& picture) override {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    present();
  }
  QImage picture() const override { return picture_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override {
    geometry_ = geometry;
    present();
  }
  void show() override { showWindow(); }
  void hide() override { hideWindow(); }
  bool isVisible() const override { return shown_; }
  void lower() override {
    lowerWindow();
    restacked();
  }

  void setMoveMode(bool on) override {
    if (on == moveMode_) return;
    moveMode_ = on;
    dragging_ = false;
    if (!on && GetCapture() == hwnd_) ReleaseCapture();
    present();
  }
  bool moveMode() const override { return moveMode_; }
  void setSeeThrough(bool on) override {
    if (on == seeThrough_) return;
    seeThrough_ = on;
    present();
  }
  bool seeThrough() const override { return seeThrough_; }

  void setBackdrop(DesktopBackdropWindow* backdrop) override {
    if (backdrop_ != nullptr) backdrop_->removeDependent(this);
    backdrop_ = dynamic_cast<WinBackdropWindow*>(backdrop);
    if (backdrop_ != nullptr) backdrop_->addDependent(this);
  }
  void forgetBackdrop() { backdrop_ = nullptr; }

  WidgetBlending blending() const override { return WidgetBlending::PerPixelAlpha; }
  unsigned long long nativeWindow() const override {
    return reinterpret_cast<std::uintptr_t>(hwnd_);
  }

  // The backdrop was shown or lowered: it must stay under the widget.
  void backdropLowered() { restacked(); }

 protected:
  QRect windowRect() const override {
    if (!moveMode_) return geometry_;
    return geometry_.adjusted(-kFrame.bar, -kFrame.captionHeight, kFrame.bar, kFrame.bar);
  }

  QImage windowImage() override {
    QImage out(windowRect().size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QPoint origin = geometry_.topLeft() - windowRect().topLeft();
    if (moveMode_) drawFrame(painter, out.size());
    if (!seeThrough_) painter.fillRect(QRect(origin, geometry_.size()), Qt::white);
    painter.setClipRect(QRect(origin, geometry_.size()));
    if (!picture_.isNull()) painter.drawImage(origin, picture_);
    painter.end();
    return out;
  }

  LRESULT hitTest(const QPoint& at) override {
    if (moveMode_ && partAt(at) != kFramePicture) return HTCLIENT;
    return WinDesktopWindow::hitTest(at);
  }

  void restacked() override {
    // The widget went to the bottom: its backdrop goes under it again.
    if (backdrop_ != nullptr && backdrop_->shownNow() && shown_) backdrop_->lowerNow();
  }

  bool setCursor() override {
    if (!moveMode_) return false;
    POINT p;
    GetCursorPos(&p);
    const QRect r = windowRect();
    LPCWSTR id = IDC_ARROW;
    switch (partAt(QPoint(p.x, p.y) - r.topLeft())) {
      case kFrameLeft:
      case kFrameRight:
        id = IDC_SIZEWE;
        break;
      case kFrameBottom:
        id = IDC_SIZENS;
        break;
      case kFrameBottom | kFrameRight:
        id = IDC_SIZENWSE;
        break;
      case kFrameBottom | kFrameLeft:
        id = IDC_SIZENESW;
        break;
      case kFrameCaption:
        id = IDC_SIZEALL;
        break;
      default:
        break;
    }
    SetCursor(LoadCursorW(nullptr, id));
    return true;
  }

  void buttonDown(const QPoint& at) override {
    if (!moveMode_) return;
    dragPart_ = partAt(at);
    if (dragPart_ == kFramePicture || dragPart_ == kFrameClose || dragPart_ == kFrameNowhere) {
      return;
    }
    POINT p;
    GetCursorPos(&p);
    dragFrom_ = QPoint(p.x, p.y);
    dragStart_ = geometry_;
    dragging_ = true;
    SetCapture(hwnd_);
  }

  void mouseMoved() override {
    if (!dragging_) return;
    POINT p;
    GetCursorPos(&p);
    dragTo(QPoint(p.x, p.y));
  }

  // The frame follows the pointer, now at `pointer` on the screen.
  void dragTo(const QPoint& pointer) {
    const QPoint d = pointer - dragFrom_;
    const QRect frameless =
        ToQt(Dragged(ToPixels(dragStart_), dragPart_, d.x(), d.y(), kMinPicture));
    if (frameless == geometry_) return;
    const bool resized = frameless.size() != geometry_.size();
    geometry_ = frameless;
    if (!resized) {
      const QRect outer = windowRect();
      SetWindowPos(hwnd_, nullptr, outer.x(), outer.y(), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    const unsigned before = presentations_;
    if (onResized) onResized(geometry_.size());
    if (presentations_ == before) present();
  }

  void buttonUp(Qt::MouseButton button, const QPoint& at) override {
    if (dragging_) {
      // The release may come without a move to where it happened (Wine drops the last
      // motion now and then, and the cursor position stays where that left it): the release's
      // own position, in the captured window's coordinates, ends the drag.
      dragTo(windowRect().topLeft() + at);
      dragging_ = false;
      ReleaseCapture();
      if (dragStart_.topLeft() != geometry_.topLeft() && onMoved) onMoved(geometry_);
      return;
    }
    QPoint inPicture = at;
    if (moveMode_) {
      const unsigned part = partAt(at);
      if (part == kFrameClose && button == Qt::LeftButton && dragPart_ == kFrameClose) {
        closeRequested();
        return;
      }
      if (part != kFramePicture) return;
      inPicture -= geometry_.topLeft() - windowRect().topLeft();
    }
    if (onClicked) onClicked(button, inPicture);
  }

  void closeRequested() override {
    if (onCloseRequested) {
      onCloseRequested();
    } else {
      hideWindow();
    }
  }

 private:
  static constexpr int kMinPicture = 16;

  // The part of the frame at a point of the window.
  unsigned partAt(const QPoint& at) const {
    return HitFrame(at.x(), at.y(), geometry_.width(), geometry_.height(), kFrame, resizable());
  }

  void drawFrame(QPainter& painter, const QSize& size) {
    painter.fillRect(QRect(QPoint(0, 0), size), QColor::fromRgba(kFrameColor));
    painter.setPen(QColor::fromRgba(kFrameText));
    QFont font = painter.font();
    font.setPixelSize(std::max(kFrame.captionHeight / 2, 8));
    painter.setFont(font);
    const Rect close = CloseButton(size.width(), kFrame);
    const QRect captionText(kFrame.bar + 4, 0, close.x - kFrame.bar - 8, kFrame.captionHeight);
    painter.drawText(captionText, Qt::AlignVCenter | Qt::AlignLeft, caption_);
    // The close box: a cross, inset by a quarter of its side.
    const QRect box = ToQt(close);
    const int inset = box.width() / 4;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(kFrameText), 2));
    const QRect cross = box.adjusted(inset, inset, -inset, -inset);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The picture's place: cleared, so see-through pixels stay see-through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(kFrame.bar, kFrame.captionHeight, size.width() - 2 * kFrame.bar,
                           size.height() - kFrame.captionHeight - kFrame.bar),
                     Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  QString caption_;
  QImage picture_;
  bool moveMode_ = false;
  bool seeThrough_ = true;
  unsigned dragPart_ = kFramePicture;
  QPoint dragFrom_;
  QRect dragStart_;
  WinBackdropWindow* backdrop_ = nullptr;
};

WinBackdropWindow::~WinBackdropWindow() {
  for (WinWidgetWindow* w : dependents_) w->forgetBackdrop();
}

void WinBackdropWindow::dependentsLower() {
  for (WinWidgetWindow* w : dependents_) w->backdropLowered();
}

}  // namespace

namespace win {

bool Serves() {
  return OnWindowsPlatform();
}

std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString& caption, const QString&) {
  auto window = std::make_unique<WinWidgetWindow>(caption);
  window->attach();
  return window;
}

std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow() {
  auto window = std::make_unique<WinBackdropWindow>();
  window->attach();
  return window;
}

WidgetFrame Frame() {
  return {kFrame.bar, kFrame.captionHeight};
}

}  // namespace win

}  // namespace tapestra::widget
