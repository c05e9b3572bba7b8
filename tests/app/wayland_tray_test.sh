#!/usr/bin/env bash
# The program in a Wayland session (a private headless sway without Xwayland, a private
# session bus, QT_QPA_PLATFORM unset): its windows are native Wayland windows; without a tray a
# second start shows its commands; with a StatusNotifier host, Activate opens the information
# dialog and ContextMenu the commands (a popup menu cannot be placed there). sway refuses to
# run as root: then it runs as nobody.
set -u
exe=${1:?usage: wayland_tray_test.sh path/to/tapestra path/to/sni_test_watcher}
watcher_exe=${2:?usage: wayland_tray_test.sh path/to/tapestra path/to/sni_test_watcher}
# shellcheck source=../support/sway-session.sh
source "$(dirname "$0")/../support/sway-session.sh"
require_wayland_tools sway swaymsg dbus-daemon gdbus python3 timeout /usr/bin/convert
start_sway_session 1 <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 800x600 position 0 0
CONFIG
enter_sway_session

# shell_of TITLE: how sway shows the window of that title ("xdg_shell" for a native Wayland
# one, "xwayland" for an X11 one); nothing when no such window is mapped.
shell_of() {
  swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1] and node.get("pid"):
        print(node.get("shell", ""))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
native() { [ "$(shell_of "$1")" = xdg_shell ]; }
gone() { [ -z "$(shell_of "$1")" ]; }
close_window() { swaymsg "[title=\"^$1\$\"] kill" >/dev/null; wait_for 5 gone "$1"; }
commands='Tapestra メニュー'
info='画像情報'
logged() { grep -q "$1" "$work/watcher.log"; }
# call METHOD: the host's call on the item the watcher saw registered.
call() {
  local item
  item=$(sed -n 's/^registered \([^ ]*\) \([^ ]*\).*/\1 \2/p' "$work/watcher.log" | head -n 1)
  gdbus call --session --dest "${item% *}" --object-path "${item#* }" \
    --method "org.kde.StatusNotifierItem.$1" 100 100 >/dev/null
}
second_start() { timeout 10 "$exe" >"$work/second.log" 2>&1; }

folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
mkdir -p "$folder"
/usr/bin/convert -size 64x48 xc:orange "$work/current.png"
printf '[Main]\nCurrentPicture=%s\n' "$work/current.png" >"$folder/tapestra.ini"

"$exe" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
wait_for 10 bash -c "ls '$XDG_RUNTIME_DIR'/*.socket >/dev/null 2>&1"

# 1. No tray: a second start brings up the commands, as a native Wayland window.
check "no tray: the program says so" wait_for 5 grep -q 'no system tray' "$work/app.log"
check "second start ends at once with status 0" second_start
check "the commands come up in a native Wayland window" wait_for 10 native "$commands"
check "the first copy runs on" kill -0 "$app"
close_window "$commands"

# 2. A StatusNotifier host: Qt's D-Bus icon; its calls open the dialog and the commands.
"$watcher_exe" >"$work/watcher.log" 2>&1 &
pids+=($!)
check "a host: the item registers" wait_for 10 logged '^registered '
call Activate
check "Activate opens 画像情報, a native Wayland window" wait_for 5 native "$info"
close_window "$info"
call ContextMenu
check "ContextMenu brings up the commands" wait_for 5 native "$commands"
check "and no menu as a window of its own" gone tapestra
close_window "$commands"
check "a second start beside a tray ends with status 0" second_start
sleep 1
check "and brings up nothing" gone "$commands"
kill -TERM "$app"
check "SIGTERM ends the program" wait_for 5 bash -c "! kill -0 $app 2>/dev/null"

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; echo "--- watcher"; cat "$work/watcher.log"; }
echo "wayland tray: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
