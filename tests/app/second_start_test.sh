#!/usr/bin/env bash
# A second start of the program, under Xvfb with a window manager and a private session bus.
# Without any tray the running copy shows its commands as a window, whose buttons work; with a
# tray nothing comes up, since the tray's menu holds the same commands. The second process
# ends at once with status 0 either way.
set -u
exe=${1:?usage: second_start_test.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop dbus-daemon /usr/bin/convert timeout
start_x_session
start_private_bus

shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }  # shown TITLE-PATTERN
hidden() { ! shown "$1"; }
commands='^Tapestra メニュー$'
info='^画像情報$'
icon_embedded() { [ -n "$(xdotool search --onlyvisible --classname tapestra 2>/dev/null)" ]; }

# A current picture, so that the information dialog has something to show.
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder"
/usr/bin/convert -size 64x48 xc:orange "$work/current.png"
printf '[Main]\nCurrentPicture=%s\n' "$work/current.png" >"$folder/tapestra.ini"

start_app() {
  "$exe" >"$work/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  # Listening once the socket is there.
  wait_for 10 bash -c "ls '$XDG_RUNTIME_DIR'/*.socket >/dev/null 2>&1"
}
# The second start, in the foreground: it must end by itself, with status 0.
second_start() {
  timeout 10 "$exe" >"$work/second.log" 2>&1
  local status=$?
  [ "$status" -eq 0 ] || { echo "     second start ended with $status"; cat "$work/second.log"; }
  [ "$status" -eq 0 ]
}
# keys KEY...: typed into the commands window, which has the keyboard first.
keys() {
  xdotool search --onlyvisible --name "$commands" windowactivate --sync 2>/dev/null
  xdotool key "$@"
}

# 1. No tray: a second start brings up the commands.
start_app
check "no tray: the program says so" wait_for 5 grep -q 'no system tray' "$work/app.log"
check "second start ends at once with status 0" second_start
check "the running copy shows its commands" wait_for 10 shown "$commands"
check "the first copy runs on" kill -0 "$app"
# The window opens with the first entry focused; backwards from it come 終了, バージョン and
# 画像情報, the entries that are always enabled.
keys shift+Tab shift+Tab shift+Tab space
check "its 画像情報 button opens the information dialog" wait_for 5 shown "$info"
xdotool search --onlyvisible --name "$info" windowactivate --sync 2>/dev/null
xdotool key Escape
check "the dialog closes" wait_for 5 hidden "$info"
keys Escape
check "Esc hides the commands" wait_for 5 hidden "$commands"
check "another start shows them again" second_start
check "the commands are back" wait_for 10 shown "$commands"
# 終了, the last button: clicked with the mouse at the bottom of the window.
window=$(xdotool search --onlyvisible --name "$commands" | head -n 1)
height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
xdotool windowactivate --sync "$window" mousemove --window "$window" 100 $((height - 20)) click 1
check "its 終了 button ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
wait "$app"
check "with status 0" test $? -eq 0
check "and takes its socket along" bash -c "! ls '$XDG_RUNTIME_DIR'/*.socket >/dev/null 2>&1"

# 2. A tray: the second start brings up nothing, the menu is in the tray.
trayer --edge top --align right --widthtype pixel --width 80 --height 24 >/dev/null 2>&1 &
pids+=($!)
start_app
check "with a tray: the icon is embedded" wait_for 10 icon_embedded
check "second start ends at once with status 0" second_start
sleep 1
check "no commands window comes up" hidden "$commands"
kill -TERM "$app"
check "SIGTERM ends the program" wait_for 5 bash -c "! kill -0 $app 2>/dev/null"

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; }
echo "second start: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
