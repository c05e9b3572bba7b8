#include "platform/desktop/win/PerMonitorWallpaper.h"

#include <algorithm>
#include <cctype>

namespace tapestra {

namespace {

bool SameText(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

std::optional<std::vector<ApiMonitor>> AttachedMonitors(MonitorWallpaperApi& api) {
  const std::optional<unsigned> count = api.monitorCount();
  if (!count) return std::nullopt;
  std::vector<ApiMonitor> attached;
  for (unsigned i = 0; i < *count; ++i) {
    std::optional<std::string> path = api.monitorPath(i);
    if (!path) return std::nullopt;
    const std::optional<Rect> rect = api.monitorRect(*path);
    if (!rect || rect->empty()) continue;  // known to the system, but not attached now
    attached.push_back({std::move(*path), *rect});
  }
  return attached;
}

std::optional<std::vector<std::vector<std::string>>> MatchMonitors(
    const std::vector<Monitor>& monitors, const std::vector<ApiMonitor>& attached,
    const std::map<std::string, std::string>& devicePaths) {
  std::vector<std::vector<std::string>> shownBy;
  for (const Monitor& m : monitors) {
    const auto known = devicePaths.find(m.name);
    std::vector<std::string> paths;
    for (const ApiMonitor& a : attached) {
      if (a.rect != m.geometry) continue;
      if (known != devicePaths.end() && !known->second.empty() &&
          !SameText(known->second, a.path)) {
        continue;
      }
      paths.push_back(a.path);
    }
    if (paths.empty()) return std::nullopt;
    shownBy.push_back(std::move(paths));
  }
  return shownBy;
}

bool SetPicturePerMonitor(MonitorWallpaperApi& api, WallpaperPictures& pictures,
                          const std::vector<MonitorWallpaper>& wallpapers,
                          const std::map<std::string, std::string>& devicePaths) {
  if (wallpapers.empty()) return false;
  const auto attached = AttachedMonitors(api);
  if (!attached) return false;
  std::vector<Monitor> monitors;
  for (const MonitorWallpaper& w : wallpapers) monitors.push_back(w.monitor);
  const auto shownBy = MatchMonitors(monitors, *attached, devicePaths);
  if (!shownBy) return false;
  const std::vector<std::string> files = pictures.monitorPictures(wallpapers);
  if (files.size() != wallpapers.size()) return false;
  // The position first: the pictures are shown as they arrive.
  bool ok = api.setPosition(DesktopPosition::Center);
  for (std::size_t i = 0; ok && i < files.size(); ++i) {
    for (const std::string& path : (*shownBy)[i]) ok = ok && api.setWallpaper(path, files[i]);
  }
  // What the desktop was handed stays; on failure so do the earlier pictures it may still show.
  if (ok) pictures.keepMonitorPictures(files);
  return ok;
}

Monitor MonitorFromDisplay(const DisplayReport& report) {
  Monitor m;
  m.name = report.name;
  m.geometry = report.rect;
  m.pixels = {report.rect.width, report.rect.height};
  m.scale = report.dpi > 0 ? report.dpi / 96.0 : 1.0;
  m.primary = report.primary;
  m.rotation = 90 * (((report.orientation % 4) + 4) % 4);
  return m;
}

}  // namespace tapestra
