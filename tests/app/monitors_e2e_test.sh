#!/usr/bin/env bash
# Each monitor its own picture, from end to end: the real program under Xvfb on the bare root
# window, with モニターごとに別の画像 on and three flat pictures. One monitor at start → the
# first picture everywhere; two RandR monitors set side by side → still the first picture, now
# on each; 次画像 → the second picture on the left monitor and the third on the right one; the
# right monitor made half as high while the program is busy → the same two pictures, nothing
# below it, the rotation did not step, and the calendar that stood on the part of it now gone
# moves onto the primary monitor; after SIGTERM the configuration points past the third
# picture.
set -u
exe=${1:?usage: monitors_e2e_test.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop xwininfo xrandr sqlite3 /usr/bin/convert /usr/bin/import
start_x_session
start_tray

# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
make_library "$XDG_CONFIG_HOME" red lime blue
write_rotation "$XDG_CONFIG_HOME" 1 0
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
sed -i 's/^AutoChange=1$/AutoChange=1\nShowCalendar=1/' "$folder/tapestra.ini"
printf '[Calendar]\nLeft=700\nTop=500\nWidth=200\nHeight=150\n' >>"$folder/tapestra.ini"

# The colour of one root window pixel, as "r,g,b".
pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}
# probe X,Y: the colour there.
probe() {
  local at=$1
  pixel "${at%%,*}" "${at#*,}"
}
# wait_pixels X,Y=R,G,B ...: up to 10 s until every pixel shows its colour.
wait_pixels() {
  local p ok
  for _ in $(seq 50); do
    ok=1
    for p in "$@"; do [ "$(probe "${p%%=*}")" = "${p#*=}" ] || ok=0; done
    [ "$ok" = 1 ] && return 0
    sleep 0.2
  done
  for p in "$@"; do echo "  at ${p%%=*}: $(probe "${p%%=*}"), expected ${p#*=}"; done
  return 1
}

calendar=
find_calendar() { calendar=$(xdotool search --onlyvisible --name '^FormCalendar$' 2>/dev/null | head -n 1); [ -n "$calendar" ]; }
# "LEFT TOP" of a window on the screen.
place() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
calendar_at() { [ "$(place "$calendar")" = "$1" ]; }

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
check "one monitor: the first picture over the whole screen" wait_pixels 100,300=255,0,0 900,300=255,0,0
check "the calendar is shown" wait_for 10 find_calendar

xrandr --setmonitor LEFT 512/130x768/190+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 512/130x768/190+512+0 none >/dev/null
check "two monitors: the shown picture made again for each" \
  wait_pixels 100,300=255,0,0 900,300=255,0,0

# The tray icon: the small one of the program's windows (the calendar is another).
icon=
find_icon() {
  local w
  for w in $(xdotool search --onlyvisible --classname tapestra 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -le 64 ] && icon=$w && return 0
  done
  return 1
}
wait_for 10 find_icon
check "tray icon embedded" test -n "$icon"
if [ -n "$icon" ]; then
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 0.8
  xdotool key Down Down Down Return  # オートチェンジ On/Off, 前画像, 次画像
  check "次画像: the next picture on each monitor" wait_pixels 100,300=0,255,0 900,300=0,0,255
fi

# The monitor removed and set again while the program is busy (stopped here, so it reads both
# at once): Qt finds its screens as they were and says nothing; RandR's own events still tell.
kill -STOP "$app"
xrandr --delmonitor RIGHT >/dev/null
xrandr --setmonitor RIGHT 512/130x384/95+512+0 none >/dev/null
sleep 0.3
kill -CONT "$app"
check "a monitor made smaller: the same pictures for the new layout" \
  wait_pixels 100,300=0,255,0 900,100=0,0,255 900,600=0,0,0
if [ -n "$calendar" ]; then
  check "the calendar left on no monitor moves onto the primary one ($(place "$calendar"))" \
    wait_for 10 calendar_at "312 500"
fi

kill -TERM "$app"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
ini=$(cat "$folder/tapestra.ini")
check "the rotation stepped once per change, two pictures a step" grep -qx 'CurrentPictureNo=0' <<<"$ini"
check "CurrentPicture is the primary (left) monitor's" \
  grep -qx "CurrentPicture=$XDG_CONFIG_HOME/pictures/p1.png" <<<"$ini"
[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; }

echo "monitors end to end: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
