#!/usr/bin/env bash
# Trays that start after the program, under Xvfb with a window manager and a private session
# bus: the XEmbed tray (trayer), a StatusNotifier host (sni_test_watcher), and an XEmbed tray
# that goes away while a StatusNotifier host comes; with no tray at all the program says so
# once and keeps running. On both kinds of StatusNotifier item the host's Activate call opens
# the picture information dialog, as a double click does on an XEmbed tray.
set -u
exe=${1:?usage: tray_late_test.sh path/to/tapestra path/to/sni_test_watcher}
watcher_exe=${2:?usage: tray_late_test.sh path/to/tapestra path/to/sni_test_watcher}
for tool in Xvfb openbox trayer xdotool dbus-daemon gdbus /usr/bin/convert; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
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
unset XDG_CURRENT_DESKTOP
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
  sed -n '1s/^/DBUS_SESSION_BUS_ADDRESS=/p; 2s/^/DBUS_SESSION_BUS_PID=/p')"
export DBUS_SESSION_BUS_ADDRESS
openbox >/dev/null 2>&1 &
pids+=($!)

passes=0
failures=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}
# until SECONDS COMMAND...: true as soon as the command succeeds, false after the time.
until_true() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
icon_embedded() { [ -n "$(xdotool search --onlyvisible --classname tapestra 2>/dev/null)" ]; }
no_icon() { ! icon_embedded; }
said_no_tray() { grep -c 'no system tray' "$work/app.log"; }
logged() { grep -q "$1" "$work/watcher.log"; }  # logged PATTERN

# activate N: the host's left click on the item the watcher saw registered N-th.
activate() {
  local item
  item=$(sed -n 's/^registered \([^ ]*\) \([^ ]*\).*/\1 \2/p' "$work/watcher.log" | sed -n "${1}p")
  gdbus call --session --dest "${item% *}" --object-path "${item#* }" \
    --method org.kde.StatusNotifierItem.Activate 100 100 >/dev/null
}
info_shown() { xdotool search --onlyvisible --name '^画像情報$' >/dev/null 2>&1; }
close_info() {
  # Activated first, then a plain key: a key sent along with the activation can be left held
  # down, and its repeats would close the next dialog as soon as it opens.
  xdotool search --onlyvisible --name '^画像情報$' windowactivate --sync 2>/dev/null
  xdotool key Escape
  until_true 5 bash -c "! xdotool search --onlyvisible --name '^画像情報\$' >/dev/null 2>&1"
}

# A current picture, so that the information dialog has something to show.
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder"
/usr/bin/convert -size 64x48 xc:orange "$work/current.png"
printf '[Main]\nCurrentPicture=%s\n' "$work/current.png" >"$folder/tapestra.ini"

start_app() {
  "$exe" >"$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
  until_true 5 bash -c "ls '$XDG_RUNTIME_DIR'/*.lock >/dev/null 2>&1"
}
stop_app() {
  kill -TERM "$app"
  until_true 5 bash -c "! kill -0 $app 2>/dev/null"
}
start_trayer() {
  trayer --edge top --align right --widthtype pixel --width 80 --height 24 >/dev/null 2>&1 &
  trayer=$!
  pids+=($trayer)
}
start_watcher() {
  "$watcher_exe" >"$work/watcher.log" 2>&1 &
  watcher=$!
  pids+=($watcher)
  until_true 5 logged watching
}

# 1. No tray at start: said once on standard error, and the program runs on.
start_app
until_true 5 bash -c "grep -q 'no system tray' '$work/app.log'"
sleep 2
check "no tray: said once ($(said_no_tray)×)" test "$(said_no_tray)" -eq 1
check "no tray: still running" kill -0 "$app"

# 2. The XEmbed tray starts later: the icon is embedded without a restart.
start_trayer
check "late XEmbed tray: icon embedded" until_true 10 icon_embedded
# A panel restart: the new tray gets the icon again.
kill "$trayer"; wait "$trayer" 2>/dev/null
start_trayer
check "XEmbed tray restarted: icon embedded again" until_true 10 icon_embedded

# 3. The XEmbed tray goes and a StatusNotifier host comes: the icon moves there.
kill "$trayer"; wait "$trayer" 2>/dev/null
until_true 5 no_icon
start_watcher
check "XEmbed then StatusNotifier: item registered" until_true 10 logged '^registered '
check "its icon has pictures" until_true 5 logged '^item id=tapestra .*icon=16x16,.* opaque=[1-9]'
service=$(sed -n 's/^registered \([^ ]*\) .*/\1/p' "$work/watcher.log" | head -n 1)
gdbus call --session --dest "$service" --object-path /StatusNotifierItem \
  --method org.kde.StatusNotifierItem.ContextMenu 100 100 >/dev/null
check "ContextMenu opens the tray menu" until_true 5 icon_embedded
xdotool key Escape
activate 1
check "Activate on the stand-in item opens 画像情報" until_true 5 info_shown
check "画像情報 closes with Esc" close_info
# A watcher restart: the item registers again.
kill "$watcher"; wait "$watcher" 2>/dev/null
start_watcher
check "watcher restarted: item registered again" until_true 10 logged '^registered '
# The XEmbed tray is back: the icon returns there and the stand-in item goes.
start_trayer
check "XEmbed tray back: icon embedded" until_true 10 icon_embedded
check "XEmbed tray back: stand-in item withdrawn" until_true 10 logged '^unregistered '
check "said no more than once ($(said_no_tray)×)" test "$(said_no_tray)" -eq 1
check "SIGTERM ends the program" stop_app
kill "$trayer" "$watcher" 2>/dev/null; wait "$trayer" "$watcher" 2>/dev/null

# 4. Only a StatusNotifier host, started later: Qt's own D-Bus icon with its exported menu.
start_app
until_true 5 bash -c "grep -q 'no system tray' '$work/app.log'"
start_watcher
check "late StatusNotifier host: item registered" until_true 10 logged '^registered '
check "with a D-Bus menu and pictures" until_true 5 logged '^item .*menu=/MenuBar icon=.*opaque=[1-9]'
activate 1
check "Activate on Qt's item opens 画像情報" until_true 5 info_shown
close_info
# A host that draws no exported menu asks for it: Qt only reports that, we pop it up.
gdbus call --session --dest "$(sed -n 's/^registered \([^ ]*\) .*/\1/p' "$work/watcher.log" | head -n 1)" \
  --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.ContextMenu 100 100 >/dev/null
check "ContextMenu on Qt's item opens the tray menu" until_true 5 icon_embedded
xdotool key Escape
kill "$watcher"; wait "$watcher" 2>/dev/null
start_watcher
check "watcher restarted: registered again" until_true 10 logged '^registered '
check "SIGTERM ends the program" stop_app

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; echo "--- watcher"; cat "$work/watcher.log"; }
echo "tray late: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
