#!/usr/bin/env bash
# The automatic changer from end to end, driving the real program under Xvfb with a window
# manager and an XEmbed tray: a library with one group of five pictures, one of them switched
# off and one moved away, auto-change on "at start" in list order → the first picture on the
# root window; "次画像" from the tray menu → the third (the switched-off one is not shown);
# "次画像" again → the fifth (the moved-away one is passed over); "画像情報" from the menu opens
# the information dialog, 186 pixels high with its frame; after SIGTERM the configuration
# points past the fifth picture.
set -u
exe=${1:?usage: rotation_e2e_test.sh path/to/tapestra}
for tool in Xvfb openbox trayer xdotool xprop xwininfo sqlite3 /usr/bin/convert /usr/bin/import; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
openbox >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype pixel --width 80 --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 1

passes=0
failures=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# Three flat pictures and a library that holds them in one group.
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder" "$work/pictures"
colors=(red lime blue magenta)
for i in 0 1 2 3; do /usr/bin/convert -size 64x48 "xc:${colors[$i]}" "$work/pictures/p$i.png"; done
sqlite3 "$folder/Lumeno.sdb" <<SQL
CREATE TABLE Categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, enabled INTEGER, "order" INTEGER);
CREATE TABLE Pictures (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, enabled INTEGER, "order" INTEGER, category_id INTEGER);
CREATE INDEX PicturesByCategory ON Pictures (category_id, "order");
INSERT INTO Categories (name, enabled, "order") VALUES ('旅行', 1, 1);
INSERT INTO Pictures (path, enabled, "order", category_id) VALUES
  ('$work/pictures/p0.png', 1, 1, 1), ('$work/pictures/p3.png', 0, 2, 1),
  ('$work/pictures/p1.png', 1, 3, 1), ('$work/pictures/gone.png', 1, 4, 1),
  ('$work/pictures/p2.png', 1, 5, 1);
SQL
cat > "$folder/tapestra.ini" <<INI
[Main]
CurrentPictureNo=0
AutoChange=1
[Auto]
Category=旅行
Sequential=1
Random=0
ChangeOS=1
[Settings]
WallpaperStyleNo=2
INI

# The colour in the middle of the root window, as "r,g,b".
root_color() {
  /usr/bin/import -window root -crop 1x1+400+300 -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}
wait_for() {  # wait_for SECONDS COMMAND...
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
wait_color() {  # wait_color EXPECTED: up to 10 s
  for _ in $(seq 50); do [ "$(root_color)" = "$1" ] && return 0; sleep 0.2; done
  echo "  root shows $(root_color), expected $1"
  return 1
}

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=($app)
check "first picture on the root window after start" wait_color 255,0,0

icon=$(xdotool search --sync --onlyvisible --classname tapestra 2>/dev/null | head -n 1)
check "tray icon embedded" test -n "$icon"
# menu KEY...: opens the tray menu and presses the keys.
menu() {
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 0.8
  xdotool key "$@"
}
info=
find_info() { info=$(xdotool search --onlyvisible --name '^画像情報$' 2>/dev/null | head -n 1); [ -n "$info" ]; }
# The dialog's outer height: its client area and the frame the window manager put around it.
outer_height() {
  local height extents
  height=$(xwininfo -id "$info" | sed -n 's/^ *Height: //p')
  extents=$(xprop -id "$info" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
  IFS=, read -r _ _ top bottom <<<"$extents"
  echo $((height + top + bottom))
}
if [ -n "$icon" ]; then
  # オートチェンジ On/Off, 前画像, 次画像
  menu Down Down Down Return
  check "次画像 passes over the switched-off picture" wait_color 0,255,0
  menu Down Down Down Return
  check "次画像 passes over the moved-away picture" wait_color 0,0,255
  # Up from the top: 終了, バージョン, 画像情報
  menu Up Up Up Return
  check "画像情報 from the menu opens the dialog" wait_for 10 find_info
  if [ -n "$info" ]; then
    wait_for 5 bash -c "xprop -id $info _NET_FRAME_EXTENTS | grep -q ' = '"
    sleep 0.5  # the frame's size reaches the program after the window is mapped
    check "画像情報 without Exif is 186 pixels high with its frame ($(outer_height))" \
      test "$(outer_height)" = 186
    xdotool windowactivate --sync "$info"
    xdotool key Escape
  fi
fi

kill -TERM "$app"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
check "program ended on SIGTERM" bash -c "! kill -0 $app 2>/dev/null"
ini=$(cat "$folder/tapestra.ini")
check "CurrentPictureNo=0" grep -qx 'CurrentPictureNo=0' <<<"$ini"
check "CurrentPicture is the fifth picture" grep -qx "CurrentPicture=$work/pictures/p2.png" <<<"$ini"
[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; }

echo "rotation end to end: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
