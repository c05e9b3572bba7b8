// XFCE keeps one backdrop per monitor and workspace in the xfconf channel xfce4-desktop;
// xfconf-query sets each property, creating it when the desktop never wrote it.

#include <QProcess>
#include <QStringList>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/session/SessionDesktop.h"

namespace tapestra {

namespace {

constexpr int kTimeoutMs = 5000;

class XfceDesktop : public SessionDesktop {
 public:
  bool setWallpaper(const std::string& path) override {
    const std::optional<std::string> handed = HandOverFile(path);
    return handed && applyAll(XfceWallpaperSettings(monitorNames(), SessionWorkspaceCount(),
                                                    *handed, placement_));
  }

  // xfdesktop keeps a backdrop per monitor, also for monitors it names after their first
  // output; where a monitor it knows has no picture of ours, the spanned picture as on the
  // single-picture desktops.
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string& spanFile) override {
    const auto handed = HandOverFiles(wallpapers);
    if (!handed) return false;
    if (const auto settings =
            XfceMonitorWallpaperSettings(SessionRandrScreen(), SessionWorkspaceCount(), *handed)) {
      return applyAll(*settings);
    }
    return SessionDesktop::setMonitorWallpapers(wallpapers, spanFile);
  }

  bool clearWallpaper() override {
    // image-style 0: no picture, only the colour.
    std::vector<XfconfSetting> none;
    for (const XfconfSetting& s :
         XfceWallpaperSettings(monitorNames(), SessionWorkspaceCount(), "", Placement::Center)) {
      if (s.property.ends_with("/image-style")) none.push_back({s.property, "int", {"0"}});
    }
    return applyAll(none);
  }

  TColor backgroundColor() override {
    if (!colourKnown_) {
      // What the desktop shows now: the first monitor's first workspace.
      std::string out;
      const std::string prop = XfceBackdropPrefix(monitorNames().front(), 0) + "rgba1";
      if (run({"-c", "xfce4-desktop", "-p", prop}, &out) && ParseXfconfRgba(out, colour_)) {
        colourKnown_ = true;
      }
    }
    return colour_;
  }

  bool setBackgroundColor(TColor color) override {
    colour_ = color & 0xFFFFFF;
    colourKnown_ = true;
    return applyAll(XfceColourSettings(monitorNames(), SessionWorkspaceCount(), colour_));
  }

 private:
  static std::vector<std::string> monitorNames() { return XfceMonitorNames(SessionRandrScreen()); }

  bool applyAll(const std::vector<XfconfSetting>& settings) {
    bool ok = true;
    for (const XfconfSetting& s : settings) {
      if (!run(XfconfQueryArgs(s), nullptr)) {
        ok = false;
        if (!started_) break;  // not installed: no point trying the others
      }
    }
    return ok;
  }

  bool run(const std::vector<std::string>& args, std::string* output) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    QProcess p;
    p.setProcessChannelMode(output != nullptr ? QProcess::SeparateChannels
                                              : QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("xfconf-query"), list);
    started_ = p.waitForStarted(kTimeoutMs);
    if (!started_) {
      return refuse("xfconf-missing", "xfconf-query が見つかりません。壁紙を設定できません");
    }
    if (!p.waitForFinished(kTimeoutMs)) {
      p.kill();
      p.waitForFinished(1000);
      return refuse("xfconf-timeout", "xfconf-query が応答しません。壁紙を設定できませんでした");
    }
    if (output != nullptr) *output = p.readAllStandardOutput().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  bool colourKnown_ = false;
  bool started_ = true;
};

}  // namespace

std::unique_ptr<Desktop> CreateXfceDesktop() {
  return std::make_unique<XfceDesktop>();
}

}  // namespace tapestra
