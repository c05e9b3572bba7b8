#include "platform/desktop/x11/X11Property.h"

#include <memory>

namespace tapestra {
namespace {

struct XFreeDeleter {
  void operator()(unsigned char* data) const {
    if (data != nullptr) XFree(data);
  }
};

struct RawProperty {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;
};

std::optional<RawProperty> Read(Display* display, Window window, Atom property, Atom type,
                                long longs) {
  if (display == nullptr || property == None) return std::nullopt;
  RawProperty p;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, longs, False, type, &p.type,
                                        &p.format, &p.count, &after, &data);
  p.data.reset(data);
  if (status != Success || p.data == nullptr || p.count == 0) return std::nullopt;
  if (type != AnyPropertyType && p.type != type) return std::nullopt;
  return p;
}

}  // namespace

std::optional<unsigned long> ReadX11Item(Display* display, Window window, Atom property,
                                         Atom type) {
  const std::optional<RawProperty> p = Read(display, window, property, type, 1);
  if (!p || p->format != 32) return std::nullopt;
  // Format-32 items come back as longs whatever their size on the wire.
  return *reinterpret_cast<const unsigned long*>(p->data.get());
}

std::optional<std::string> ReadX11Text(Display* display, Window window, Atom property, Atom type,
                                       long maxBytes) {
  const std::optional<RawProperty> p = Read(display, window, property, type, (maxBytes + 3) / 4);
  if (!p || p->format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p->data.get()), p->count);
}

}  // namespace tapestra
