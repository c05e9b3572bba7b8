// Speaks to a running Tapestra through its session-end window, as Windows and the installer do:
//   session_probe running            status 0 while such a window exists
//   session_probe cancelled-logoff   asks whether the session may end, then says it does not
//   session_probe logoff             asks, then ends the session for it
//   session_probe close              the installer's request to end
// Status 1 when no window was found, 2 on a wrong argument.
#include <windows.h>

#include <cstring>

#include "platform/system/win/SessionEndWindow.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const HWND window = FindWindowW(tapestra::SessionEndWindow::kClassName, nullptr);
  if (window == nullptr) return 1;
  const char* what = argv[1];
  if (std::strcmp(what, "running") == 0) return 0;
  DWORD_PTR answer = 0;
  const auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 20000, &answer);
  };
  if (std::strcmp(what, "cancelled-logoff") == 0) {
    send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    send(WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  } else if (std::strcmp(what, "logoff") == 0) {
    send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    send(WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  } else if (std::strcmp(what, "close") == 0) {
    send(WM_CLOSE, 0, 0);
  } else {
    return 2;
  }
  return 0;
}
