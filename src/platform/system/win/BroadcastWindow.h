#pragma once

#include <windows.h>

namespace tapestra {

// A top-level window that is never shown, made to hear what Windows broadcasts to top-level
// windows only (a message-only window never hears WM_POWERBROADCAST or WM_SETTINGCHANGE). Its
// messages come with the thread's message loop. A tool window, so it appears in no task bar or
// window switcher. Null when it could not be made.
HWND CreateBroadcastWindow(const wchar_t* className, WNDPROC procedure, void* owner);

// For the window's procedure: the owner given at creation (kept at WM_NCCREATE); null for the
// messages that come before.
void* BroadcastWindowOwner(HWND window, UINT message, LPARAM lParam);

}  // namespace tapestra
