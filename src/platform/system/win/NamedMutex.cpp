#include "platform/system/win/NamedMutex.h"

#include <windows.h>

#include "platform/system/win/WideText.h"

namespace tapestra {

NamedMutex::NamedMutex(const std::string& name) : name_(name) {}

NamedMutex::~NamedMutex() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool NamedMutex::acquire() {
  if (handle_ != nullptr) return true;
  // Opening an existing mutex succeeds too; only ERROR_ALREADY_EXISTS tells that someone
  // else made it.
  const HANDLE h = CreateMutexW(nullptr, TRUE, Widen(name_).c_str());
  if (h == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return false;
  }
  handle_ = h;
  return true;
}

}  // namespace tapestra
