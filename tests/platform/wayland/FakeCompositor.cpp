#include "wayland/FakeCompositor.h"

#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-server-protocol.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>

#include "layer-shell-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

namespace tapestra::test {

namespace {

// One compositor at a time: the protocol handlers reach its state through this.
FakeState* g_state = nullptr;
std::mutex g_tasks;

template <typename T>
T* Data(wl_resource* resource) {
  return static_cast<T*>(wl_resource_get_user_data(resource));
}

void DestroyResource(wl_client*, wl_resource* resource) {
  wl_resource_destroy(resource);
}

// --- shared memory -------------------------------------------------------------------------

void BufferGone(wl_resource* resource) {
  for (auto& [_, surface] : g_state->surfaces) {
    if (surface->buffer == resource) surface->buffer = nullptr;
    if (surface->pendingBuffer == resource) surface->pendingBuffer = nullptr;
  }
  g_state->buffers.erase(resource);
}
const struct wl_buffer_interface kBuffer = {.destroy = DestroyResource};

void PoolCreateBuffer(wl_client* client, wl_resource* resource, std::uint32_t id,
                      std::int32_t offset, std::int32_t width, std::int32_t height,
                      std::int32_t stride, std::uint32_t) {
  auto* pool = Data<std::shared_ptr<FakePool>>(resource);
  if (offset < 0 || width <= 0 || height <= 0 || stride < width * 4 ||
      static_cast<std::size_t>(offset) + static_cast<std::size_t>(stride) * height >
          (*pool)->size) {
    wl_resource_post_error(resource, WL_SHM_ERROR_INVALID_STRIDE, "buffer outside its pool");
    return;
  }
  wl_resource* b = wl_resource_create(client, &wl_buffer_interface, 1, id);
  auto buffer = std::make_unique<FakeBuffer>();
  buffer->resource = b;
  buffer->pool = *pool;
  buffer->offset = offset;
  buffer->width = width;
  buffer->height = height;
  buffer->stride = stride;
  wl_resource_set_implementation(b, &kBuffer, buffer.get(), BufferGone);
  g_state->buffers[b] = std::move(buffer);
  ++g_state->buffersMade;
}
void PoolResize(wl_client*, wl_resource* resource, std::int32_t) {
  wl_resource_post_error(resource, WL_SHM_ERROR_INVALID_FD, "resizing is not done here");
}
const struct wl_shm_pool_interface kPool = {
    .create_buffer = PoolCreateBuffer, .destroy = DestroyResource, .resize = PoolResize};
void PoolGone(wl_resource* resource) {
  delete Data<std::shared_ptr<FakePool>>(resource);
}

void ShmCreatePool(wl_client* client, wl_resource* resource, std::uint32_t id, std::int32_t fd,
                   std::int32_t size) {
  if (size <= 0) {
    wl_resource_post_error(resource, WL_SHM_ERROR_INVALID_STRIDE, "pool of %d bytes", size);
    close(fd);
    return;
  }
  auto pool = std::make_shared<FakePool>();
  pool->fd = fd;
  pool->size = static_cast<std::size_t>(size);
  pool->memory = mmap(nullptr, pool->size, PROT_READ, MAP_SHARED, fd, 0);
  wl_resource* p = wl_resource_create(client, &wl_shm_pool_interface, 1, id);
  wl_resource_set_implementation(p, &kPool, new std::shared_ptr<FakePool>(pool), PoolGone);
  ++g_state->poolsMade;
}
const struct wl_shm_interface kShm = {.create_pool = ShmCreatePool};

void BindShm(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r = wl_resource_create(client, &wl_shm_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kShm, nullptr, nullptr);
  wl_shm_send_format(r, WL_SHM_FORMAT_ARGB8888);
  wl_shm_send_format(r, WL_SHM_FORMAT_XRGB8888);
}

// --- regions -------------------------------------------------------------------------------

void RegionAdd(wl_client*, wl_resource* resource, std::int32_t x, std::int32_t y,
               std::int32_t width, std::int32_t height) {
  g_state->regions[resource].push_back({x, y, width, height});
}
void RegionSubtract(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) {}
const struct wl_region_interface kRegion = {
    .destroy = DestroyResource, .add = RegionAdd, .subtract = RegionSubtract};
void RegionGone(wl_resource* resource) {
  g_state->regions.erase(resource);
}

// --- surfaces ------------------------------------------------------------------------------

void Commit(FakeSurface& s);

void SurfaceAttach(wl_client*, wl_resource* resource, wl_resource* buffer, std::int32_t,
                   std::int32_t) {
  FakeSurface* s = Data<FakeSurface>(resource);
  s->pendingBuffer = buffer;
  s->attached = true;
}
void SurfaceDamage(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t) {}
void SurfaceFrame(wl_client* client, wl_resource*, std::uint32_t id) {
  wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
  wl_callback_send_done(callback, 0);
  wl_resource_destroy(callback);
}
void SurfaceOpaque(wl_client*, wl_resource*, wl_resource*) {}
void SurfaceInput(wl_client*, wl_resource* resource, wl_resource* region) {
  FakeSurface* s = Data<FakeSurface>(resource);
  s->inputSet = true;
  if (region == nullptr) {
    s->pendingInput.reset();
  } else {
    s->pendingInput = g_state->regions[region];
  }
}
void SurfaceCommit(wl_client*, wl_resource* resource) {
  Commit(*Data<FakeSurface>(resource));
}
void SurfaceTransform(wl_client*, wl_resource*, std::int32_t) {}
void SurfaceScale(wl_client*, wl_resource* resource, std::int32_t scale) {
  Data<FakeSurface>(resource)->pendingScale = scale;
}
const struct wl_surface_interface kSurface = {.destroy = DestroyResource,
                                              .attach = SurfaceAttach,
                                              .damage = SurfaceDamage,
                                              .frame = SurfaceFrame,
                                              .set_opaque_region = SurfaceOpaque,
                                              .set_input_region = SurfaceInput,
                                              .commit = SurfaceCommit,
                                              .set_buffer_transform = SurfaceTransform,
                                              .set_buffer_scale = SurfaceScale,
                                              .damage_buffer = SurfaceDamage,
                                              .offset = nullptr};

void SurfaceGone(wl_resource* resource) {
  FakeSurface* s = Data<FakeSurface>(resource);
  for (FakeSubsurface* child : s->children) child->parent = nullptr;
  if (s->subsurface != nullptr) s->subsurface->surface = nullptr;
  if (s->layer != nullptr) s->layer->surface = nullptr;
  g_state->surfaces.erase(resource);
}

void Commit(FakeSurface& s) {
  if (s.attached) {
    if (s.buffer != nullptr && s.buffer != s.pendingBuffer && g_state->releaseBuffers) {
      wl_buffer_send_release(s.buffer);
    }
    s.buffer = s.pendingBuffer;
    s.attached = false;
  }
  if (s.inputSet) {
    s.input = s.pendingInput;
    s.inputSet = false;
  }
  s.scale = s.pendingScale;
  ++s.commits;
  for (FakeSubsurface* child : s.children) {
    child->x = child->pendingX;
    child->y = child->pendingY;
  }
  if (s.layer != nullptr) {
    FakeLayer& l = *s.layer;
    l.current = l.pending;
    if (!l.configured) {
      std::uint32_t width = l.current.width, height = l.current.height;
      if (FakeOutput* o = g_state->output(l.output); o != nullptr) {
        // A surface stretched over its output: the room the panels leave.
        if (width == 0) width = static_cast<std::uint32_t>(o->usableWidth);
        if (height == 0) height = static_cast<std::uint32_t>(o->usableHeight);
      }
      l.serial = ++g_state->serial;
      zwlr_layer_surface_v1_send_configure(l.resource, l.serial, width, height);
      l.configured = true;
    }
  }
}

void CompositorCreateSurface(wl_client* client, wl_resource* resource, std::uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
  auto surface = std::make_unique<FakeSurface>();
  surface->resource = r;
  wl_resource_set_implementation(r, &kSurface, surface.get(), SurfaceGone);
  g_state->surfaces[r] = std::move(surface);
}
void CompositorCreateRegion(wl_client* client, wl_resource*, std::uint32_t id) {
  wl_resource* r = wl_resource_create(client, &wl_region_interface, 1, id);
  wl_resource_set_implementation(r, &kRegion, nullptr, RegionGone);
  g_state->regions[r];
}
const struct wl_compositor_interface kCompositor = {.create_surface = CompositorCreateSurface,
                                                    .create_region = CompositorCreateRegion};
void BindCompositor(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kCompositor, nullptr, nullptr);
}

// --- subsurfaces ---------------------------------------------------------------------------

void SubPosition(wl_client*, wl_resource* resource, std::int32_t x, std::int32_t y) {
  FakeSubsurface* s = Data<FakeSubsurface>(resource);
  s->pendingX = x;
  s->pendingY = y;
}
void SubPlace(wl_client*, wl_resource*, wl_resource*) {}
void SubMode(wl_client*, wl_resource*) {}
const struct wl_subsurface_interface kSubsurface = {.destroy = DestroyResource,
                                                    .set_position = SubPosition,
                                                    .place_above = SubPlace,
                                                    .place_below = SubPlace,
                                                    .set_sync = SubMode,
                                                    .set_desync = SubMode};
void SubGone(wl_resource* resource) {
  FakeSubsurface* s = Data<FakeSubsurface>(resource);
  if (s->parent != nullptr) std::erase(s->parent->children, s);
  if (s->surface != nullptr) s->surface->subsurface = nullptr;
  g_state->subsurfaces.erase(resource);
}
void GetSubsurface(wl_client* client, wl_resource*, std::uint32_t id, wl_resource* surface,
                   wl_resource* parent) {
  wl_resource* r = wl_resource_create(client, &wl_subsurface_interface, 1, id);
  auto sub = std::make_unique<FakeSubsurface>();
  sub->resource = r;
  sub->surface = Data<FakeSurface>(surface);
  sub->parent = Data<FakeSurface>(parent);
  sub->surface->subsurface = sub.get();
  sub->parent->children.push_back(sub.get());
  wl_resource_set_implementation(r, &kSubsurface, sub.get(), SubGone);
  g_state->subsurfaces[r] = std::move(sub);
}
const struct wl_subcompositor_interface kSubcompositor = {.destroy = DestroyResource,
                                                          .get_subsurface = GetSubsurface};
void BindSubcompositor(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &wl_subcompositor_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kSubcompositor, nullptr, nullptr);
}

