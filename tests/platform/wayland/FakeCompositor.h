#pragma once

// A small Wayland compositor for the layer widgets' tests, on a thread of its own: the globals
// the widget layer binds (compositor, subcompositor, shared memory, seat with a pointer,
// outputs with xdg-output names, layer shell), keeping what clients asked for so the tests can
// read it back, and a pointer the tests move and press. It draws nothing.
//
// Every look at its state goes through run(), which executes on the compositor's thread.

#include <wayland-server-core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tapestra::test {

struct FakeRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool holds(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  friend bool operator==(const FakeRect&, const FakeRect&) = default;
};

struct FakePool {
  int fd = -1;
  void* memory = nullptr;
  std::size_t size = 0;
  ~FakePool();
};

struct FakeBuffer {
  wl_resource* resource = nullptr;
  std::shared_ptr<FakePool> pool;
  int offset = 0, width = 0, height = 0, stride = 0;
  // The pixel (premultiplied ARGB) at x, y.
  std::uint32_t pixel(int x, int y) const;
};

struct FakeOutput;
struct FakeLayer;
struct FakeSubsurface;

struct FakeSurface {
  wl_resource* resource = nullptr;
  // Pending state, taken at commit.
  wl_resource* pendingBuffer = nullptr;
  bool attached = false;
  std::optional<std::vector<FakeRect>> pendingInput;
  bool inputSet = false;
  int pendingScale = 1;
  // Current state.
  wl_resource* buffer = nullptr;
  std::optional<std::vector<FakeRect>> input;  // nullopt: every point
  int scale = 1;
  int commits = 0;
  FakeLayer* layer = nullptr;
  FakeSubsurface* subsurface = nullptr;  // this surface's role as a child
  std::vector<FakeSubsurface*> children;
  // Whether the point (surface coordinates) takes the pointer.
  bool takesInput(int x, int y) const;
};

struct FakeSubsurface {
  wl_resource* resource = nullptr;
  FakeSurface* surface = nullptr;
  FakeSurface* parent = nullptr;
  int pendingX = 0, pendingY = 0, x = 0, y = 0;
};

struct FakeLayerState {
  std::uint32_t width = 0, height = 0, anchor = 0;
  std::int32_t exclusive = 0;
  std::int32_t top = 0, right = 0, bottom = 0, left = 0;
};

struct FakeLayer {
  wl_resource* resource = nullptr;
  FakeSurface* surface = nullptr;
  std::string scope;
  std::string output;  // the output's name
  FakeLayerState pending, current;
  bool configured = false;
  std::uint32_t serial = 0;
};

struct FakeOutput {
  std::string name;
  FakeRect logical;  // in the layout
  int scale = 1;
  // What a surface stretched over the output and keeping out of panels is told.
  int usableWidth = 0, usableHeight = 0;
  wl_global* global = nullptr;
  std::vector<wl_resource*> outputs;
  std::vector<wl_resource*> xdgOutputs;
};

struct FakeState {
  std::vector<std::unique_ptr<FakeOutput>> outputs;
  std::map<wl_resource*, std::unique_ptr<FakeSurface>> surfaces;
  std::map<wl_resource*, std::vector<FakeRect>> regions;
  std::map<wl_resource*, std::unique_ptr<FakeBuffer>> buffers;
  std::map<wl_resource*, std::unique_ptr<FakeLayer>> layers;
  std::map<wl_resource*, std::unique_ptr<FakeSubsurface>> subsurfaces;
  std::vector<wl_resource*> pointers;
  std::vector<wl_client*> clients;
  int poolsMade = 0;
  int buffersMade = 0;
  std::uint32_t serial = 0;
  // Buffers are released when the next one is committed on their surface, as by a compositor
  // that shows the last one until then; off: never released.
  bool releaseBuffers = true;

  // The layer surfaces of a scope that are on the layer now (committed, not destroyed).
  std::vector<FakeLayer*> layersOf(const std::string& scope);
  FakeOutput* output(const std::string& name);
  // A layer surface's place in the layout, from its output and margins.
  FakeRect placeOf(const FakeLayer& layer);
};

// How a compositor reports the pointer on a pressed surface: from the surface's place at the
// press (sway: the press point plus the pointer's way since), or from its place now.
enum class GrabCoordinates { FromPress, FromNow };

class FakeCompositor {
 public:
  explicit FakeCompositor(std::vector<FakeOutput> outputs);
  ~FakeCompositor();
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  // A new client's end of the connection; nullptr once refuse is set.
  struct wl_display* connect();
  bool refuse = false;

  // Runs f on the compositor's thread with its state, waits for it, and sends what it queued.
  void run(const std::function<void(FakeState&)>& f);
  // Every buffer given back to its client.
  void releaseBuffers();

  // The pointer, in layout coordinates, over a layer surface.
  void pointerEnter(FakeLayer* layer, double x, double y);
  void pointerMove(double x, double y);
  void pointerButton(bool pressed);
  GrabCoordinates grab = GrabCoordinates::FromPress;

  // The connection of every client closed; a protocol error sent to every client.
  void dropClients();
  void protocolError();
  // An output renamed (xdg-output), with or without the done event that completes the change.
  void renameOutput(const std::string& from, const std::string& to, bool done);

 private:
  void loop();
  void sendPointer(double x, double y, bool motion);

  struct wl_display* display_ = nullptr;
  wl_event_loop* events_ = nullptr;
  int wake_ = -1;
  wl_event_source* wakeSource_ = nullptr;
  std::thread thread_;
  bool stop_ = false;
  std::vector<std::function<void()>> tasks_;
  FakeState state_;
  // The pointer.
  FakeSurface* focus_ = nullptr;
  bool pressed_ = false;
  double x_ = 0, y_ = 0, pressX_ = 0, pressY_ = 0, pressLocalX_ = 0, pressLocalY_ = 0;

  friend struct FakeCompositorAccess;
};

}  // namespace tapestra::test
