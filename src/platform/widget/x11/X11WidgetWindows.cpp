// The widget and backdrop windows on X11. Both are plain X windows of our own connection
// (no Qt window): the layer chooses their visual, window type, states and shape itself.
//
// Frameless, a window has the desktop type: window managers keep such windows below every
// ordinary window, on every workspace, out of the task bar, pager and window switcher, and
// leave them in place when the user shows the desktop. The states below, sticky and skip
// task bar/pager say the same to those that look at states only. A program that draws the
// desktop itself (icons) has a desktop window too; when it is raised over ours, ours asks to
// be put back directly above it.
//
// In move mode the window becomes a normal window with a frame, kept in the "below" layer.
// The windows use static gravity, so the coordinates we give are always those of the
// picture, never of the frame.

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/widget/BackdropLook.h"
#include "platform/widget/WidgetBackend.h"
#include "platform/widget/WidgetPixels.h"
#include "platform/widget/x11/X11Connection.h"

namespace tapestra::widget {

namespace {

// How long we wait for the window manager to take a window or let it go.
constexpr int kWaitMs = 2000;

std::uint32_t* Pixels(QImage& image) {
  return reinterpret_cast<std::uint32_t*>(image.bits());
}
const std::uint32_t* Pixels(const QImage& image) {
  return reinterpret_cast<const std::uint32_t*>(image.constBits());
}
std::size_t Stride(const QImage& image) {
  return static_cast<std::size_t>(image.bytesPerLine()) / 4;
}

std::vector<XRectangle> ToX(const std::vector<Rect>& rects) {
  std::vector<XRectangle> out;
  out.reserve(rects.size());
  for (const Rect& r : rects) {
    out.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                   static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)});
  }
  return out;
}

Qt::MouseButton ToQt(unsigned button) {
  switch (button) {
    case Button1:
      return Qt::LeftButton;
    case Button2:
      return Qt::MiddleButton;
    case Button3:
      return Qt::RightButton;
    default:
      return Qt::NoButton;
  }
}

// The shape of a window: every pixel (no shape), or the listed rectangles.
struct Shape {
  bool whole = true;
  std::vector<Rect> rects;
};

// What the windows have in common: the X window and its life, properties, stacking, picture
// upload and shape.
class X11DesktopWindow : public X11EventSink {
 public:
  X11DesktopWindow(X11Connection& x, QString caption) : x_(x), caption_(std::move(caption)) {
    x_.addListener(this);
  }
  ~X11DesktopWindow() override {
    x_.removeListener(this);
    destroyWindow();
  }

  QRect geometry_;
  bool shown_ = false;
  bool moveMode_ = false;

  bool argb() const { return argb_; }
  Window window() const { return window_; }
  bool shownFrameless() const { return shown_ && !moveMode_ && window_ != 0; }

  WidgetBlending currentBlending() {
    if (argb_ && x_.compositing()) return WidgetBlending::PerPixelAlpha;
    return x_.hasWallpaper() ? WidgetBlending::OverWallpaper : WidgetBlending::HardEdge;
  }

  void showWindow() {
    if (shown_) return;
    shown_ = true;
    restackTries_ = 0;
    ensureWindow();
    redraw();
    mapNow();
    if (moveMode_) {
      settleInFrame();
    } else {
      placeInStack();
    }
  }

  void hideWindow() {
    if (!shown_) return;
    shown_ = false;
    withdrawNow();
  }

  void moveResize(const QRect& geometry) {
    geometry_ = geometry;
    if (window_ != 0) {
      XMoveResizeWindow(x_.display(), window_, geometry_.x(), geometry_.y(),
                        static_cast<unsigned>(std::max(1, geometry_.width())),
                        static_cast<unsigned>(std::max(1, geometry_.height())));
      XFlush(x_.display());
    }
    redraw();
  }

  void lowerWindow() {
    restackTries_ = 0;
    if (shownFrameless()) placeInStack();
  }

