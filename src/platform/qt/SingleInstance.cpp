#include "platform/system/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <iostream>
#include <optional>
#include <string_view>

#include "platform/system/InstanceRequest.h"

namespace tapestra {
namespace {

// A holder that is still starting has not opened its socket yet: a second start tries again
// for about a second, so a quick double start from a launcher is not lost.
constexpr int kAttempts = 10;
constexpr int kAttemptPauseMs = 100;
constexpr int kSocketWaitMs = 1000;
constexpr auto kMaxRequest = static_cast<qint64>(kMaxInstanceRequest);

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

bool SingleInstance::listen(std::function<void()> secondStart) {
  const QString path = QString::fromStdString(holder_->socketPath);
  holder_->server = std::make_unique<QLocalServer>();
  holder_->server->setSocketOptions(QLocalServer::UserAccessOption);
  // Whoever holds the lock owns the socket: one left by a crashed holder is only in the way.
  QLocalServer::removeServer(path);
  if (!holder_->server->listen(path)) {
    std::cerr << "tapestra: cannot listen on " << holder_->socketPath << " ("
              << holder_->server->errorString().toStdString()
              << "); a second start cannot show the commands\n";
    holder_->server.reset();
    return false;
  }
  QLocalServer* server = holder_->server.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, secondStart] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, secondStart] {
        // A request is one short line; a peer that sends more without one is dropped.
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kMaxRequest) socket->disconnectFromServer();
          return;
        }
        const QByteArray line = socket->readLine(kMaxRequest);
        const std::optional<std::string> token =
            InstanceRequestToken(std::string_view(line.constData(), line.size()));
        socket->disconnectFromServer();
        if (!token) return;
        // The launcher let the second start bring a window to the front; Qt's Wayland
        // platform takes the token from here when the commands window is activated.
        if (!token->empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(*token));
        secondStart();
      });
    }
  });
  return true;
}

bool SingleInstance::askHolder(const std::string& activationToken) {
  const QByteArray request = QByteArray::fromStdString(InstanceRequestLine(activationToken));

  const QString path = QString::fromStdString(holder_->socketPath);
  QLocalSocket socket;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) QThread::msleep(kAttemptPauseMs);
    socket.connectToServer(path);
    if (!socket.waitForConnected(kSocketWaitMs)) continue;
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(kSocketWaitMs);
    socket.disconnectFromServer();
    return sent;
  }
  return false;
}

}  // namespace tapestra
