// Stands in for tapestra.exe in the build without Qt: one copy per session, a window of the
// program's session-end class, and the end the program makes when that window asks for it. The
// installer's tests install it, start it and expect the installer to end it before it replaces
// the files.
#include <windows.h>

#include "platform/system/win/NamedMutex.h"
#include "platform/system/win/SessionEndWindow.h"

int main() {
  tapestra::NamedMutex instance("8E3F1C2A-5B7D-4E9A-9C61-2F4B8D0A7E35");
  if (!instance.acquire()) return 0;
  tapestra::SessionEndWindow session({{}, [] { PostQuitMessage(0); }, {}});
  if (session.window() == nullptr) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
