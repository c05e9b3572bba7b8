#include "platform/widget/x11/X11Connection.h"

#include <poll.h>

#include <bit>
#include <cstring>
#include <string>

namespace tapestra::widget {

namespace {

// Errors on our connection (a window of another program gone between two requests) are
// recorded, not fatal; errors of any other Xlib connection go to the previous handler.
Display* g_ourDisplay = nullptr;
int g_lastError = 0;
int (*g_previousHandler)(Display*, XErrorEvent*) = nullptr;

int HandleXError(Display* display, XErrorEvent* event) {
  if (display == g_ourDisplay) {
    g_lastError = event->error_code;
    return 0;
  }
  return g_previousHandler != nullptr ? g_previousHandler(display, event) : 0;
}

std::vector<unsigned long> ReadLongs(Display* d, Window w, Atom property, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actualType, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && (type == AnyPropertyType || actualType == type)) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// One channel of a TrueColor visual: where its bits sit in a pixel.
struct Channel {
  int shift = 0;
  int bits = 8;
  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::popcount(mask);
  }
  std::uint32_t get(unsigned long pixel) const {
    const auto v = static_cast<std::uint32_t>((pixel >> shift) & ((1ul << bits) - 1));
    return bits >= 8 ? v >> (bits - 8) : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
  }
};

// Copies the part of an image of the default visual into an RGB32 picture at (x, y).
void PutImage(XImage* image, Visual* visual, QImage& out, int x, int y) {
  const bool direct =
      image->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
      visual->blue_mask == 0xFF &&
      image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
  for (int row = 0; row < image->height; ++row) {
    auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y + row)) + x;
    if (direct) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(
          image->data + static_cast<std::size_t>(row) * image->bytes_per_line);
      for (int col = 0; col < image->width; ++col) dst[col] = src[col] | 0xFF000000u;
    } else {
      for (int col = 0; col < image->width; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        dst[col] = 0xFF000000u | (red.get(p) << 16) | (green.get(p) << 8) | blue.get(p);
      }
    }
  }
}

}  // namespace

X11Connection* X11Connection::Instance() {
  static X11Connection* instance = []() -> X11Connection* {
    // Under Qt's Wayland platform too: where the compositor has no layer shell (GNOME), the
    // widgets are X11 windows on our own connection, shown through Xwayland.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return new X11Connection(display);
  }();
  return instance;
}

X11Connection::X11Connection(Display* display) : display_(display) {
  g_ourDisplay = display_;
  g_previousHandler = XSetErrorHandler(HandleXError);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);

  XVisualInfo wanted{};
  wanted.screen = screen_;
  wanted.depth = 32;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* infos = XGetVisualInfo(
      display_, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
  for (int i = 0; i < count && argbVisual_ == nullptr; ++i) {
    if (infos[i].red_mask == 0xFF0000 && infos[i].green_mask == 0xFF00 &&
        infos[i].blue_mask == 0xFF) {
      argbVisual_ = infos[i].visual;
    }
  }
  if (infos != nullptr) XFree(infos);
  if (argbVisual_ != nullptr) {
    argbColormap_ = XCreateColormap(display_, root_, argbVisual_, AllocNone);
  }

  int shapeEvent = 0, shapeError = 0;
  hasShape_ = XShapeQueryExtension(display_, &shapeEvent, &shapeError) != 0;
  XSelectInput(display_, root_, PropertyChangeMask);
  compositorSelection_ = atom(("_NET_WM_CM_S" + std::to_string(screen_)).c_str());
  int fixesError = 0;
  if (XFixesQueryExtension(display_, &fixesEventBase_, &fixesError)) {
    XFixesSelectSelectionInput(display_, root_, compositorSelection_,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    fixesEventBase_ = -1;
  }
  readCompositor();
  readWindowManager();

  context_ = new QObject(QCoreApplication::instance());
  auto* notifier = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, context_);
  QObject::connect(notifier, &QSocketNotifier::activated, context_, [this] { pump(); });
  // Replies read while waiting for something else leave their events in Xlib's queue, where
  // the socket notifier does not see them.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_, [this] {
      // Only what is queued already: anything still on the socket wakes the notifier, and
      // not reading the socket here saves a system call at every turn of the event loop.
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        dispatch(event);
      }
      XFlush(display_);
    });
  }
}