// --- seat ----------------------------------------------------------------------------------

void PointerCursor(wl_client*, wl_resource*, std::uint32_t, wl_resource*, std::int32_t,
                   std::int32_t) {}
const struct wl_pointer_interface kPointer = {.set_cursor = PointerCursor,
                                              .release = DestroyResource};
void PointerGone(wl_resource* resource) {
  std::erase(g_state->pointers, resource);
}
void SeatGetPointer(wl_client* client, wl_resource* resource, std::uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(r, &kPointer, nullptr, PointerGone);
  g_state->pointers.push_back(r);
}
void SeatGetOther(wl_client* client, wl_resource* resource, std::uint32_t) {
  wl_resource_post_error(resource, WL_SEAT_ERROR_MISSING_CAPABILITY, "pointer only");
  (void)client;
}
const struct wl_seat_interface kSeat = {.get_pointer = SeatGetPointer,
                                        .get_keyboard = SeatGetOther,
                                        .get_touch = SeatGetOther,
                                        .release = DestroyResource};
void BindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kSeat, nullptr, nullptr);
  wl_seat_send_capabilities(r, WL_SEAT_CAPABILITY_POINTER);
}

// --- outputs -------------------------------------------------------------------------------

const struct wl_output_interface kOutput = {.release = DestroyResource};
void OutputGone(wl_resource* resource) {
  for (auto& o : g_state->outputs) std::erase(o->outputs, resource);
}
void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  auto* o = static_cast<FakeOutput*>(data);
  wl_resource* r = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kOutput, o, OutputGone);
  o->outputs.push_back(r);
  wl_output_send_geometry(r, o->logical.x, o->logical.y, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN,
                          "fake", o->name.c_str(), WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, o->logical.width * o->scale,
                      o->logical.height * o->scale, 60000);
  if (version >= 2) wl_output_send_scale(r, o->scale);
  if (version >= 2) wl_output_send_done(r);
}

