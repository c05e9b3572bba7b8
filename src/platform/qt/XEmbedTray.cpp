#include "platform/qt/XEmbedTray.h"

#include <QGuiApplication>
#include <string>

// After Qt: Xlib's macros (Bool, Status, None) break Qt's headers.
#include <X11/Xlib.h>

namespace tapestra {

bool XEmbedTrayPresent() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return false;
  static const Atom selection = [display] {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
  }();
  return XGetSelectionOwner(display, selection) != None;
}

}  // namespace tapestra
