// Systems without a native widget backend yet: the in-memory windows serve.

#include "platform/widget/WidgetBackend.h"

namespace tapestra::widget {

std::unique_ptr<DesktopWidgetWindow> CreateNativeWidgetWindow(const QString&) {
  return nullptr;
}
std::unique_ptr<DesktopBackdropWindow> CreateNativeBackdropWindow() {
  return nullptr;
}
WidgetFrame NativeFrame() {
  return {-1, -1};
}

}  // namespace tapestra::widget
