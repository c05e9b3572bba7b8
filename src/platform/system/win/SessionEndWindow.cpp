#include "platform/system/win/SessionEndWindow.h"

#include <windows.h>

#include <utility>

namespace tapestra {

struct SessionEndMessages {
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SessionEndWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
      case WM_QUERYENDSESSION:
        if (self->handlers_.save) self->handlers_.save();
        return TRUE;
      case WM_ENDSESSION:
        // FALSE: someone cancelled the log-off; we saved at the question and simply go on.
        if (wParam != FALSE) {
          End(*self);
        } else if (self->handlers_.resumed) {
          self->handlers_.resumed();
        }
        return 0;
      case WM_CLOSE:
        End(*self);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  static void End(SessionEndWindow& self) {
    if (self.ended_) return;
    self.ended_ = true;
    if (self.handlers_.end) self.handlers_.end();
  }
};

namespace {

bool RegisterSessionClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SessionEndMessages::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = SessionEndWindow::kClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

}  // namespace

SessionEndWindow::SessionEndWindow(Handlers handlers) : handlers_(std::move(handlers)) {
  if (!RegisterSessionClass()) return;
  // Top-level and never shown: a message-only window would not be asked about the session's
  // end, which goes to top-level windows only.
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Tapestra", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) return;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = hwnd;
}

SessionEndWindow::~SessionEndWindow() {
  if (window_ == nullptr) return;
  HWND hwnd = static_cast<HWND>(window_);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}

}  // namespace tapestra