const struct zxdg_output_v1_interface kXdgOutput = {.destroy = DestroyResource};
void XdgOutputGone(wl_resource* resource) {
  for (auto& o : g_state->outputs) std::erase(o->xdgOutputs, resource);
}
void GetXdgOutput(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* output) {
  auto* o = Data<FakeOutput>(output);
  wl_resource* r =
      wl_resource_create(client, &zxdg_output_v1_interface, wl_resource_get_version(resource), id);
  wl_resource_set_implementation(r, &kXdgOutput, o, XdgOutputGone);
  o->xdgOutputs.push_back(r);
  zxdg_output_v1_send_logical_position(r, o->logical.x, o->logical.y);
  zxdg_output_v1_send_logical_size(r, o->logical.width, o->logical.height);
  zxdg_output_v1_send_name(r, o->name.c_str());
  zxdg_output_v1_send_done(r);
}
const struct zxdg_output_manager_v1_interface kXdgManager = {.destroy = DestroyResource,
                                                             .get_xdg_output = GetXdgOutput};
void BindXdgManager(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &zxdg_output_manager_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kXdgManager, nullptr, nullptr);
}

// --- layer shell ---------------------------------------------------------------------------

FakeLayer* Layer(wl_resource* resource) {
  return Data<FakeLayer>(resource);
}
void LayerSize(wl_client*, wl_resource* r, std::uint32_t width, std::uint32_t height) {
  Layer(r)->pending.width = width;
  Layer(r)->pending.height = height;
}
void LayerAnchor(wl_client*, wl_resource* r, std::uint32_t anchor) {
  Layer(r)->pending.anchor = anchor;
}
void LayerExclusive(wl_client*, wl_resource* r, std::int32_t zone) {
  Layer(r)->pending.exclusive = zone;
}
void LayerMargin(wl_client*, wl_resource* r, std::int32_t top, std::int32_t right,
                 std::int32_t bottom, std::int32_t left) {
  Layer(r)->pending.top = top;
  Layer(r)->pending.right = right;
  Layer(r)->pending.bottom = bottom;
  Layer(r)->pending.left = left;
}
void LayerKeyboard(wl_client*, wl_resource*, std::uint32_t) {}
void LayerPopup(wl_client*, wl_resource*, wl_resource*) {}
void LayerAck(wl_client*, wl_resource*, std::uint32_t) {}
void LayerSetLayer(wl_client*, wl_resource*, std::uint32_t) {}
const struct zwlr_layer_surface_v1_interface kLayer = {.set_size = LayerSize,
                                                       .set_anchor = LayerAnchor,
                                                       .set_exclusive_zone = LayerExclusive,
                                                       .set_margin = LayerMargin,
                                                       .set_keyboard_interactivity = LayerKeyboard,
                                                       .get_popup = LayerPopup,
                                                       .ack_configure = LayerAck,
                                                       .destroy = DestroyResource,
                                                       .set_layer = LayerSetLayer};
