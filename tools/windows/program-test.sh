#!/usr/bin/env bash
# The whole Windows program under Wine, as a user meets it: Xvfb with openbox and an XEmbed tray
# (trayer), a fresh Wine prefix with a picture library of three pictures, the automatic change
# on and both desktop widgets on at the last exit. Checks that tapestra.exe starts, its icon
# shows in the tray, the tray menu opens, the start-up change and 次画像 write the desktop's
# registry values, the command line reaches the running program over its named pipe (--next,
# --status --json, --previous, a bad argument), the calendar and the clock show at the bottom of
# the stack (an ordinary window over them hides them), and 終了 ends the program and saves its
# settings.
#
#   tools/windows/build.sh --with-qt && tools/windows/program-test.sh [SHOTS]
#   COMPOSITOR=1 tools/windows/program-test.sh [SHOTS]      with xcompmgr running
#
# Needs the cached Qt for Windows, so it is run by hand, not by the test command. SHOTS, when
# given, is a folder that keeps screenshots of every step.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
dist=$top/build-windows/dist
[ -f "$dist/tapestra.exe" ] || { echo "no $dist/tapestra.exe: run tools/windows/build.sh --with-qt"; exit 1; }
shots=${1:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(cd "$shots" && pwd)

# shellcheck source-path=SCRIPTDIR source=../../tests/support/x-session.sh
source "$top/tests/support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop xwininfo xmessage sqlite3 python3 \
  /usr/lib/wine/wine64 /usr/bin/convert /usr/bin/import
start_x_session
start_tray
# Windows always composites; under X a compositor blends the widgets' edges and the backdrops'
# opacity with what lies behind them (without one they show as over black). COMPOSITOR=1 runs
# xcompmgr for that.
if [ "${COMPOSITOR:-0}" = 1 ]; then
  require_tools xcompmgr
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
fi
# Wine hands the environment on: Qt for Windows has one platform of its own.
unset QT_QPA_PLATFORM

wine=/usr/lib/wine/wine64
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
$wine wineboot -i >/dev/null 2>&1
# Without Wine's own fonts in the prefix Qt's dialog font falls back to a serif face.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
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

# The tray icon: Wine's explorer docks it into the tray as a small window of its own.
icon=
find_icon() {
  local w
  for w in $(xdotool search --onlyvisible --class explorer.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$Y" -lt 40 ] && [ "$WIDTH" -le 32 ]; then icon=$w; return 0; fi
  done
  return 1
}
# The tray menu: our popup window with the menu's height.
menu_window=
find_menu() {
  local w
  for w in $(xdotool search --onlyvisible --class tapestra.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$HEIGHT" -gt 200 ] && [ "$WIDTH" -lt 400 ]; then menu_window=$w; return 0; fi
  done
  return 1
}
# menu INDEX SEPARATORS: opens the tray menu with a right click on the icon and clicks its
# item INDEX (0 オートチェンジ On/Off … 13 終了), below that many separators. The keyboard
# stays with the window that has the focus, so the item is clicked, as a user would: once the
# menu highlights it. The first menu of a fresh Wine prefix may not take the mouse at all; it
# is closed and opened again (menu_retries counts how often).
menu_retries=0
menu() {
  local row plain
  for _ in 1 2 3; do
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
    wait_for 5 find_menu || continue
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$menu_window")"
    row=$((Y + 15 + 22 * $1 + 9 * $2))
    plain=$(pixel $((X + 120)) $((Y + 4)))
    for _ in 1 2 3 4 5; do
      xdotool mousemove $((X + 40)) "$row" sleep 0.1 mousemove $((X + 50)) "$row"
      sleep 0.4
      if [ "$(pixel $((X + 120)) "$row")" != "$plain" ]; then
        shot "menu-$1"
        xdotool click 1
        return 0
      fi
    done
    menu_retries=$((menu_retries + 1))
    xdotool mousemove 500 100 click 1  # outside: the menu closes
    sleep 0.5
  done
  return 1
}
widget() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
# The colour of one screen pixel as "r,g,b".
pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}
geometry() {  # "LEFT TOP WIDTH HEIGHT" of a window on the screen
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

xsetroot -solid '#204060'

# First the widget windows' own tests (build-windows/program), beside the program's DLLs.
tests=$top/build-windows/program/tests/widget_windows_tests.exe
if [ -f "$tests" ]; then
  cp -r "$dist" "$work/tests"
  cp "$tests" "$work/tests/"
  check "widget windows' tests" bash -c "cd '$work/tests' && timeout 120 $wine widget_windows_tests.exe >'$work/widget-tests.log' 2>&1"
  grep -E '^\[ +(OK|FAILED) +\]' "$work/widget-tests.log" | sed 's/^/  /'
fi
(cd "$dist" && exec $wine tapestra.exe) >"$work/tapestra.log" 2>&1 &
app=$!
pids+=("$app")

check "tray icon in the XEmbed tray" wait_for 30 find_icon
check "start-up change: Wallpaper is the first picture" wait_for 15 wallpaper_is 'C:\pictures\p0.png'
check "WallpaperStyle 2 and TileWallpaper 0 for the stretched style" \
  test "$(desktop_value WallpaperStyle) $(desktop_value TileWallpaper)" = "2 0"
calendar='' clock=''
check "calendar shown" wait_for 10 bash -c '[ -n "$(xdotool search --onlyvisible --name "^FormCalendar\$")" ]'
check "clock shown" wait_for 10 bash -c '[ -n "$(xdotool search --onlyvisible --name "^FormClock\$")" ]'
calendar=$(widget FormCalendar)
clock=$(widget FormClock)
sleep 1
shot 01-started
if [ -n "$clock" ]; then
  # The clock's square corner is see-through (the disc and the dial are round).
  check "clock's corner shows the desktop" test "$(pixel 781 481)" = "$(pixel 700 700)"
fi
if [ -n "$calendar" ]; then
  check "calendar at its saved place ($(geometry "$calendar"))" test "$(geometry "$calendar")" = "40 430 320 240"
fi

if [ -n "$icon" ]; then
  menu 2 0  # 次画像
  check "the tray menu opens" test -n "$menu_window"
  check "次画像: Wallpaper is the second picture" wait_for 10 wallpaper_is 'C:\pictures\p1.png'
  echo "  Wallpaper: $(desktop_value Wallpaper)"
  shot 02-next
fi

# The command line, over the named pipe: a later tapestra.exe asks the running one.
cli() {  # cli ARGS...: tapestra.exe with ARGS, its output in $work/cli.out; its exit status
  (cd "$dist" && timeout 60 $wine tapestra.exe "$@") >"$work/cli.out" 2>"$work/cli.err"
}
check "--next ends with 0" cli --next
check "  Wallpaper is the third picture" wait_for 10 wallpaper_is 'C:\pictures\p2.png'
json_picture() { python3 -c 'import json, sys; print(json.load(sys.stdin)["monitors"][0]["picture"])' <"$work/cli.out"; }
check "--status --json ends with 0" cli --status --json
check "  and names the picture shown ($(json_picture 2>&1))" test "$(json_picture)" = 'C:\pictures\p2.png'
check "--previous ends with 0" cli --previous
check "  Wallpaper is the second picture again" wait_for 10 wallpaper_is 'C:\pictures\p1.png'
cli --nxt
check "a bad argument ends with 2" test $? -eq 2

# A double click on the icon opens the picture information of the current picture.
if [ -n "$icon" ]; then
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 80 1
  check "double click: 画像情報 opens" \
    wait_for 10 bash -c 'xdotool search --onlyvisible --name "^画像情報\$" >/dev/null'
  sleep 1
  shot 02b-info
  info=$(xdotool search --onlyvisible --name '^画像情報$' 2>/dev/null | head -n 1)
  if [ -n "$info" ]; then
    xdotool windowactivate --sync "$info" key Escape
    check "Escape closes it" wait_for 5 bash -c '! xdotool search --onlyvisible --name "^画像情報\$" >/dev/null'
  fi
fi

# Move mode: the calendar gets a frame of its own drawing around the same picture, is
# dragged by its caption, and leaves move mode where it was dropped.
if [ -n "$icon" ] && [ -n "$calendar" ]; then
  menu 8 3  # カレンダー移動
  check "move mode: the frame around the calendar" \
    wait_for 5 bash -c "[ \"\$(xwininfo -id $calendar | awk '/Width:/ {print \$2}')\" = 328 ]"
  shot 03-move-mode
  read -r cx cy _ _ < <(geometry "$calendar")
  xdotool mousemove $((cx + 100)) $((cy + 10)) mousedown 1
  for step in 1 2 3 4 5; do xdotool mousemove $((cx + 100 + 10 * step)) $((cy + 10 - 6 * step)); sleep 0.1; done
  xdotool mouseup 1
  sleep 0.5
  shot 04-dragged
  menu 8 3  # カレンダー移動 again
  check "dragged by 50, -30 and back without the frame ($(geometry "$calendar"))" \
    wait_for 5 bash -c "[ \"\$(xwininfo -id $calendar | awk '/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width:/ {w=\$2} END {print x, y, w}')\" = '90 400 320' ]"
fi

# An ordinary window opened over the widgets hides them.
xmessage -geometry 1000x330+10+380 "an ordinary window over the calendar and the clock" >/dev/null 2>&1 &
pids+=($!)
wait_for 5 bash -c 'xdotool search --onlyvisible --name "^xmessage\$" >/dev/null'
sleep 1
shot 05-covered
check "the ordinary window covers the calendar" test "$(pixel 250 560)" = 255,255,255
check "the ordinary window covers the clock" test "$(pixel 844 544)" = 255,255,255

if [ -n "$icon" ]; then
  menu 13 5  # 終了
  check "終了 ends the program" wait_for 15 bash -c "! kill -0 $app 2>/dev/null"
  check "ShowCalendar and ShowClock saved" \
    bash -c "grep -qx 'ShowCalendar=1' '$folder/tapestra.ini' && grep -qx 'ShowClock=1' '$folder/tapestra.ini'"
  check "CurrentPicture saved" grep -qxF 'CurrentPicture=C:\pictures\p1.png' "$folder/tapestra.ini"
  check "the calendar's new place saved" \
    bash -c "grep -qx 'Left=90' '$folder/tapestra.ini' && grep -qx 'Top=400' '$folder/tapestra.ini'"
fi

$wine wineserver -k >/dev/null 2>&1 || /usr/lib/wine/wineserver -k 2>/dev/null
[ "$failures" -eq 0 ] || { echo "--- tapestra.log"; cat "$work/tapestra.log"; echo "--- tapestra.ini"; cat "$folder/tapestra.ini"; }
echo "Windows program under Wine: $passes passed, $failures failed ($menu_retries menus reopened)"
[ "$failures" -eq 0 ]
