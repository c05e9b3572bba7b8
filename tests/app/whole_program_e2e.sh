#!/usr/bin/env bash
# The whole program as a user drives it, under Xvfb with a window manager and an XEmbed tray:
# 表示設定 → "余白をぼかす" recomposes the current picture onto the root window (the same
# picture tapestra-compose makes); カレンダー on → the calendar below an ordinary window;
# 表示設定 → カレンダー → month style "１月" redraws the calendar's title; クローズ writes
# sections Settings and SpecialDays; クロック on → the clock at its default place, 表示設定 →
# クロック → 大 grows it around its centre; 終了 saves the rest; the next start finds the same
# wallpaper, the calendar and the clock where they were.
#
# TAPESTRA_E2E_SHOTS=DIR keeps screenshots of every tab and of the desktop after each step.
set -u
usage="usage: whole_program_e2e.sh path/to/tapestra path/to/tapestra-compose"
exe=${1:?$usage}
compose=${2:?$usage}
schema="$(cd "$(dirname "$0")/../.." && pwd)/resources/schema.sql"
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox trayer xdotool xprop xwininfo xmessage xsetroot sqlite3 \
  /usr/bin/convert /usr/bin/import /usr/bin/compare
start_x_session
start_tray

shots=${TAPESTRA_E2E_SHOTS:-}
[ -n "$shots" ] && mkdir -p "$shots"
shot() {  # shot NAME [WINDOW]: the screen, or one window
  [ -n "$shots" ] || return 0
  /usr/bin/import -window "${2:-root}" "$shots/$1.png" 2>/dev/null
}

# A tall picture on a wide screen, so the wallpaper has margins left and right; one group
# holding it, and it is the current picture. Centred on a plain colour to begin with.
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder" "$work/pictures"
picture="$work/pictures/tall.png"
/usr/bin/convert -size 300x400 gradient:red-blue -fill yellow -draw "circle 150,200 150,260" "$picture"
sqlite3 "$folder/Lumeno.sdb" <"$schema"
sqlite3 "$folder/Lumeno.sdb" "INSERT INTO Categories (name, enabled, \"order\") VALUES ('旅行', 1, 1);
  INSERT INTO Pictures (path, enabled, \"order\", category_id) VALUES ('$picture', 1, 1, 1);"
cat > "$folder/tapestra.ini" <<INI
[Main]
CurrentPictureNo=0
CurrentPicture=$picture
AutoChange=0
ShowCalendar=0
[Auto]
Category=旅行
[Settings]
ResizeMode=Bilinear
WallpaperStyleNo=4
[Calendar]
Left=680
Top=580
[SpecialDays]
0=2020/1/1,過ぎた日
1=12/24,イブ
2=2099/1/1,先の日
INI
xsetroot -solid '#204060'

# What the composer makes of the picture with "余白をぼかす" on this screen.
mkdir "$work/expected"
"$compose" wallpaper --screen 1024x768 --style 6 --filter Bilinear --folder "$work/expected" \
  "$picture" >/dev/null
expected="$work/expected/_WallPaper.bmp"
# The margins, clear of the tray bar, the dialog and the calendar.
margins=("200x680+0+60" "200x300+824+60")
for r in "${margins[@]}"; do /usr/bin/convert "$expected" -crop "$r" +repage "$work/expected-$r.png"; done
root_matches() {
  /usr/bin/import -window root "$work/root.png" 2>/dev/null || return 1
  local r differing
  for r in "${margins[@]}"; do
    differing=$(/usr/bin/convert "$work/root.png" -crop "$r" +repage png:- |
      /usr/bin/compare -metric AE -fuzz 1% "$work/expected-$r.png" png:- null: 2>&1)
    [ "$differing" = 0 ] || return 1
  done
}
root_plain() {
  [ "$(/usr/bin/import -window root -crop 1x1+100+400 -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1)" = 32,64,96 ]
}

visible_windows() { xdotool search --onlyvisible --classname tapestra 2>/dev/null | wc -l; }
# The tray icon: our visible window that is not a widget or a dialog.
icon=
find_icon() {
  icon=$(for w in $(xdotool search --onlyvisible --classname tapestra 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = tapestra ] && echo "$w"; done | head -n 1)
  [ -n "$icon" ]
}
# Waits until one more of our windows shows (a menu, a list popup), then presses the keys.
keys_when_popped() {
  local before=$1; shift
  wait_for 5 bash -c "[ \$(xdotool search --onlyvisible --classname tapestra 2>/dev/null | wc -l) -gt $before ]"
  sleep 0.2  # the popup takes the keyboard just after it appears
  xdotool key "$@"
}
# menu KEY...: opens the tray menu and presses the keys. With the automatic change off,
# Down counts the enabled items オートチェンジ, 壁紙読込, 壁紙グループ設定, オートチェンジ設定,
# 表示設定, カレンダー; Up from the top reaches 終了.
menu() {
  local before
  before=$(visible_windows)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  keys_when_popped "$before" "$@"
}

# The display settings dialog. Places inside it are those of its 268 × 441 design with the
# installed fonts: the tab captions along the top, the list boxes, the close button.
dialog=
find_dialog() { dialog=$(xdotool search --onlyvisible --name '^表示設定$' 2>/dev/null | head -n 1); [ -n "$dialog" ]; }
dialog_gone() { ! xdotool search --onlyvisible --name '^表示設定$' >/dev/null 2>&1; }
open_dialog() {
  menu Down Down Down Down Down Return
  wait_for 10 find_dialog
}
click_in_dialog() { xdotool mousemove --window "$dialog" "$1" "$2" click 1; }
tab() {  # tab 壁紙|カレンダー|特別な日|クロック
  case $1 in 壁紙) click_in_dialog 23 15 ;; カレンダー) click_in_dialog 79 15 ;;
    特別な日) click_in_dialog 145 15 ;; クロック) click_in_dialog 210 15 ;; esac
  sleep 0.3  # the page paints
}
# choose X Y KEY...: opens the list box at X,Y and moves through its items with the keys.
choose() {
  local before
  before=$(visible_windows)
  click_in_dialog "$1" "$2"; shift 2
  keys_when_popped "$before" "$@"
}
close_dialog() { click_in_dialog 134 420; wait_for 10 dialog_gone; }

