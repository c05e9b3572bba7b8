#include "platform/system/CallerConsole.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace tapestra {

namespace {

bool Usable(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

void UseCallersConsole() {
  if (Usable(STD_OUTPUT_HANDLE) && Usable(STD_ERROR_HANDLE)) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!Usable(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
  if (!Usable(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
  std::cout.clear();
  std::cerr.clear();
}

}  // namespace tapestra