void LayerGone(wl_resource* resource) {
  FakeLayer* l = Layer(resource);
  if (l->surface != nullptr) l->surface->layer = nullptr;
  g_state->layers.erase(resource);
}
void GetLayerSurface(wl_client* client, wl_resource* resource, std::uint32_t id,
                     wl_resource* surface, wl_resource* output, std::uint32_t, const char* scope) {
  wl_resource* r = wl_resource_create(client, &zwlr_layer_surface_v1_interface,
                                      wl_resource_get_version(resource), id);
  auto layer = std::make_unique<FakeLayer>();
  layer->resource = r;
  layer->surface = Data<FakeSurface>(surface);
  layer->surface->layer = layer.get();
  layer->scope = scope;
  if (output != nullptr) layer->output = Data<FakeOutput>(output)->name;
  wl_resource_set_implementation(r, &kLayer, layer.get(), LayerGone);
  g_state->layers[r] = std::move(layer);
}
const struct zwlr_layer_shell_v1_interface kLayerShell = {.get_layer_surface = GetLayerSurface};
void BindLayerShell(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r =
      wl_resource_create(client, &zwlr_layer_shell_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &kLayerShell, nullptr, nullptr);
}

void ClientGone(wl_listener* listener, void* data) {
  std::erase(g_state->clients, static_cast<wl_client*>(data));
  wl_list_remove(&listener->link);
  delete listener;
}

}  // namespace