calendar=
find_calendar() { calendar=$(xdotool search --onlyvisible --name '^FormCalendar$' 2>/dev/null | head -n 1); [ -n "$calendar" ]; }
geometry() {  # "LEFT TOP WIDTH HEIGHT" of a window on the screen
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
stack_index() {  # position in the window manager's stacking order, bottom first
  local i=0 w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' ' '); do
    i=$((i + 1))
    [ $((w)) -eq $(($1)) ] && { echo "$i"; return; }
  done
}
ini_has() { grep -qxF "$1" "$folder/tapestra.ini"; }
section() { sed -n "/^\[$1\]/,/^\[/p" "$folder/tapestra.ini" | grep "="; }

# The clock: shown from the tray with the calendar shown (Down ×8 counts カレンダー移動 too),
# then made large on the dialog's クロック page, which the dialog reopens on. With no section
# Clock in the file its top-left corner is at 65 % and 55 % of the 1024 × 768 screen.
clock=
find_clock() { clock=$(xdotool search --onlyvisible --name '^FormClock$' 2>/dev/null | head -n 1); [ -n "$clock" ]; }
clock_geometry=
# within_a_pixel A B: two numbers at most one apart.
within_a_pixel() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }
clock_is() {  # clock_is SIZE: the clock's geometry has that size
  local width height
  read -r _ _ width height < <(geometry "$clock")
  [ "$width,$height" = "$1,$1" ]
}
clock_steps() {
  close_dialog
  menu Down Down Down Down Down Down Down Down Return
  check "クロック on shows the clock" wait_for 10 find_clock
  [ -n "$clock" ] || return 0
  wait_for 5 clock_is 128
  local kx ky kw kh
  read -r kx ky kw kh < <(geometry "$clock")
  check "at the default place and size ($kx $ky $kw $kh)" test "$kx $ky $kw $kh" = "665 422 128 128"
  shot 08a-desktop-clock
  check "表示設定 opens with the clock shown" open_dialog
  shot 08b-tab-clock-again "$dialog"
  click_in_dialog 131 68  # 大
  check "大: the clock grows to 160 × 160" wait_for 10 clock_is 160
  local nx ny nw nh
  read -r nx ny nw nh < <(geometry "$clock")
  check "... around the same centre ($nx $ny $nw $nh)" eval \
    'within_a_pixel $((nx + nw / 2)) $((kx + kw / 2)) && within_a_pixel $((ny + nh / 2)) $((ky + kh / 2))'
  clock_geometry="$nx $ny $nw $nh"
  shot 08c-desktop-clock-large
}
clock_after_restart() {
  clock=
  check "ShowClock and ClockSize saved" eval 'ini_has ShowClock=1 && ini_has ClockSize=160'
  check "clock place saved" test "$(section Clock | grep -E '^(Left|Top)=' | tr '\n' ' ')" \
    = "$(awk '{print "Left=" $1 " Top=" $2 " "}' <<<"$clock_geometry")"
  check "clock shown after a restart" wait_for 15 find_clock
  [ -n "$clock" ] || return 0
  wait_for 5 clock_is 160
  check "at the same place and size ($(geometry "$clock"))" test "$(geometry "$clock")" = "$clock_geometry"
}

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
check "tray icon embedded" wait_for 15 find_icon
[ -n "$icon" ] || { cat "$work/stderr.log"; exit 1; }
check "the desktop starts plain" root_plain
shot 01-start

