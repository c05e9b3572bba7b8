#pragma once

// The desktop widget layer: the windows the calendar and the clock show on the desktop.
//
// A DesktopWidgetWindow shows a picture with per-pixel alpha (alpha 0 = see-through) without
// a frame, below every ordinary window at all times, on every workspace, out of the task bar,
// pager and window switcher, and still there when the user shows the desktop. See-through
// pixels let clicks through to the desktop. Edges are blended with what really lies behind
// them, so a text anti-aliased against transparency shows no white fringe on a dark wallpaper:
// with per-pixel alpha where a compositor runs, else over the wallpaper's own pixels (the layer
// reads them itself and redraws when the wallpaper changes), else with hard edges.
//
// A DesktopBackdropWindow is the translucent panel or disc behind a widget, with a whole-window
// opacity; without a compositor it blends itself over the wallpaper.
//
// Typical use by a window class (names as in the calendar):
//
//   auto backdrop = DesktopBackdropWindow::Create();
//   auto widget = DesktopWidgetWindow::Create(u"FormCalendar"_s);
//   widget->setBackdrop(backdrop.get());            // stacked and blended behind the widget
//   widget->setGeometry(QRect(left, top, width, height));
//   widget->onResized = [&](QSize size) { widget->setPicture(Render(size)); };
//   widget->setPicture(Render(widget->geometry().size()));
//   backdrop->setColor(QColor(...));
//   backdrop->setOpacity(value * 255 / 100);
//   backdrop->setGeometry(QRect(left, top, width, height * (weeks + 2) / 8));
//   backdrop->show();                               // when the backdrop is in use
//   widget->show();
//   ...
//   widget->setMoveMode(true);  widget->setSeeThrough(!transparentOnMove);   // move command
//   widget->setMoveMode(false); widget->setSeeThrough(true);                 // and back
//   WriteIni(widget->geometry());                   // always frameless, also in move mode
//
// Every call is made on the GUI thread after the QGuiApplication exists. In a Wayland session
// whose compositor offers the layer shell the windows are layer surfaces; otherwise, with the
// xcb and the Wayland platforms, X11 windows (through Xwayland on Wayland); on any other platform
// (offscreen tests, tools) an in-memory backend keeps the state, so window classes can be tested
// without a display.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace tapestra {

// How the see-through pixels and the edges are shown.
enum class WidgetBlending {
  // A compositor runs: the window has per-pixel alpha; the backdrop uses the window opacity.
  PerPixelAlpha,
  // No compositor: pictures are blended over the wallpaper's pixels and cut to their shape.
  OverWallpaper,
  // No compositor and no wallpaper picture to read: pixels at least half covered are shown in
  // their own colour, the others not at all.
  HardEdge,
  // No display (offscreen): nothing is shown.
  Offscreen,
};

// The frame that move mode adds around the picture, measured once per process from the
// window manager (on X11) or the layer's own (on a layer shell): BarWidth on the left, right and
// bottom, TitleBarHeight above (caption bar and top border). 0 and 0 when no window manager runs.
struct WidgetFrame {
  int barWidth = 0;
  int titleBarHeight = 0;
  friend bool operator==(const WidgetFrame&, const WidgetFrame&) = default;
};

class DesktopBackdropWindow;

class DesktopWidgetWindow {
 public:
  // caption: the window's title, seen in the caption bar a window manager draws in move mode.
  // name: the widget's name for its users, written in the caption bar where the layer draws the
  // frame itself (layer surfaces); the caption when empty.
  static std::unique_ptr<DesktopWidgetWindow> Create(const QString& caption,
                                                     const QString& name = {});
  // The frame of move mode (see WidgetFrame); the same for every window of the process.
  static WidgetFrame Frame();

  virtual ~DesktopWidgetWindow() = default;

  // The widget's name for its users, as given to Create (the caption when none was).
  const QString& name() const { return name_; }