FakePool::~FakePool() {
  if (memory != nullptr && memory != MAP_FAILED) munmap(memory, size);
  if (fd >= 0) close(fd);
}

std::uint32_t FakeBuffer::pixel(int x, int y) const {
  std::uint32_t value = 0;
  std::memcpy(&value,
              static_cast<const char*>(pool->memory) + offset +
                  static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4,
              4);
  return value;
}

bool FakeSurface::takesInput(int x, int y) const {
  if (!input) return true;
  return std::any_of(input->begin(), input->end(),
                     [&](const FakeRect& r) { return r.holds(x, y); });
}

std::vector<FakeLayer*> FakeState::layersOf(const std::string& scope) {
  std::vector<FakeLayer*> found;
  for (auto& [_, l] : layers) {
    if (l->scope == scope && l->surface != nullptr && l->configured) found.push_back(l.get());
  }
  return found;
}

FakeOutput* FakeState::output(const std::string& name) {
  for (auto& o : outputs) {
    if (o->name == name) return o.get();
  }
  return nullptr;
}

FakeRect FakeState::placeOf(const FakeLayer& layer) {
  const FakeOutput* o = output(layer.output);
  const FakeRect origin = o != nullptr ? o->logical : FakeRect{};
  return {origin.x + layer.current.left, origin.y + layer.current.top,
          static_cast<int>(layer.current.width), static_cast<int>(layer.current.height)};
}

FakeCompositor::FakeCompositor(std::vector<FakeOutput> outputs) {
  g_state = &state_;
  display_ = wl_display_create();
  events_ = wl_display_get_event_loop(display_);
  wl_global_create(display_, &wl_compositor_interface, 4, this, BindCompositor);
  wl_global_create(display_, &wl_subcompositor_interface, 1, this, BindSubcompositor);
  wl_global_create(display_, &wl_shm_interface, 1, this, BindShm);
  wl_global_create(display_, &wl_seat_interface, 5, this, BindSeat);
  wl_global_create(display_, &zxdg_output_manager_v1_interface, 2, this, BindXdgManager);
  wl_global_create(display_, &zwlr_layer_shell_v1_interface, 2, this, BindLayerShell);
  for (FakeOutput& o : outputs) {
    auto output = std::make_unique<FakeOutput>(o);
    if (output->usableWidth == 0) output->usableWidth = output->logical.width;
    if (output->usableHeight == 0) output->usableHeight = output->logical.height;
    output->global = wl_global_create(display_, &wl_output_interface, 2, output.get(), BindOutput);
    state_.outputs.push_back(std::move(output));
  }
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wakeSource_ = wl_event_loop_add_fd(
      events_, wake_, WL_EVENT_READABLE,
      [](int fd, std::uint32_t, void* data) {
        std::uint64_t count = 0;
        if (read(fd, &count, sizeof count) < 0) return 0;
        auto* self = static_cast<FakeCompositor*>(data);
        std::vector<std::function<void()>> tasks;
        {
          std::lock_guard lock(g_tasks);
          tasks.swap(self->tasks_);
        }
        for (auto& task : tasks) task();
        return 0;
      },
      this);
  thread_ = std::thread([this] { loop(); });
}

FakeCompositor::~FakeCompositor() {
  run([this](FakeState&) { stop_ = true; });
  thread_.join();
  wl_event_source_remove(wakeSource_);
  wl_display_destroy_clients(display_);
  wl_display_destroy(display_);
  close(wake_);
  g_state = nullptr;
}

