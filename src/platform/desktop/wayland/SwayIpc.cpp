#include "platform/desktop/wayland/SwayIpc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/desktop/wayland/WaylandMonitors.h"

namespace tapestra {

namespace {

using Clock = std::chrono::steady_clock;

// get_outputs lists a few kilobytes per output; anything far larger is not an answer of sway's.
constexpr std::uint32_t kMaxPayload = 16 * 1024 * 1024;
// Finding the socket only connects: a live sway accepts at once.
constexpr int kProbeTimeoutMs = 500;

QJsonDocument ReadJson(std::string_view json) {
  return QJsonDocument::fromJson(
      QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
}

bool Answers(const std::string& path) {
  return !path.empty() && SwayIpc(path, kProbeTimeoutMs).connected();
}

// sway names its socket sway-ipc.<uid>.<pid>.sock; our own user's come first (a program run as
// another user in our runtime folder is rare, but its sway is still the one we see).
std::vector<std::filesystem::path> SocketsIn(const char* folder) {
  std::vector<std::filesystem::path> found;
  if (folder == nullptr || *folder == 0) return found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("sway-ipc.") && name.ends_with(".sock")) found.push_back(entry.path());
  }
  const std::string own = "sway-ipc." + std::to_string(getuid()) + ".";
  std::stable_sort(found.begin(), found.end(), [&own](const auto& a, const auto& b) {
    return a.filename().string().starts_with(own) && !b.filename().string().starts_with(own);
  });
  return found;
}

}  // namespace

std::string FindSwaySocket() {
  const char* sock = std::getenv("SWAYSOCK");
  if (sock != nullptr && Answers(sock)) return sock;
  for (const auto& path : SocketsIn(std::getenv("XDG_RUNTIME_DIR"))) {
    if (Answers(path.string())) return path.string();
  }
  return {};
}

SwayIpc::SwayIpc(const std::string& socketPath, int timeoutMs)
    : timeout_(timeoutMs), deadline_(Clock::now() + timeout_) {
  sockaddr_un address{};
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  // Non-blocking from the start: a sway whose backlog is full must not hold connect().
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) close();
}

SwayIpc::~SwayIpc() {
  close();
}

void SwayIpc::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::chrono::milliseconds SwayIpc::remaining() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

bool SwayIpc::waitFor(short events) {
  for (;;) {
    pollfd p{fd_, events, 0};
    const int ready = poll(&p, 1, static_cast<int>(remaining().count()));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

bool SwayIpc::sendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(POLLOUT)) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SwayIpc::send(SwayIpcType type, std::string_view payload) {
  if (fd_ < 0) return false;
  deadline_ = Clock::now() + timeout_;
  expectedType_ = static_cast<std::uint32_t>(type);
  received_.clear();
  answer_.clear();
  if (sendAll(SwayIpcMessage(type, payload))) return true;
  close();
  return false;
}

SwayIpc::Progress SwayIpc::readAvailable() {
  if (fd_ < 0) return Progress::Failed;
  for (;;) {
    char buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      close();
      return Progress::Failed;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
  }
  if (received_.size() >= kSwayIpcHeaderSize) {
    const std::optional<SwayIpcHeader> header = ParseSwayIpcHeader(received_);
    if (!header || header->type != expectedType_ || header->length > kMaxPayload) {
      close();
      return Progress::Failed;
    }
    if (received_.size() - kSwayIpcHeaderSize >= header->length) {
      answer_ = received_.substr(kSwayIpcHeaderSize, header->length);
      return Progress::Answered;
    }
  }
  if (remaining().count() == 0) {
    close();
    return Progress::Failed;
  }
  return Progress::Waiting;
}

std::optional<std::string> SwayIpc::request(SwayIpcType type, std::string_view payload) {
  if (!send(type, payload)) return std::nullopt;
  return awaitAnswer();
}

std::optional<std::string> SwayIpc::awaitAnswer() {
  for (;;) {
    switch (readAvailable()) {
      case Progress::Answered:
        return answer_;
      case Progress::Failed:
        return std::nullopt;
      case Progress::Waiting:
        // At the deadline the next readAvailable gives up.
        waitFor(POLLIN);
        break;
    }
  }
}

std::vector<Monitor> ParseSwayOutputs(std::string_view json) {
  std::vector<Monitor> monitors;
  for (const QJsonValue& value : ReadJson(json).array()) {
    const QJsonObject o = value.toObject();
    if (!o.value(QLatin1String("active")).toBool()) continue;
    const QJsonObject rect = o.value(QLatin1String("rect")).toObject();
    const QJsonObject mode = o.value(QLatin1String("current_mode")).toObject();
    Monitor m;
    m.name = o.value(QLatin1String("name")).toString().toStdString();
    m.geometry = {rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                  rect.value(QLatin1String("width")).toInt(),
                  rect.value(QLatin1String("height")).toInt()};
    m.scale = o.value(QLatin1String("scale")).toDouble(1.0);
    if (!(m.scale >= 0.25 && m.scale <= 8.0)) m.scale = 1.0;
    m.rotation = RotationOfTransform(o.value(QLatin1String("transform")).toString().toStdString());
    m.pixels = {mode.value(QLatin1String("width")).toInt(),
                mode.value(QLatin1String("height")).toInt()};
    if (m.rotation == 90 || m.rotation == 270) std::swap(m.pixels.width, m.pixels.height);
    if (m.pixels.width <= 0 || m.pixels.height <= 0) {
      // No mode (a virtual output may have none): the layout size at the output's scale.
      m.pixels = {static_cast<int>(std::lround(std::min(m.geometry.width, 1 << 16) * m.scale)),
                  static_cast<int>(std::lround(std::min(m.geometry.height, 1 << 16) * m.scale))};
    }
    if (!PlausibleMonitor(m)) continue;
    monitors.push_back(std::move(m));
  }
  MarkOriginPrimary(monitors);
  return monitors;
}

std::string SwayCommandError(std::string_view json) {
  const QJsonDocument doc = ReadJson(json);
  if (!doc.isArray() || doc.array().isEmpty()) return "no answer sway understood";
  for (const QJsonValue& value : doc.array()) {
    const QJsonObject o = value.toObject();
    if (o.value(QLatin1String("success")).toBool()) continue;
    const std::string error = o.value(QLatin1String("error")).toString().toStdString();
    return error.empty() ? "refused" : error;
  }
  return {};
}

}  // namespace tapestra
