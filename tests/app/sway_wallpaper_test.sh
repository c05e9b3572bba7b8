#!/usr/bin/env bash
# The wallpaper in a sway session, from end to end: the real program with a library of four flat
# pictures, natively on Wayland in a private headless sway with two outputs, driven through a
# StatusNotifier host's menu as a user would through a tray there; grim reads each output back.
# One picture for all: the first on both outputs at start, the second on both after 次画像.
# Restarted with モニターごとに別の画像: the next two pictures, one on each output; an output added
# while it runs gets a picture; 次画像 then gives each of the three outputs its own.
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
output HEADLESS-2 resolution 320x240 position 320 0
output * bg #000000 solid_color
CONFIG
enter_sway_session


# Pictures sway reads as its own user (make_library leaves them readable by everyone).
make_library "$XDG_CONFIG_HOME" red lime blue yellow
red=255,0,0 lime=0,255,0 blue=0,0,255 yellow=255,255,0

# colour_at OUTPUT: the colour in the middle of what OUTPUT shows, as "r,g,b".
colour_at() {
  grab_output "$1" "$work/grab.png" || return 1
  colour_in "$work/grab.png" 100 100
}
# shows OUTPUT=R,G,B ...: up to 10 s until every output shows its colour.
shows() {
  local p ok
  for _ in $(seq 50); do
    ok=1
    for p in "$@"; do [ "$(colour_at "${p%%=*}")" = "${p#*=}" ] || ok=0; done
    [ "$ok" = 1 ] && return 0
    sleep 0.2
  done
  for p in "$@"; do echo "  ${p%%=*}: $(colour_at "${p%%=*}"), expected ${p#*=}"; done
  return 1
}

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

# 2. Each output its own picture, from the third on.
write_rotation "$XDG_CONFIG_HOME" 1 2
check "restarted with モニターごとに別の画像" start_program 2
check "at start: one picture on each output" shows HEADLESS-1=$blue HEADLESS-2=$yellow
swaymsg create_output >/dev/null
check "an output added: it gets a picture, the others keep theirs" \
  shows HEADLESS-1=$blue HEADLESS-2=$yellow HEADLESS-3=$blue
menu_click 次画像
check "次画像: the next three pictures, one on each output" \
  shows HEADLESS-1=$red HEADLESS-2=$lime HEADLESS-3=$blue
check "SIGTERM ends the program" stop_program

[ "$failures" -eq 0 ] || {
  echo "--- program"; cat "$work/app.log"; echo "--- watcher"; cat "$work/watcher.log"
  echo "--- outputs"; swaymsg -t get_outputs -r | grep -E '"name"|"x"|"width"'
}
echo "sway wallpaper: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
