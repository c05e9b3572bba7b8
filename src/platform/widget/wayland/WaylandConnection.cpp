#include "platform/widget/wayland/WaylandConnection.h"

#include <linux/input-event-codes.h>
#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "layer-shell-client-protocol.h"
#include "platform/widget/WidgetScreens.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tapestra::widget {

namespace {

// The versions whose events our listeners handle: later ones add events we would have to hear.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 3;
constexpr std::uint32_t kOutputVersion = 2;
constexpr std::uint32_t kLayerShellVersion = 2;
constexpr std::uint32_t kXdgOutputVersion = 2;
// How long a broken connection waits before the next try to make it again.
constexpr int kRetryMs = 2000;

WaylandConnection* Self(void* data) {
  return static_cast<WaylandConnection*>(data);
}

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  Self(data)->globalAdded(registry, name, interface, version);
}
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  Self(data)->globalRemoved(name);
}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnSeatCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
  Self(data)->seatCapabilities(capabilities);
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnSeatCapabilities, OnSeatName};

void OnPointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                    wl_fixed_t y) {
  Self(data)->pointerEnter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void OnPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  Self(data)->pointerLeave();
}
void OnPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  Self(data)->pointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void OnPointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                     std::uint32_t state) {
  Self(data)->pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
// The events left out come only to later versions than we bind.
const wl_pointer_listener kPointerListener = {.enter = OnPointerEnter,
                                              .leave = OnPointerLeave,
                                              .motion = OnPointerMotion,
                                              .button = OnPointerButton,
                                              .axis = OnPointerAxis,
                                              .frame = nullptr,
                                              .axis_source = nullptr,
                                              .axis_stop = nullptr,
                                              .axis_discrete = nullptr,
                                              .axis_value120 = nullptr};

// An output's events are gathered and take effect together at its done event.
WaylandOutput* Output(void* data) {
  return static_cast<WaylandOutput*>(data);
}
void OnOutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                      std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
  Output(data)->pendingPosition = QPoint(x, y);
}
void OnOutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                  std::int32_t height, std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) Output(data)->pendingMode = QSize(width, height);
}
void OnOutputDone(void* data, wl_output*) {
  Output(data)->connection->outputDone(*Output(data), false);
}
void OnOutputScale(void* data, wl_output*, std::int32_t factor) {
  Output(data)->pendingScale = std::max(1, factor);
}
// name and description: version 4; xdg-output names the outputs.
const wl_output_listener kOutputListener = {.geometry = OnOutputGeometry,
                                            .mode = OnOutputMode,
                                            .done = OnOutputDone,
                                            .scale = OnOutputScale,
                                            .name = nullptr,
                                            .description = nullptr};

void OnXdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  Output(data)->pendingLogical.moveTopLeft(QPoint(x, y));
}
void OnXdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  Output(data)->pendingLogical.setSize(QSize(width, height));
}
void OnXdgDone(void* data, zxdg_output_v1*) {
  Output(data)->connection->outputDone(*Output(data), true);
}
void OnXdgName(void* data, zxdg_output_v1*, const char* name) {
  Output(data)->pendingName = QString::fromUtf8(name);
}
void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {OnXdgPosition, OnXdgSize, OnXdgDone, OnXdgName,
                                                    OnXdgDescription};

void OnProbeConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                      std::uint32_t height) {
  Output(data)->connection->probeConfigured(
      *Output(data), serial, QSize(static_cast<int>(width), static_cast<int>(height)));
}
void OnProbeClosed(void*, zwlr_layer_surface_v1*) {}
const zwlr_layer_surface_v1_listener kProbeListener = {OnProbeConfigure, OnProbeClosed};

void OnSyncDone(void* data, wl_callback* callback, std::uint32_t) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {OnSyncDone};

bool Is(const char* interface, const wl_interface& known) {
  return std::strcmp(interface, known.name) == 0;
}

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

}  // namespace