  // Computes the window's content and shape and hands them to the server.
  virtual void redraw() = 0;
  // Puts the window where it belongs in the stack.
  virtual void placeInStack() = 0;
  virtual bool wronglyStacked() = 0;
  virtual void geometryChangedByUser(bool moved, bool resized) = 0;
  virtual void clicked(Qt::MouseButton, const QPoint&) = 0;
  virtual void closeRequested() { hideWindow(); }
  // Whether move mode's frame may resize the window.
  virtual bool frameResizes() const { return true; }

  void handleEvent(const XEvent& event) override {
    switch (event.type) {
      case MapNotify:
        mapped_ = true;
        break;
      case UnmapNotify:
        mapped_ = false;
        break;
      case ReparentNotify:
        parent_ = event.xreparent.parent;
        break;
      case ConfigureNotify:
        configured(event.xconfigure);
        break;
      case ButtonRelease:
        clicked(ToQt(event.xbutton.button), QPoint(event.xbutton.x, event.xbutton.y));
        // A window manager may have raised the window on the click.
        stackingChanged();
        break;
      case ClientMessage:
        if (event.xclient.message_type == x_.atom("WM_PROTOCOLS") &&
            static_cast<Atom>(event.xclient.data.l[0]) == x_.atom("WM_DELETE_WINDOW")) {
          closeRequested();
        }
        break;
      default:
        break;
    }
  }

  void surroundingsChanged(bool compositorChanged) override {
    if (window_ == 0) return;
    if (!compositorChanged && !shown_) return;
    const bool wantArgb = x_.compositing();
    if (compositorChanged && wantArgb != argb_) {
      // The visual is fixed when a window is made: make it anew.
      const bool wasShown = shown_;
      destroyWindow();
      shown_ = false;
      ensureWindow();
      if (wasShown) showWindow();
      return;
    }
    redraw();
  }

  void stackingChanged() override {
    if (!shownFrameless() || !mapped_) return;
    if (!wronglyStacked()) {
      restackTries_ = 0;
    } else if (restackTries_ < 3) {
      // A window manager that refuses must not make us ask forever.
      ++restackTries_;
      placeInStack();
    }
  }

