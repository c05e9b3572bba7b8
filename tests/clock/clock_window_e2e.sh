#!/usr/bin/env bash
# The clock window on a real X server with a window manager (Xvfb and openbox), driven through
# its harness: the position from section Clock, Hands.dat put into the data folder, below an
# ordinary window with its backdrop below it, see-through pixels outside its input shape, move
# mode in and out without moving the face, a drag in move mode, and Left/Top written when it
# closes and at the exit. Exit 77 (skipped) when the X tools are missing.
set -u
harness=${1:?usage: clock_window_e2e.sh path/to/clock_window_harness}
for tool in Xvfb openbox xdotool xprop xwininfo xmessage; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
start_x_session


# Retries a command for up to five seconds: the window manager works at its own pace.
eventually() {
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

data=$XDG_CONFIG_HOME/ZENTRO/Tapestra
ini=$data/tapestra.ini

start() {  # start [HARNESS OPTIONS...]
  coproc CLOCK { "$harness" "$@" 2>>"$work/harness.log"; }
  clock_pid=$CLOCK_PID
  pids+=("$clock_pid")
  read -r -t 20 line <&"${CLOCK[0]}" || line=""
}
send() {
  echo "$1" >&"${CLOCK[1]}"
  read -r -t 20 line <&"${CLOCK[0]}" || line=""
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $line"; }
finish() {
  echo quit >&"${CLOCK[1]}"
  for _ in $(seq 100); do kill -0 "$clock_pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
# The window's absolute place on the screen (xdotool adds the frame's offset twice).
position() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    END { print x "," y }'
}
at() { test "$(position "$1")" = "$2"; }
stack_index() {  # the window's place in the manager's stacking list, bottom first
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' |
    awk -v w="$(printf '0x%x' "$1")" '{ gsub(/ /, ""); if ($0 == w) { print NR; exit } }'
}
below() { # below LOWER UPPER
  local a b
  a=$(stack_index "$1")
  b=$(stack_index "$2")
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}
takes_clicks() { # takes_clicks X Y 0|1
  send "probe $1 $2"
  test "$(field input)" = "$3"
}

# 1. No Clock section: the top-left corner at 65 % and 55 % of the screen.
mkdir -p "$data"
start
check "default position 665,422" test "$(field geometry)" = "665,422,128,128"
check "first start puts Hands.dat into the data folder" grep -q '^\[' "$data/Hands.dat"
check "exit ends the harness" finish

# 2. A configuration with a backdrop and a position.
printf '[Settings]\nClockTransparentValue=50\nShowDigit=1\n[Clock]\nLeft=300\nTop=200\n' >"$ini"
echo "; my own hands" >>"$data/Hands.dat"
hands=$(cat "$data/Hands.dat")
start
window=$(field window)
backdrop=$(field backdropwindow)
echo "blending $(field blending)"
check "shown at Left/Top with the backdrop" test "$line" != "" -a "$(field geometry)" = "300,200,128,128" \
  -a "$(field visible)" = 1 -a "$(field backdrop)" = 1
check "the user's Hands.dat is left alone" test "$(cat "$data/Hands.dat")" = "$hands"
check "on the screen where it says" at "$window" 300,200
check "a desktop window" eventually bash -c "xprop -id $window _NET_WM_WINDOW_TYPE | grep -q DESKTOP"

xmessage -geometry +250+150 -buttons "" "an ordinary window over the clock" &
ordinary_pid=$!
ordinary=$(xdotool search --sync --onlyvisible --class Xmessage | head -1)
check "below an ordinary window" eventually below "$window" "$ordinary"
check "backdrop directly below the clock" eventually below "$backdrop" "$window"
kill "$ordinary_pid"
wait "$ordinary_pid" 2>/dev/null

check "a see-through corner lets clicks through" takes_clicks 2 2 0
check "the dial's ring takes clicks" takes_clicks 64 3 1

# 3. Move mode in and out: the face stays put, the frame only moves, nothing is resized.
send "move on"
check "move mode keeps the geometry" test "$(field move)" = 1 -a "$(field geometry)" = "300,200,128,128" \
  -a "$(field backdrop)" = 0
check "the face does not jump in move mode" at "$window" 300,200
check "a frame around it" eventually bash -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q '= '"
check "a fixed size" bash -c "xprop -id $window WM_NORMAL_HINTS | grep -q 'maximum size: 128 by 128'"
check "the whole square takes clicks in move mode" takes_clicks 2 2 1
send "move off"
check "leaving move mode keeps the geometry" test "$(field move)" = 0 \
  -a "$(field geometry)" = "300,200,128,128" -a "$(field backdrop)" = 1
check "the face is where it was" at "$window" 300,200
check "see-through again" takes_clicks 2 2 0

# 4. Dragged by its caption bar, then closed: Left/Top are the frameless position.
send "move on"
top=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')
bar=$((200 - ${top:-20} / 2))
xdotool mousemove 364 "$bar" mousedown 1
for step in 20 40 60 80 100; do xdotool mousemove $((364 + step)) $((bar + step / 2)); done
xdotool mouseup 1
check "dragged by 100,50" eventually at "$window" 400,250
send "hide"
check "closing hides clock and backdrop" test "$(field visible)" = 0 -a "$(field backdrop)" = 0
check "closing writes Left/Top" grep -qx $'Left=400' "$ini"
check "... and Top" grep -qx 'Top=250' "$ini"
check "other sections stay" grep -qx 'ClockTransparentValue=50' "$ini"
send "show"
check "shown again where it was closed" test "$(field geometry)" = "400,250,128,128"

# 5. The frame's close button in move mode closes the clock like the show command does.
send "move on"
right=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f2 | tr -d ' ')
xdotool mousemove $((400 + 128 + ${right:-1} - 8)) $((250 - ${top:-20} / 2)) click 1
read -r -t 20 line <&"${CLOCK[0]}" || line=""
check "the close button closes the clock" test "$(field visible)" = 0 -a "$(field move)" = 0
check "... and writes the frameless Left" grep -qx 'Left=400' "$ini"
send "show"

# 6. Size changes keep the centre; the exit in move mode saves the frameless position.
send "size 160"
check "160 pixels, the same centre" test "$(field geometry)" = "384,234,160,160"
check "... on the screen" eventually at "$window" 384,234
send "move on"
check "exit in move mode" finish
check "the exit writes the frameless Left" grep -qx 'Left=384' "$ini"
check "... and Top" grep -qx 'Top=234' "$ini"

# 7. White hands and white digits on a black desktop are opaque white, not holes: the
# minute hand points up at 03:00:45, the read-out box lies at 38,84 (51 by 12) of the face.
printf '[Settings]\nBGType=0\nColorHur=16777215\nColorMin=16777215\nColorSec=16777215\n' >"$ini"
printf 'ShowDigit=1\nClockFontColor=16777215\n[Clock]\nLeft=100\nTop=100\n' >>"$ini"
/usr/bin/convert -size 1024x768 xc:black "$work/black.png"
start --time 03:00:45 --wallpaper "$work/black.png"
light() {  # light X Y W H: the pixels of that part of the screen at least light grey
  /usr/bin/import -window root "$work/shot.png" &&
    /usr/bin/convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage -colorspace gray \
      -threshold 74% -format '%[fx:round(mean*w*h)]' info:
}
brighter_than() {  # brighter_than PERCENT X Y W H: the area's mean grey level
  /usr/bin/import -window root "$work/shot.png" || return 1
  local mean
  mean=$(/usr/bin/convert "$work/shot.png" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray \
    -format '%[fx:round(100*mean)]' info:)
  [ "${mean:-0}" -gt "$1" ]
}
more_than() {  # more_than N X Y W H
  local n
  n=$(light "$2" "$3" "$4" "$5")
  [ "${n:-0}" -gt "$1" ]
}
check "a white minute hand is white on black" eventually more_than 20 160 120 9 36
check "white digits are white on their black box" eventually more_than 10 138 184 51 12
check "the desktop around it stays black" test "$(light 100 100 20 20)" = 0
# The settings dialog's 透過率 crossing 100 shows and hides the backdrop at once.
send "backdrop 50"
check "a value below 100 shows the backdrop at once" test "$(field backdrop)" = 1
check "... a translucent disc behind the face" eventually brighter_than 30 115 175 20 12
send "backdrop 100"
check "100 hides it at once" test "$(field backdrop)" = 0
check "... no disc left behind" eventually test "$(light 115 175 20 12)" = 0
finish

if [ "$failures" -ne 0 ]; then
  echo "harness log:"
  cat "$work/harness.log"
fi
[ "$failures" -eq 0 ]