WaylandConnection* WaylandConnection::Instance() {
  static WaylandConnection* instance = []() -> WaylandConnection* {
    // Offscreen tests and tools have no desktop; the X11 platform inside a Wayland session
    // (QT_QPA_PLATFORM=xcb) still shows the widgets on the compositor's layers.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("wayland") && platform != QLatin1String("xcb")) return nullptr;
    // wl_display_connect falls back to "wayland-0" without the variable: outside a Wayland
    // session that could be somebody else's compositor.
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    if (socket == nullptr || *socket == '\0') return nullptr;
    auto c = std::make_unique<WaylandConnection>([] { return wl_display_connect(nullptr); });
    // GNOME's mutter, weston: no layer shell; the X11 windows through Xwayland serve there.
    if (!c->open()) return nullptr;
    return c.release();
  }();
  return instance;
}

WaylandConnection::WaylandConnection(Connector connect)
    : connect_(std::move(connect)), retry_(std::make_unique<QTimer>()) {
  retry_->setSingleShot(true);
  QObject::connect(retry_.get(), &QTimer::timeout, [this] { reconnect(); });
}

WaylandConnection::~WaylandConnection() {
  teardown();
}

bool WaylandConnection::open() {
  display_ = connect_();
  if (display_ == nullptr) return false;
  ++connections_;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals; then the outputs' places and the seat's capabilities. A connection that
  // breaks meanwhile is simply not made.
  opening_ = true;
  const bool answered = roundtrip() && roundtrip();
  opening_ = false;
  if (!answered || compositor_ == nullptr || subcompositor_ == nullptr || shm_ == nullptr ||
      layerShell_ == nullptr) {
    teardown();
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
  // Events read while handling ours (a roundtrip) wait in the queue, the socket quiet: they are
  // handled before the event loop sleeps.
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(), [this] {
      dispatchPending();
      flush();
    });
  }
  return true;
}

void WaylandConnection::readEvents() {
  if (display_ == nullptr) return;
  // A read may only be prepared on an empty queue: what is queued is handled first.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      lost();
      return;
    }
  }
  // The notifier says the socket is readable; the read takes what is there and never waits.
  if (wl_display_read_events(display_) < 0) {
    lost();
    return;
  }
  dispatchPending();
  flush();
}

void WaylandConnection::dispatchPending() {
  if (display_ == nullptr) return;
  if (wl_display_dispatch_pending(display_) < 0 || wl_display_get_error(display_) != 0) lost();
}

void WaylandConnection::flush() {
  if (display_ == nullptr) return;
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      lost();
      return;
    }
    pollfd fd{wl_display_get_fd(display_), POLLOUT, 0};
    if (poll(&fd, 1, 1000) <= 0) return;  // a compositor that stopped reading
  }
}

bool WaylandConnection::roundtrip(int timeoutMs) {
  if (display_ == nullptr || wl_display_get_error(display_) != 0) return false;
  bool done = false;
  wl_callback* sync = wl_display_sync(display_);
  wl_callback_add_listener(sync, &kSyncListener, &done);
  flush();
  const QDeadlineTimer deadline(timeoutMs);
  while (!done) {
    if (wl_display_dispatch_pending(display_) < 0) break;
    if (done) break;
    if (wl_display_prepare_read(display_) != 0) continue;
    wl_display_flush(display_);
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    if (ready < 0 && errno == EINTR) {
      wl_display_cancel_read(display_);
      continue;
    }
    if (ready <= 0) {
      wl_display_cancel_read(display_);
      break;
    }
    if (wl_display_read_events(display_) < 0) break;
  }
  if (!done) {
    // Its answer, should it come late, goes to nobody.
    wl_callback_destroy(sync);
    if (wl_display_get_error(display_) != 0) lost();
  }
  return done;
}

void WaylandConnection::lost() {
  if (handlingLoss_ || opening_ || display_ == nullptr) return;
  handlingLoss_ = true;
  if (notifier_) notifier_->setEnabled(false);
  // Let go of everything outside the call that noticed it: that may be deep in a window's own
  // drawing, which goes on with proxies that are still valid until then.
  QTimer::singleShot(0, retry_.get(), [this] {
    const std::vector<WaylandOutputListener*> listeners = outputListeners_;
    for (WaylandOutputListener* l : listeners) l->connectionLost();
    teardown();
    if (!toldLost_) {
      std::cerr << "tapestra: the desktop calendar and clock lost their Wayland connection; "
                   "connecting again\n";
      toldLost_ = true;
    }
    handlingLoss_ = false;
    reconnect();
  });
}

void WaylandConnection::reconnect() {
  if (display_ != nullptr) return;
  if (!open()) {
    retry_->start(kRetryMs);
    return;
  }
  tellOutputsChanged();
}

