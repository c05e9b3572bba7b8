#include "platform/system/win/PowerBroadcast.h"

#include <memory>
#include <utility>

namespace tapestra {

namespace {

constexpr wchar_t kClassName[] = L"TapestraPowerBroadcast";

}  // namespace

bool OnBatteryFromAcLineStatus(BYTE acLineStatus) {
  return acLineStatus == 0;
}

BYTE WindowsPowerSource::SystemAcLineStatus() {
  SYSTEM_POWER_STATUS status{};
  if (!GetSystemPowerStatus(&status)) return 255;
  return status.ACLineStatus;
}

WindowsPowerSource::WindowsPowerSource(std::function<BYTE()> acLineStatus)
    : acLineStatus_(std::move(acLineStatus)) {
  read();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  // Registered by the first source; later ones find the class there.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  // Never shown, and a tool window, so it appears in no task bar or window switcher.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, instance, this);
}

WindowsPowerSource::~WindowsPowerSource() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK WindowsPowerSource::Procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_POWERBROADCAST) {
    // Every kind is a moment to look again: a switch to or from the battery, a resume.
    if (auto* source =
            reinterpret_cast<WindowsPowerSource*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      source->read();
    }
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<PowerSource> CreateSystemPowerSource() {
  return std::make_unique<WindowsPowerSource>();
}

}  // namespace tapestra
