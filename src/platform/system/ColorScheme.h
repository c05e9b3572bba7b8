#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tapestra {

// Whether the desktop prefers dark colours, as it tells programs, followed while it runs.
class ColorScheme {
 public:
  virtual ~ColorScheme() = default;
  // True while the desktop's mode is dark; false while it is light, has no preference, or
  // nobody tells.
  virtual bool Dark() const = 0;
};

// The desktop's answer: the settings portal's org.freedesktop.appearance color-scheme (its
// SettingChanged signal followed), or where no portal answers GNOME's color-scheme key
// (followed by `gsettings monitor`); on Windows AppsUseLightTheme, read again when a
// WM_SETTINGCHANGE says "ImmersiveColorSet". Needs the application object on Linux. Never null.
// On Linux nothing is asked or started before the first Dark(), so a user who never chooses
// groups by the desktop's mode has no `gsettings monitor` running.
std::unique_ptr<ColorScheme> CreateDesktopColorScheme();

// The values as each source gives them. The portal: 1 dark, 2 light, 0 no preference (light).
bool DarkFromPortal(std::uint32_t colorScheme);
// A line of `gsettings get` ("'prefer-dark'") or `gsettings monitor` ("color-scheme:
// 'prefer-dark'"): nothing for a line naming no value.
std::optional<bool> DarkFromGnome(const std::string& line);
// AppsUseLightTheme: 0 dark, anything else light.
bool DarkFromAppsUseLightTheme(std::uint32_t value);

}  // namespace tapestra
