#include "platform/desktop/wayland/WaylandOutputs.h"

#ifdef TAPESTRA_WAYLAND_OUTPUTS

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <string>

#include "platform/desktop/wayland/WaylandMonitors.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tapestra {

namespace {

using Clock = std::chrono::steady_clock;

// The versions whose events the listeners below handle.
constexpr std::uint32_t kOutputVersion = 4;
constexpr std::uint32_t kXdgOutputVersion = 3;

struct Output {
  std::uint32_t id = 0;
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  WaylandOutput facts;
  std::string xdgName;
  Rect logical;
  bool hasLogical = false;
  bool gone = false;  // removed while we read
};

struct Reader {
  wl_registry* registry = nullptr;
  zxdg_output_manager_v1* manager = nullptr;
  std::list<Output> outputs;  // stable addresses: each is its listeners' data
};

Output& Of(void* data) {
  return *static_cast<Output*>(data);
}

void OnGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t transform) {
  Of(data).facts.x = x;
  Of(data).facts.y = y;
  Of(data).facts.transform = transform;
}
void OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) Of(data).facts.mode = {width, height};
}
void OnDone(void*, wl_output*) {}
void OnScale(void* data, wl_output*, std::int32_t factor) {
  Of(data).facts.scale = factor;
}
void OnName(void* data, wl_output*, const char* name) {
  Of(data).facts.name = name;
}
void OnDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone,
                                            OnScale,    OnName, OnDescription};

void OnLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  Of(data).logical.x = x;
  Of(data).logical.y = y;
  Of(data).hasLogical = true;
}
void OnLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  Of(data).logical.width = width;
  Of(data).logical.height = height;
  Of(data).hasLogical = true;
}
void OnXdgDone(void*, zxdg_output_v1*) {}
void OnXdgName(void* data, zxdg_output_v1*, const char* name) {
  Of(data).xdgName = name;
}
void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgListener = {OnLogicalPosition, OnLogicalSize, OnXdgDone,
                                              OnXdgName, OnXdgDescription};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t id, const char* interface,
              std::uint32_t version) {
  auto& reader = *static_cast<Reader*>(data);
  if (std::strcmp(interface, wl_output_interface.name) == 0) {
    Output& o = reader.outputs.emplace_back();
    o.id = id;
    o.output = static_cast<wl_output*>(
        wl_registry_bind(registry, id, &wl_output_interface, std::min(version, kOutputVersion)));
    wl_output_add_listener(o.output, &kOutputListener, &o);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    reader.manager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
        registry, id, &zxdg_output_manager_v1_interface, std::min(version, kXdgOutputVersion)));
  }
}
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t id) {
  auto& outputs = static_cast<Reader*>(data)->outputs;
  for (Output& o : outputs) {
    if (o.id == id) o.gone = true;
  }
}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnSyncDone(void* data, wl_callback*, std::uint32_t) {
  *static_cast<bool*>(data) = true;
}
const wl_callback_listener kSyncListener = {OnSyncDone};

// wl_display_roundtrip with a deadline: a compositor that stopped must not hold the caller.
bool RoundtripBefore(wl_display* display, Clock::time_point deadline) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &kSyncListener, &done);
  bool ok = true;
  while (ok && !done) {
    if (wl_display_prepare_read(display) != 0) {
      ok = wl_display_dispatch_pending(display) >= 0;
      continue;
    }
    while (wl_display_flush(display) < 0 && errno == EAGAIN) {
      pollfd out{wl_display_get_fd(display), POLLOUT, 0};
      poll(&out, 1, 10);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd in{wl_display_get_fd(display), POLLIN, 0};
    const int ready = left > 0 ? poll(&in, 1, static_cast<int>(left)) : 0;
    if (ready <= 0 && !(ready < 0 && errno == EINTR)) {
      wl_display_cancel_read(display);
      ok = false;
      break;
    }
    if (ready < 0) {
      wl_display_cancel_read(display);
      continue;
    }
    ok = wl_display_read_events(display) >= 0 && wl_display_dispatch_pending(display) >= 0;
  }
  wl_callback_destroy(sync);
  return ok && done;
}

}  // namespace

std::optional<std::vector<Monitor>> ReadWaylandMonitors(int timeoutMs) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Reader reader;
  reader.registry = wl_display_get_registry(display);
  wl_registry_add_listener(reader.registry, &kRegistryListener, &reader);
  // The globals; then the outputs' descriptions, which the manager's objects complete.
  bool answered = RoundtripBefore(display, deadline);
  if (answered && reader.manager != nullptr) {
    for (Output& o : reader.outputs) {
      o.xdg = zxdg_output_manager_v1_get_xdg_output(reader.manager, o.output);
      zxdg_output_v1_add_listener(o.xdg, &kXdgListener, &o);
    }
  }
  answered = answered && RoundtripBefore(display, deadline);

  std::vector<WaylandOutput> outputs;
  for (Output& o : reader.outputs) {
    if (o.facts.name.empty()) o.facts.name = o.xdgName;
    if (o.hasLogical) o.facts.logical = o.logical;
    if (!o.gone) outputs.push_back(o.facts);
    if (o.xdg != nullptr) zxdg_output_v1_destroy(o.xdg);
    if (wl_output_get_version(o.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(o.output);
    } else {
      wl_output_destroy(o.output);
    }
  }
  if (reader.manager != nullptr) zxdg_output_manager_v1_destroy(reader.manager);
  wl_registry_destroy(reader.registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return MonitorsFromWaylandOutputs(outputs);
}

}  // namespace tapestra

#else

namespace tapestra {

std::optional<std::vector<Monitor>> ReadWaylandMonitors(int) {
  return std::nullopt;
}

}  // namespace tapestra

#endif
