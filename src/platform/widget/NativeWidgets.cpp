// The choice among the native backends this build has, in order of preference: the layer shell
// where the compositor offers it (the X11 windows would go through Xwayland, stacked as the
// compositor likes), else X11.

#include <array>

#include "platform/widget/WidgetBackend.h"

namespace tapestra::widget {

namespace {

constexpr auto kBackends = std::to_array<NativeBackend>({
#ifdef TAPESTRA_WIDGET_WIN
    {"win", win::Serves, win::CreateWidgetWindow, win::CreateBackdropWindow, win::Frame, nullptr},
#endif
#ifdef TAPESTRA_WIDGET_WAYLAND
    {"wayland", wayland::Serves, wayland::CreateWidgetWindow, wayland::CreateBackdropWindow,
     wayland::Frame, wayland::MonitorsChanged},
#endif
#ifdef TAPESTRA_WIDGET_X11
    {"x11", x11::Serves, x11::CreateWidgetWindow, x11::CreateBackdropWindow, x11::Frame, nullptr},
#endif
    {"none", nullptr, nullptr, nullptr, nullptr, nullptr},
});

}  // namespace

const NativeBackend* ChosenBackend() {
  static const NativeBackend* chosen = []() -> const NativeBackend* {
    for (const NativeBackend& b : kBackends) {
      if (b.serves != nullptr && b.serves()) return &b;
    }
    return nullptr;
  }();
  return chosen;
}

}  // namespace tapestra::widget