# 1. A style chosen recomposes the current wallpaper at once.
check "表示設定 opens from the tray" open_dialog
[ -n "$dialog" ] || { cat "$work/stderr.log"; exit 1; }
shot 02-tab-wallpaper "$dialog"
choose 134 69 Down Down Return  # 中央に表示 → スパン → 余白をぼかす
start=$(date +%s%N)
check "余白をぼかす: the root shows the composer's blurred margins" wait_for 10 root_matches
echo "     (shown after $((($(date +%s%N) - start) / 1000000)) ms)"
shot 03-desktop-blurred-margins
close_dialog
check "クローズ writes the style" ini_has WallpaperStyleNo=6

# 2. The calendar appears below an ordinary window that overlaps it.
menu Down Down Down Down Down Down Return
check "カレンダー on shows the calendar" wait_for 10 find_calendar
[ -n "$calendar" ] || { cat "$work/stderr.log"; exit 1; }
read -r cx cy cw ch < <(geometry "$calendar")
check "at its stored place ($cx,$cy)" test "$cx,$cy" = 680,580
xmessage -geometry 300x200+$((cx + cw / 2))+$((cy + ch / 2)) -name ordinary "an ordinary window" &
pids+=($!)
ordinary=
find_ordinary() { ordinary=$(xdotool search --onlyvisible --name '^ordinary$' 2>/dev/null | head -n 1); [ -n "$ordinary" ]; }
wait_for 10 find_ordinary
below() { [ -n "$(stack_index "$calendar")" ] && [ "$(stack_index "$calendar")" -lt "$(stack_index "$ordinary")" ]; }
check "calendar below the ordinary window" wait_for 5 below
shot 04-desktop-calendar

# 3. Month style "１月" redraws the title. The top half of the calendar is clear of the
# ordinary window and of the dialog, which opens in the middle of the screen.
title_area() { /usr/bin/import -window root -crop "${cw}x$((ch / 2))+$cx+$cy" "$1" 2>/dev/null; }
title_changed() {
  title_area "$work/title-after.png" &&
    [ "$(/usr/bin/compare -metric AE "$work/title-before.png" "$work/title-after.png" null: 2>&1)" != 0 ]
}
check "表示設定 opens again" open_dialog
tab カレンダー
shot 05-tab-calendar "$dialog"
read -r dx _ dw _ < <(geometry "$dialog")
check "the dialog leaves the calendar's title in sight" test $((dx + dw)) -lt "$cx"
title_area "$work/title-before.png"
choose 116 176 Down Down Return  # JAN → January → １月
check "月名 １月: the calendar's title changes" wait_for 10 title_changed
shot 06-desktop-month-style
tab 特別な日
shot 07-tab-special-days "$dialog"
tab クロック
shot 08-tab-clock "$dialog"
clock_steps
close_dialog

# 4. Sections Settings and SpecialDays as written by クローズ.
check "Settings: month style" ini_has CalendarMonthStyleIndex=2
check "Settings: style kept" ini_has WallpaperStyleNo=6
days=$(section SpecialDays | cut -d= -f2- | tr '\n' ' ')
check "SpecialDays: the coming ones, the past one dropped ($days)" test "$days" = "12/24,イブ 2099/1/1,先の日 "

# 5. The exit command saves the rest.
menu Up Return
check "終了 ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
check "ShowCalendar saved" ini_has ShowCalendar=1
check "calendar place saved" test "$(section Calendar | grep -E '^(Left|Top)=' | tr '\n' ' ')" = "Left=$cx Top=$cy "
check "the wallpaper outlives the program" root_matches
shot 09-desktop-after-exit

# 6. The next start: the same wallpaper, the calendar where it was.
"$exe" >>"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
calendar=
check "calendar shown after a restart" wait_for 15 find_calendar
check "at the same place ($(geometry "$calendar"))" test "$(geometry "$calendar")" = "$cx $cy $cw $ch"
check "the same wallpaper" root_matches
clock_after_restart
shot 10-desktop-restarted
kill -TERM "$app"
check "SIGTERM ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"

[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; }
echo "whole program end to end: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
