#!/usr/bin/env bash
# The program in a GNOME Wayland session, from end to end: a private headless GNOME Shell
# with two monitors side by side (its own session bus, and a second bus standing in for the
# system one), the real program natively on Wayland with a library of four flat pictures. At
# start the desktop's background keys name the first picture and the shell draws it on both
# monitors; without the AppIndicator extension there is no tray, so a second start brings up
# the commands window, and a click on its 次画像 button puts the second picture on the screen.
# Restarted with モニターごとに別の画像: one spanned picture with the third picture on the left
# monitor and the fourth on the right one. Restarted with the desktop calendar: mutter has no
# layer shell, so it is the X11 desktop window through the shell's Xwayland, drawn over the
# background, see-through between its digits, and below an ordinary window even after a click
# on it. Skipped (77) when GNOME Shell is not installed.
set -u
usage="usage: gnome_wallpaper_test.sh path/to/tapestra path/to/shell_control path/to/cover_window"
exe=${1:?$usage}
control=${2:?$usage}
cover_exe=${3:?$usage}
# shellcheck source=../support/common.sh
source "$(dirname "$0")/../support/common.sh"
require_tools gnome-shell dbus-daemon gdbus gsettings sqlite3 timeout /usr/bin/convert
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "Qt's Wayland platform plug-in (qt6-wayland) missing: skipped"; exit 77; }

# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The whole session in the temporary folder: nothing of the caller's desktop, settings or home.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_bus DBUS_SYSTEM_BUS_ADDRESS || { echo "no bus"; exit 1; }
start_bus DBUS_SESSION_BUS_ADDRESS || { echo "no bus"; exit 1; }


# The pointer is pushed to the top left corner before each click: not into the overview. The
# shell's notices (a session as root, no screen lock) would stand on the background: not shown.
# A window is found on a screenshot: it comes up at once, without the zoom of an animation.
gsettings set org.gnome.desktop.interface enable-hot-corners false
gsettings set org.gnome.desktop.interface enable-animations false
gsettings set org.gnome.desktop.notifications show-banners false
gnome-shell --headless --wayland --virtual-monitor 800x600 --virtual-monitor 800x600 >"$work/shell.log" 2>&1 &
pids+=($!)
shell_property() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method "org.freedesktop.DBus.Properties.$1" org.gnome.Shell OverviewActive "${@:2}" 2>/dev/null
}
# The shell ends its start in the overview, which hides the background: left for the desktop
# once the start is over (the shell says so in its log).
leave_overview() {
  shell_property Set '<false>' >/dev/null && [ "$(shell_property Get)" = '(<false>,)' ]
}
if ! wait_for 30 grep -q 'GNOME Shell started' "$work/shell.log" || ! wait_for 10 leave_overview; then
  echo "GNOME Shell did not start:"; tail -n 30 "$work/shell.log"; exit 1
fi
export WAYLAND_DISPLAY=wayland-0
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || { echo "no Wayland socket"; ls "$XDG_RUNTIME_DIR"; exit 1; }

make_library "$XDG_CONFIG_HOME" red lime blue yellow
write_rotation "$XDG_CONFIG_HOME" 0 0
pictures="$XDG_CONFIG_HOME/pictures"
red=255,0,0 lime=0,255,0 blue=0,0,255 yellow=255,255,0

# screen_shot: what the shell shows now, in $work/screen.png.
screen_shot() { "$control" screenshot "$work/screen.png"; }
# draws LEFT RIGHT: up to 10 s until the desktop's background is colour LEFT (R,G,B) on the left
# monitor and RIGHT on the right one (on the left one away from its left edge, where the shell
# puts the commands window).
draws() {
  local at ok
  for _ in $(seq 50); do
    ok=1
    if screen_shot; then
      for at in "600 500 $1" "790 590 $1" "810 300 $2" "1590 590 $2"; do
        # shellcheck disable=SC2086
        set -- $at "$1" "$2"
        [ "$(colour_in "$work/screen.png" "$1" "$2")" = "$3" ] || ok=0
        shift 3
      done
      [ "$ok" = 1 ] && return 0
    fi
    sleep 0.2
  done
  echo "  left: $(colour_in "$work/screen.png" 600 500), expected $1"
  echo "  right: $(colour_in "$work/screen.png" 1590 590), expected $2"
  return 1
}
# window_on R,G,B: "WIDTHxHEIGHT+X+Y", the box around what stands on the background of
# colour R,G,B on the left monitor below the top bar; nothing when the screen there is bare.
window_on() {
  screen_shot || return 1
  /usr/bin/convert "$work/screen.png" -crop 800x568+0+32 +repage -fuzz 2% \
    -fill black -opaque "rgb($1)" -fill white +opaque black -format '%@' info: 2>/dev/null |
    awk '{ split($1, b, /[x+]/) } b[1] > 1 && b[2] > 1 { printf "%dx%d+%d+%d\n", b[1], b[2], b[3], b[4] + 32 }'
}
covered() { [ -n "$(window_on "$1")" ]; }
bare() { ! covered "$1"; }
key_is() { [ "$(gsettings get org.gnome.desktop.background "$1")" = "'$2'" ]; }

