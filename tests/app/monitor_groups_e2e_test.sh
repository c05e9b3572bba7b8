#!/usr/bin/env bash
# A wallpaper group per monitor and portrait pictures to portrait monitors, from end to end: the
# real program under Xvfb on the bare root window with two RandR monitors side by side, a
# landscape LEFT (1024 × 768) and a portrait RIGHT (800 × 1280), style stretch.
# 1. LEFT on the program's group 画面 (red, lime), RIGHT on its own group 青 (blue, yellow): the
#    start-up change gives each its own group's first picture, --next each its second; the
#    positions are in the configuration after SIGTERM.
# 2. Both on 画面 (red, lime, then a portrait magenta one) with 縦長の画像は縦長のモニターへ:
#    RIGHT passes over lime to the portrait picture, LEFT keeps red.
set -u
exe=${1:?usage: monitor_groups_e2e_test.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox trayer xrandr sqlite3 /usr/bin/convert /usr/bin/import
start_x_session 1824x1280x24
start_tray
xrandr --setmonitor LEFT 1024/270x768/200+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 800/210x1280/340+1024+0 none >/dev/null

# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
make_library "$XDG_CONFIG_HOME" red lime
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
pictures="$XDG_CONFIG_HOME/pictures"
/usr/bin/convert -size 64x48 xc:blue "$pictures/q0.png"
/usr/bin/convert -size 64x48 xc:yellow "$pictures/q1.png"
/usr/bin/convert -size 48x64 xc:magenta "$pictures/tall.png"
chmod 644 "$pictures"/*.png
sqlite3 "$folder/Lumeno.sdb" <<SQL
INSERT INTO Categories (name, enabled, "order") VALUES ('青', 1, 2);
INSERT INTO Pictures (path, enabled, "order", category_id) VALUES
  ('$pictures/q0.png', 1, 1, 2), ('$pictures/q1.png', 1, 2, 2), ('$pictures/tall.png', 1, 3, 1);
SQL
# write_config EXTRA_AUTO_KEYS: 画面 in order from its first picture, each monitor its own
# picture, style stretch; the pictures of 画面 are red, lime and (enabled only in part 2) tall.
write_config() {
  cat >"$folder/tapestra.ini" <<INI
[Main]
CurrentPictureNo=0
AutoChange=1
[Auto]
Category=画面
Sequential=1
ChangeOS=1
PerMonitor=1
$1
[Settings]
WallpaperStyleNo=2
INI
}

pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}
# wait_monitors LEFT_RGB RIGHT_RGB: up to 10 s until the middle of each monitor shows its colour.
wait_monitors() {
  for _ in $(seq 50); do
    [ "$(pixel 512 384)" = "$1" ] && [ "$(pixel 1424 640)" = "$2" ] && return 0
    sleep 0.2
  done
  echo "  LEFT $(pixel 512 384) (expected $1), RIGHT $(pixel 1424 640) (expected $2)"
  return 1
}
stop_app() {
  kill -TERM "$app"
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
}

red=255,0,0 lime=0,255,0 blue=0,0,255 yellow=255,255,0 magenta=255,0,255

sqlite3 "$folder/Lumeno.sdb" "UPDATE Pictures SET enabled = 0 WHERE path LIKE '%tall.png'"
write_config "MonitorGroups=RIGHT|青"
"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
check "at start: LEFT the program's group, RIGHT its own" wait_monitors $red $blue
"$exe" --next >/dev/null 2>&1
check "次画像: each monitor the next picture of its own group" wait_monitors $lime $yellow
stop_app
check "RIGHT's place in 青 is kept for the next start" \
  grep -qx 'MonitorPositions=RIGHT|青|0' "$folder/tapestra.ini"

sqlite3 "$folder/Lumeno.sdb" "UPDATE Pictures SET enabled = 1"
write_config "PortraitToPortrait=1"
"$exe" >>"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
check "縦長の画像は縦長のモニターへ: the portrait monitor gets the portrait picture" \
  wait_monitors $red $magenta
stop_app

[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; }
echo "monitor groups end to end: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