Atom X11Connection::atom(const char* name) {
  auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  const Atom a = XInternAtom(display_, name, False);
  atoms_.emplace(name, a);
  return a;
}

void X11Connection::readCompositor() {
  compositing_ = argbVisual_ != nullptr && XGetSelectionOwner(display_, compositorSelection_) != 0;
}

void X11Connection::readWindowManager() {
  // A window manager names a child window of its own on the root, which names itself too.
  const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
  const auto onRoot = ReadLongs(display_, root_, check, XA_WINDOW);
  wmRunning_ = false;
  if (onRoot.size() == 1) {
    g_lastError = 0;
    const auto onChild = ReadLongs(display_, onRoot[0], check, XA_WINDOW);
    XSync(display_, False);
    wmRunning_ = g_lastError == 0 && onChild.size() == 1 && onChild[0] == onRoot[0];
  }
}

WidgetFrame X11Connection::frame() {
  if (!frameMeasured_) {
    frame_ = measureFrame();
    frameMeasured_ = true;
  }
  return frame_;
}

// Asks the window manager for the frame it would give a normal window, on a window that is
// never shown.
WidgetFrame X11Connection::measureFrame() {
  if (!wmRunning_) return {};
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe = XCreateWindow(display_, root_, 0, 0, 200, 100, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWEventMask, &attributes);
  const Atom type = atom("_NET_WM_WINDOW_TYPE");
  const unsigned long normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(display_, probe, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);
  const Atom extentsAtom = atom("_NET_FRAME_EXTENTS");
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
  std::vector<unsigned long> extents;
  waitFor(
      [&] {
        extents = ReadLongs(display_, probe, extentsAtom, XA_CARDINAL);
        return extents.size() == 4;
      },
      1000);
  XDestroyWindow(display_, probe);
  XFlush(display_);
  // What a caption bar and a thin border usually take, for a window manager that does not
  // answer; move mode still keeps the picture in place, as it checks where it landed.
  if (extents.size() != 4) return {3, 26};
  const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
  const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
  const int barWidth = (left + right) / 2;
  return {barWidth, top + bottom - barWidth};
}

Pixmap X11Connection::rootPixmap() {
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    const auto ids = ReadLongs(display_, root_, atom(name), XA_PIXMAP);
    if (ids.size() == 1 && ids[0] != 0) return ids[0];
  }
  return 0;
}

bool X11Connection::hasWallpaper() {
  if (hasWallpaper_) return *hasWallpaper_;
  const Pixmap pixmap = rootPixmap();
  hasWallpaper_ = false;
  if (pixmap == 0) return false;
  Window unusedRoot = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  g_lastError = 0;
  const bool ok =
      XGetGeometry(display_, pixmap, &unusedRoot, &x, &y, &width, &height, &border, &depth) != 0;
  XSync(display_, False);
  hasWallpaper_ =
      ok && g_lastError == 0 && static_cast<int>(depth) == DefaultDepth(display_, screen_);
  return *hasWallpaper_;
}

QImage X11Connection::wallpaper(const QRect& area) {
  const Pixmap pixmap = rootPixmap();
  if (pixmap == 0 || area.isEmpty()) return {};
  Window unusedRoot = 0;
  int px = 0, py = 0;
  unsigned pw = 0, ph = 0, border = 0, depth = 0;
  g_lastError = 0;
  if (!XGetGeometry(display_, pixmap, &unusedRoot, &px, &py, &pw, &ph, &border, &depth)) {
    return {};
  }
  XSync(display_, False);
  if (g_lastError != 0 || pw == 0 || ph == 0 ||
      static_cast<int>(depth) != DefaultDepth(display_, screen_)) {
    return {};
  }
  Visual* visual = DefaultVisual(display_, screen_);
  QImage out(area.size(), QImage::Format_RGB32);
  out.fill(Qt::black);
  // The root background tiles the screen from its origin: read each tile's part in turn.
  const int tileW = static_cast<int>(pw), tileH = static_cast<int>(ph);
  const auto mod = [](int v, int m) { return ((v % m) + m) % m; };
  for (int y = area.top(); y <= area.bottom();) {
    const int sy = mod(y, tileH);
    const int rows = std::min(tileH - sy, area.bottom() + 1 - y);
    for (int x = area.left(); x <= area.right();) {
      const int sx = mod(x, tileW);
      const int cols = std::min(tileW - sx, area.right() + 1 - x);
      XImage* image = XGetImage(display_, pixmap, sx, sy, static_cast<unsigned>(cols),
                                static_cast<unsigned>(rows), AllPlanes, ZPixmap);
      if (image == nullptr) return {};
      PutImage(image, visual, out, x - area.left(), y - area.top());
      XDestroyImage(image);
      x += cols;
    }
    y += rows;
  }
  XSync(display_, False);
  if (g_lastError != 0) return {};
  return out;
}

