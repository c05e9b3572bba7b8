// The GNOME family keeps its wallpaper in GSettings: GNOME itself (and Budgie, Unity),
// Cinnamon and MATE each under their own schema with the same keys. GNOME keeps its lock
// screen's picture beside it, under the same keys of org.gnome.desktop.screensaver.

#include <gio/gio.h>

#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopHandOver.h"
#include "platform/desktop/session/SessionDesktop.h"

namespace tapestra {

std::string FileUri(const std::string& path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) {
    g_clear_error(&error);
    return {};
  }
  std::string out(uri);
  g_free(uri);
  return out;
}

namespace {

struct Schema {
  const char* id;
  const char* pictureKey;
  bool uri;  // the picture key holds a file:// URI (else a plain path)
};

Schema SchemaFor(DesktopKind flavour) {
  switch (flavour) {
    case DesktopKind::Cinnamon:
      return {"org.cinnamon.desktop.background", "picture-uri", true};
    case DesktopKind::Mate:
      return {"org.mate.background", "picture-filename", false};
    default:
      return {"org.gnome.desktop.background", "picture-uri", true};
  }
}

class GnomeDesktop : public SessionDesktop {
 public:
  explicit GnomeDesktop(DesktopKind flavour) : flavour_(flavour), schema_(SchemaFor(flavour)) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, schema_.id, TRUE) : nullptr;
    if (schema == nullptr) return;
    hasDark_ = schema_.uri && g_settings_schema_has_key(schema, "picture-uri-dark");
    g_settings_schema_unref(schema);
    settings_ = g_settings_new(schema_.id);
    if (flavour_ == DesktopKind::Gnome) lockScreen_ = LockScreenSettings(source);
  }
  ~GnomeDesktop() override {
    if (settings_ != nullptr) g_object_unref(settings_);
    if (lockScreen_ != nullptr) g_object_unref(lockScreen_);
  }

  bool available() const { return settings_ != nullptr; }
  bool setsLockScreen() const override { return lockScreen_ != nullptr; }

  bool setPlacement(int wallpaperStyle, int tileWallpaper, int originX, int originY) override {
    SessionDesktop::setPlacement(wallpaperStyle, tileWallpaper, originX, originY);
    return usable();
  }

  bool setWallpaper(const std::string& path) override {
    if (!usable()) return false;
    const std::optional<std::string> handed = HandOverFile(path);
    if (!handed) return false;
    const std::string value = schema_.uri ? FileUri(*handed) : *handed;
    if (value.empty()) return false;
    bool ok = set(schema_.pictureKey, value);
    if (hasDark_) ok = set("picture-uri-dark", value) && ok;
    ok = set("picture-options", GnomePictureOptions(placement_)) && ok;
    g_settings_sync();
    if (!ok) {
      return refuse("gsettings-write", std::string("設定 ") + schema_.id +
                                           " に書き込めません。壁紙を設定できませんでした");
    }
    if (lockScreen_ != nullptr && lockScreenWanted()) showOnLockScreen(path);
    return true;
  }

  bool clearWallpaper() override {
    if (!usable()) return false;
    bool ok = true;
    for (const GSettingsValue& v : GnomeClearSettings(flavour_))
      ok = set(v.key.c_str(), v.value) && ok;
    g_settings_sync();
    return ok;
  }

  TColor backgroundColor() override {
    if (settings_ == nullptr) return colour_;
    gchar* text = g_settings_get_string(settings_, "primary-color");
    TColor c = colour_;
    if (text != nullptr && ParseColourHex(text, c)) colour_ = c;
    g_free(text);
    return colour_;
  }

  bool setBackgroundColor(TColor color) override {
    if (!usable()) return false;
    colour_ = color & 0xFFFFFF;
    bool ok = set("primary-color", ColourHex(colour_));
    ok = set("color-shading-type", "solid") && ok;
    if (ok && lockScreen_ != nullptr && lockScreenWanted()) {
      set(lockScreen_, "primary-color", ColourHex(colour_));
      set(lockScreen_, "color-shading-type", "solid");
    }
    g_settings_sync();
    return ok;
  }

 private:
  // The lock screen's settings where the installed schema has the picture keys.
  static GSettings* LockScreenSettings(GSettingsSchemaSource* source) {
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.screensaver", TRUE);
    if (schema == nullptr) return nullptr;
    const bool keys = g_settings_schema_has_key(schema, "picture-uri") &&
                      g_settings_schema_has_key(schema, "picture-options");
    g_settings_schema_unref(schema);
    return keys ? g_settings_new("org.gnome.desktop.screensaver") : nullptr;
  }

  // Said on standard error once; the wallpaper itself was taken, so the change stands.
  void showOnLockScreen(const std::string& path) {
    const std::string uri = FileUri(LockScreenPath(path));
    bool ok = !uri.empty() && set(lockScreen_, "picture-uri", uri);
    ok = ok && set(lockScreen_, "picture-options", GnomePictureOptions(placement_));
    ok = ok && set(lockScreen_, "primary-color", ColourHex(colour_));
    ok = ok && set(lockScreen_, "color-shading-type", "solid");
    g_settings_sync();
    if (!ok) {
      refuse("gsettings-lock-screen",
             "設定 org.gnome.desktop.screensaver に書き込めません。ロック画面の画像は変わりません");
    }
  }

  bool usable() {
    if (settings_ != nullptr) return true;
    return refuse("gsettings-schema", std::string("設定スキーマ ") + schema_.id +
                                          " がありません。壁紙を設定できません");
  }

  bool set(const char* key, const std::string& value) { return set(settings_, key, value); }
  static bool set(GSettings* settings, const char* key, const std::string& value) {
    return g_settings_set_string(settings, key, value.c_str()) != FALSE;
  }

  DesktopKind flavour_;
  Schema schema_;
  GSettings* settings_ = nullptr;
  GSettings* lockScreen_ = nullptr;
  bool hasDark_ = false;
};

}  // namespace

std::unique_ptr<Desktop> CreateGnomeDesktop(DesktopKind flavour) {
  auto desktop = std::make_unique<GnomeDesktop>(flavour);
  if (!desktop->available()) return nullptr;
  return desktop;
}

}  // namespace tapestra