void WaylandConnection::teardown() {
  notifier_.reset();
  for (auto& output : outputs_) destroyOutput(*output);
  outputs_.clear();
  pointerSinks_.clear();
  pointerSurface_ = nullptr;
  if (pointer_ != nullptr) wl_pointer_release(pointer_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
  if (xdgOutputManager_ != nullptr) zxdg_output_manager_v1_destroy(xdgOutputManager_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  pointer_ = nullptr;
  seat_ = nullptr;
  shm_ = nullptr;
  layerShell_ = nullptr;
  xdgOutputManager_ = nullptr;
  subcompositor_ = nullptr;
  compositor_ = nullptr;
  registry_ = nullptr;
  if (display_ != nullptr) wl_display_disconnect(display_);
  display_ = nullptr;
}

void WaylandConnection::globalAdded(wl_registry* registry, std::uint32_t name,
                                    const char* interface, std::uint32_t version) {
  if (Is(interface, wl_compositor_interface)) {
    compositor_ =
        Bind<wl_compositor>(registry, name, wl_compositor_interface, version, kCompositorVersion);
  } else if (Is(interface, wl_subcompositor_interface)) {
    subcompositor_ = Bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, version, 1);
  } else if (Is(interface, wl_shm_interface)) {
    shm_ = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (Is(interface, wl_seat_interface) && seat_ == nullptr) {
    seat_ = Bind<wl_seat>(registry, name, wl_seat_interface, version, kSeatVersion);
    wl_seat_add_listener(seat_, &kSeatListener, this);
  } else if (Is(interface, zwlr_layer_shell_v1_interface)) {
    layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version,
                                            kLayerShellVersion);
  } else if (Is(interface, zxdg_output_manager_v1_interface)) {
    xdgOutputManager_ = Bind<zxdg_output_manager_v1>(
        registry, name, zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
    for (auto& output : outputs_) watchOutput(*output);
  } else if (Is(interface, wl_output_interface)) {
    auto output = std::make_unique<WaylandOutput>();
    output->connection = this;
    output->globalName = name;
    output->output = Bind<wl_output>(registry, name, wl_output_interface, version, kOutputVersion);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    watchOutput(*output);
    outputs_.push_back(std::move(output));
  }
}

void WaylandConnection::watchOutput(WaylandOutput& output) {
  if (xdgOutputManager_ == nullptr || output.xdgOutput != nullptr) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void WaylandConnection::destroyOutput(WaylandOutput& output) {
  if (output.probeLayer != nullptr) zwlr_layer_surface_v1_destroy(output.probeLayer);
  if (output.probe != nullptr) wl_surface_destroy(output.probe);
  if (output.xdgOutput != nullptr) zxdg_output_v1_destroy(output.xdgOutput);
  if (output.output != nullptr) wl_output_destroy(output.output);
  output.probeLayer = nullptr;
  output.probe = nullptr;
  output.xdgOutput = nullptr;
  output.output = nullptr;
}

void WaylandConnection::globalRemoved(std::uint32_t name) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [&](const auto& o) { return o->globalName == name; });
  if (it == outputs_.end()) return;
  destroyOutput(**it);
  outputs_.erase(it);
  tellOutputsChanged();
}

void WaylandConnection::outputDone(WaylandOutput& output, bool xdg) {
  if (xdg) {
    if (!output.pendingName.isEmpty()) output.name = output.pendingName;
    output.logical = output.pendingLogical;
  } else if (output.xdgOutput == nullptr && output.pendingMode.isValid()) {
    // Without xdg-output: the current mode in the output's own scale.
    output.logical = QRect(output.pendingPosition, output.pendingMode / output.pendingScale);
  }
  // An xdg-output's place comes with its own done; the output counts once it has one.
  if (xdg || output.xdgOutput == nullptr) output.known = true;
  tellOutputsChanged();
}

void WaylandConnection::tellOutputsChanged() {
  const std::vector<WaylandOutputListener*> listeners = outputListeners_;
  for (WaylandOutputListener* l : listeners) l->outputsChanged();
}

void WaylandConnection::monitorsChanged() {
  tellOutputsChanged();
}

std::vector<LayerOutput> WaylandConnection::layerOutputs() const {
  const std::vector<Monitor> monitors = WidgetMonitors();
  std::vector<LayerOutput> named;
  for (const auto& o : outputs_) {
    if (!o->known || o->name.isEmpty()) continue;
    const std::string name = o->name.toStdString();
    const auto m = std::find_if(monitors.begin(), monitors.end(),
                                [&](const Monitor& monitor) { return monitor.name == name; });
    if (m == monitors.end()) continue;
    named.push_back(
        {o->output, {m->geometry.x, m->geometry.y, m->geometry.width, m->geometry.height}});
  }
  if (!named.empty()) return named;
  std::vector<LayerOutput> own;
  for (const auto& o : outputs_) {
    if (!o->known || o->logical.isEmpty()) continue;
    own.push_back(
        {o->output, {o->logical.x(), o->logical.y(), o->logical.width(), o->logical.height()}});
  }
  return own;
}

QSize WaylandConnection::usableSize(wl_output* output) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [&](const auto& o) { return o->output == output; });
  if (it == outputs_.end()) return {};
  WaylandOutput& o = **it;
  if (o.probe == nullptr && layerShell_ != nullptr) {
    // Stretched over the output and keeping out of the panels' room, this surface is told the
    // size of that room; it never gets a buffer, so nobody sees it.
    o.probe = wl_compositor_create_surface(compositor_);
    o.probeLayer = zwlr_layer_shell_v1_get_layer_surface(
        layerShell_, o.probe, o.output, ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "desktop");
    zwlr_layer_surface_v1_add_listener(o.probeLayer, &kProbeListener, &o);
    zwlr_layer_surface_v1_set_anchor(
        o.probeLayer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(o.probeLayer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(o.probeLayer, 0);
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(o.probe, none);
    wl_region_destroy(none);
    wl_surface_commit(o.probe);
    flush();
  }
  return o.usable;
}

void WaylandConnection::probeConfigured(WaylandOutput& output, std::uint32_t serial, QSize size) {
  zwlr_layer_surface_v1_ack_configure(output.probeLayer, serial);
  output.usable = size;
}

void WaylandConnection::seatCapabilities(std::uint32_t capabilities) {
  const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (hasPointer && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!hasPointer && pointer_ != nullptr) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    pointerSurface_ = nullptr;
  }
}

