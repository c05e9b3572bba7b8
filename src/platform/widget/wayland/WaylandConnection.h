#pragma once

// The widget layer's own connection to the Wayland compositor: the globals it binds (compositor,
// shared memory, seat, outputs, layer shell), the outputs' names and places, and the pointer
// events it hands to the surface under the pointer. Qt 6.4 offers no layer shell and no way to
// reach its own connection's objects, so the layer speaks Wayland itself; the connection's file
// descriptor is watched by Qt's event loop and read without ever blocking it.
//
// A connection that breaks (the compositor restarted, a protocol error) is made again: the
// windows drop what they had on it, and make their surfaces anew once it stands.

#include <wayland-client.h>

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/widget/WidgetPlacement.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
class QSocketNotifier;
class QTimer;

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

// Something to tell when outputs come, go or change, and when the connection goes.
class WaylandOutputListener {
 public:
  virtual ~WaylandOutputListener() = default;
  virtual void outputsChanged() = 0;
  // Every object made on the connection must be let go now (destroying it frees it, nothing is
  // sent); outputsChanged follows once a new connection stands.
  virtual void connectionLost() {}
};

class WaylandConnection;

struct WaylandOutput {
  WaylandConnection* connection = nullptr;
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  std::uint32_t globalName = 0;
  // As of the last done event: the name (xdg-output), and the compositor's own place of it in
  // logical pixels, used only for an output the desktop's monitors do not name.
  QString name;
  QRect logical;
  bool known = false;  // a first done came
  // What came since the last done.
  QString pendingName;
  QRect pendingLogical;
  QPoint pendingPosition;
  QSize pendingMode;
  int pendingScale = 1;
  // A surface without content asking for the room panels leave free (see usableSize).
  zwlr_layer_surface_v1* probeLayer = nullptr;
  wl_surface* probe = nullptr;
  QSize usable;
};

// An output a surface can be placed on: its wl_output and its area in desktop coordinates.
struct LayerOutput {
  wl_output* output = nullptr;
  Rect area;
};

class WaylandConnection {
 public:
  using Connector = std::function<wl_display*()>;

  // The one connection of the process; nullptr outside a Wayland session or when the
  // compositor offers no layer shell.
  static WaylandConnection* Instance();

  // A connection made by connect (wl_display_connect; a test's socket), anew after a loss.
  explicit WaylandConnection(Connector connect);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // Connects and binds the globals; false when that fails or a global the layer needs is
  // missing (GNOME's mutter, weston: no layer shell).
  bool open();
  bool connected() const { return display_ != nullptr; }

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_subcompositor* subcompositor() const { return subcompositor_; }
  wl_shm* shm() const { return shm_; }
  zwlr_layer_shell_v1* layerShell() const { return layerShell_; }

  // The outputs to place surfaces on, each at the place the desktop's monitors give the
  // monitor of its name; an output they do not name is left out. When they name none (the
  // desktop cannot tell, or gives other names), the compositor's own places.
  std::vector<LayerOutput> layerOutputs() const;
  const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }
  // The room panels leave free on the output, as the compositor says; the output's size
  // until it has said.
  QSize usableSize(wl_output* output);

  // A region of the listed rectangles (surface coordinates); the caller destroys it.
  wl_region* makeRegion(const std::vector<Rect>& rects);

  void addPointerSink(wl_surface* surface, WaylandPointerSink* sink);
  void removePointerSink(wl_surface* surface);
  void addOutputListener(WaylandOutputListener* listener);
  void removeOutputListener(WaylandOutputListener* listener);

  // Sends what is queued, waiting a little while the socket is full.
  void flush();
  // Waits until the compositor has handled every request sent so far, handling events, at
  // most timeoutMs; false when it did not answer in time or the connection broke.
  bool roundtrip(int timeoutMs = 2000);
  // Reads what arrived without blocking and handles it: the socket notifier's work.
  void readEvents();
  // The monitors changed: every listener places its surfaces again.
  void monitorsChanged();

  // How often the connection was made; for the tests.
  int connections() const { return connections_; }

  // Protocol callbacks (plain functions in the .cpp reach these).
  void globalAdded(wl_registry* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version);
  void globalRemoved(std::uint32_t name);
  void seatCapabilities(std::uint32_t capabilities);
  void pointerEnter(wl_surface* surface, double x, double y);
  void pointerLeave();
  void pointerMotion(double x, double y);
  void pointerButton(std::uint32_t button, bool pressed);
  void outputDone(WaylandOutput& output, bool xdg);
  void probeConfigured(WaylandOutput& output, std::uint32_t serial, QSize size);

 private:
  // Handles what is queued; notices a broken connection.
  void dispatchPending();
  // The connection broke: everything on it let go, said once, made again.
  void lost();
  void reconnect();
  // Every proxy of ours destroyed and the connection closed.
  void teardown();
  void watchOutput(WaylandOutput& output);
  void destroyOutput(WaylandOutput& output);
  void tellOutputsChanged();

  Connector connect_;
  wl_display* display_ = nullptr;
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
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> retry_;
  bool toldLost_ = false;
  bool handlingLoss_ = false;
  bool opening_ = false;
  int connections_ = 0;
};

}  // namespace tapestra::widget
