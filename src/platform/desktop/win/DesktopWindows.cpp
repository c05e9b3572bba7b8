#include "platform/desktop/win/DesktopWindows.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/system/win/WideText.h"

namespace tapestra {

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kColorsKey[] = L"Control Panel\\Colors";

// An open registry key, closed when it goes out of scope.
class RegistryKey {
 public:
  // Opens the key under the current user, creating it when create is set.
  RegistryKey(const wchar_t* path, bool create) {
    const LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key_, nullptr)
                           : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key_);
    if (rc != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool open() const { return key_ != nullptr; }
  bool setString(const wchar_t* name, const std::string& value) {
    const std::wstring wide = Widen(value);
    const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
    return open() &&
           RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          bytes) == ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
};

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  Monitor m;
  m.name = Narrow(info.szDevice, wcsnlen(info.szDevice, CCHDEVICENAME));
  m.geometry = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  // The process is not told the monitors' scale, so it sees physical pixels.
  m.pixels = {m.geometry.width, m.geometry.height};
  m.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  reinterpret_cast<std::vector<Monitor>*>(list)->push_back(m);
  return TRUE;
}

class WindowsDesktop : public Desktop {
 public:
  // SPI_SETDESKWALLPAPER sets one picture for every monitor.
  bool showsPicturePerMonitor() const override { return false; }

 protected:
  std::vector<Monitor> readMonitors() override {
    std::vector<Monitor> list;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    if (list.empty()) {
      // No monitor enumeration (a service session): the primary screen's size.
      const ScreenSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      if (screen.width > 0 && screen.height > 0) list.push_back(WholeScreenMonitor(screen));
    }
    return list;
  }

 public:
  // Written in this order, the origin after the style, as the desktop reads them.
  bool setPlacement(int wallpaperStyle, int tileWallpaper, int originX, int originY) override {
    RegistryKey key(kDesktopKey, true);
    bool ok = key.setString(L"WallpaperStyle", std::to_string(wallpaperStyle));
    ok = key.setString(L"TileWallpaper", std::to_string(tileWallpaper)) && ok;
    ok = key.setString(L"WallpaperOriginX", std::to_string(originX)) && ok;
    ok = key.setString(L"WallpaperOriginY", std::to_string(originY)) && ok;
    return ok;
  }

  // SPIF_UPDATEINIFILE stores the file in the user's profile (the "Wallpaper" value);
  // SPIF_SENDCHANGE tells the running programs, the shell among them.
  bool setWallpaper(const std::string& path) override {
    std::wstring wide = Widen(path);
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, wide.data(),
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != 0;
  }

  // The stored file is emptied only where the key already exists; then the desktop is told
  // to show no picture.
  bool clearWallpaper() override {
    RegistryKey key(kDesktopKey, false);
    if (key.open()) key.setString(L"Wallpaper", "");
    wchar_t none[] = L"";
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, none, SPIF_SENDCHANGE) != 0;
  }

  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string&) override {
    const MonitorWallpaper* shown = nullptr;
    for (const MonitorWallpaper& w : wallpapers) {
      if (shown == nullptr || w.monitor.primary) shown = &w;
    }
    if (shown == nullptr) return false;
    setBackgroundColor(shown->background);
    setPlacement(shown->wallpaperStyle, shown->tileWallpaper, 0, 0);
    return shown->file.empty() ? clearWallpaper() : setWallpaper(shown->file);
  }

  TColor backgroundColor() override {
    return static_cast<TColor>(GetSysColor(COLOR_BACKGROUND) & 0xFFFFFF);
  }

  // SetSysColors lasts for the session only; the "Background" value ("R G B") is what the
  // next logon starts from.
  bool setBackgroundColor(TColor color) override {
    const INT element = COLOR_BACKGROUND;
    const COLORREF rgb = static_cast<COLORREF>(color & 0xFFFFFF);
    const bool set = SetSysColors(1, &element, &rgb) != 0;
    RegistryKey key(kColorsKey, true);
    const std::string value = std::to_string(RedOf(color)) + ' ' + std::to_string(GreenOf(color)) +
                              ' ' + std::to_string(BlueOf(color));
    const bool stored = key.setString(L"Background", value);
    return set && stored;
  }
};

}  // namespace

std::unique_ptr<Desktop> CreateWindowsDesktop() {
  return std::make_unique<WindowsDesktop>();
}

}  // namespace tapestra
