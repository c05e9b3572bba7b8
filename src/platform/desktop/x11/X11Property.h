#pragma once
// Reading window properties without repeating Xlib's buffer handling at every call.

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace tapestra {

// The first 32-bit item of a property of that type (a cardinal, a window, a pixmap); nullopt
// when the property is missing, of another type or empty. AnyPropertyType accepts any type
// of format 32.
std::optional<unsigned long> ReadX11Item(Display* display, Window window, Atom property, Atom type);
// An 8-bit property of that type as text (at most maxBytes bytes); nullopt when missing.
std::optional<std::string> ReadX11Text(Display* display, Window window, Atom property, Atom type,
                                       long maxBytes = 1 << 16);

}  // namespace tapestra
