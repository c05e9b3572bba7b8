#include "platform/system/win/PipeChannel.h"

#include <windows.h>

#include <algorithm>

#include "platform/system/RemoteMessages.h"
#include "platform/system/win/WideText.h"

namespace tapestra {
namespace {

constexpr DWORD kBufferSize = 64 * 1024;
// A client sends its line as soon as it is connected; one that keeps us waiting longer is not
// one of ours.
constexpr DWORD kRequestWaitMs = 2000;
constexpr DWORD kWriteWaitMs = 2000;

enum class Io { Done, EndOfPipe, Failed };

// One overlapped read or write of at most size bytes, waited for at most waitMs; an operation
// that does not finish in time is cancelled and waited out, so its OVERLAPPED may go.
Io Transfer(HANDLE pipe, HANDLE event, bool write, char* data, DWORD size, DWORD waitMs,
            DWORD& done) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  ResetEvent(event);
  done = 0;
  const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ReadFile(pipe, data, size, nullptr, &overlapped);
  if (!started) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return Io::EndOfPipe;
    if (error != ERROR_IO_PENDING) return Io::Failed;
    if (WaitForSingleObject(event, waitMs) != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &overlapped);
      GetOverlappedResult(pipe, &overlapped, &done, TRUE);
      return Io::Failed;
    }
  }
  if (GetOverlappedResult(pipe, &overlapped, &done, FALSE)) return Io::Done;
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? Io::EndOfPipe
                                                                         : Io::Failed;
}

bool WriteAll(HANDLE pipe, HANDLE event, const std::string& bytes) {
  std::string copy = bytes;
  std::size_t sent = 0;
  while (sent < copy.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(copy.size() - sent, kBufferSize));
    DWORD done = 0;
    if (Transfer(pipe, event, true, copy.data() + sent, chunk, kWriteWaitMs, done) != Io::Done ||
        done == 0)
      return false;
    sent += done;
  }
  return true;
}

DWORD Remaining(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// Both of a client's handles, closed however the exchange ends.
struct ClientHandles {
  ~ClientHandles() {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    if (event != nullptr) CloseHandle(event);
  }
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
};

}  // namespace

struct PipeListener::Connection {
  OVERLAPPED overlapped{};
};

std::wstring PipeName(const std::string& name) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + Widen(name) + L"-" + std::to_wstring(session);
}

PipeListener::PipeListener(std::wstring name)
    : name_(std::move(name)), connection_(std::make_unique<Connection>()) {}

PipeListener::~PipeListener() {
  if (pipe_ != nullptr) {
    if (connecting_) {
      // The system writes into the OVERLAPPED until the connection is called off.
      DWORD ignored = 0;
      CancelIoEx(pipe_, &connection_->overlapped);
      GetOverlappedResult(pipe_, &connection_->overlapped, &ignored, TRUE);
    }
    CloseHandle(pipe_);
  }
  if (event_ != nullptr) CloseHandle(event_);
  if (ioEvent_ != nullptr) CloseHandle(ioEvent_);
}

bool PipeListener::open() {
  event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ioEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event_ != nullptr && ioEvent_ != nullptr && listen(true);
}

bool PipeListener::listen(bool first) {
  const DWORD openMode =
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  const HANDLE pipe = CreateNamedPipeW(
      name_.c_str(), openMode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  // The instance of the last client is closed only now that the next one exists, so the name
  // never goes away in between. Closing, unlike disconnecting, leaves the answer in the pipe
  // for the client to read.
  if (pipe_ != nullptr) CloseHandle(pipe_);
  pipe_ = pipe;
  connection_->overlapped = {};
  connection_->overlapped.hEvent = event_;
  ResetEvent(event_);
  clientWaiting_ = false;
  if (!ConnectNamedPipe(pipe_, &connection_->overlapped)) {
    switch (GetLastError()) {
      case ERROR_IO_PENDING:
        connecting_ = true;
        return true;
      case ERROR_PIPE_CONNECTED:  // a client came between making the pipe and asking for one
        break;
      default:
        return false;
    }
  }
  clientWaiting_ = true;
  SetEvent(event_);
  return true;
}

void PipeListener::serve(const std::function<std::string(const std::string& line)>& answer) {
  bool connected = clientWaiting_;
  if (connecting_) {
    DWORD ignored = 0;
    connected = GetOverlappedResult(pipe_, &connection_->overlapped, &ignored, FALSE) != 0;
    connecting_ = false;
  }
  if (connected) {
    if (const std::optional<std::string> line = readLine())
      WriteAll(pipe_, ioEvent_, answer(*line));
  }
  listen(false);
}

std::optional<std::string> PipeListener::readLine() {
  std::string received;
  const ULONGLONG deadline = GetTickCount64() + kRequestWaitMs;
  char buffer[4096];
  while (received.find('\n') == std::string::npos) {
    if (received.size() > kMaxRequestLine) return std::nullopt;
    DWORD got = 0;
    if (Transfer(pipe_, ioEvent_, false, buffer, sizeof buffer, Remaining(deadline), got) !=
            Io::Done ||
        got == 0)
      return std::nullopt;
    received.append(buffer, got);
  }
  const std::size_t end = received.find('\n');
  if (end > kMaxRequestLine) return std::nullopt;
  return received.substr(0, end);
}

std::optional<std::string> AskOverPipe(const std::wstring& name, const std::string& line,
                                       unsigned long patienceMs, unsigned long answerMs) {
  ClientHandles client;
  const ULONGLONG patience = GetTickCount64() + patienceMs;
  for (;;) {
    client.pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (client.pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    const DWORD left = Remaining(patience);
    if (left == 0) return std::nullopt;
    // Busy: the holder is serving someone else. Not found: it has not made its pipe yet.
    if (error == ERROR_PIPE_BUSY) {
      WaitNamedPipeW(name.c_str(), std::min<DWORD>(left, 200));
    } else {
      Sleep(std::min<DWORD>(left, 100));
    }
  }
  client.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (client.event == nullptr || !WriteAll(client.pipe, client.event, line)) return std::nullopt;

  std::string answer;
  const ULONGLONG deadline = GetTickCount64() + answerMs;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    switch (Transfer(client.pipe, client.event, false, buffer, sizeof buffer, Remaining(deadline),
                     got)) {
      case Io::EndOfPipe:
        return answer;
      case Io::Failed:
        return std::nullopt;
      case Io::Done:
        answer.append(buffer, got);
        if (answer.size() > kMaxAnswer) return std::nullopt;
        break;
    }
  }
}

}  // namespace tapestra
