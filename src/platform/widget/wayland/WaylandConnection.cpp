#include "platform/widget/wayland/WaylandConnection.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "layer-shell-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tapestra::widget {

namespace {

// The versions whose events our listeners handle: later ones add events we would have to hear.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 3;
constexpr std::uint32_t kOutputVersion = 2;
constexpr std::uint32_t kLayerShellVersion = 2;
constexpr std::uint32_t kXdgOutputVersion = 2;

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

WaylandOutput* Output(void* data) {
  return static_cast<WaylandOutput*>(data);
}
void OnOutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                      std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
  // Until an xdg-output says better: the compositor's own idea of the place.
  if (Output(data)->xdgOutput == nullptr) Output(data)->logical.moveTopLeft(QPoint(x, y));
}
void OnOutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                  std::int32_t height, std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) Output(data)->modeSize = QSize(width, height);
}
void OnOutputDone(void* data, wl_output*) {
  Output(data)->connection->outputDone();
}
void OnOutputScale(void* data, wl_output*, std::int32_t factor) {
  Output(data)->scale = std::max(1, factor);
}
// name and description: version 4; xdg-output names the outputs.
const wl_output_listener kOutputListener = {.geometry = OnOutputGeometry,
                                            .mode = OnOutputMode,
                                            .done = OnOutputDone,
                                            .scale = OnOutputScale,
                                            .name = nullptr,
                                            .description = nullptr};

void OnXdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  Output(data)->logical.moveTopLeft(QPoint(x, y));
}
void OnXdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  Output(data)->logical.setSize(QSize(width, height));
}
void OnXdgDone(void*, zxdg_output_v1*) {}
void OnXdgName(void* data, zxdg_output_v1*, const char* name) {
  Output(data)->name = QString::fromUtf8(name);
}
void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {OnXdgPosition, OnXdgSize, OnXdgDone, OnXdgName,
                                                    OnXdgDescription};

void OnBufferRelease(void*, wl_buffer* buffer) {
  wl_buffer_destroy(buffer);
}
const wl_buffer_listener kBufferListener = {OnBufferRelease};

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
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    auto* c = new WaylandConnection(display);
    if (c->compositor_ == nullptr || c->subcompositor_ == nullptr || c->shm_ == nullptr ||
        c->layerShell_ == nullptr) {
      // GNOME's mutter, weston: no layer shell; the X11 windows through Xwayland serve there.
      delete c->notifier_;
      wl_display_disconnect(display);
      return nullptr;
    }
    return c;
  }();
  return instance;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  wl_display_roundtrip(display_);  // the globals
  wl_display_roundtrip(display_);  // the outputs' places and the seat's capabilities
  notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [this] { readEvents(); });
  // Events read while handling ours (a roundtrip) must not wait for the next byte to arrive.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   notifier_, [this] {
                     wl_display_dispatch_pending(display_);
                     wl_display_flush(display_);
                   });
}

void WaylandConnection::readEvents() {
  if (wl_display_dispatch(display_) < 0) {
    // The compositor went away: nothing more will come.
    notifier_->setEnabled(false);
    return;
  }
  wl_display_flush(display_);
}

void WaylandConnection::flush() {
  flushAll();
}

void WaylandConnection::roundtrip() {
  if (wl_display_get_error(display_) == 0) wl_display_roundtrip(display_);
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

void WaylandConnection::globalRemoved(std::uint32_t name) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [&](const auto& o) { return o->globalName == name; });
  if (it == outputs_.end()) return;
  if ((*it)->xdgOutput != nullptr) zxdg_output_v1_destroy((*it)->xdgOutput);
  wl_output_destroy((*it)->output);
  outputs_.erase(it);
  outputDone();
}

void WaylandConnection::outputDone() {
  for (auto& output : outputs_) {
    // Without xdg-output: the current mode in the output's own scale.
    if (output->xdgOutput == nullptr && output->modeSize.isValid()) {
      output->logical.setSize(output->modeSize / output->scale);
    }
  }
  const std::vector<WaylandOutputListener*> listeners = outputListeners_;
  for (WaylandOutputListener* l : listeners) l->outputsChanged();
}

std::vector<OutputArea> WaylandConnection::outputAreas() const {
  std::vector<OutputArea> areas;
  for (const auto& o : outputs_) {
    const int s = o->scale;
    areas.push_back(
        {{o->logical.x() * s, o->logical.y() * s, o->logical.width() * s, o->logical.height() * s},
         s});
  }
  return areas;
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

wl_buffer* WaylandConnection::makeBuffer(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int stride = image.width() * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * image.height();
  if (size == 0) return nullptr;
  const int fd = memfd_create("tapestra-widget", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(static_cast<char*>(memory) + static_cast<std::size_t>(y) * stride,
                image.constScanLine(y), static_cast<std::size_t>(stride));
  }
  // The compositor maps the file itself: ours is not needed once the pixels are in.
  munmap(memory, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(), stride,
                                                WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer, &kBufferListener, nullptr);
  return buffer;
}

wl_region* WaylandConnection::makeRegion(const std::vector<PixelRect>& rects) {
  wl_region* region = wl_compositor_create_region(compositor_);
  // The shape of a text is thousands of rectangles: more requests than the socket takes at
  // once, and libwayland gives up the connection when its buffer cannot be sent. Sent in parts.
  std::size_t queued = 0;
  for (const PixelRect& r : rects) {
    wl_region_add(region, r.x, r.y, r.width, r.height);
    if (++queued == 128) {
      flushAll();
      queued = 0;
    }
  }
  return region;
}

void WaylandConnection::flushAll() {
  while (wl_display_flush(display_) < 0 && errno == EAGAIN) {
    pollfd fd{wl_display_get_fd(display_), POLLOUT, 0};
    if (poll(&fd, 1, 1000) <= 0) return;  // a compositor that stopped reading
  }
}

}  // namespace tapestra::widget
