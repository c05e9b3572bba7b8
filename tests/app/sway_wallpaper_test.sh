#!/usr/bin/env bash
# The wallpaper in a sway session, from end to end: the real program with a library of four flat
# pictures, natively on Wayland in a private headless sway with two outputs, driven through a
# StatusNotifier host's menu as a user would through a tray there; grim reads each output back.
# One picture for all: the first on both outputs at start, the second on both after 次画像.
# Restarted with モニターごとに別の画像 and 余白をぼかす: the next two pictures, one on each output,
# each composed at its output's pixels (the second at scale 1.5); left alone for 30 s nothing is
# set again, written or spent; an output added takes the next picture, not the first output's
# again, an output's new mode composes it again at its size, each time once and then quiet.
# A stale SWAYSOCK: the live socket in the runtime folder, else the user is told.
set -u
exe=${1:?usage: sway_wallpaper_test.sh path/to/tapestra path/to/sni_test_watcher}
watcher_exe=${2:?usage: sway_wallpaper_test.sh path/to/tapestra path/to/sni_test_watcher}
# shellcheck source=../support/sway-session.sh
source "$(dirname "$0")/../support/sway-session.sh"
require_wayland_tools sway swaymsg swaybg grim dbus-daemon gdbus python3 sqlite3 /usr/bin/convert
# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
start_sway_session 2 <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 320x240 position 0 0
output HEADLESS-2 resolution 480x360 position 320 0 scale 1.5
output HEADLESS-3 resolution 320x240 position 640 0
output * bg #000000 solid_color
CONFIG
enter_sway_session


# Pictures sway reads as its own user (make_library leaves them readable by everyone).
make_library "$XDG_CONFIG_HOME" red lime blue yellow
red=255,0,0 lime=0,255,0 blue=0,0,255 yellow=255,255,0

# The tray: a StatusNotifier host, as a bar would run one.
# shellcheck source=../support/sni-host.sh
source "$(dirname "$0")/../support/sni-host.sh"
start_sni_host "$watcher_exe"
# start_program: the program in the background, as app; waits for its tray item.
start_program() {
  "$exe" >>"$work/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_for 10 registered "$1"
}
stop_program() {
  kill -TERM "$app"
  wait_for 5 bash -c "! kill -0 $app 2>/dev/null"
}

# 1. One picture for every output.
write_rotation "$XDG_CONFIG_HOME" 0 0
check "the tray item registers" start_program 1
check "at start: the first picture on both outputs" shows HEADLESS-1=$red HEADLESS-2=$red
check "次画像 is in the tray menu" menu_click 次画像
check "次画像: the second picture on both outputs" shows HEADLESS-1=$lime HEADLESS-2=$lime
check "SIGTERM ends the program" stop_program

# 2. Each output its own picture, from the third on, composed with blurred margins.
write_rotation "$XDG_CONFIG_HOME" 1 2
sed -i 's/^WallpaperStyleNo=.*/WallpaperStyleNo=6/' "$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
data="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
check "restarted with モニターごとに別の画像" start_program 2
check "at start: one picture on each output" shows HEADLESS-1=$blue HEADLESS-2=$yellow

# sized FILE WxH: the picture is that large.
sized() { [ "$(/usr/bin/convert "$1" -format %wx%h info: 2>/dev/null)" = "$2" ]; }
check "composed at the first output's pixels" sized "$data/_WallPaper.1.bmp" 320x240
check "composed at the scale-1.5 output's mode, not Qt's rounded scale" \
  sized "$data/_WallPaper.2.bmp" 480x360

# What changes while the program is left alone: the swaybg processes this sway runs for it (not
# those of other sessions on the machine), the program's CPU time in clock ticks, the data
# folder's files.
swaybgs() {
  local p
  for p in $(pgrep -x swaybg); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$sway_runtime" &&
      echo "$p"
  done | sort | tr '\n' ' '
}
ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
folder() { find "$data" -printf '%p %s %T@\n' | sort; }
# quiet SECONDS: over that time no swaybg started, the data folder untouched, and over 30 s or
# more (a clock tick is 10 ms) the program below 0.1 % of a core.
quiet() {
  local pids before files after ok=0
  sleep 2  # the last change's swaybg settles
  pids=$(swaybgs) before=$(ticks) files=$(folder)
  sleep "$1"
  after=$(ticks)
  [ "$(swaybgs)" = "$pids" ] || { echo "  new swaybg: $pids -> $(swaybgs)"; ok=1; }
  [ "$(folder)" = "$files" ] || { echo "  the data folder changed"; ok=1; }
  [ "$1" -lt 30 ] || awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$1" \
    'BEGIN { exit !(t * 1000 < hz * s) }' || { echo "  $((after - before)) ticks in $1 s"; ok=1; }
  return "$ok"
}
check "sway's own swaybg draws the pictures" [ -n "$(swaybgs)" ]
check "left alone 30 s: nothing set again, written or spent" quiet 30

swaymsg create_output >/dev/null
check "an output added: it takes the next picture, the others keep theirs" \
  shows HEADLESS-1=$blue HEADLESS-2=$yellow HEADLESS-3=$red
check "after the output added: one change, then quiet" quiet 5
menu_click 次画像
check "次画像: the next three pictures, one on each output" \
  shows HEADLESS-1=$lime HEADLESS-2=$blue HEADLESS-3=$yellow
# sway 1.7 keeps a headless output active through "output … disable" and has no "unplug": the
# second change is a new mode.
swaymsg output HEADLESS-3 resolution 480x360 >/dev/null
check "an output's new mode: composed again at its size" \
  wait_for 10 sized "$data/_WallPaper.3.bmp" 480x360
check "an output's new mode: the pictures stay" \
  shows HEADLESS-1=$lime HEADLESS-2=$blue HEADLESS-3=$yellow
check "after the new mode: one change, then quiet" quiet 5
check "SIGTERM ends the program" stop_program

# 3. SWAYSOCK names a sway gone: the live socket in the runtime folder serves.
SWAYSOCK=/nonexistent/sway-ipc.sock
write_rotation "$XDG_CONFIG_HOME" 1 0
ln -s "$sway_runtime/$(basename "$(ls "$sway_runtime"/sway-ipc.*.sock)")" "$XDG_RUNTIME_DIR/"
check "a stale SWAYSOCK: restarted all the same" start_program 3
check "a stale SWAYSOCK: the live sway shows the pictures" \
  shows HEADLESS-1=$red HEADLESS-2=$lime HEADLESS-3=$blue
menu_click 次画像
check "a stale SWAYSOCK: 次画像 reaches the live sway" \
  shows HEADLESS-1=$yellow HEADLESS-2=$red HEADLESS-3=$lime
check "SIGTERM ends the program" stop_program
rm "$XDG_RUNTIME_DIR"/sway-ipc.*.sock
check "no live sway anywhere: restarted all the same" start_program 4
check "no live sway anywhere: the tooltip tells the user, naming the socket" \
  wait_for 5 tooltip_says "SWAYSOCK=/nonexistent/sway-ipc.sock）に接続できません"
check "SIGTERM ends the program" stop_program

[ "$failures" -eq 0 ] || {
  echo "--- program"; cat "$work/app.log"; echo "--- watcher"; cat "$work/watcher.log"
  echo "--- outputs"; swaymsg -t get_outputs -r | grep -E '"name"|"x"|"width"'
}
echo "sway wallpaper: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
