#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/system/ColorScheme.h"

namespace tapestra {

// The desktop's mode as Windows tells it: AppsUseLightTheme under the user's Personalize key,
// read at the start and again at every WM_SETTINGCHANGE that names "ImmersiveColorSet" (the
// broadcast of a mode switch). As with the power broadcasts, only top-level windows hear it, so
// a hidden one of our own does; its messages come with the thread's message loop.
class WindowsColorScheme final : public ColorScheme {
 public:
  // appsUseLightTheme reads the value now (nothing when it is not there: light): the
  // registry's by default, a script in tests.
  explicit WindowsColorScheme(
      std::function<std::optional<std::uint32_t>()> appsUseLightTheme = SystemAppsUseLightTheme);
  ~WindowsColorScheme() override;
  WindowsColorScheme(const WindowsColorScheme&) = delete;
  WindowsColorScheme& operator=(const WindowsColorScheme&) = delete;

  bool Dark() const override { return dark_; }
  // The window the broadcasts reach; null when it could not be made (then the mode read at the
  // start stays).
  HWND window() const { return window_; }

  static std::optional<std::uint32_t> SystemAppsUseLightTheme();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void read();

  std::function<std::optional<std::uint32_t>()> appsUseLightTheme_;
  bool dark_ = false;
  HWND window_ = nullptr;
};

}  // namespace tapestra
