#pragma once

#include <functional>

namespace tapestra {

// A hidden top-level window of the program's own class, through which a program without a
// console hears that the session ends: Windows asks every top-level window first
// (WM_QUERYENDSESSION), then tells it whether the session really ends (WM_ENDSESSION). The
// installer asks a running copy to end through the same window (WM_CLOSE), found by its class.
class SessionEndWindow {
 public:
  static constexpr wchar_t kClassName[] = L"TapestraSession";

  struct Handlers {
    // The session may end: save everything, and go on running, since a log-off can still be
    // cancelled by another program.
    std::function<void()> save;
    // The session ends (or the installer asks us to end): the normal exit, done before this
    // returns, as the system may end the process as soon as the message is answered.
    std::function<void()> end;
    // The end was cancelled after all: the session goes on.
    std::function<void()> resumed;
  };

  explicit SessionEndWindow(Handlers handlers);
  ~SessionEndWindow();
  SessionEndWindow(const SessionEndWindow&) = delete;
  SessionEndWindow& operator=(const SessionEndWindow&) = delete;

  // The window's handle (an HWND), null when it could not be made.
  void* window() const { return window_; }

 private:
  friend struct SessionEndMessages;

  Handlers handlers_;
  void* window_ = nullptr;
  bool ended_ = false;
};

}  // namespace tapestra
