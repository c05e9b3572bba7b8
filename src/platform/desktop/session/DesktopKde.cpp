// Plasma keeps the wallpaper per desktop containment; a shell script run by the Plasma
// shell over D-Bus sets it on all of them at once. The screen locker keeps its own picture in
// kscreenlockerrc, read when the screen locks: written with kwriteconfig6 or kwriteconfig5
// where one is installed, else into the file itself.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopHandOver.h"
#include "platform/desktop/session/SessionDesktop.h"
#include "platform/system/FileBytes.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace {

constexpr int kTimeoutMs = 5000;
constexpr char kLockScreenFile[] = "kscreenlockerrc";

class KdeDesktop : public SessionDesktop {
 public:
  bool setsLockScreen() const override { return true; }

  bool setWallpaper(const std::string& path) override {
    const std::optional<std::string> handed = HandOverFile(path);
    if (!handed) return false;
    const std::string uri = FileUri(*handed);
    if (uri.empty()) return false;
    if (!evaluate(KdeWallpaperScript(uri, placement_))) return false;
    showOnLockScreen(path, placement_, colour_);
    return true;
  }

  // Each Plasma desktop (one per screen) takes its monitor's own picture.
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers,
                            const std::string&) override {
    auto handed = HandOverFiles(wallpapers);
    if (!handed) return false;
    for (MonitorWallpaper& w : *handed) {
      if (!w.file.empty()) w.file = FileUri(w.file);
    }
    if (!evaluate(KdeMonitorWallpaperScript(*handed))) return false;
    // The lock screen has one picture for all monitors: the primary one's.
    const MonitorWallpaper* primary = wallpapers.empty() ? nullptr : &wallpapers.front();
    for (const MonitorWallpaper& w : wallpapers) {
      if (w.monitor.primary) primary = &w;
    }
    if (primary != nullptr && !primary->file.empty()) {
      showOnLockScreen(primary->file,
                       PlacementFromValues(primary->wallpaperStyle, primary->tileWallpaper),
                       primary->background);
    }
    return true;
  }

  bool clearWallpaper() override { return evaluate(KdeClearScript(colour_)); }

  // Plasma does not answer with values, so this is the colour we set last.
  TColor backgroundColor() override { return colour_; }

  bool setBackgroundColor(TColor color) override {
    colour_ = color & 0xFFFFFF;
    if (!evaluate(KdeColourScript(colour_))) return false;
    if (lockScreenWanted()) writeLockScreen({KdeLockScreenColour(colour_)});
    return true;
  }

 private:
  void showOnLockScreen(const std::string& path, Placement placement, TColor colour) {
    if (!lockScreenWanted()) return;
    const std::string uri = FileUri(LockScreenPath(path));
    if (!uri.empty()) writeLockScreen(KdeLockScreenSettings(uri, placement, colour));
  }

  // Said on standard error once; the wallpaper itself was taken, so the change stands.
  void writeLockScreen(const std::vector<KConfigEntry>& entries) {
    if (!writeKConfig(entries)) {
      refuse("kde-lock-screen",
             std::string(kLockScreenFile) + " に書き込めません。ロック画面の画像は変わりません");
    }
  }

  static bool writeKConfig(const std::vector<KConfigEntry>& entries) {
    for (const char* tool : {"kwriteconfig6", "kwriteconfig5"}) {
      const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
      if (program.isEmpty()) continue;
      for (const KConfigEntry& entry : entries) {
        QStringList args;
        for (const std::string& a : KwriteconfigArgs(kLockScreenFile, entry)) {
          args << QString::fromStdString(a);
        }
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, args);
        if (!run.waitForFinished(kTimeoutMs)) {
          run.kill();
          run.waitForFinished(1000);
          return false;
        }
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return false;
      }
      return true;
    }
    // Without the tool: the file in the user's configuration folder, as KConfig keeps it.
    const std::filesystem::path folder = Utf8Path(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = PathUtf8(folder / kLockScreenFile);
    bool readable = true;
    const std::string text = ReadWholeFile(file, kLargestConfig, readable);
    return readable && ReplaceFileContent(file, KConfigWithEntries(text, entries), nullptr);
  }

  // A configuration file larger than this is not one we should rewrite.
  static constexpr std::uint64_t kLargestConfig = 4 << 20;

  bool evaluate(const std::string& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << QString::fromStdString(script);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ErrorMessage) return true;
    const std::string message = reply.errorMessage().toStdString();
    // Locked widgets refuse every script until the user unlocks them: say it once and
    // let the next change try again, never loop here.
    if (message.find("Widgets are locked") != std::string::npos) {
      return refuse("plasma-locked",
                    "Plasma のウィジェットがロックされているため、壁紙を設定できません");
    }
    return refuse("plasma-refused", "Plasma が壁紙を設定しませんでした: " + message);
  }
};

}  // namespace

std::unique_ptr<Desktop> CreateKdeDesktop() {
  return std::make_unique<KdeDesktop>();
}

}  // namespace tapestra