"$exe" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
check "at start: picture-uri names the first picture" wait_for 10 key_is picture-uri "file://$pictures/p0.png"
check "and so does picture-uri-dark" key_is picture-uri-dark "file://$pictures/p0.png"
check "and picture-options the style, stretched" key_is picture-options stretched
check "the shell draws the first picture on both monitors" draws "$red" "$red"
check "nothing stands on it yet" bare "$red"
check "no tray: the program says so" grep -q 'no system tray' "$work/app.log"

check "a second start ends at once with status 0" timeout 10 "$exe"
check "and brings up the commands window" wait_for 10 covered "$red"
# A click on 次画像, the third button: 107 pixels below the window's top edge (its title bar
# and two buttons above it), in the middle.
next_picture() {
  local box width rest x y
  box=$(window_on "$red")
  [ -n "$box" ] || return 1
  width=${box%%x*}
  rest=${box#*+}
  x=${rest%+*}
  y=${rest#*+}
  "$control" click $((x + width / 2)) $((y + 107))
}
check "次画像 clicked" next_picture
check "次画像: picture-uri names the second picture" wait_for 10 key_is picture-uri "file://$pictures/p1.png"
check "the shell draws the second picture on both monitors" draws "$lime" "$lime"
check "the first copy runs on" kill -0 "$app"
stop_program() {
  kill -TERM "$app"
  wait_for 5 bash -c "! kill -0 $app 2>/dev/null"
}
check "SIGTERM ends the program" stop_program

write_rotation "$XDG_CONFIG_HOME" 1 2
"$exe" >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
check "restarted with モニターごとに別の画像: the pictures spanned" \
  wait_for 10 key_is picture-options spanned
check "picture-uri names a picture of its own composing" bash -c \
  "gsettings get org.gnome.desktop.background picture-uri | grep -q \"^'file://$XDG_CONFIG_HOME/ZENTRO/Tapestra/\""
check "the shell draws the third picture on the left, the fourth on the right" \
  draws "$blue" "$yellow"
check "SIGTERM ends the program" stop_program

# 3. The calendar, on the first picture at 100,150 on the left monitor. The shell's Xwayland
# serves X11 programs as in a user's session: its display and key from the shell.
export DISPLAY
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/shell.log" | head -n 1)
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
export XAUTHORITY
write_rotation "$XDG_CONFIG_HOME" 0 0
sed -i 's/^\[Main\]/[Main]\nShowCalendar=1/' "$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
printf 'CalendarTransparentValue=100\n[Calendar]\nLeft=100\nTop=150\nWidth=384\nHeight=216\n' \
  >>"$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
"$exe" >>"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
# calendar_shows: drawn at its place, the background seen below its last row and between days.
calendar_shows() {
  screen_shot &&
    [ "$(/usr/bin/convert "$work/screen.png" -crop 384x216+100+150 +repage -format %k info:)" -gt 1 ] &&
    [ "$(colour_in "$work/screen.png" 110 355)" = "$red" ] &&
    [ "$(colour_in "$work/screen.png" 153 240)" = "$red" ]
}
check "the calendar shows at its place, see-through between its digits" wait_for 10 calendar_shows
"$control" click 180 240
"$cover_exe" lime >"$work/cover.log" 2>&1 &
cover=$!
pids+=("$cover")
only_cover() {
  screen_shot &&
    [ "$(/usr/bin/convert "$work/screen.png" -crop 384x216+100+150 +repage -format %k info:)" = 1 ] &&
    [ "$(colour_in "$work/screen.png" 300 250)" = "$lime" ]
}
check "clicked, then an ordinary window over it: the window hides it" wait_for 10 only_cover
"$control" click 180 240
check "a click where it lies leaves it below the window" only_cover
kill "$cover"
check "the window gone: the calendar shows again" wait_for 10 calendar_shows
check "SIGTERM ends the program" stop_program

[ "$failures" -eq 0 ] || {
  echo "--- program"; cat "$work/app.log"; echo "--- shell"; tail -n 20 "$work/shell.log"
  cp "$work/screen.png" "${TMPDIR:-/tmp}/gnome_wallpaper_test-screen.png" 2>/dev/null &&
    echo "last screenshot: ${TMPDIR:-/tmp}/gnome_wallpaper_test-screen.png"
}
echo "gnome wallpaper: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
