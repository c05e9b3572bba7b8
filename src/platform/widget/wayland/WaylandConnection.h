#pragma once

// The widget layer's own connection to the Wayland compositor: the globals it binds (compositor,
// shared memory, seat, outputs, layer shell), the outputs' places, shared-memory buffers, and the
// pointer events it hands to the surface under the pointer. Qt 6.4 offers no layer shell and no
// way to reach its own connection's objects, so the layer speaks Wayland itself; the connection's
// file descriptor is watched by Qt's event loop.

#include <wayland-client.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/widget/WidgetPlacement.h"

struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
class QSocketNotifier;

namespace tapestra::widget {

// A surface of ours that hears the pointer: positions in surface coordinates.
class WaylandPointerSink {
 public:
  virtual ~WaylandPointerSink() = default;
  virtual void pointerMoved(double x, double y) = 0;
  // button: Linux input code (BTN_LEFT …); pressed or released.
  virtual void pointerButton(unsigned button, bool pressed, double x, double y) = 0;
  virtual void pointerLeft() {}
};

// Something to tell when outputs come, go or change.
class WaylandOutputListener {
 public:
  virtual ~WaylandOutputListener() = default;
  virtual void outputsChanged() = 0;
};

class WaylandConnection;

struct WaylandOutput {
  WaylandConnection* connection = nullptr;
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  std::uint32_t globalName = 0;
  QString name;
  // Logical place and size (surface coordinates of the compositor's layout), and the scale.
  QRect logical;
  QSize modeSize;
  int scale = 1;
};

class WaylandConnection {
 public:
  // The one connection of the process; nullptr outside a Wayland session or when the
  // compositor offers no layer shell.
  static WaylandConnection* Instance();

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_subcompositor* subcompositor() const { return subcompositor_; }
  zwlr_layer_shell_v1* layerShell() const { return layerShell_; }

  // The outputs in the widget layer's device pixels (logical place × scale, like Qt's screens).
  std::vector<OutputArea> outputAreas() const;
  const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }

  // A buffer holding a copy of the picture (premultiplied ARGB, the compositor's ARGB8888 on a
  // little-endian machine); released and freed by itself once the compositor is done with it.
  wl_buffer* makeBuffer(const QImage& picture);
  // A region of the listed rectangles (surface coordinates); the caller destroys it.
  wl_region* makeRegion(const std::vector<PixelRect>& rects);

  void addPointerSink(wl_surface* surface, WaylandPointerSink* sink);
  void removePointerSink(wl_surface* surface);
  void addOutputListener(WaylandOutputListener* listener);
  void removeOutputListener(WaylandOutputListener* listener);

  // Sends what is queued; reads and handles what arrived.
  void flush();
  // Waits until the compositor has handled every request sent so far, handling events.
  void roundtrip();

  // Protocol callbacks (plain functions in the .cpp reach these).
  void globalAdded(wl_registry* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version);
  void globalRemoved(std::uint32_t name);
  void seatCapabilities(std::uint32_t capabilities);
  void pointerEnter(wl_surface* surface, double x, double y);
  void pointerLeave();
  void pointerMotion(double x, double y);
  void pointerButton(std::uint32_t button, bool pressed);
  void outputDone();

 private:
  explicit WaylandConnection(wl_display* display);
  void readEvents();
  // Sends everything queued, waiting while the socket is full.
  void flushAll();

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  std::unordered_map<wl_surface*, WaylandPointerSink*> pointerSinks_;
  std::vector<WaylandOutputListener*> outputListeners_;
  wl_surface* pointerSurface_ = nullptr;
  double pointerX_ = 0, pointerY_ = 0;
  QSocketNotifier* notifier_ = nullptr;

  void watchOutput(WaylandOutput& output);
};

}  // namespace tapestra::widget
