#!/usr/bin/env bash
# The whole Windows program under Wine, as a user meets it: Xvfb with openbox and an XEmbed tray
# (trayer), a fresh Wine prefix with a picture library of three pictures, the automatic change
# on and both desktop widgets on at the last exit. Checks that tapestra.exe starts, its icon
# shows in the tray, the tray menu opens, the start-up change and 次画像 write the desktop's
# registry values, the calendar and the clock show at the bottom of the stack (an ordinary
# window over them hides them), and 終了 ends the program and saves its settings.
#
#   tools/windows/build.sh --with-qt && tools/windows/program-test.sh [SHOTS]
#
# Needs the cached Qt for Windows, so it is run by hand, not by the test command. SHOTS, when
# given, is a folder that keeps screenshots of every step.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
dist=$top/build-windows/dist
[ -f "$dist/tapestra.exe" ] || { echo "no $dist/tapestra.exe: run tools/windows/build.sh --with-qt"; exit 1; }
shots=${1:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(cd "$shots" && pwd)

# shellcheck source=../../tests/support/x-session.sh
source "$top/tests/support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop xwininfo xmessage sqlite3 /usr/lib/wine/wine64 \
  /usr/bin/convert /usr/bin/import
start_x_session
start_tray
# Wine hands the environment on: Qt for Windows has one platform of its own.
unset QT_QPA_PLATFORM

wine=/usr/lib/wine/wine64
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
$wine wineboot -i >/dev/null 2>&1
# Without Wine's own fonts in the prefix Qt's dialog font falls back to a serif face.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
pids+=(wineserver)
shot() {  # shot NAME
  [ -n "$shots" ] && /usr/bin/import -window root "$shots/$1.png" 2>/dev/null
  return 0
}

# The data folder where the program looks for it, and three pictures on drive C.
appdata=$($wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
folder=$($wine winepath -u "$appdata\\ZENTRO\\Tapestra" 2>/dev/null | tr -d '\r')
mkdir -p "$folder" "$WINEPREFIX/drive_c/pictures"
colors=(red lime blue)
for i in 0 1 2; do
  /usr/bin/convert -size 640x480 "xc:${colors[$i]}" "$WINEPREFIX/drive_c/pictures/p$i.png"
done
sqlite3 "$folder/Lumeno.sdb" <"$top/resources/schema.sql"
sqlite3 "$folder/Lumeno.sdb" "INSERT INTO Categories (name, enabled, \"order\") VALUES ('旅行', 1, 1);
  INSERT INTO Pictures (path, enabled, \"order\", category_id) VALUES
  ('C:\\pictures\\p0.png', 1, 1, 1), ('C:\\pictures\\p1.png', 1, 2, 1),
  ('C:\\pictures\\p2.png', 1, 3, 1);"
cat >"$folder/tapestra.ini" <<INI
[Main]
CurrentPictureNo=0
AutoChange=1
ShowCalendar=1
ShowClock=1
[Auto]
Category=旅行
Sequential=1
Random=0
ChangeOS=1
[Settings]
WallpaperStyleNo=2
CalendarTransparentValue=60
ClockTransparentValue=50
[Calendar]
Left=40
Top=430
Width=320
Height=240
[Clock]
Left=780
Top=480
INI

desktop_value() {  # desktop_value NAME: the value's data in HKCU\Control Panel\Desktop
  $wine reg query 'HKCU\Control Panel\Desktop' /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name {sub(/^ *[^ ]+ +[^ ]+ +/, ""); print}'
}
wallpaper_is() { [ "$(desktop_value Wallpaper)" = "$1" ]; }

# Our windows: every X window Wine made for tapestra.exe.
visible_windows() { xdotool search --onlyvisible --class tapestra.exe 2>/dev/null | wc -l; }
# The tray icon: the window trayer holds.
icon=
find_icon() {
  local tray
  tray=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -n 1)
  [ -n "$tray" ] || return 1
  icon=$(xwininfo -children -id "$tray" 2>/dev/null | awk '/^ +0x/ {print $1}' | head -n 1)
  [ -n "$icon" ]
}
# menu KEY...: opens the tray menu; when it shows, presses the keys.
menu_opened=
menu() {
  local before
  before=$(visible_windows)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  if wait_for 5 bash -c "[ \$(xdotool search --onlyvisible --class tapestra.exe 2>/dev/null | wc -l) -gt $before ]"; then
    menu_opened=1
  fi
  sleep 0.3
  shot "menu-$*"
  xdotool key "$@"
}
# A widget window by its caption, and its place in the X stacking order (bottom first).
widget() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
stack_position() {
  xwininfo -root -children | awk '/^ +0x/ {print $1}' | grep -nx "$(printf '0x%x' "$1")" | cut -d: -f1
}
# The colour of one screen pixel as "r,g,b".
pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}

(cd "$dist" && exec $wine tapestra.exe) >"$work/tapestra.log" 2>&1 &
app=$!
pids+=("$app")

check "tray icon in the XEmbed tray" wait_for 30 find_icon
check "start-up change: Wallpaper is the first picture" wait_for 15 wallpaper_is 'C:\pictures\p0.png'
check "WallpaperStyle 2 and TileWallpaper 0 for the stretched style" \
  test "$(desktop_value WallpaperStyle) $(desktop_value TileWallpaper)" = "2 0"
calendar= clock=
check "calendar shown" wait_for 10 bash -c '[ -n "$(xdotool search --onlyvisible --name "^FormCalendar\$")" ]'
check "clock shown" wait_for 10 bash -c '[ -n "$(xdotool search --onlyvisible --name "^FormClock\$")" ]'
calendar=$(widget FormCalendar)
clock=$(widget FormClock)
sleep 1
shot 01-started

if [ -n "$icon" ]; then
  # オートチェンジ On/Off, 前画像, 次画像
  menu Down Down Down Return
  check "the tray menu opens" test -n "$menu_opened"
  check "次画像: Wallpaper is the second picture" wait_for 10 wallpaper_is 'C:\pictures\p1.png'
  shot 02-next
fi

# An ordinary window over the widgets' corners hides them; they stay below it.
xmessage -geometry 500x300+20+400 -bg '#e0e0e0' "an ordinary window over the calendar and the clock" &
pids+=($!)
wait_for 5 bash -c 'xdotool search --onlyvisible --name "^xmessage\$" >/dev/null'
sleep 1
shot 03-covered
message=$(xdotool search --onlyvisible --name '^xmessage$' | head -n 1)
if [ -n "$calendar" ] && [ -n "$message" ]; then
  check "calendar below the ordinary window" \
    test "$(stack_position "$calendar")" -lt "$(stack_position "$(xwininfo -root -children |
      awk '/^ +0x/ {print $1}' | while read -r w; do xwininfo -children -id "$w" | grep -q "$(printf '0x%x' "$message")" && echo "$w"; done | head -n 1)" || echo 0)"
  check "the ordinary window's colour where the calendar is" test "$(pixel 100 500)" = 224,224,224
fi
if [ -n "$clock" ]; then
  # The clock's see-through corner shows the root window, its face its own colours.
  check "clock's corner is see-through" test "$(pixel 781 481)" = "$(xwd -root -silent 2>/dev/null >/dev/null; pixel 5 760)"
fi

if [ -n "$icon" ]; then
  # Up from the top: 終了
  menu Up Return
  check "終了 ends the program" wait_for 15 bash -c "! kill -0 $app 2>/dev/null"
  check "ShowCalendar and ShowClock saved" \
    bash -c "grep -qx 'ShowCalendar=1' '$folder/tapestra.ini' && grep -qx 'ShowClock=1' '$folder/tapestra.ini'"
  check "CurrentPicture saved" grep -qxF 'CurrentPicture=C:\pictures\p1.png' "$folder/tapestra.ini"
fi

$wine wineserver -k >/dev/null 2>&1 || /usr/lib/wine/wineserver -k 2>/dev/null
[ "$failures" -eq 0 ] || { echo "--- tapestra.log"; cat "$work/tapestra.log"; }
echo "Windows program under Wine: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
