// One process per user session on Windows: a named mutex, and beside it a named pipe over which
// a later start sends its request and reads the answer. Both belong to the user's session, so
// other users' sessions keep their own copy.

#include "platform/system/SingleInstance.h"

#include <windows.h>

#include <QWinEventNotifier>
#include <iostream>

#include "platform/system/win/NamedMutex.h"
#include "platform/system/win/PipeChannel.h"

namespace tapestra {

struct SingleInstance::Holder {
  explicit Holder(const std::string& name) : mutex(name), pipeName(PipeName(name)) {}
  ~Holder() {
    notifier.reset();
    listener.reset();
  }
  NamedMutex mutex;
  std::wstring pipeName;
  std::unique_ptr<PipeListener> listener;
  std::unique_ptr<QWinEventNotifier> notifier;
};

SingleInstance::SingleInstance(const std::string& name) : holder_(std::make_unique<Holder>(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  return holder_->mutex.acquire();
}

bool SingleInstance::listen(Handler handle) {
  holder_->listener = std::make_unique<PipeListener>(holder_->pipeName);
  if (!holder_->listener->open()) {
    std::cerr << "tapestra: cannot make the pipe later starts ask over (error " << GetLastError()
              << "); a later start cannot reach this one\n";
    holder_->listener.reset();
    return false;
  }
  PipeListener* listener = holder_->listener.get();
  holder_->notifier =
      std::make_unique<QWinEventNotifier>(static_cast<HANDLE>(listener->connectedEvent()));
  QObject::connect(
      holder_->notifier.get(), &QWinEventNotifier::activated, holder_->notifier.get(),
      [listener, handle = std::move(handle)] {
        listener->serve([&handle](const std::string& line) {
          const std::optional<RemoteRequest> request = ParseRequestLine(line);
          return FormatAnswer(request ? handle(*request)
                                      : RemoteAnswer{false, "not a request Tapestra knows"});
        });
      });
  return true;
}

std::optional<RemoteAnswer> SingleInstance::ask(const RemoteRequest& request,
                                                std::chrono::milliseconds patience) {
  // Windows lets the program that was started last bring its windows forward; no token.
  const std::optional<std::string> bytes = AskOverPipe(
      holder_->pipeName, FormatRequestLine(request), static_cast<unsigned long>(patience.count()),
      static_cast<unsigned long>(kAnswerWait.count()));
  if (!bytes) return std::nullopt;
  return ParseAnswer(*bytes);
}

}  // namespace tapestra
