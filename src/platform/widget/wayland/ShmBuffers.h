#pragma once

// Two shared-memory buffers of one size for one surface, drawn into in turn: the one the
// compositor has released (wl_buffer.release) is used again, so a clock redrawn every second
// maps no new memory and makes no new pool. A new size makes a new pair.

#include <wayland-client.h>

#include <QImage>
#include <cstddef>
#include <functional>

namespace tapestra::widget {

class ShmBuffers {
 public:
  explicit ShmBuffers(wl_shm* shm) : shm_(shm) {}
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // A buffer holding the picture (premultiplied ARGB, the compositor's ARGB8888 on a
  // little-endian machine), to be attached and committed at once; it counts as held by the
  // compositor until released. nullptr while both are held, and for a picture whose pool's
  // size does not fit the protocol's 32 bits (said once; nothing is sent).
  wl_buffer* take(const QImage& picture);
  // Called when a buffer comes back while a take found both held.
  std::function<void()> onReleased;
  // How many pools were made (one per size): what the tests count.
  int pools() const { return pools_; }

  // The protocol's callback.
  void released(wl_buffer* buffer);

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    bool held = false;
  };
  bool makePair(int width, int height);
  void freePair();

  wl_shm* shm_;
  Slot slots_[2];
  int width_ = 0, height_ = 0;
  void* memory_ = nullptr;
  std::size_t bytes_ = 0;
  int pools_ = 0;
  bool waiting_ = false;
};

}  // namespace tapestra::widget