void WaylandConnection::pointerEnter(wl_surface* surface, double x, double y) {
  pointerSurface_ = surface;
  pointerMotion(x, y);
}

void WaylandConnection::pointerLeave() {
  const auto it = pointerSinks_.find(pointerSurface_);
  pointerSurface_ = nullptr;
  if (it != pointerSinks_.end()) it->second->pointerLeft();
}

void WaylandConnection::pointerMotion(double x, double y) {
  pointerX_ = x;
  pointerY_ = y;
  const auto it = pointerSinks_.find(pointerSurface_);
  if (it != pointerSinks_.end()) it->second->pointerMoved(x, y);
}

void WaylandConnection::pointerButton(std::uint32_t button, bool pressed) {
  const auto it = pointerSinks_.find(pointerSurface_);
  if (it != pointerSinks_.end()) it->second->pointerButton(button, pressed, pointerX_, pointerY_);
}

void WaylandConnection::addPointerSink(wl_surface* surface, WaylandPointerSink* sink) {
  pointerSinks_[surface] = sink;
}

void WaylandConnection::removePointerSink(wl_surface* surface) {
  pointerSinks_.erase(surface);
  if (pointerSurface_ == surface) pointerSurface_ = nullptr;
}

void WaylandConnection::addOutputListener(WaylandOutputListener* listener) {
  outputListeners_.push_back(listener);
}

void WaylandConnection::removeOutputListener(WaylandOutputListener* listener) {
  std::erase(outputListeners_, listener);
}

wl_region* WaylandConnection::makeRegion(const std::vector<Rect>& rects) {
  wl_region* region = wl_compositor_create_region(compositor_);
  // The shape of a text is thousands of rectangles: more requests than the socket takes at
  // once, and libwayland gives up the connection when its buffer cannot be sent. Sent in parts.
  std::size_t queued = 0;
  for (const Rect& r : rects) {
    wl_region_add(region, r.x, r.y, r.width, r.height);
    if (++queued == 128) {
      flush();
      queued = 0;
    }
  }
  return region;
}

}  // namespace tapestra::widget
