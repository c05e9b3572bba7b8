#!/usr/bin/env bash
# The wallpaper where the compositor keeps none of its own (Hyprland, labwc, Wayfire, river):
# one swaybg of the program's per output, played here by a headless sway that starts no swaybg
# itself. The program runs through Xwayland (QT_QPA_PLATFORM=xcb), where Qt's screens are
# Xwayland's: the outputs' names and pixels must still be the compositor's. (Xwayland runs as
# sway's user: it lets the program's user in.) Each output shows
# its own picture, the scale-1.5 one composed at its mode; a new mode is one change of every
# output's swaybg, then quiet; a killed program leaves no swaybg behind; without swaybg the user
# is told.
set -u
exe=${1:?usage: wlroots_wallpaper_test.sh path/to/tapestra path/to/sni_test_watcher}
watcher_exe=${2:?usage: wlroots_wallpaper_test.sh path/to/tapestra path/to/sni_test_watcher}
# shellcheck source=../support/sway-session.sh
source "$(dirname "$0")/../support/sway-session.sh"
require_wayland_tools sway swaymsg swaybg grim Xwayland xhost dbus-daemon gdbus python3 \
  sqlite3 /usr/bin/convert
ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so >/dev/null 2>&1 ||
  { echo "Qt's xcb platform plug-in missing: skipped"; exit 77; }
# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
start_sway_session 3 <<'CONFIG'
xwayland force
swaybg_command -
output HEADLESS-1 resolution 320x240 position 0 0
output HEADLESS-2 resolution 480x360 position 320 0 scale 1.5
output HEADLESS-3 resolution 320x240 position 640 0
exec sh -c 'xhost +si:localuser:root; echo "$DISPLAY" > "$XDG_RUNTIME_DIR/x-display"'
CONFIG
enter_sway_session
wait_for 10 test -s "$sway_runtime/x-display" || { echo "Xwayland did not start"; exit 1; }
export QT_QPA_PLATFORM=xcb TAPESTRA_DESKTOP=wlroots DISPLAY
DISPLAY=$(cat "$sway_runtime/x-display")
# Another compositor has no sway socket: only the test speaks to sway.
sway_socket=$SWAYSOCK
unset SWAYSOCK

make_library "$XDG_CONFIG_HOME" red lime blue yellow
red=255,0,0 lime=0,255,0 blue=0,0,255
write_rotation "$XDG_CONFIG_HOME" 1 0
data="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
sed -i 's/^WallpaperStyleNo=.*/WallpaperStyleNo=6/' "$data/tapestra.ini"

sized() { [ "$(/usr/bin/convert "$1" -format %wx%h info: 2>/dev/null)" = "$2" ]; }
# children: the program's swaybg processes, sorted.
children() { pgrep -P "$app" -x swaybg | sort | tr '\n' ' '; }
count() { wc -w <<<"$1"; }
# replaced OLD N: N swaybg of the program, none of them one of OLD.
replaced() {
  local now p
  now=$(children)
  [ "$(count "$now")" = "$2" ] || return 1
  for p in $1; do [[ " $now" != *" $p "* ]] || return 1; done
}

# shellcheck source=../support/sni-host.sh
source "$(dirname "$0")/../support/sni-host.sh"
start_sni_host "$watcher_exe"
"$exe" >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")

check "through Xwayland: each output its own picture, by the compositor's names" \
  shows HEADLESS-1=$red HEADLESS-2=$lime HEADLESS-3=$blue
check "one swaybg of the program's per output" wait_for 5 bash -c "[ \$(pgrep -P $app -x swaybg | wc -l) = 3 ]"
check "the scale-1.5 output composed at its mode" sized "$data/_WallPaper.2.bmp" 480x360
first=$(children)
SWAYSOCK=$sway_socket swaymsg output HEADLESS-3 resolution 480x360 >/dev/null
check "a new mode: every output's swaybg replaced once" wait_for 10 replaced "$first" 3
second=$(children)
sleep 5
check "then quiet: the same swaybg" [ "$(children)" = "$second" ]
check "the new mode composed at its size" sized "$data/_WallPaper.3.bmp" 480x360
kill -KILL "$app"
wait "$app" 2>/dev/null
gone() { local p; for p in $second; do ! kill -0 "$p" 2>/dev/null || return 1; done; }
check "the program killed: no swaybg of its left behind" wait_for 5 gone

# Without swaybg: said in the user's words, and the program runs on.
PATH=/nonexistent "$exe" >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
told() { wait_for 10 registered 2 && wait_for 5 tooltip_says "$1"; }
check "no swaybg: the tooltip tells the user" told "swaybg が見つかりません。壁紙を設定できません"
check "no swaybg: the program runs on" kill -0 "$app"

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; }
echo "wlroots wallpaper: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
