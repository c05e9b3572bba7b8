#include "platform/desktop/win/DesktopWindows.h"

#include <windows.h>

#include <map>
#include <string>
#include <utility>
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

// The monitor's DPI for a per-monitor aware program (shcore.dll, Windows 8.1 and later, looked up
// at run time so the program still starts before that); else the system's one DPI.
unsigned MonitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;
  static const GetDpiForMonitorFn getDpi = []() -> GetDpiForMonitorFn {
    const HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr) return nullptr;
    return reinterpret_cast<GetDpiForMonitorFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  UINT x = 0, y = 0;
  if (getDpi != nullptr && SUCCEEDED(getDpi(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
  const HDC screen = GetDC(nullptr);
  const int system = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return system > 0 ? static_cast<unsigned>(system) : 0;
}

struct FoundMonitors {
  std::vector<Monitor> monitors;
  std::map<std::string, std::string> devicePaths;
};

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM found) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  DisplayReport report;
  report.name = Narrow(info.szDevice, wcsnlen(info.szDevice, CCHDEVICENAME));
  report.rect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  report.dpi = MonitorDpi(handle);
  report.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
      (mode.dmFields & DM_DISPLAYORIENTATION) != 0) {
    report.orientation = static_cast<int>(mode.dmDisplayOrientation);
  }
  auto& list = *reinterpret_cast<FoundMonitors*>(found);
  // The monitor's device path, the name the per-monitor wallpaper interface knows it by.
  DISPLAY_DEVICEW device{};
  device.cb = sizeof device;
  if (EnumDisplayDevicesW(info.szDevice, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) {
    list.devicePaths[report.name] = Narrow(device.DeviceID, wcsnlen(device.DeviceID, 128));
  }
  list.monitors.push_back(MonitorFromDisplay(report));
  return TRUE;
}

// Windows knows span as 22; 18, which the composer's span style carries, is no value of its.
constexpr int kSpanStyle = 22;
constexpr int kComposerSpanStyle = 18;

class WindowsDesktop : public Desktop {
 public:
  explicit WindowsDesktop(WindowsDesktopParts parts) : parts_(std::move(parts)) {}

  // Through the per-monitor interface, or else spanned (22, which every Windows Qt runs on
  // knows): either way each monitor shows its own picture, once there is a painter for them.
  bool showsPicturePerMonitor() const override { return parts_.pictures != nullptr; }

 protected:
  std::vector<Monitor> readMonitors() override {
    FoundMonitors found;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
    if (found.monitors.empty()) {
      // No monitor enumeration (a service session): the primary screen's size.
      const ScreenSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      if (screen.width > 0 && screen.height > 0)
        found.monitors.push_back(WholeScreenMonitor(screen));
    }
    devicePaths_ = std::move(found.devicePaths);
    return found.monitors;
  }

 public:
  // Written in this order, the origin after the style, as the desktop reads them.
  bool setPlacement(int wallpaperStyle, int tileWallpaper, int originX, int originY) override {
    if (wallpaperStyle == kComposerSpanStyle) wallpaperStyle = kSpanStyle;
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
                            const std::string& spanFile) override {
    const MonitorWallpaper* primary = nullptr;
    for (const MonitorWallpaper& w : wallpapers) {
      if (primary == nullptr || w.monitor.primary) primary = &w;
    }
    if (primary == nullptr) return false;
    setBackgroundColor(primary->background);
    if (parts_.pictures == nullptr) {
      setPlacement(primary->wallpaperStyle, primary->tileWallpaper, 0, 0);
      return primary->file.empty() ? clearWallpaper() : setWallpaper(primary->file);
    }
    monitors();  // the device paths are read with the monitors
    if (const auto api = openPerMonitor();
        api != nullptr && SetPicturePerMonitor(*api, *parts_.pictures, wallpapers, devicePaths_)) {
      return true;
    }
    // Spanned, Windows fills the monitors' bounding box with the picture: one of exactly the
    // box's size is shown pixel for pixel, each monitor's share on it.
    if (!parts_.pictures->spanPicture(wallpapers, primary->background, spanFile)) {
      return refuse("picture-write", "データフォルダーに壁紙の画像を書き込めません");
    }
    return setPlacement(kSpanStyle, 0, 0, 0) && setWallpaper(spanFile);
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

 private:
  std::unique_ptr<MonitorWallpaperApi> openPerMonitor() const {
    return parts_.openPerMonitor ? parts_.openPerMonitor() : nullptr;
  }

  WindowsDesktopParts parts_;
  std::map<std::string, std::string> devicePaths_;
};

}  // namespace

std::unique_ptr<Desktop> CreateWindowsDesktop(WindowsDesktopParts parts) {
  return std::make_unique<WindowsDesktop>(std::move(parts));
}

}  // namespace tapestra
