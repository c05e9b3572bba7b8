#include "platform/widget/wayland/ShmBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "platform/widget/WidgetPixels.h"

namespace tapestra::widget {

namespace {

void OnRelease(void* data, wl_buffer* buffer) {
  static_cast<ShmBuffers*>(data)->released(buffer);
}
const wl_buffer_listener kBufferListener = {OnRelease};

}  // namespace

ShmBuffers::~ShmBuffers() {
  freePair();
}

void ShmBuffers::freePair() {
  // Buffers still held may be destroyed: their memory is left as it is, only unmapped here.
  for (Slot& s : slots_) {
    if (s.buffer != nullptr) wl_buffer_destroy(s.buffer);
    s = {};
  }
  if (memory_ != nullptr) munmap(memory_, bytes_);
  memory_ = nullptr;
  bytes_ = 0;
  width_ = height_ = 0;
}

bool ShmBuffers::makePair(int width, int height) {
  freePair();
  const std::optional<std::int32_t> poolBytes = ShmPoolBytes(width, height, 2);
  if (!poolBytes) {
    static bool told = false;
    if (!told) {
      std::cerr << "tapestra: a desktop widget of " << width << " x " << height
                << " pixels is too large to show\n";
      told = true;
    }
    return false;
  }
  const int fd = memfd_create("tapestra-widget", MFD_CLOEXEC);
  if (fd < 0) return false;
  const auto bytes = static_cast<std::size_t>(*poolBytes);
  void* memory = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, *poolBytes);
  const std::int32_t stride = width * 4;
  for (int i = 0; i < 2; ++i) {
    slots_[i].buffer = wl_shm_pool_create_buffer(pool, i * (*poolBytes / 2), width, height, stride,
                                                 WL_SHM_FORMAT_ARGB8888);
    wl_buffer_add_listener(slots_[i].buffer, &kBufferListener, this);
  }
  // The buffers keep the pool's memory; the compositor maps the file itself.
  wl_shm_pool_destroy(pool);
  close(fd);
  memory_ = memory;
  bytes_ = bytes;
  width_ = width;
  height_ = height;
  ++pools_;
  return true;
}

wl_buffer* ShmBuffers::take(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.width() != width_ || image.height() != height_) {
    if (!makePair(image.width(), image.height())) return nullptr;
  }
  for (int i = 0; i < 2; ++i) {
    Slot& slot = slots_[i];
    if (slot.held) continue;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    auto* base = static_cast<char*>(memory_) + static_cast<std::size_t>(i) * (bytes_ / 2);
    for (int y = 0; y < height_; ++y) {
      std::memcpy(base + static_cast<std::size_t>(y) * rowBytes, image.constScanLine(y), rowBytes);
    }
    slot.held = true;
    waiting_ = false;
    return slot.buffer;
  }
  waiting_ = true;
  return nullptr;
}

void ShmBuffers::released(wl_buffer* buffer) {
  for (Slot& s : slots_) {
    if (s.buffer == buffer) s.held = false;
  }
  if (waiting_ && onReleased) {
    waiting_ = false;
    onReleased();
  }
}

}  // namespace tapestra::widget
