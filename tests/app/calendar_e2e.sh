#!/usr/bin/env bash
# The desktop calendar of the real program under Xvfb with a window manager and an XEmbed tray:
# shown at its stored place on the first tick, below an ordinary window also after a click on
# it, its white not part of its shape, move mode in and out (and a drag) from the tray menu
# leaving the picture where it belongs, and section Calendar written by the exit command and
# read again by the next start.
set -u
exe=${1:?usage: calendar_e2e.sh path/to/tapestra path/to/shape_probe}
probe=${2:?usage: calendar_e2e.sh path/to/tapestra path/to/shape_probe}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop xwininfo xmessage
start_x_session
start_tray

folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder"
cat > "$folder/tapestra.ini" <<INI
[Main]
ShowCalendar=1
[Calendar]
Left=500
Top=300
Width=384
Height=216
INI

calendar=
find_calendar() { calendar=$(xdotool search --onlyvisible --name '^FormCalendar$' 2>/dev/null | head -n 1); [ -n "$calendar" ]; }
# "LEFT TOP WIDTH HEIGHT" of the calendar's picture on the screen.
geometry() {
  xwininfo -id "$calendar" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
has_geometry() { [ "$(geometry)" = "$1" ]; }
window_type() { xprop -id "$calendar" _NET_WM_WINDOW_TYPE 2>/dev/null | sed 's/.*= //'; }
is_type() { [ "$(window_type)" = "$1" ]; }
stack_index() {  # position in the window manager's stacking order, bottom first
  local i=0 w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' ' '); do
    i=$((i + 1))
    [ $((w)) -eq $(($1)) ] && { echo "$i"; return; }
  done
}

# The tray icon: our visible window that is not the calendar.
icon=
find_icon() {
  icon=$(for w in $(xdotool search --onlyvisible --classname tapestra 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" != FormCalendar ] && echo "$w"; done | head -n 1)
  [ -n "$icon" ]
}
visible_windows() { xdotool search --onlyvisible --classname tapestra 2>/dev/null | wc -l; }
# menu KEY...: opens the tray menu and presses the keys. Enabled items only are counted by
# Down: オートチェンジ, 壁紙読込, 壁紙グループ設定, オートチェンジ設定, 表示設定, カレンダー,
# カレンダー移動; Up from the top reaches 終了.
menu() {
  local before
  before=$(visible_windows)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_for 5 bash -c "[ \$(xdotool search --onlyvisible --classname tapestra 2>/dev/null | wc -l) -gt $before ]"
  sleep 0.2  # the menu takes the keyboard just after it appears
  xdotool key "$@"
}
move_mode() { menu Down Down Down Down Down Down Down Return; }

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=($app)

# 1. Shown by the first tick at the stored place.
check "calendar shown" wait_for 10 find_calendar
[ -n "$calendar" ] || { cat "$work/stderr.log"; exit 1; }
check "at its stored place: $(geometry)" wait_for 5 has_geometry "500 300 384 216"
check "a desktop window" is_type _NET_WM_WINDOW_TYPE_DESKTOP
check "tray icon embedded" wait_for 10 find_icon

# 2. White is not part of the shape; the drawing is, and takes clicks.
shape_corner=$("$probe" "$calendar" 383 215)
check "white corner outside the input shape" grep -qx 'input 0' <<<"$shape_corner"
check "white corner outside the bounding shape" grep -qx 'bounding 0' <<<"$shape_corner"
read -r _ ix iy < <(grep '^inside' <<<"$shape_corner")
check "the drawing is inside the shape ($ix,$iy)" test "$ix" != none

# 3. Below an ordinary window that overlaps it, also after a click on the calendar.
xmessage -geometry 300x200+700+400 -name ordinary "an ordinary window" &
pids+=($!)
ordinary=
find_ordinary() { ordinary=$(xdotool search --onlyvisible --name '^ordinary$' 2>/dev/null | head -n 1); [ -n "$ordinary" ]; }
check "ordinary window shown" wait_for 10 find_ordinary
below() { [ -n "$(stack_index "$calendar")" ] && [ "$(stack_index "$calendar")" -lt "$(stack_index "$ordinary")" ]; }
check "calendar below the ordinary window" wait_for 5 below
xdotool mousemove $((500 + ix)) $((300 + iy)) click 1
check "still below after a click on it" wait_for 2 below

# 4. Move mode in and out without dragging: the picture stays exactly where it was.
move_mode
check "move mode: a normal window with a frame" wait_for 10 is_type _NET_WM_WINDOW_TYPE_NORMAL
check "move mode: the picture stays in place ($(geometry))" has_geometry "500 300 384 216"
move_mode
check "move mode left" wait_for 10 is_type _NET_WM_WINDOW_TYPE_DESKTOP
check "and the picture is where it was ($(geometry))" wait_for 5 has_geometry "500 300 384 216"

# 5. Dragged by its title bar in move mode, then out of move mode at the new place.
move_mode
wait_for 10 is_type _NET_WM_WINDOW_TYPE_NORMAL
framed() { xprop -id "$calendar" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
wait_for 5 framed
top=$(xprop -id "$calendar" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')
grab_y=$((300 - ${top:-20} / 2))
# A drag as a hand makes it: press, a few steps, release. The window manager may take the
# first press while it is still settling the new frame, so a drag that moved nothing is
# made again.
drag() {
  xdotool mousemove 692 "$grab_y" sleep 0.1 mousedown 1
  for step in 10 20 30; do xdotool sleep 0.05 mousemove $((692 + step * 4 / 3)) $((grab_y + step)); done
  xdotool sleep 0.1 mouseup 1
  wait_for 2 has_geometry "540 330 384 216"
}
for _ in 1 2 3; do drag && break; done
check "dragged ($(geometry))" wait_for 5 has_geometry "540 330 384 216"
move_mode
check "move mode left after the drag ($(geometry))" wait_for 10 bash -c "
  [ \"\$(xprop -id $calendar _NET_WM_WINDOW_TYPE | sed 's/.*= //')\" = _NET_WM_WINDOW_TYPE_DESKTOP ]"
check "the picture stays at the dragged place ($(geometry))" wait_for 5 has_geometry "540 330 384 216"

# 6. The exit command writes section Calendar with the frameless place, in key order.
menu Up Return
check "exit command ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
section=$(sed -n '/^\[Calendar\]/,/^\[/p' "$folder/tapestra.ini" | grep =)
check "place written" test "$(grep -E '^(Left|Top|Width|Height)=' <<<"$section" | tr '\n' ' ')" = "Left=540 Top=330 Width=384 Height=216 "
check "keys in order" test "$(cut -d= -f1 <<<"$section" | tr '\n' ' ')" = "Left Top Width Height ColorMonth ColorDay ColorSunday ColorSaturday ColorWeekday ColorHoliday ColorSpecial ColorToday TransparentColor MondayStart TodayFrame FontLimit ExtraMonthSize "
check "ShowCalendar kept" grep -qx 'ShowCalendar=1' "$folder/tapestra.ini"

# 7. The next start shows it at the place it was left.
"$exe" >>"$work/stderr.log" 2>&1 &
app=$!
pids+=($app)
calendar=
wait_for 10 find_calendar
check "shown again after a restart at the dragged place ($(geometry))" wait_for 5 has_geometry "540 330 384 216"
kill -TERM "$app"
check "SIGTERM ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"

[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; }
echo "calendar end to end: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
