#!/usr/bin/env bash
# The desktop calendar and clock in a sway session, from end to end: the real program natively
# on Wayland in a private headless sway with two outputs, the second of scale 1.5, the calendar
# on the first and the clock on the second, shown as layer surfaces; grim reads the outputs
# back. The calendar shows over the wallpaper and lets it through between its digits, hides
# under an ordinary window, enters move mode from the tray's menu with our own frame named in
# Japanese, is dragged by its caption bar with a pointer exactly as far as the pointer went,
# and comes back at the dragged place after a restart.
set -u
exe=${1:?usage: sway_widgets_test.sh tapestra sni_test_watcher cover_window virtual_pointer}
watcher_exe=${2:?usage: sway_widgets_test.sh tapestra sni_test_watcher cover_window virtual_pointer}
cover_exe=${3:?usage: sway_widgets_test.sh tapestra sni_test_watcher cover_window virtual_pointer}
pointer_exe=${4:?usage: sway_widgets_test.sh tapestra sni_test_watcher cover_window virtual_pointer}
# shellcheck source=../support/sway-session.sh
source "$(dirname "$0")/../support/sway-session.sh"
require_wayland_tools sway swaymsg swaybg grim dbus-daemon gdbus python3 sqlite3 \
  /usr/bin/convert /usr/bin/compare
# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
# shellcheck source=../support/sni-host.sh
source "$(dirname "$0")/../support/sni-host.sh"
start_sway_session 2 <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 640x480 position 0 0
output HEADLESS-2 resolution 640x480 position 640 0 scale 1.5
output * bg #000000 solid_color
CONFIG
enter_sway_session
# Clients of sway's own user, started in the background from copies it may run: a window and a
# pointer.
as_client() { exec $as_user env XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$sway_display" "$@"; }
if ! cover_exe=$(user_copy "$cover_exe") || ! pointer_exe=$(user_copy "$pointer_exe"); then
  echo "cannot copy the clients"
  exit 1
fi

# A flat wallpaper; the calendar (no backdrop) at 100,100 on the first output, the clock with
# its translucent disc at 800,100, on the second: 160,100 of its 427 × 320 logical pixels,
# which grim reads back as 240,150 of its 640 × 480.
wallpaper=30,50,80
make_library "$XDG_CONFIG_HOME" 'rgb(30,50,80)'
write_rotation "$XDG_CONFIG_HOME" 0 0
ini="$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
sed -i 's/^\[Main\]/[Main]\nShowCalendar=1\nShowClock=1/' "$ini"
cat >>"$ini" <<'INI'
CalendarTransparentValue=100
CalendarTransparentOnMove=0
ClockTransparentValue=50
[Calendar]
Left=100
Top=100
Width=384
Height=216
[Clock]
Left=800
Top=100
INI

# The pointer takes its commands from a pipe held open here; each is answered "done" once sway
# has handled it.
mkfifo -m 666 "$work/pointer.in"
as_client "$pointer_exe" <"$work/pointer.in" >"$work/pointer.log" 2>&1 &
pids+=($!)
exec 5>"$work/pointer.in"
pointer_steps=0
pointer() {
  echo "$*" >&5
  pointer_steps=$((pointer_steps + 1))
  wait_for 5 bash -c "[ \$(grep -c '^done' '$work/pointer.log') -ge $pointer_steps ]"
}
start_sni_host "$watcher_exe"
start_program() {
  "$exe" >>"$work/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_for 10 registered "$1"
}

# grab OUTPUT: $work/OUTPUT.png, what the output shows now.
grab() { grab_output "$1" "$work/$1.png"; }
# colours OUTPUT GEOMETRY: how many colours the output shows in WxH+X+Y (output coordinates).
colours() { /usr/bin/convert "$work/$1.png" -crop "$2" +repage -format %k info:; }
# drawn OUTPUT GEOMETRY: something other than the flat wallpaper shows there.
drawn() { grab "$1" && [ "$(colours "$1" "$2")" -gt 1 ]; }
# only OUTPUT GEOMETRY R,G,B: nothing but this colour shows there.
only() {
  local x=${2#*+}
  grab "$1" && [ "$(colours "$1" "$2")" = 1 ] &&
    [ "$(colour_in "$work/$1.png" "${x%%+*}" "${2##*+}")" = "$3" ]
}
# at OUTPUT X Y R,G,B: the output shows this colour at this pixel.
at() { grab "$1" && [ "$(colour_in "$work/$1.png" "$2" "$3")" = "$4" ]; }
calendar_at() {  # LEFT TOP: drawn there, wallpaper just left of it and above it
  drawn HEADLESS-1 "384x216+$1+$2" && at HEADLESS-1 $(($1 - 3)) $(($2 + 50)) $wallpaper &&
    at HEADLESS-1 $(($1 + 50)) $(($2 - 3)) $wallpaper
}
cursor() { swaymsg "seat seat0 cursor $*" >/dev/null; }
# The pointer is drawn into the outputs: kept in a corner away from what is looked at.
park() { cursor set 630 470; }

# 1. Shown where they belong, over the wallpaper, see-through between the digits.
wait_for 5 grep -q ready "$work/pointer.log"
park
check "the program starts and its tray item registers" start_program 1
check "the calendar shows at its place on the first output" wait_for 10 calendar_at 100 100
check "see-through below the last week row: the wallpaper" wait_for 5 at HEADLESS-1 110 305 $wallpaper
check "see-through between two days of a row: the wallpaper" wait_for 5 at HEADLESS-1 153 190 $wallpaper
check "the clock shows at its place on the second output" wait_for 10 drawn HEADLESS-2 192x192+240+150
check "the clock is its own size there, scaled by 1.5" only HEADLESS-2 40x40+440+150 $wallpaper
check "the clock is not on the first output" only HEADLESS-1 140x200+495+100 $wallpaper
grab HEADLESS-1 && cp "$work/HEADLESS-1.png" "$work/before.png"

# 2. Below an ordinary window: a window on the first output covers it.
as_client "$cover_exe" red >"$work/cover.log" 2>&1 &
cover=$!
pids+=("$cover")
check "an ordinary window hides the calendar" wait_for 10 only HEADLESS-1 384x216+100+100 255,0,0
kill "$cover"
check "the calendar shows again when the window has gone" wait_for 10 calendar_at 100 100

# 3. Move mode from the tray: our frame around the unmoved picture; out again, as before.
frame=59,65,74
# same_as_before GEOMETRY: the first output shows there what it showed before move mode.
same_as_before() {
  grab HEADLESS-1 &&
    /usr/bin/convert "$work/before.png" -crop "$1" +repage "$work/a.png" &&
    /usr/bin/convert "$work/HEADLESS-1.png" -crop "$1" +repage "$work/b.png" &&
    [ "$(/usr/bin/compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = 0 ]
}
check "カレンダー移動 is in the menu" menu_click カレンダー移動
check "move mode: a caption bar above the picture" wait_for 10 at HEADLESS-1 300 77 $frame
check "move mode: the picture has not moved" wait_for 5 same_as_before 384x216+100+100
menu_click カレンダー移動
check "out of move mode: the frame has gone" wait_for 10 at HEADLESS-1 300 77 $wallpaper
check "out of move mode: the output exactly as before" wait_for 5 same_as_before 640x480+0+0

# 4. A drag of the caption bar by 100, 50 with the pointer, each step seen on the screen before
# the next; then out of move mode.
menu_click カレンダー移動
wait_for 10 at HEADLESS-1 300 77 $frame
cursor set 200 87
pointer press
moved=true
for step in 1 2 3 4 5; do
  pointer move 20 10
  wait_for 5 at HEADLESS-1 $((300 + step * 20)) $((77 + step * 10)) $frame || moved=false
done
check "dragged: the frame follows the pointer step by step" $moved
pointer release
park
check "dropped: the caption bar where the pointer left it" wait_for 10 at HEADLESS-1 400 127 $frame
menu_click カレンダー移動
check "out of move mode at the dragged place" wait_for 10 calendar_at 200 150
check "nothing left at the old place" only HEADLESS-1 40x40+100+100 $wallpaper

# 5. The place is kept: written at exit, read at the next start.
menu_click 終了
check "終了 ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
check "the dragged place is stored" grep -qz 'Left=200.Top=150' "$ini"
check "restarted" start_program 2
check "after the restart: at the dragged place" wait_for 10 calendar_at 200 150

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; sed -n '/Calendar/,/^$/p' "$ini"; }
echo "sway widgets: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