 protected:
  // The topmost desktop window of another program, else None.
  Window topForeignDesktop(const std::vector<Window>& stack) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (!x_.isOurs(*it) && x_.isDesktopWindow(*it)) return *it;
    }
    return 0;
  }

  static int IndexOf(const std::vector<Window>& stack, Window w) {
    const auto it = std::find(stack.begin(), stack.end(), w);
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
  }

  bool belowForeignDesktop(const std::vector<Window>& stack) {
    const int self = IndexOf(stack, window_);
    if (self < 0) return false;
    for (std::size_t i = static_cast<std::size_t>(self) + 1; i < stack.size(); ++i) {
      if (!x_.isOurs(stack[i]) && x_.isDesktopWindow(stack[i])) return true;
    }
    return false;
  }

  // Hands the content to the server as the window's background. The background pixmap is
  // kept, and a new content sends only the rectangle around the pixels that changed: a clock's
  // new second is a few hundred pixels, not the whole face.
  void upload(const QImage& content) {
    if (window_ == 0 || content.isNull()) return;
    Display* d = x_.display();
    QRect changed = content.rect();
    if (background_ != 0 && uploaded_.size() == content.size()) {
      const Rect r = ChangedArea(Pixels(std::as_const(uploaded_)), Pixels(content), content.width(),
                                 content.height(), Stride(content));
      if (r.width == 0) return;
      changed = QRect(r.x, r.y, r.width, r.height);
    } else {
      freeBackground();
      background_ =
          XCreatePixmap(d, window_, static_cast<unsigned>(content.width()),
                        static_cast<unsigned>(content.height()), static_cast<unsigned>(depth_));
    }
    const unsigned w = static_cast<unsigned>(changed.width());
    const unsigned h = static_cast<unsigned>(changed.height());
    XImage* image =
        XCreateImage(d, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, w, h, 32, 0);
    if (image == nullptr) return;
    std::vector<char> buffer(static_cast<std::size_t>(image->bytes_per_line) * h);
    image->data = buffer.data();
    const bool direct =
        image->bits_per_pixel == 32 && visual_->red_mask == 0xFF0000 &&
        visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF &&
        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (unsigned y = 0; y < h; ++y) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(
                            content.constScanLine(changed.y() + static_cast<int>(y))) +
                        changed.x();
      if (direct) {
        std::memcpy(buffer.data() + static_cast<std::size_t>(y) * image->bytes_per_line, src,
                    static_cast<std::size_t>(w) * 4);
        continue;
      }
      const auto put = [](std::uint32_t v, unsigned long mask) {
        if (mask == 0) return 0ul;
        const int bits = std::popcount(mask);
        const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8)
                                               : static_cast<unsigned long>(v >> (8 - bits));
        return scaled << std::countr_zero(mask);
      };
      for (unsigned x = 0; x < w; ++x) {
        const std::uint32_t p = src[x];
        XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                  put((p >> 16) & 0xFF, visual_->red_mask) |
                      put((p >> 8) & 0xFF, visual_->green_mask) |
                      put(p & 0xFF, visual_->blue_mask));
      }
    }
    GC gc = XCreateGC(d, background_, 0, nullptr);
    XPutImage(d, background_, gc, image, 0, 0, changed.x(), changed.y(), w, h);
    XFreeGC(d, gc);
    image->data = nullptr;  // the buffer is ours
    XDestroyImage(image);
    uploaded_ = content;
    // Set again after drawing into it: a server may have copied the pixmap when it was set.
    // It paints exposed parts from the background itself: nothing to repaint here.
    XSetWindowBackgroundPixmap(d, window_, background_);
    XClearArea(d, window_, changed.x(), changed.y(), w, h, False);
    XFlush(d);
  }

  void freeBackground() {
    if (background_ != 0) XFreePixmap(x_.display(), background_);
    background_ = 0;
    uploaded_ = QImage();
  }

  void applyShape(int kind, const Shape& shape) {
    if (window_ == 0 || !x_.hasShape()) return;
    Display* d = x_.display();
    if (shape.whole) {
      XShapeCombineMask(d, window_, kind, 0, 0, 0, ShapeSet);
      return;
    }
    std::vector<XRectangle> rects = ToX(shape.rects);
    XShapeCombineRectangles(d, window_, kind, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
  }

  void setOpacityProperty(int opacity) {
    if (window_ == 0) return;
    const Atom property = x_.atom("_NET_WM_WINDOW_OPACITY");
    if (opacity < 0) {
      XDeleteProperty(x_.display(), window_, property);
      return;
    }
    const unsigned long value = static_cast<unsigned long>(opacity) * 0xFFFFFFFFul / 255;
    XChangeProperty(x_.display(), window_, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }

  X11Connection& x_;

 private:
  void ensureWindow() {
    if (window_ != 0) return;
    Display* d = x_.display();
    argb_ = x_.compositing();
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel | CWBitGravity;
    attributes.event_mask =
        StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PropertyChangeMask;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    if (argb_) {
      visual_ = x_.argbVisual();
      depth_ = 32;
      attributes.colormap = x_.argbColormap();
      mask |= CWColormap;
    } else {
      visual_ = DefaultVisual(d, x_.screen());
      depth_ = DefaultDepth(d, x_.screen());
    }
    window_ = XCreateWindow(d, x_.root(), geometry_.x(), geometry_.y(),
                            static_cast<unsigned>(std::max(1, geometry_.width())),
                            static_cast<unsigned>(std::max(1, geometry_.height())), 0, depth_,
                            InputOutput, visual_, mask, &attributes);
    parent_ = x_.root();
    mapped_ = false;
    x_.addSink(window_, this);
  }

  void destroyWindow() {
    if (window_ == 0) return;
    freeBackground();
    x_.removeSink(window_);
    XDestroyWindow(x_.display(), window_);
    XFlush(x_.display());
    window_ = 0;
    mapped_ = false;
  }

  void setAtoms(const char* property, std::initializer_list<const char*> names) {
    std::vector<unsigned long> atoms;
    for (const char* n : names) atoms.push_back(x_.atom(n));
    XChangeProperty(x_.display(), window_, x_.atom(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
  }

  void setCardinal(const char* property, unsigned long value) {
    XChangeProperty(x_.display(), window_, x_.atom(property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }

  // What a window manager reads when the window is mapped; set anew before every mapping,
  // as managers drop the states of a withdrawn window.
  void setProperties() {
    Display* d = x_.display();
    const QByteArray name = caption_.toUtf8();
    XChangeProperty(d, window_, x_.atom("_NET_WM_NAME"), x_.atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.constData()),
                    static_cast<int>(name.size()));
    XStoreName(d, window_, name.constData());
    XClassHint classHint{const_cast<char*>("tapestra"), const_cast<char*>("Tapestra")};
    XSetClassHint(d, window_, &classHint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = False;  // never takes the focus, so never activated by a click
    hints.initial_state = NormalState;
    XSetWMHints(d, window_, &hints);
    XSizeHints size{};
    size.flags = USPosition | USSize | PWinGravity | PMinSize;
    size.x = geometry_.x();
    size.y = geometry_.y();
    size.width = std::max(1, geometry_.width());
    size.height = std::max(1, geometry_.height());
    size.min_width = 1;
    size.min_height = 1;
    if (moveMode_ && !frameResizes()) {
      // Minimum and maximum alike: the manager offers no resizing.
      size.flags |= PMaxSize;
      size.min_width = size.max_width = size.width;
      size.min_height = size.max_height = size.height;
    }
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(d, window_, &size);
    Atom deleteWindow = x_.atom("WM_DELETE_WINDOW");
    XSetWMProtocols(d, window_, &deleteWindow, 1);
    setCardinal("_NET_WM_PID", static_cast<unsigned long>(getpid()));
    setCardinal("_NET_WM_DESKTOP", 0xFFFFFFFFul);
    if (moveMode_) {
      setAtoms("_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_NORMAL"});
      // flags: functions given; functions: resize (unless the size is fixed), move, close
      // (no minimising or maximising a widget); decorations as the manager likes
      const unsigned long motif[5] = {1, (frameResizes() ? 2ul : 0ul) | 4 | 32, 0, 0, 0};
      XChangeProperty(d, window_, x_.atom("_MOTIF_WM_HINTS"), x_.atom("_MOTIF_WM_HINTS"), 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
    } else {
      setAtoms("_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
      // flags: decorations given; decorations: none
      const unsigned long motif[5] = {2, 0, 0, 0, 0};
      XChangeProperty(d, window_, x_.atom("_MOTIF_WM_HINTS"), x_.atom("_MOTIF_WM_HINTS"), 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
    }
    setAtoms("_NET_WM_STATE", {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                               "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  }

  void mapNow() {
    setProperties();
    XMoveResizeWindow(x_.display(), window_, geometry_.x(), geometry_.y(),
                      static_cast<unsigned>(std::max(1, geometry_.width())),
                      static_cast<unsigned>(std::max(1, geometry_.height())));
    XMapWindow(x_.display(), window_);
    x_.waitFor([this] { return mapped_; }, kWaitMs);
  }

  bool managerLetGo() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool present =
        XGetWindowProperty(x_.display(), window_, x_.atom("WM_STATE"), 0, 2, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count >= 1 && format == 32 &&
        *reinterpret_cast<const unsigned long*>(data) != WithdrawnState;
    if (data != nullptr) XFree(data);
    return !present && parent_ == x_.root();
  }

  void withdrawNow() {
    if (window_ == 0) return;
    XWithdrawWindow(x_.display(), window_, x_.screen());
    x_.waitFor([this] { return !mapped_ && (!x_.windowManager() || managerLetGo()); }, kWaitMs);
  }

  void configured(const XConfigureEvent& event) {
    if (settling_ || window_ == 0) return;
    const QRect now(x_.rootPosition(window_), QSize(event.width, event.height));
    const bool moved = now.topLeft() != geometry_.topLeft();
    const bool resized = now.size() != geometry_.size();
    if (!moved && !resized) return;
    geometry_ = now;
    geometryChangedByUser(moved, resized);
  }

 protected:
  // After mapping with a frame: checks that the picture stayed where it was and puts it back
  // if the window manager placed the frame, not the picture, at our coordinates.
  void settleInFrame() {
    settling_ = true;
    const QPoint wanted = geometry_.topLeft();
    if (x_.windowManager()) {
      x_.waitFor([this] { return parent_ != x_.root(); }, kWaitMs);
    }
    XSync(x_.display(), False);
    const QPoint landed = x_.rootPosition(window_);
    if (landed != wanted) {
      const QPoint ask = wanted - (landed - wanted);
      XMoveWindow(x_.display(), window_, ask.x(), ask.y());
      x_.waitFor([&] { return x_.rootPosition(window_) == wanted; }, kWaitMs);
    }
    x_.pump();
    settling_ = false;
  }

  Window window_ = 0;
  Window parent_ = 0;
  bool mapped_ = false;

 private:
  QString caption_;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  bool argb_ = false;
  bool settling_ = false;
  int restackTries_ = 0;
  // The window's background pixmap and the content last put into it.
  Pixmap background_ = 0;
  QImage uploaded_;
};

class X11WidgetWindow;

class X11BackdropWindow final : public LookBackdropWindow, public X11DesktopWindow {
 public:
  explicit X11BackdropWindow(X11Connection& x) : X11DesktopWindow(x, QStringLiteral("Backdrop")) {}
  ~X11BackdropWindow() override;

  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override { moveResize(geometry); }
  void show() override { showWindow(); }
  void hide() override {
    hideWindow();
    dependentsRedraw();
  }
  bool isVisible() const override { return shown_; }
  void lower() override;
  WidgetBlending blending() const override {
    return const_cast<X11BackdropWindow*>(this)->currentBlending();
  }
  unsigned long long nativeWindow() const override { return window_; }

  // Lays the backdrop, as it shows without a compositor, over the part of behind it covers;
  // behind's top-left corner is at origin on the screen.
  void blendOnto(QImage& behind, const QPoint& origin) {
    if (shownFrameless()) blendPixels(behind, origin, scaledPicture());
  }

  void addDependent(X11WidgetWindow* w) { dependents_.push_back(w); }
  void removeDependent(X11WidgetWindow* w) { std::erase(dependents_, w); }

  void redraw() override {
    if (window_ == 0 || geometry_.isEmpty()) return;
    const QImage& p = scaledPicture();
    QImage out;
    Shape bounding, input;
    switch (currentBlending()) {
      case WidgetBlending::PerPixelAlpha:
        out = p;
        setOpacityProperty(look().opacity());
        if (look().opacity() == 0)
          input = Shape{false, {}};
        else
          input = Shape{false, AlphaRegion(Pixels(p), p.width(), p.height(), Stride(p))};
        break;
      case WidgetBlending::OverWallpaper: {
        out = x_.wallpaper(geometry_);
        if (out.isNull()) return;
        out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        blendPixels(out, geometry_.topLeft(), p);
        setOpacityProperty(-1);
        bounding = Shape{false, look().opacity() == 0
                                    ? std::vector<Rect>{}
                                    : AlphaRegion(Pixels(p), p.width(), p.height(), Stride(p))};
        input = bounding;
        break;
      }
      default:
        // Nothing to blend with: the backdrop shows in its own colour when at least half
        // opaque, else not at all.
        out = QImage(p.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < p.height(); ++y) {
          const auto* s = reinterpret_cast<const std::uint32_t*>(p.constScanLine(y));
          auto* o = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
          for (int x = 0; x < p.width(); ++x) o[x] = HardEdge(s[x]);
        }
        setOpacityProperty(-1);
        bounding = Shape{false, look().opacity() < 128 ? std::vector<Rect>{}
                                                       : AlphaRegion(Pixels(p), p.width(),
                                                                     p.height(), Stride(p), 128)};
        input = bounding;
        break;
    }
    upload(out);
    applyShape(ShapeBounding, bounding);
    applyShape(ShapeInput, input);
    XFlush(x_.display());
    dependentsRedraw();
  }

  void placeInStack() override {
    if (!x_.windowManager()) {
      x_.restack(window_, 0);
    } else {
      x_.restack(window_, topForeignDesktop(x_.stacking()));
    }
    dependentsPlace();
  }
  bool wronglyStacked() override { return belowForeignDesktop(x_.stacking()); }
  void geometryChangedByUser(bool, bool) override { redraw(); }
  void clicked(Qt::MouseButton button, const QPoint& at) override {
    if (onClicked) onClicked(button, at);
  }

 private:
  const QImage& scaledPicture() { return look().at(geometry_.size()); }

  void blendPixels(QImage& behind, const QPoint& origin, const QImage& p) {
    const QRect overlap = geometry_.intersected(QRect(origin, behind.size()));
    const auto o = static_cast<std::uint32_t>(look().opacity());
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(p.constScanLine(y - geometry_.y()));
      auto* dst = reinterpret_cast<std::uint32_t*>(behind.scanLine(y - origin.y()));
      for (int x = overlap.left(); x <= overlap.right(); ++x) {
        dst[x - origin.x()] = Over(Scale(src[x - geometry_.x()], o), dst[x - origin.x()]);
      }
    }
  }

  void lookChanged() override { redraw(); }
  void dependentsRedraw();
  void dependentsPlace();

  std::vector<X11WidgetWindow*> dependents_;
};

class X11WidgetWindow final : public DesktopWidgetWindow, public X11DesktopWindow {
 public:
  X11WidgetWindow(X11Connection& x, const QString& caption) : X11DesktopWindow(x, caption) {}
  ~X11WidgetWindow() override {
    if (backdrop_ != nullptr) backdrop_->removeDependent(this);
  }

  void setPicture(const QImage& picture) override {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the picture changed: what lies behind it is still the same (a clock's second).
    keepBehind_ = true;
    redraw();
    keepBehind_ = false;
  }
  QImage picture() const override { return picture_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override { moveResize(geometry); }
  void show() override { showWindow(); }
  void hide() override { hideWindow(); }
  bool isVisible() const override { return shown_; }
  void lower() override { lowerWindow(); }

  void setMoveMode(bool on) override {
    if (on == moveMode_) return;
    if (!shown_ || window_ == 0) {
      moveMode_ = on;
      return;
    }
    if (!on) geometry_.moveTopLeft(x_.rootPosition(window_));
    hideWindow();
    moveMode_ = on;
    showWindow();
  }
  bool moveMode() const override { return moveMode_; }
  bool frameResizes() const override { return resizable(); }
  void setSeeThrough(bool on) override {
    if (on == seeThrough_) return;
    seeThrough_ = on;
    redraw();
  }
  bool seeThrough() const override { return seeThrough_; }

  void setBackdrop(DesktopBackdropWindow* backdrop) override {
    if (backdrop_ != nullptr) backdrop_->removeDependent(this);
    backdrop_ = dynamic_cast<X11BackdropWindow*>(backdrop);
    if (backdrop_ != nullptr) backdrop_->addDependent(this);
    redraw();
  }
  void forgetBackdrop() { backdrop_ = nullptr; }

  WidgetBlending blending() const override {
    return const_cast<X11WidgetWindow*>(this)->currentBlending();
  }
  unsigned long long nativeWindow() const override { return window_; }

  void redraw() override {
    if (window_ == 0 || geometry_.isEmpty()) return;
    const QImage src = windowSizedPicture();
    const std::size_t count = static_cast<std::size_t>(src.width()) * src.height();
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    Shape bounding, input;
    const WidgetBlending mode = currentBlending();
    if (!seeThrough_) {
      QImage white(src.size(), QImage::Format_ARGB32_Premultiplied);
      white.fill(Qt::white);
      ComposeOver(Pixels(src), Pixels(white), Pixels(out), count);
    } else if (mode == WidgetBlending::PerPixelAlpha) {
      out = src;
      input = Shape{false, AlphaRegion(Pixels(src), src.width(), src.height(), Stride(src))};
    } else if (mode == WidgetBlending::OverWallpaper) {
      // Every other redraw follows a change of wallpaper, place, size or backdrop, so the
      // wallpaper is read and the backdrop blended anew.
      if (!keepBehind_ || behind_.size() != geometry_.size()) {
        behind_ = x_.wallpaper(geometry_);
        if (behind_.isNull()) return;
        behind_ = behind_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (backdrop_ != nullptr) backdrop_->blendOnto(behind_, geometry_.topLeft());
      }
      ComposeOver(Pixels(src), Pixels(behind_), Pixels(out), count);
      bounding = Shape{false, AlphaRegion(Pixels(src), src.width(), src.height(), Stride(src))};
      input = bounding;
    } else {
      const std::uint32_t* s = Pixels(src);
      std::uint32_t* o = Pixels(out);
      for (std::size_t i = 0; i < count; ++i) o[i] = HardEdge(s[i]);
      bounding =
          Shape{false, AlphaRegion(Pixels(src), src.width(), src.height(), Stride(src), 128)};
      input = bounding;
    }
    upload(out);
    applyShape(ShapeBounding, bounding);
    applyShape(ShapeInput, input);
    XFlush(x_.display());
  }

  // The picture on the window's rectangle: itself when it has the window's size (a clock's
  // every second), else cut or padded with see-through pixels.
  QImage windowSizedPicture() const {
    if (picture_.size() == geometry_.size()) return picture_;
    QImage sized(geometry_.size(), QImage::Format_ARGB32_Premultiplied);
    sized.fill(Qt::transparent);
    if (!picture_.isNull()) {
      QPainter painter(&sized);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(0, 0, picture_);
    }
    return sized;
  }

  void placeInStack() override {
    if (backdrop_ != nullptr && backdrop_->shownFrameless()) {
      x_.restack(window_, backdrop_->window());
    } else if (!x_.windowManager()) {
      x_.restack(window_, 0);
    } else {
      x_.restack(window_, topForeignDesktop(x_.stacking()));
    }
  }

  bool wronglyStacked() override {
    const std::vector<Window> stack = x_.stacking();
    if (belowForeignDesktop(stack)) return true;
    if (backdrop_ == nullptr || !backdrop_->shownFrameless()) return false;
    const int self = IndexOf(stack, window_), under = IndexOf(stack, backdrop_->window());
    return self >= 0 && under > self;
  }

  void geometryChangedByUser(bool moved, bool resized) override {
    // Without a compositor the wallpaper under the new place must be blended in.
    if (resized || currentBlending() != WidgetBlending::PerPixelAlpha) redraw();
    if (resized && onResized) onResized(geometry_.size());
    if (moved && onMoved) onMoved(geometry_);
  }

  void clicked(Qt::MouseButton button, const QPoint& at) override {
    if (onClicked) onClicked(button, at);
  }

  void closeRequested() override {
    if (onCloseRequested) {
      onCloseRequested();
    } else {
      hideWindow();
    }
  }

 private:
  QImage picture_;
  // The wallpaper with the backdrop blended in, as behind the window at the last redraw.
  QImage behind_;
  bool keepBehind_ = false;
  bool seeThrough_ = true;
  X11BackdropWindow* backdrop_ = nullptr;
};

X11BackdropWindow::~X11BackdropWindow() {
  for (X11WidgetWindow* w : dependents_) w->forgetBackdrop();
}

void X11BackdropWindow::lower() {
  lowerWindow();
}

void X11BackdropWindow::dependentsRedraw() {
  for (X11WidgetWindow* w : dependents_) {
    if (w->currentBlending() != WidgetBlending::PerPixelAlpha) w->redraw();
  }
}

void X11BackdropWindow::dependentsPlace() {
  for (X11WidgetWindow* w : dependents_) {
    if (w->shownFrameless()) w->placeInStack();
  }
}

}  // namespace

namespace x11 {

bool Serves() {
  return X11Connection::Instance() != nullptr;
}

std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString& caption, const QString&) {
  X11Connection* x = X11Connection::Instance();
  if (x == nullptr) return nullptr;
  x->frame();  // measured once, before any widget is shown
  return std::make_unique<X11WidgetWindow>(*x, caption);
}

std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow() {
  X11Connection* x = X11Connection::Instance();
  if (x == nullptr) return nullptr;
  return std::make_unique<X11BackdropWindow>(*x);
}

WidgetFrame Frame() {
  X11Connection* x = X11Connection::Instance();
  if (x == nullptr) return {-1, -1};
  return x->frame();
}

}  // namespace x11

}  // namespace tapestra::widget
