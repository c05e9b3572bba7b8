#include "platform/system/ChildProcess.h"

#include <windows.h>

#include "platform/system/win/WideText.h"

namespace tapestra {
namespace {

class WindowsProgram final : public RunningProgram {
 public:
  explicit WindowsProgram(HANDLE process) : process_(process) {}
  ~WindowsProgram() override { CloseHandle(process_); }
  WindowsProgram(const WindowsProgram&) = delete;
  WindowsProgram& operator=(const WindowsProgram&) = delete;

  State poll() override {
    if (state_ != State::Running || WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
      return state_;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    state_ = code == 0 ? State::Succeeded : State::Failed;
    how_ = "status " + std::to_string(code);
    return state_;
  }
  std::string howItEnded() const override { return how_; }

 private:
  HANDLE process_;
  State state_ = State::Running;
  std::string how_;
};

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Narrow(text, length) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

std::unique_ptr<RunningProgram> StartNamedProgram(const std::vector<std::string>& args,
                                                  bool keepStandardError, std::string* why) {
  std::wstring line = Widen(WindowsCommandLine(args));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // A console of its own, never shown: the program's output goes nowhere, and a console
  // program does not fail on its first write. There is no console of ours worth sharing, so
  // keepStandardError changes nothing here.
  (void)keepStandardError;
  const DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &started)) {
    if (why != nullptr) *why = SystemMessage(GetLastError());
    return nullptr;
  }
  CloseHandle(started.hThread);
  return std::make_unique<WindowsProgram>(started.hProcess);
}

std::string OwnExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return Narrow(path.data(), length);
    path.resize(path.size() * 2);
  }
}

}  // namespace tapestra
