#pragma once

// The widget layer's own connection to the X server: its atoms, the window manager and
// compositor it finds, the wallpaper it reads, and the event pump that feeds the windows.
// A connection of its own keeps our event masks on the root window apart from Qt's.
//
// It includes the Qt headers the backend uses before Xlib, whose macros (Bool, Status, None)
// break them: include it first, and no Qt header after it.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRect>
#include <QSocketNotifier>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/widget/DesktopWidgetWindow.h"
// Xlib last: its macros (Bool, Status, None) break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

namespace tapestra::widget {

// Something that owns X windows of the connection and hears their events.
class X11EventSink {
 public:
  virtual ~X11EventSink() = default;
  virtual void handleEvent(const XEvent& event) = 0;
  // The compositor came or went, or the wallpaper changed.
  virtual void surroundingsChanged(bool compositorChanged) = 0;
  // The stacking order of the managed windows changed.
  virtual void stackingChanged() = 0;
};

class X11Connection {
 public:
  // The one connection of the process; nullptr when Qt runs on neither xcb nor Wayland (tests,
  // tools) or the display cannot be opened.
  static X11Connection* Instance();

  Display* display() const { return display_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  Atom atom(const char* name);

  bool compositing() const { return compositing_; }
  bool hasShape() const { return hasShape_; }
  // A window of one of our sinks.
  bool isOurs(Window window) const { return sinks_.count(window) != 0; }
  bool windowManager() const { return wmRunning_; }
  WidgetFrame frame();

  // The wallpaper under the area of the screen, opaque RGB32, from the root window's
  // background pixmap; null when no pixmap is published.
  QImage wallpaper(const QRect& area);
  // Whether a usable wallpaper pixmap is published; asked of the server again only after the
  // root window's pixmap properties changed, since every redraw of a widget wants to know.
  bool hasWallpaper();

  // A visual with alpha (depth 32) and its colormap; nullptr when the server has none.
  Visual* argbVisual() const { return argbVisual_; }
  Colormap argbColormap() const { return argbColormap_; }

  void addSink(Window window, X11EventSink* sink);
  void removeSink(Window window);
  void addListener(X11EventSink* sink);
  void removeListener(X11EventSink* sink);

  // Handles events until done() holds or timeoutMs passed; true when done() held.
  bool waitFor(const std::function<bool()>& done, int timeoutMs);
  // Handles the events already here.
  void pump();

  // The managed windows bottom to top (_NET_CLIENT_LIST_STACKING); empty without a window
  // manager.
  std::vector<Window> stacking();
  bool isDesktopWindow(Window window);
  // Asks the window manager to restack the window just above sibling, or at the bottom of its
  // layer when sibling is None; without one, restacks it directly.
  void restack(Window window, Window sibling);

  // The window's top-left corner on the screen.
  QPoint rootPosition(Window window);

  // Runs an X request that may fail on a window that went away, without ending the program.
  bool trapped(const std::function<void()>& requests);

 private:
  X11Connection(Display* display);
  void dispatch(XEvent& event);
  void readCompositor();
  void readWindowManager();
  WidgetFrame measureFrame();
  Pixmap rootPixmap();

  Display* display_;
  int screen_ = 0;
  Window root_ = 0;
  Visual* argbVisual_ = nullptr;
  Colormap argbColormap_ = 0;
  bool compositing_ = false;
  std::optional<bool> hasWallpaper_;
  bool wmRunning_ = false;
  bool hasShape_ = false;
  bool frameMeasured_ = false;
  WidgetFrame frame_;
  int fixesEventBase_ = -1;
  Atom compositorSelection_ = 0;
  std::unordered_map<std::string, Atom> atoms_;
  std::unordered_map<Window, X11EventSink*> sinks_;
  std::vector<X11EventSink*> listeners_;
  std::unordered_map<Window, bool> desktopTypes_;
  QObject* context_ = nullptr;
};

}  // namespace tapestra::widget