void FakeCompositor::loop() {
  while (!stop_) {
    wl_display_flush_clients(display_);
    wl_event_loop_dispatch(events_, -1);
  }
  wl_display_flush_clients(display_);
}

void FakeCompositor::run(const std::function<void(FakeState&)>& f) {
  std::promise<void> done;
  {
    std::lock_guard lock(g_tasks);
    tasks_.push_back([&] {
      f(state_);
      wl_display_flush_clients(display_);
      done.set_value();
    });
  }
  const std::uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) return;
  done.get_future().wait();
}

struct wl_display* FakeCompositor::connect() {
  if (refuse) return nullptr;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
  run([&](FakeState& s) {
    wl_client* client = wl_client_create(display_, fds[0]);
    s.clients.push_back(client);
    auto* gone = new wl_listener;
    gone->notify = ClientGone;
    wl_client_add_destroy_listener(client, gone);
  });
  return wl_display_connect_to_fd(fds[1]);
}

void FakeCompositor::sendPointer(double x, double y, bool motion) {
  x_ = x;
  y_ = y;
  if (focus_ == nullptr || focus_->layer == nullptr) return;
  double localX = 0, localY = 0;
  if (pressed_ && grab == GrabCoordinates::FromPress) {
    localX = pressLocalX_ + (x - pressX_);
    localY = pressLocalY_ + (y - pressY_);
  } else {
    const FakeRect place = state_.placeOf(*focus_->layer);
    localX = x - place.x;
    localY = y - place.y;
  }
  for (wl_resource* p : state_.pointers) {
    if (wl_resource_get_client(p) != wl_resource_get_client(focus_->resource)) continue;
    if (motion) {
      wl_pointer_send_motion(p, 0, wl_fixed_from_double(localX), wl_fixed_from_double(localY));
    } else {
      wl_pointer_send_enter(p, ++state_.serial, focus_->resource, wl_fixed_from_double(localX),
                            wl_fixed_from_double(localY));
    }
  }
  if (!pressed_) {
    pressLocalX_ = localX;
    pressLocalY_ = localY;
  }
}

void FakeCompositor::pointerEnter(FakeLayer* layer, double x, double y) {
  run([&](FakeState&) {
    focus_ = layer->surface;
    sendPointer(x, y, false);
  });
}

void FakeCompositor::pointerMove(double x, double y) {
  run([&](FakeState&) { sendPointer(x, y, true); });
}

void FakeCompositor::pointerButton(bool pressed) {
  run([&](FakeState&) {
    if (pressed && !pressed_) {
      pressX_ = x_;
      pressY_ = y_;
    }
    pressed_ = pressed;
    if (focus_ == nullptr) return;
    for (wl_resource* p : state_.pointers) {
      if (wl_resource_get_client(p) != wl_resource_get_client(focus_->resource)) continue;
      wl_pointer_send_button(
          p, ++state_.serial, 0, 0x110 /* BTN_LEFT */,
          pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    }
  });
}

void FakeCompositor::releaseBuffers() {
  run([](FakeState& s) {
    for (auto& [resource, _] : s.buffers) wl_buffer_send_release(resource);
  });
}

void FakeCompositor::dropClients() {
  run([&](FakeState& s) {
    focus_ = nullptr;
    const std::vector<wl_client*> clients = s.clients;
    for (wl_client* c : clients) wl_client_destroy(c);
  });
}

void FakeCompositor::protocolError() {
  run([&](FakeState& s) {
    focus_ = nullptr;
    for (wl_client* c : s.clients) {
      wl_client_post_implementation_error(c, "a fault of the test's making");
    }
  });
}

void FakeCompositor::renameOutput(const std::string& from, const std::string& to, bool done) {
  run([&](FakeState& s) {
    FakeOutput* o = s.output(from);
    if (o == nullptr) return;
    o->name = to;
    for (wl_resource* x : o->xdgOutputs) {
      zxdg_output_v1_send_name(x, to.c_str());
      if (done) zxdg_output_v1_send_done(x);
    }
    for (auto& [_, l] : s.layers) {
      if (l->output == from) l->output = to;
    }
  });
}

}  // namespace tapestra::test
