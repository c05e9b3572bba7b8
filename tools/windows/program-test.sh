#!/usr/bin/env bash
# The whole Windows program under Wine, as a user meets it: Xvfb with openbox and an XEmbed tray
# (trayer), fresh Wine prefixes, a picture library of three pictures (one of them 夏の海.jpg),
# the automatic change on and both desktop widgets on at the last exit. Checks that
#   - tapestra.exe is a GUI-subsystem program with its icon, version information and manifest,
#     and the tools are DPI aware;
#   - unpacked from the zip and started as Explorer starts it, it opens no console window; its
#     icon shows in the tray, the tray menu opens, the start-up change and 次画像 write the
#     desktop's registry values, the calendar and the clock show at the bottom of the stack at
#     their saved places (an ordinary window over them hides them); the command line reaches
#     the running program over its named pipe (--next, --status --json, --previous, a bad
#     argument);
#   - a log-off that is cancelled saves and keeps it running, 終了 ends it, saves its settings and
#     keeps the current picture, and a real log-off ends it and saves;
#   - the installer's silent install, upgrade and uninstall (tools/windows/installer-test.sh) with
#     the real program;
#   - at 150 % the calendar and the composition are in physical pixels;
#   - with two monitors (Xephyr with two Xinerama heads) and a picture per monitor, the spanned
#     picture has each monitor's picture in its rectangle.
#
#   tools/windows/build.sh --with-qt && tools/windows/program-test.sh [SHOTS]
#   COMPOSITOR=1 tools/windows/program-test.sh [SHOTS]      with xcompmgr running
#
# Needs the cached Qt for Windows, so it is run by hand, not by the test command. SHOTS, when
# given, is a folder that keeps screenshots of every step.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build-windows
dist=$build/dist
zip=$build/tapestra-windows-x86_64.zip
cache=${TAPESTRA_WINDOWS_CACHE:-$HOME/.cache/tapestra-windows}
probe=$build/tests/platform/session_probe.exe
setup=$(compgen -G "$build/tapestra-setup-*-x86_64.exe" | head -n 1)
for need in "$dist/tapestra.exe" "$zip" "$setup" "$probe"; do
  [ -f "$need" ] || { echo "no $need: run tools/windows/build.sh --with-qt"; exit 1; }
done
shots=${1:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(cd "$shots" && pwd)

# shellcheck source-path=SCRIPTDIR source=../../tests/support/x-session.sh
source "$top/tests/support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop xwininfo xmessage sqlite3 python3 \
  /usr/lib/wine/wine64 /usr/bin/convert /usr/bin/import Xephyr iconv x86_64-w64-mingw32-objdump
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

# The files themselves. Resource types: 3 icon, 14 icon group, 16 version, 24 manifest.
resource_types() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections = struct.unpack_from("<H", data, pe + 6)[0]
optional = pe + 24
directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
rva = struct.unpack_from("<I", data, directories + 8 * 2)[0]
table = optional + struct.unpack_from("<H", data, pe + 20)[0]
for i in range(sections):
    _, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
    if va <= rva < va + max(vsize, rsize):
        base = raw + rva - va
named, ids = struct.unpack_from("<HH", data, base + 12)
print(" ".join(str(struct.unpack_from("<I", data, base + 16 + 8 * k)[0])
               for k in range(named, named + ids)))
PY
}
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | awk '/^Subsystem/ {print $2}'; }
program=$dist/tapestra.exe
check "tapestra.exe is a GUI-subsystem program" test "$(subsystem "$program")" = 00000002
check "tapestra.exe has an icon, version information and a manifest ($(resource_types "$program"))" \
  test "$(resource_types "$program")" = "3 14 16 24"
