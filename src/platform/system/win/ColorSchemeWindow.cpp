#include "platform/system/win/ColorSchemeWindow.h"

#include <memory>
#include <utility>

#include "platform/system/win/BroadcastWindow.h"

namespace tapestra {

namespace {

constexpr wchar_t kClassName[] = L"TapestraColorScheme";
constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// WM_SETTINGCHANGE's lParam names the area that changed, or is null.
bool NamesColorSet(LPARAM lParam) {
  const auto* area = reinterpret_cast<const wchar_t*>(lParam);
  return area != nullptr && lstrcmpiW(area, L"ImmersiveColorSet") == 0;
}

}  // namespace

std::optional<std::uint32_t> WindowsColorScheme::SystemAppsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                   &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

WindowsColorScheme::WindowsColorScheme(
    std::function<std::optional<std::uint32_t>()> appsUseLightTheme)
    : appsUseLightTheme_(std::move(appsUseLightTheme)) {
  read();
  window_ = CreateBroadcastWindow(kClassName, Procedure, this);
}

WindowsColorScheme::~WindowsColorScheme() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void WindowsColorScheme::read() {
  const auto value = appsUseLightTheme_();
  dark_ = value && DarkFromAppsUseLightTheme(*value);
}

LRESULT CALLBACK WindowsColorScheme::Procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  auto* scheme = static_cast<WindowsColorScheme*>(BroadcastWindowOwner(window, message, lParam));
  if (message == WM_SETTINGCHANGE && NamesColorSet(lParam)) {
    if (scheme != nullptr) scheme->read();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<ColorScheme> CreateDesktopColorScheme() {
  return std::make_unique<WindowsColorScheme>();
}

}  // namespace tapestra
