#include "platform/desktop/wayland/SwayIpc.h"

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

namespace tapestra {

namespace {

// get_outputs lists a few kilobytes per output; anything far larger is not an answer of sway's.
constexpr std::uint32_t kMaxPayload = 16 * 1024 * 1024;

bool Turned(const QString& transform) {
  return transform.endsWith(QLatin1String("90")) || transform.endsWith(QLatin1String("270"));
}

QJsonDocument ReadJson(std::string_view json) {
  return QJsonDocument::fromJson(
      QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
}

}  // namespace

std::string FindSwaySocket() {
  if (const char* sock = std::getenv("SWAYSOCK"); sock != nullptr && *sock) return sock;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == 0) return {};
  // sway names it sway-ipc.<uid>.<pid>.sock.
  const std::string prefix = "sway-ipc." + std::to_string(getuid()) + ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(runtime, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".sock") &&
        SwayIpc(entry.path().string(), 1000).connected()) {
      return entry.path().string();
    }
  }
  return {};
}

SwayIpc::SwayIpc(const std::string& socketPath, int timeoutMs) : timeoutMs_(timeoutMs) {
  sockaddr_un address{};
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

bool SwayIpc::sendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SwayIpc::receive(char* to, std::size_t count) {
  while (count > 0) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs_);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = recv(fd_, to, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> SwayIpc::request(SwayIpcType type, std::string_view payload) {
  if (fd_ < 0) return std::nullopt;
  char head[kSwayIpcHeaderSize];
  std::optional<SwayIpcHeader> header;
  if (sendAll(SwayIpcMessage(type, payload)) && receive(head, sizeof head)) {
    header = ParseSwayIpcHeader(std::string_view(head, sizeof head));
  }
  if (!header || header->type != static_cast<std::uint32_t>(type) || header->length > kMaxPayload) {
    close();
    return std::nullopt;
  }
  std::string answer(header->length, '\0');
  if (!receive(answer.data(), answer.size())) {
    close();
    return std::nullopt;
  }
  return answer;
}

std::vector<Monitor> ParseSwayOutputs(std::string_view json) {
  std::vector<Monitor> monitors;
  bool focused = false;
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
    if (!(m.scale > 0)) m.scale = 1.0;
    m.pixels = {mode.value(QLatin1String("width")).toInt(),
                mode.value(QLatin1String("height")).toInt()};
    if (Turned(o.value(QLatin1String("transform")).toString())) {
      std::swap(m.pixels.width, m.pixels.height);
    }
    if (m.pixels.width <= 0 || m.pixels.height <= 0) {
      // No mode (a virtual output may have none): the layout size at the output's scale.
      m.pixels = {static_cast<int>(std::lround(m.geometry.width * m.scale)),
                  static_cast<int>(std::lround(m.geometry.height * m.scale))};
    }
    if (m.name.empty() || m.geometry.empty()) continue;
    m.primary = !focused && o.value(QLatin1String("focused")).toBool();
    focused = focused || m.primary;
    monitors.push_back(std::move(m));
  }
  if (!focused && !monitors.empty()) monitors.front().primary = true;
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