version=$(sed -n 's/^project(Tapestra VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
check "version information: Tapestra $version by ZENTRO" bash -c \
  "strings -el '$program' | grep -qx ZENTRO && strings -el '$program' | grep -qx '$version'"
check "manifest: per-monitor DPI v2, UTF-8, common controls 6, Windows 10/11" bash -c \
  "grep -q PerMonitorV2 '$program' && grep -q '>UTF-8<' '$program' &&
   grep -q Microsoft.Windows.Common-Controls '$program' &&
   grep -q 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a '$program'"
tools_aware=1
for tool in "$build"/tools/tapestra-*.exe; do
  { [ "$(subsystem "$tool")" = 00000003 ] && grep -q PerMonitorV2 "$tool"; } || tools_aware=0
done
check "the tools: console programs, per-monitor DPI aware" test "$tools_aware" = 1

wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# new_prefix NAME: a fresh Wine prefix with Wine's own fonts (without them Qt's dialog font
# falls back to a serif face).
new_prefix() {
  export WINEPREFIX=$work/$1
  $wine wineboot -i >/dev/null 2>&1
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}
new_prefix wine
shot() {  # shot NAME
  [ -n "$shots" ] && /usr/bin/import -window root "$shots/$1.png" 2>/dev/null
  return 0
}
unix_path() { $wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# The data folder where the program looks for it, and three pictures on drive C; the second has
# a Japanese name.
appdata=$($wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
folder=$(unix_path "$appdata\\ZENTRO\\Tapestra")
mkdir -p "$folder" "$WINEPREFIX/drive_c/pictures"
/usr/bin/convert -size 640x480 xc:red "$WINEPREFIX/drive_c/pictures/p0.png"
/usr/bin/convert -size 640x480 xc:lime "$WINEPREFIX/drive_c/pictures/夏の海.jpg"
/usr/bin/convert -size 640x480 xc:blue "$WINEPREFIX/drive_c/pictures/p2.png"
sqlite3 "$folder/Lumeno.sdb" <"$top/resources/schema.sql"
sqlite3 "$folder/Lumeno.sdb" "INSERT INTO Categories (name, enabled, \"order\") VALUES ('旅行', 1, 1);
  INSERT INTO Pictures (path, enabled, \"order\", category_id) VALUES
  ('C:\\pictures\\p0.png', 1, 1, 1), ('C:\\pictures\\夏の海.jpg', 1, 2, 1),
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

# desktop_value NAME: the value's data in HKCU\Control Panel\Desktop, read through an export
# (UTF-16), which keeps Japanese names that reg's own output turns into question marks.
desktop_value() {
  $wine regedit /E "$work/desktop.reg" 'HKEY_CURRENT_USER\Control Panel\Desktop' >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$work/desktop.reg" 2>/dev/null | tr -d '\r' |
    sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p" | sed 's/\\\\/\\/g'
}
wallpaper_is() { [ "$(desktop_value Wallpaper)" = "$1" ]; }
style_is() { [ "$(desktop_value WallpaperStyle)" = "$1" ]; }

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

# First the windows' own tests, built in build-windows/program, beside the program's DLLs: the
# widget windows, and the dialogs where Windows differs (a Japanese file name, the file dialog's
# paths) on Qt's offscreen platform.
cp -r "$dist" "$work/tests"
cp "$cache/qt6/bin/Qt6Test.dll" "$work/tests/" 2>/dev/null
cp "$cache/qt6/plugins/platforms/qoffscreen.dll" "$work/tests/platforms/" 2>/dev/null
for tests in widget_windows_tests windows_ui_tests; do
  [ -f "$build/program/tests/$tests.exe" ] || continue
  cp "$build/program/tests/$tests.exe" "$work/tests/"
  check "$tests" bash -c "cd '$work/tests' && TZ=Asia/Tokyo timeout 120 $wine $tests.exe >'$work/$tests.log' 2>&1"
  grep -E '^\[ +(OK|FAILED) +\]' "$work/$tests.log" | sed 's/^/  /'
done

# From the zip, unpacked on drive C, started as Explorer starts it (start, not from a console).
python3 -m zipfile -e "$zip" "$WINEPREFIX/drive_c/"
installed_zip="C:\\Tapestra"
start_tapestra() {  # start_tapestra WINDOWS_FOLDER: app is the process that ends with it
  (exec $wine start /wait /d "$1" "$1\\tapestra.exe") >>"$work/tapestra.log" 2>&1 &
  app=$!
  pids+=("$app")
}
start_tapestra "$installed_zip"

check "tray icon in the XEmbed tray" wait_for 30 find_icon
check "started without a console window" \
  bash -c '! xdotool search --class conhost.exe >/dev/null 2>&1'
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
  check "次画像: Wallpaper is the second picture" wait_for 10 wallpaper_is 'C:\pictures\夏の海.jpg'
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
check "  Wallpaper is the second picture again" wait_for 10 wallpaper_is 'C:\pictures\夏の海.jpg'
cli --nxt
check "a bad argument ends with 2" test $? -eq 2

# A double click on the icon opens the picture information of the current picture, 夏の海.jpg
# (its text is checked by windows_ui_tests; the screenshot shows it).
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

# drag_calendar DX DY: in move mode the calendar gets a frame of its own drawing around the same
# picture, is dragged by its caption and leaves move mode where it was dropped.
drag_calendar() {
  local gx gy
  read -r gx gy _ _ < <(geometry "$calendar")
  menu 8 3  # カレンダー移動
  check "move mode: the frame around the calendar" \
    wait_for 5 bash -c "[ \"\$(xwininfo -id $calendar | awk '/Width:/ {print \$2}')\" = 328 ]"
  shot 03-move-mode
  read -r cx cy _ _ < <(geometry "$calendar")
  xdotool mousemove $((cx + 100)) $((cy + 10)) mousedown 1
  for step in 1 2 3 4 5; do
    xdotool mousemove $((cx + 100 + $1 * step / 5)) $((cy + 10 + $2 * step / 5))
    sleep 0.2
  done
  # Released once the frame has followed the pointer there, as a user releases it.
  wait_for 3 bash -c "[ \"\$(xwininfo -id $calendar | awk '/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} END {print x, y}')\" = '$((cx + $1)) $((cy + $2))' ]"
  xdotool mouseup 1
  sleep 0.5
  shot 04-dragged
  menu 8 3  # カレンダー移動 again
  check "dragged by $1, $2 and back without the frame ($(geometry "$calendar"))" \
    wait_for 5 bash -c "[ \"\$(xwininfo -id $calendar | awk '/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width:/ {w=\$2} END {print x, y, w}')\" = '$((gx + $1)) $((gy + $2)) 320' ]"
}
if [ -n "$icon" ] && [ -n "$calendar" ]; then drag_calendar 50 -30; fi

# An ordinary window opened over the widgets hides them.
xmessage -geometry 1000x330+10+380 "an ordinary window over the calendar and the clock" >/dev/null 2>&1 &
cover=$!
pids+=("$cover")
wait_for 5 bash -c 'xdotool search --onlyvisible --name "^xmessage\$" >/dev/null'
sleep 1
shot 05-covered
check "the ordinary window covers the calendar" test "$(pixel 250 560)" = 255,255,255
check "the ordinary window covers the clock" test "$(pixel 844 544)" = 255,255,255
kill "$cover" 2>/dev/null

# A log-off that another program cancels: asked first, Tapestra saves (the calendar's new place
# is written only at the end otherwise) and goes on running.
check "a log-off asked about saves" bash -c \
  "$wine '$probe' cancelled-logoff && grep -qx 'Left=90' '$folder/tapestra.ini' && grep -qx 'Top=400' '$folder/tapestra.ini'"
sleep 2
check "a cancelled log-off keeps Tapestra running" bash -c "kill -0 $app 2>/dev/null && $wine '$probe' running"

if [ -n "$icon" ]; then
  menu 13 5  # 終了
  check "終了 ends the program" wait_for 15 bash -c "! kill -0 $app 2>/dev/null"
  check "ShowCalendar and ShowClock saved" \
    bash -c "grep -qx 'ShowCalendar=1' '$folder/tapestra.ini' && grep -qx 'ShowClock=1' '$folder/tapestra.ini'"
  check "CurrentPicture saved" grep -qxF 'CurrentPicture=C:\pictures\夏の海.jpg' "$folder/tapestra.ini"
  check "the calendar's new place saved" \
    bash -c "grep -qx 'Left=90' '$folder/tapestra.ini' && grep -qx 'Top=400' '$folder/tapestra.ini'"
  check "終了 keeps the current picture on the desktop" wallpaper_is 'C:\pictures\夏の海.jpg'
fi

# Started again and the session ended for it: the exit runs and saves before the system has
# its answer. The settings file is cut short meanwhile: only that save writes it whole again.
icon=''
start_tapestra "$installed_zip"
check "started again" wait_for 30 find_icon
wait_for 10 bash -c '[ -n "$(xdotool search --onlyvisible --name "^FormCalendar\$")" ]'
sleep 2
shot 07-started-again
sed -i '/^ShowCalendar=/d; /^CurrentPicture=/d; /^\[Calendar\]/,$d' "$folder/tapestra.ini"
ended() { ! kill -0 "$app" 2>/dev/null; }
# Wine's own end of the session: every window is asked, then told, as at a Windows log-off.
log_off() { $wine wineboot --end-session >/dev/null 2>&1; wait_for 15 ended; }
check "a log-off ends Tapestra" log_off
sed 's/^/  /' "$folder/tapestra.ini" | grep -E 'CurrentPicture|ShowCalendar|Left|Top'
# (The start-up change has shown the third picture.)
check "the log-off saved the settings" bash -c "grep -qx 'ShowCalendar=1' '$folder/tapestra.ini' &&
  grep -qxF 'CurrentPicture=C:\pictures\p2.png' '$folder/tapestra.ini' &&
  grep -qx 'Left=90' '$folder/tapestra.ini' && grep -qx 'Top=400' '$folder/tapestra.ini'"
$wine wineserver -k >/dev/null 2>&1 || /usr/lib/wine/wineserver -k 2>/dev/null

# The installer with the real program, in a prefix of its own.
echo "--- installer"
check "installer: install, upgrade over a running copy, uninstall" \
  bash "$top/tools/windows/installer-test.sh" "$setup" "$probe"

# At 150 % (144 DPI) the monitor reports its scale beside its physical pixels: the calendar
# stays where its pixels say, and the blurred-margin style composes the whole screen at its
# pixels, 1024 × 768 (neither scaled up by 1.5 nor down to 683 × 512).
echo "--- 150 %"
new_prefix wine-150
$wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
$wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
folder=$(unix_path "$appdata\\ZENTRO\\Tapestra")
mkdir -p "$folder" "$WINEPREFIX/drive_c/pictures"
cp "$work/wine/drive_c/pictures/p0.png" "$WINEPREFIX/drive_c/pictures/"
sqlite3 "$folder/Lumeno.sdb" <"$top/resources/schema.sql"
sqlite3 "$folder/Lumeno.sdb" "INSERT INTO Categories (name, enabled, \"order\") VALUES ('旅行', 1, 1);
  INSERT INTO Pictures (path, enabled, \"order\", category_id) VALUES ('C:\\pictures\\p0.png', 1, 1, 1);"
printf '[Main]\nAutoChange=1\nShowCalendar=1\n[Auto]\nCategory=旅行\nSequential=1\nRandom=0\nChangeOS=1\n[Settings]\nWallpaperStyleNo=6\n[Calendar]\nLeft=40\nTop=430\nWidth=320\nHeight=240\n' \
  >"$folder/tapestra.ini"
(cd "$dist" && exec $wine tapestra.exe) >"$work/150.log" 2>&1 &
app=$!
pids+=("$app")
check "150 %: the blurred-margin style composed" wait_for 30 style_is 0
composed=$(unix_path "$(desktop_value Wallpaper)")
check "150 %: composed at the screen's physical pixels ($(/usr/bin/identify -format '%wx%h' "$composed" 2>/dev/null))" \
  test "$(/usr/bin/identify -format '%wx%h' "$composed" 2>/dev/null)" = 1024x768
check "150 %: calendar shown" wait_for 10 bash -c '[ -n "$(xdotool search --onlyvisible --name "^FormCalendar\$")" ]'
calendar=$(widget FormCalendar)
check "150 %: calendar at its saved place in physical pixels ($(geometry "$calendar"))" \
  test "$(geometry "$calendar")" = "40 430 320 240"
shot 08-150-percent
$wine wineserver -k >/dev/null 2>&1 || /usr/lib/wine/wineserver -k 2>/dev/null

# Two monitors: Xephyr with two Xinerama heads side by side and no RandR, which Wine then reports
# as two monitors; a picture per monitor. Wine has no per-monitor wallpaper interface: the
# spanned picture of both, each monitor's share in its rectangle, the space below the smaller
# one in the background colour.
echo "--- two monitors"
exec 4>"$work/xephyr-display"
Xephyr -displayfd 4 -screen 1024x768+0+0 -screen 800x600+1024+0 +xinerama -extension RANDR \
  -noreset -nolisten tcp >"$work/xephyr.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/xephyr-display"
exec 4>&-
DISPLAY=":$(cat "$work/xephyr-display")"
new_prefix wine-two
folder=$(unix_path "$appdata\\ZENTRO\\Tapestra")
mkdir -p "$folder" "$WINEPREFIX/drive_c/pictures"
cp "$work/wine/drive_c/pictures/p0.png" "$work/wine/drive_c/pictures/p2.png" "$WINEPREFIX/drive_c/pictures/"
sqlite3 "$folder/Lumeno.sdb" <"$top/resources/schema.sql"
sqlite3 "$folder/Lumeno.sdb" "INSERT INTO Categories (name, enabled, \"order\") VALUES ('二画面', 1, 1);
  INSERT INTO Pictures (path, enabled, \"order\", category_id) VALUES
  ('C:\\pictures\\p0.png', 1, 1, 1), ('C:\\pictures\\p2.png', 1, 2, 1);"
printf '[Main]\nAutoChange=1\n[Auto]\nCategory=二画面\nSequential=1\nRandom=0\nChangeOS=1\nPerMonitor=1\n[Settings]\nWallpaperStyleNo=2\n' \
  >"$folder/tapestra.ini"
(cd "$dist" && exec $wine tapestra.exe) >"$work/two-monitors.log" 2>&1 &
pids+=($!)
check "two monitors: the spanned style (22)" wait_for 30 style_is 22
span=$(unix_path "$(desktop_value Wallpaper)")
colour_at() { /usr/bin/convert "${span}[1x1+$1+$2]" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p'; }
check "two monitors: the picture covers both, 1824 × 768" \
  test "$(/usr/bin/identify -format '%wx%h' "$span" 2>/dev/null)" = 1824x768
left=$(colour_at 512 384) right=$(colour_at 1536 300) gap=$(colour_at 1536 700)
echo "  left $left, right $right, below the right monitor $gap"
check "two monitors: each monitor's picture in its rectangle" bash -c \
  "[[ '$left' =~ ^(FF0000|0000FF)$ && '$right' =~ ^(FF0000|0000FF)$ && '$(colour_at 0 0)' = '$left' && '$(colour_at 1023 767)' = '$left' && '$(colour_at 1024 0)' = '$right' && '$(colour_at 1823 599)' = '$right' && '$gap' != '$right' ]]"
[ -n "$shots" ] && cp "$span" "$shots/06-two-monitors-span.bmp"
$wine wineserver -k >/dev/null 2>&1 || /usr/lib/wine/wineserver -k 2>/dev/null

[ "$failures" -eq 0 ] || { echo "--- tapestra.log"; cat "$work/tapestra.log"; echo "--- tapestra.ini"; cat "$folder/tapestra.ini"; }
echo "Windows program under Wine: $passes passed, $failures failed ($menu_retries menus reopened)"
[ "$failures" -eq 0 ]
