#!/usr/bin/env bash
# The desktop calendar on the second of two RandR monitors of different sizes (1280 × 800 and
# 1024 × 1024), the real program at QT_SCALE_FACTOR=1.5 as on a laptop at 150 %: shown there
# and there again after a restart; while that monitor is gone, shown on the primary one with
# its place kept in the configuration (also by an exit and a start meanwhile); back at its place
# when the monitor returns.
set -u
exe=${1:?usage: widget_monitors_test.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox xdotool xwininfo xrandr
start_x_session 2304x1024x24
# A copy of its own: other tests look for their program by its path.
mkdir -p "$work/bin" && cp "$exe" "$work/bin/tapestra" && exe=$work/bin/tapestra
export QT_SCALE_FACTOR=1.5

folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder"
ini="$folder/tapestra.ini"
printf '[Main]\nShowCalendar=1\n[Calendar]\nLeft=1500\nTop=300\nWidth=384\nHeight=216\n' >"$ini"
plug_right() { xrandr --setmonitor RIGHT 1024/270x1024/270+1280+0 none >/dev/null; }
xrandr --setmonitor LEFT 1280/338x800/211+0+0 screen >/dev/null
plug_right

calendar=
find_calendar() { calendar=$(xdotool search --onlyvisible --name '^FormCalendar$' 2>/dev/null | head -n 1); [ -n "$calendar" ]; }
# "LEFT TOP" of the calendar's picture on the screen.
place() { xwininfo -id "$calendar" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
at() { [ "$(place)" = "$1" ]; }
saved() { [ "$(sed -n '/^\[Calendar\]/,/^\[/p' "$ini" | grep -E '^(Left|Top)=' | tr '\n' ' ')" = "$1" ]; }
app=
start() {
  "$exe" >>"$work/stderr.log" 2>&1 &
  app=$!
  pids+=("$app")
  calendar=
  wait_for 10 find_calendar
}
stop() {
  kill -TERM "$app"
  wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
}

start
check "shown on the right monitor at its place" wait_for 5 at "1500 300"
stop
check "the place written at the exit" saved "Left=1500 Top=300 "
start
check "there again after a restart" wait_for 5 at "1500 300"

xrandr --delmonitor RIGHT >/dev/null
check "the monitor gone: shown on the primary one" wait_for 10 at "896 300"
stop
check "the exit keeps the saved place, not the one shown" saved "Left=1500 Top=300 "
start
check "started while the monitor is away: on the primary" wait_for 5 at "896 300"
plug_right
check "the monitor back: the calendar back at its place" wait_for 10 at "1500 300"
stop
check "and that place written" saved "Left=1500 Top=300 "

[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; cat "$ini"; }
echo "widget monitors: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
