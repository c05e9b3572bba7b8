#include "platform/desktop/Monitor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <utility>

#include "platform/desktop/Desktop.h"

namespace tapestra {

Monitor WholeScreenMonitor(ScreenSize screen) {
  return {"", {0, 0, screen.width, screen.height}, screen, 1.0, true};
}

namespace {

void SortByLeftEdge(std::vector<Monitor>::iterator begin, std::vector<Monitor>::iterator end) {
  std::stable_sort(begin, end,
                   [](const Monitor& a, const Monitor& b) { return a.geometry.x < b.geometry.x; });
}

}  // namespace

const Monitor* PrimaryMonitor(const std::vector<Monitor>& monitors) {
  for (const Monitor& m : monitors) {
    if (m.primary) return &m;
  }
  return monitors.empty() ? nullptr : &monitors.front();
}

std::vector<Monitor> InReadingOrder(std::vector<Monitor> monitors) {
  // Rows first: a monitor whose top lies above the bottom of every monitor of the current row
  // sits beside them; then each row left to right.
  std::stable_sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
    return a.geometry.y != b.geometry.y ? a.geometry.y < b.geometry.y : a.geometry.x < b.geometry.x;
  });
  auto rowStart = monitors.begin();
  int rowBottom = 0;
  for (auto it = monitors.begin(); it != monitors.end(); ++it) {
    if (it != rowStart && it->geometry.y >= rowBottom) {
      SortByLeftEdge(rowStart, it);
      rowStart = it;
    }
    rowBottom = it == rowStart ? it->geometry.bottom() : std::min(rowBottom, it->geometry.bottom());
  }
  SortByLeftEdge(rowStart, monitors.end());
  return monitors;
}

const std::vector<Monitor>& Desktop::monitors() {
  if (!monitors_) monitors_ = InReadingOrder(readMonitors());
  return *monitors_;
}

bool Desktop::refreshMonitors() {
  std::vector<Monitor> fresh = InReadingOrder(readMonitors());
  const bool changed = !monitors_ || fresh != *monitors_;
  monitors_ = std::move(fresh);
  return changed;
}

ScreenSize Desktop::screenSize() {
  const Monitor* primary = PrimaryMonitor(monitors());
  return primary != nullptr ? primary->pixels : ScreenSize{};
}

DesktopRefusal Desktop::takeRefusal() {
  return std::exchange(refusal_, {});
}

bool Desktop::refuse(std::string kind, std::string message) {
  if (std::find(toldKinds_.begin(), toldKinds_.end(), kind) == toldKinds_.end()) {
    toldKinds_.push_back(kind);
    std::cerr << "tapestra: " << message << std::endl;
  }
  refusal_ = {std::move(kind), std::move(message)};
  return false;
}

void Desktop::onLateRefusal(std::function<void(const DesktopRefusal&)> handler) {
  lateRefusal_ = std::move(handler);
}

void Desktop::refuseLate(std::string kind, std::string message) {
  refuse(std::move(kind), std::move(message));
  if (lateRefusal_) lateRefusal_(takeRefusal());
}

namespace {

// Reads a number at the front of text and drops it; nothing when there is none.
template <typename T>
std::optional<T> TakeNumber(std::string_view& text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// A screen or monitor larger than this is a typing error, not a monitor.
constexpr int kMaxSide = 65535;

}  // namespace

std::optional<Monitor> ParseMonitorSpec(std::string_view text) {
  Monitor m;
  if (const auto eq = text.find('='); eq != std::string_view::npos) {
    m.name = std::string(text.substr(0, eq));
    if (m.name.empty()) return std::nullopt;
    text.remove_prefix(eq + 1);
  }
  const auto w = TakeNumber<int>(text);
  if (!w || !TakeChar(text, 'x')) return std::nullopt;
  const auto h = TakeNumber<int>(text);
  if (!h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return std::nullopt;
  int x = 0, y = 0;
  // "+X+Y", either of which may be negative ("+-1920+0": left of the origin).
  if (TakeChar(text, '+')) {
    const auto px = TakeNumber<int>(text);
    if (!px || !TakeChar(text, '+')) return std::nullopt;
    const auto py = TakeNumber<int>(text);
    // Compared as they are: the absolute value of the smallest int does not exist.
    const auto inRange = [](int v) { return v >= -kMaxSide && v <= kMaxSide; };
    if (!py || !inRange(*px) || !inRange(*py)) return std::nullopt;
    x = *px;
    y = *py;
  }
  double scale = 1.0;
  if (TakeChar(text, '@')) {
    const auto s = TakeNumber<double>(text);
    if (!s || !(*s >= 0.25 && *s <= 8.0)) return std::nullopt;
    scale = *s;
  }
  if (!text.empty()) return std::nullopt;
  m.pixels = {*w, *h};
  m.scale = scale;
  m.geometry = {x, y, static_cast<int>(std::lround(*w / scale)),
                static_cast<int>(std::lround(*h / scale))};
  return m;
}

}  // namespace tapestra
