// One process per user session on Windows: a named mutex, and beside it a named event that a
// later start sets to ask the holder to show its commands. Both live in the session's own
// namespace, so other users' sessions keep their own copy.

#include "platform/system/SingleInstance.h"

#include <windows.h>

#include <QWinEventNotifier>
#include <iostream>

#include "platform/system/win/NamedMutex.h"
#include "platform/system/win/WideText.h"

namespace tapestra {
namespace {

// A holder that is still starting has not made its event yet: a later start tries again for
// about a second.
constexpr int kAttempts = 10;
constexpr DWORD kAttemptPauseMs = 100;

}  // namespace

struct SingleInstance::Holder {
  explicit Holder(const std::string& name)
      : mutex(name), eventName(L"Local\\" + Widen(name) + L"-show-commands") {}
  ~Holder() {
    notifier.reset();
    if (event != nullptr) CloseHandle(event);
  }
  NamedMutex mutex;
  std::wstring eventName;
  HANDLE event = nullptr;
  std::unique_ptr<QWinEventNotifier> notifier;
};

SingleInstance::SingleInstance(const std::string& name) : holder_(std::make_unique<Holder>(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  return holder_->mutex.acquire();
}

bool SingleInstance::listen(std::function<void()> secondStart) {
  // Auto-reset: each request is one signal, consumed by the wait that reports it.
  holder_->event = CreateEventW(nullptr, FALSE, FALSE, holder_->eventName.c_str());
  if (holder_->event == nullptr) {
    std::cerr << "tapestra: cannot make the event later starts signal (error " << GetLastError()
              << "); running without it\n";
    return false;
  }
  holder_->notifier = std::make_unique<QWinEventNotifier>(holder_->event);
  QObject::connect(holder_->notifier.get(), &QWinEventNotifier::activated, holder_->notifier.get(),
                   [secondStart = std::move(secondStart)] {
                     if (secondStart) secondStart();
                   });
  return true;
}

bool SingleInstance::askHolder(const std::string&) {
  // Windows lets the program that was started last bring its windows forward; no token.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, holder_->eventName.c_str());
    if (event != nullptr) {
      const bool set = SetEvent(event) != 0;
      CloseHandle(event);
      return set;
    }
    Sleep(kAttemptPauseMs);
  }
  return false;
}

}  // namespace tapestra