void X11Connection::addSink(Window window, X11EventSink* sink) {
  sinks_[window] = sink;
}
void X11Connection::removeSink(Window window) {
  sinks_.erase(window);
}
void X11Connection::addListener(X11EventSink* sink) {
  listeners_.push_back(sink);
}
void X11Connection::removeListener(X11EventSink* sink) {
  std::erase(listeners_, sink);
}

void X11Connection::pump() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    dispatch(event);
  }
}

bool X11Connection::waitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  XSync(display_, False);
  for (;;) {
    pump();
    if (done()) return true;
    const qint64 left = deadline.remainingTime();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::min<qint64>(left, 50)));
  }
}

void X11Connection::dispatch(XEvent& event) {
  if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
    const bool before = compositing_;
    readCompositor();
    if (before != compositing_) {
      const auto listeners = listeners_;
      for (X11EventSink* l : listeners) l->surroundingsChanged(true);
    }
    return;
  }
  if (event.type == PropertyNotify && event.xproperty.window == root_) {
    const Atom a = event.xproperty.atom;
    if (a == atom("_XROOTPMAP_ID") || a == atom("ESETROOT_PMAP_ID")) {
      hasWallpaper_.reset();
      const auto listeners = listeners_;
      for (X11EventSink* l : listeners) l->surroundingsChanged(false);
    } else if (a == atom("_NET_CLIENT_LIST_STACKING")) {
      const auto listeners = listeners_;
      for (X11EventSink* l : listeners) l->stackingChanged();
    } else if (a == atom("_NET_SUPPORTING_WM_CHECK")) {
      readWindowManager();
    }
    return;
  }
  const auto it = sinks_.find(event.xany.window);
  if (it != sinks_.end()) it->second->handleEvent(event);
}

std::vector<Window> X11Connection::stacking() {
  std::vector<Window> out;
  for (unsigned long w : ReadLongs(display_, root_, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW)) {
    out.push_back(static_cast<Window>(w));
  }
  return out;
}

bool X11Connection::isDesktopWindow(Window window) {
  const auto it = desktopTypes_.find(window);
  if (it != desktopTypes_.end()) return it->second;
  g_lastError = 0;
  const auto types = ReadLongs(display_, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
  const bool desktop = !types.empty() && types[0] == atom("_NET_WM_WINDOW_TYPE_DESKTOP");
  if (desktopTypes_.size() > 4096) desktopTypes_.clear();
  desktopTypes_[window] = desktop;
  return desktop;
}

void X11Connection::restack(Window window, Window sibling) {
  if (wmRunning_) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = atom("_NET_RESTACK_WINDOW");
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;  // from a pager: the window manager does as asked
    message.xclient.data.l[1] = static_cast<long>(sibling);
    message.xclient.data.l[2] = sibling != 0 ? Above : Below;
    XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &message);
  } else if (sibling != 0) {
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Above;
    trapped([&] { XConfigureWindow(display_, window, CWSibling | CWStackMode, &changes); });
  } else {
    XLowerWindow(display_, window);
  }
  XFlush(display_);
}

QPoint X11Connection::rootPosition(Window window) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
  return {x, y};
}

bool X11Connection::trapped(const std::function<void()>& requests) {
  XSync(display_, False);
  g_lastError = 0;
  requests();
  XSync(display_, False);
  return g_lastError == 0;
}

}  // namespace tapestra::widget
