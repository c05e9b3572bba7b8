#include "platform/system/win/PowerBroadcast.h"

#include <memory>
#include <utility>

#include "platform/system/win/BroadcastWindow.h"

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
  window_ = CreateBroadcastWindow(kClassName, Procedure, this);
}

WindowsPowerSource::~WindowsPowerSource() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK WindowsPowerSource::Procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  auto* source = static_cast<WindowsPowerSource*>(BroadcastWindowOwner(window, message, lParam));
  if (message == WM_POWERBROADCAST) {
    // Every kind is a moment to look again: a switch to or from the battery, a resume.
    if (source != nullptr) source->read();
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<PowerSource> CreateSystemPowerSource() {
  return std::make_unique<WindowsPowerSource>();
}

}  // namespace tapestra
