#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Colour.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopLayout.h"

namespace tapestra {

// The settings, scripts and command lines the desktop backends hand to the running desktop,
// built without talking to it, so they can be checked in tests.

// Which backend drives the desktop. Wlroots: a compositor with a background layer but no IPC
// of ours, given swaybg processes; Portal: the freedesktop Wallpaper portal.
enum class DesktopKind {
  X11,
  Gnome,
  Cinnamon,
  Mate,
  Xfce,
  Kde,
  Lxqt,
  Sway,
  Wlroots,
  Portal,
  Record
};

// XDG_CURRENT_DESKTOP: colon-separated names, case-insensitive; the first one we know wins
// ("ubuntu:GNOME", "X-Cinnamon", "Budgie:GNOME"). Nothing known: nullopt.
std::optional<DesktopKind> DesktopKindFromXdgCurrentDesktop(std::string_view value);
// The names of the TAPESTRA_DESKTOP override: x11, gnome, cinnamon, mate, xfce, kde, lxqt,
// sway, wlroots, portal, record.
std::optional<DesktopKind> DesktopKindFromName(std::string_view name);

// What the environment says about the session.
struct SessionFacts {
  std::string swaySocket;      // SWAYSOCK
  std::string currentDesktop;  // XDG_CURRENT_DESKTOP
  bool wayland = false;        // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland
};
// The backend the environment names; nullopt when the desktop shells must be asked. Sway's
// socket wins over the desktop names (sway sets no XDG_CURRENT_DESKTOP of its own, and one
// started inside another desktop inherits that one's); the other wlroots compositors count
// only in a Wayland session, where swaybg can reach them.
std::optional<DesktopKind> DesktopKindFromSession(const SessionFacts& facts);
// When nothing tells: the bare X11 root window, except in a Wayland session, where no one would
// see the root window: the Wallpaper portal there.
DesktopKind FallbackDesktopKind(bool wayland);
const char* DesktopKindName(DesktopKind kind);
// The window manager's _NET_WM_NAME ("Xfwm4", "KWin", "Mutter", "Muffin", "Marco").
std::optional<DesktopKind> DesktopKindFromWindowManager(std::string_view name);

// "#rrggbb" from 0x00BBGGRR.
std::string ColourHex(TColor color);
// Reads "#rrggbb" or the 16-bit-per-channel "#rrrrggggbbbb"; false for anything else.
bool ParseColourHex(std::string_view text, TColor& color);

// GSettings "picture-options" of the GNOME family.
const char* GnomePictureOptions(Placement placement);

// One GSettings string key and its value.
struct GSettingsValue {
  std::string key;
  std::string value;
  friend bool operator==(const GSettingsValue&, const GSettingsValue&) = default;
};

// What takes the picture away and leaves the colour. GNOME and Cinnamon have the placement
// "none"; MATE's placements have no such value (it refuses it and keeps the picture), but it
// shows no picture when the file name is empty.
std::vector<GSettingsValue> GnomeClearSettings(DesktopKind flavour);

// xfdesktop "image-style": centre 1, tile 2, stretch 3, fit 4, fill 5, span 6.
int XfceImageStyle(Placement placement);

// One xfconf property with its type and value(s); more than one value makes an array.
struct XfconfSetting {
  std::string property;
  std::string type;  // xfconf-query type name: string, int, double
  std::vector<std::string> values;
  friend bool operator==(const XfconfSetting&, const XfconfSetting&) = default;
};

// The screen's outputs as RandR reports them, and the first output of each RandR 1.5 monitor.
struct RandrOutput {
  std::string name;
  bool disconnected = false;
  bool active = false;  // driven by a CRTC
};
struct RandrScreen {
  std::vector<RandrOutput> outputs;
  // Per monitor, the name of its first output; empty for a monitor without outputs. No
  // monitors at all when the server is older than RandR 1.5.
  std::vector<std::string> monitorFirstOutputs;
  // Per monitor, its own name (what the desktop's monitor list calls it), in the same order.
  std::vector<std::string> monitorNames{};
};

// The monitor names xfdesktop keeps its backdrops under. It takes them from GTK, which names
// each RandR 1.5 monitor after its first output (a user-defined monitor is not named after
// itself), drops monitors whose first output is missing or disconnected and merges those
// sharing one; without such monitors it takes the active outputs, and without RandR it
// numbers its one monitor "0". xfdesktop removes blanks from the name.
std::vector<std::string> XfceMonitorNames(const RandrScreen& screen);

// "/backdrop/screen0/monitor<NAME>/workspace<N>/"
std::string XfceBackdropPrefix(std::string_view monitor, int workspace);
// The wallpaper (last-image, image-style) for every monitor and workspace.
std::vector<XfconfSetting> XfceWallpaperSettings(const std::vector<std::string>& monitors,
                                                 int workspaces, const std::string& path,
                                                 Placement placement);
// A solid background colour (color-style 0, rgba1) for every monitor and workspace.
std::vector<XfconfSetting> XfceColourSettings(const std::vector<std::string>& monitors,
                                              int workspaces, TColor color);
// The backdrop each of the desktop's monitors (named as RandR names its monitors) has in
// xfdesktop, empty for one it does not know: the monitor's own name where xfdesktop uses it,
// else the first output of the RandR monitor of that name (a monitor made with
// "xrandr --setmonitor" is named after its first output there). Each backdrop serves one monitor.
std::vector<std::string> XfceBackdropNames(const RandrScreen& screen,
                                           const std::vector<MonitorWallpaper>& wallpapers);
// Each monitor xfdesktop knows its own wallpaper and colour on every workspace, the files
// already handed over (a share without a file: its colour alone); nothing when some monitor
// xfdesktop knows has no share.
std::optional<std::vector<XfconfSetting>> XfceMonitorWallpaperSettings(
    const RandrScreen& screen, int workspaces, const std::vector<MonitorWallpaper>& wallpapers);
// xfconf-query arguments that set the property, creating it when it does not exist yet.
std::vector<std::string> XfconfQueryArgs(const XfconfSetting& setting);
// The colour from xfconf-query's print-out of an rgba1 array; false when it is not one.
bool ParseXfconfRgba(std::string_view output, TColor& color);

// Plasma "FillMode": stretch 0, fit 1, fill 2, tile 3, centre 6; span fills.
int KdeFillMode(Placement placement);
// A JavaScript string literal in single quotes.
std::string JsQuote(std::string_view text);
// Plasma shell scripts for org.kde.PlasmaShell.evaluateScript, applied to every desktop.
std::string KdeWallpaperScript(const std::string& imageUri, Placement placement);
std::string KdeColourScript(TColor color);
// No picture: the plain-colour wallpaper plugin.
std::string KdeClearScript(TColor color);
// Each desktop (containment) takes the wallpaper of the monitor at its screen's top-left
// corner: file URIs in the shares' file fields, an empty one for the plain colour.
std::string KdeMonitorWallpaperScript(const std::vector<MonitorWallpaper>& wallpapers);

// One entry of a KDE configuration file: the nested groups it stands in, its key and value.
struct KConfigEntry {
  std::vector<std::string> groups;
  std::string key;
  std::string value;
  friend bool operator==(const KConfigEntry&, const KConfigEntry&) = default;
};
// What Plasma's screen locker (kscreenlockerrc) is given to show a picture: the picture
// plugin, and the picture (a file URI) with its fill mode and colour.
std::vector<KConfigEntry> KdeLockScreenSettings(const std::string& imageUri, Placement placement,
                                                TColor color);
// The lock screen's colour alone, for a new background colour.
KConfigEntry KdeLockScreenColour(TColor color);
// kwriteconfig5/6 arguments that set the entry in the file (a name under the user's
// configuration folder).
std::vector<std::string> KwriteconfigArgs(const std::string& file, const KConfigEntry& entry);
// A KDE configuration file's text with the entries set as kwriteconfig sets them: the key's
// line in its group replaced, or added at the group's end, the group added at the file's end
// where it is missing; every other line kept as it was.
std::string KConfigWithEntries(std::string_view text, const std::vector<KConfigEntry>& entries);

// pcmanfm-qt is given a picture that covers its desktop exactly, with the placement and the
// colour drawn in: some versions ignore its "zoom" mode, some keep no mode across a restart
// (only the file), and pcmanfm-qt takes no colour from outside; a picture of the desktop's
// size looks the same in every mode but "none". The composed picture is the root window's
// size, laid out on the monitors as the bare X11 desktop lays it out.
struct DesktopPicturePlan {
  std::vector<PictureDrawing> drawings;  // in root window coordinates
  bool asIs = false;                     // the picture already is the whole desktop
  bool covered = false;                  // the colour shows nowhere
};
DesktopPicturePlan PlanDesktopPicture(Placement placement, int pictureWidth, int pictureHeight,
                                      const std::vector<Rect>& monitors, ScreenSize screen);
// The command line that shows such a picture pixel for pixel.
std::vector<std::string> PcmanfmQtArgs(const std::string& path);

}  // namespace tapestra
