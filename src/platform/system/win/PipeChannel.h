#pragma once

// The single-instance channel on Windows: a named pipe of the user's session, over which a
// later start sends one request line and reads one answer. The holder's end waits for clients
// without a thread: its event is signalled when one has connected, and the holder's event loop
// (or a test) then serves it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tapestra {

// "\\.\pipe\<name>-<session id>": pipes have no per-session namespace of their own.
std::wstring PipeName(const std::string& name);

class PipeListener {
 public:
  explicit PipeListener(std::wstring name);
  ~PipeListener();
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  // Makes the pipe and waits for the first client. False when it cannot be made, or another
  // process made it first.
  bool open();
  // A manual-reset event (a HANDLE), signalled when a client has connected.
  void* connectedEvent() const { return event_; }
  // After the event: reads the client's request line (it has a moment to send it), hands the
  // line without its line feed to answer, sends back what answer returns, and waits for the
  // next client. A client that sends no line in time, or too long a one, gets no answer.
  void serve(const std::function<std::string(const std::string& line)>& answer);

 private:
  bool listen(bool first);
  std::optional<std::string> readLine();
  void write(const std::string& bytes);

  std::wstring name_;
  void* pipe_ = nullptr;
  bool connecting_ = false;     // a connection is pending on pipe_
  bool clientWaiting_ = false;  // a client came before we asked for one
  void* event_ = nullptr;
  void* ioEvent_ = nullptr;
  // The OVERLAPPED of the pending connection, kept in place while the system may write to it.
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// A later start's end: connects (trying for patienceMs, since a holder that is starting may
// not have made its pipe yet), sends line, reads until the holder hangs up (waiting at most
// answerMs). Nothing when no holder could be reached or the answer did not come in time.
std::optional<std::string> AskOverPipe(const std::wstring& name, const std::string& line,
                                       unsigned long patienceMs, unsigned long answerMs);

}  // namespace tapestra
