#include "platform/system/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <iostream>

namespace tapestra {
namespace {

constexpr int kAttemptPauseMs = 100;
constexpr int kSocketWaitMs = 1000;

// The request on the socket, once its whole line has come; a peer that sends more than a line
// without a line feed is hung up on.
void ServeRequest(QLocalSocket* socket, const SingleInstance::Handler& handle) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > static_cast<qint64>(kMaxRequestLine) + 1)
      socket->disconnectFromServer();
    return;
  }
  QByteArray line = socket->readLine(static_cast<qint64>(kMaxRequestLine) + 2);
  line.chop(1);
  const std::optional<RemoteRequest> request =
      ParseRequestLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
  RemoteAnswer answer{false, "not a request Tapestra knows"};
  if (request) {
    // The launcher let the second start bring a window to the front; Qt's Wayland platform
    // takes the token from here when the commands window is activated.
    if (!request->token.empty()) qputenv("XDG_ACTIVATION_TOKEN", request->token.c_str());
    answer = handle(*request);
  }
  socket->write(QByteArray::fromStdString(FormatAnswer(answer)));
  // Written at once: after --quit the event loop ends before it would get to it.
  socket->flush();
  if (socket->bytesToWrite() > 0) socket->waitForBytesWritten(kSocketWaitMs);
  socket->disconnectFromServer();
}

}  // namespace

struct SingleInstance::Holder {
  std::unique_ptr<QLockFile> lock;
  std::string socketPath;
  std::unique_ptr<QLocalServer> server;
};

SingleInstance::SingleInstance(const std::string& name) : holder_(std::make_unique<Holder>()) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  const QString base = dir + QLatin1Char('/') + QString::fromStdString(name);
  holder_->lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
  // A lock left by a crashed process is taken over: QLockFile checks the owner's pid.
  holder_->lock->setStaleLockTime(0);
  holder_->socketPath = (base + QStringLiteral(".socket")).toStdString();
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  if (holder_->lock->tryLock(0)) return true;
  if (holder_->lock->error() == QLockFile::LockFailedError) return false;
  // The lock could not even be made (no permission, no such folder): that is no second copy,
  // so run without the guard rather than end silently.
  std::cerr << "tapestra: cannot create the single-instance lock "
            << holder_->lock->fileName().toStdString() << "; running without it\n";
  return true;
}

bool SingleInstance::listen(Handler handle) {
  const QString path = QString::fromStdString(holder_->socketPath);
  holder_->server = std::make_unique<QLocalServer>();
  holder_->server->setSocketOptions(QLocalServer::UserAccessOption);
  // Whoever holds the lock owns the socket: one left by a crashed holder is only in the way.
  QLocalServer::removeServer(path);
  if (!holder_->server->listen(path)) {
    std::cerr << "tapestra: cannot listen on " << holder_->socketPath << " ("
              << holder_->server->errorString().toStdString()
              << "); a later start cannot reach this one\n";
    holder_->server.reset();
    return false;
  }
  QLocalServer* server = holder_->server.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, handle] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket,
                       [socket, handle] { ServeRequest(socket, handle); });
    }
  });
  return true;
}

std::optional<RemoteAnswer> SingleInstance::ask(const RemoteRequest& request,
                                                std::chrono::milliseconds patience) {
  const QString path = QString::fromStdString(holder_->socketPath);
  QLocalSocket socket;
  const QDeadlineTimer reach(patience);
  for (;;) {
    socket.connectToServer(path);
    if (socket.waitForConnected(kSocketWaitMs)) break;
    if (reach.hasExpired()) return std::nullopt;
    QThread::msleep(kAttemptPauseMs);
  }
  socket.write(QByteArray::fromStdString(FormatRequestLine(request)));
  if (!socket.waitForBytesWritten(kSocketWaitMs)) return std::nullopt;

  // The answer is complete when the holder hangs up.
  QByteArray bytes;
  const QDeadlineTimer answered(kAnswerWait);
  while (socket.state() == QLocalSocket::ConnectedState && !answered.hasExpired()) {
    socket.waitForReadyRead(static_cast<int>(std::min<qint64>(answered.remainingTime(), 1000)));
    bytes += socket.readAll();
    if (bytes.size() > static_cast<qsizetype>(kMaxAnswer)) return std::nullopt;
  }
  bytes += socket.readAll();
  if (socket.state() == QLocalSocket::ConnectedState) return std::nullopt;
  return ParseAnswer(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tapestra
