#include "platform/desktop/Desktop.h"
#include "platform/desktop/win/DesktopWindows.h"

namespace tapestra {

std::unique_ptr<Desktop> CreateDesktopForSession() {
  return CreateWindowsDesktop();
}

}  // namespace tapestra