  // The picture, drawn with its top-left corner at the window's; any format, kept as
  // Format_ARGB32_Premultiplied. Parts of the window it does not cover are see-through.
  virtual void setPicture(const QImage& picture) = 0;
  virtual QImage picture() const = 0;

  // Where the picture is on the screen, in frameless terms (Left, Top, Width, Height) in
  // every mode: in move mode the frame lies around this rectangle. Desktop coordinates, those
  // of the desktop's monitors (physical pixels on X11 and Windows, the compositor's logical
  // pixels on Wayland); the picture has one pixel per unit.
  virtual QRect geometry() const = 0;
  // Moves and resizes without calling onMoved or onResized.
  virtual void setGeometry(const QRect& geometry) = 0;
  // geometry() grown by Frame() in move mode; geometry() otherwise.
  QRect frameGeometry() const;

  // Showing puts the window at the bottom of the stack, directly above its backdrop.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  // Puts the shown window back at the bottom of the stack (the layer also does this itself
  // after clicks and whenever a desktop window is raised over it).
  virtual void lower() = 0;

  // Move mode: a sizeable frame with a caption bar around the unchanged picture, so the user
  // can drag and resize it; still below ordinary windows. Entering and leaving without
  // dragging leaves the picture exactly where it was.
  virtual void setMoveMode(bool on) = 0;
  virtual bool moveMode() const = 0;
  // On (the default): move mode's frame lets the user resize the window. Off: the frame only
  // moves it and its size stays as set (the clock, whose size comes from its settings). Takes
  // effect at the next entry into move mode.
  void setResizable(bool on) { resizable_ = on; }
  bool resizable() const { return resizable_; }
  // On (the default): see-through pixels are see-through. Off: the picture is shown on white
  // over its whole rectangle, which then takes clicks (the calendar's "transparent on move"
  // switched on).
  virtual void setSeeThrough(bool on) = 0;
  virtual bool seeThrough() const = 0;

  // The backdrop stacked directly below this window and, without a compositor, blended behind
  // its edges; nullptr for none. Not owned: it must outlive this window or be unset first.
  virtual void setBackdrop(DesktopBackdropWindow* backdrop) = 0;

  virtual WidgetBlending blending() const = 0;
  // The native window (an X window id), for tests and tools; 0 while there is none and for
  // layer surfaces, which have no id outside their connection.
  virtual unsigned long long nativeWindow() const = 0;

  // Called after the user moved the window in move mode, with the new frameless geometry.
  std::function<void(const QRect&)> onMoved;
  // Called after the size changed by the user in move mode; the owner draws a picture of
  // the new size and hands it to setPicture.
  std::function<void(const QSize&)> onResized;
  // A button released over a shown pixel (position in the picture's coordinates).
  std::function<void(Qt::MouseButton, const QPoint&)> onClicked;
  // The frame's close button in move mode; without a handler the window hides.
  std::function<void()> onCloseRequested;

 private:
  bool resizable_ = true;
  QString name_;
};

class DesktopBackdropWindow {
 public:
  static std::unique_ptr<DesktopBackdropWindow> Create();

  virtual ~DesktopBackdropWindow() = default;

  // A plain panel of this colour (alpha ignored) over the whole window.
  virtual void setColor(const QColor& color) = 0;
  // A picture stretched over the window (the clock's disc): any format, alpha 0 see-through.
  virtual void setPicture(const QImage& picture) = 0;
  // The whole-window opacity, 0 (invisible) to 255 (opaque). At 0 the backdrop takes no
  // clicks either.
  virtual void setOpacity(int opacity) = 0;
  virtual int opacity() const = 0;

  virtual QRect geometry() const = 0;
  virtual void setGeometry(const QRect& geometry) = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  virtual void lower() = 0;

  virtual WidgetBlending blending() const = 0;
  virtual unsigned long long nativeWindow() const = 0;

  // A button released over a shown part of the backdrop.
  std::function<void(Qt::MouseButton, const QPoint&)> onClicked;
};

}  // namespace tapestra
