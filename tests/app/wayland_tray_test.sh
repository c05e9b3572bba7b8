#!/usr/bin/env bash
# The program in a Wayland session (a private headless sway without Xwayland, a private
# session bus, QT_QPA_PLATFORM unset): its windows are native Wayland windows; without a tray a
# second start shows its commands; with a StatusNotifier host, Activate opens the information
# dialog and ContextMenu the commands (a popup menu cannot be placed there). sway refuses to
# run as root: then it runs as nobody, and the program (root) reaches its socket all the same.
set -u
exe=${1:?usage: wayland_tray_test.sh path/to/tapestra path/to/sni_test_watcher}
watcher_exe=${2:?usage: wayland_tray_test.sh path/to/tapestra path/to/sni_test_watcher}
for tool in sway swaymsg dbus-daemon gdbus python3 timeout /usr/bin/convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool missing: skipped"; exit 77; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "Qt's Wayland platform plug-in (qt6-wayland) missing: skipped"; exit 77; }
as_user=
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null 2>&1 || { echo "setpriv missing: skipped"; exit 77; }
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
sway=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  # sway loses a SIGTERM that comes while it is still starting: asked again until it has ended.
  if [ -n "$sway" ]; then
    for _ in $(seq 50); do
      kill "$sway" 2>/dev/null || break
      sleep 0.1
      [ "$(ps -o stat= -p "$sway")" = Z ] && break
    done
    kill -9 "$sway" 2>/dev/null
    wait "$sway" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

sway_runtime="$work/sway-runtime"
mkdir -m 700 "$sway_runtime"
[ -n "$as_user" ] && chown 65534:65534 "$sway_runtime"
printf 'xwayland disable\noutput HEADLESS-1 resolution 800x600 position 0 0\n' >"$work/config"
chmod 644 "$work/config"
$as_user env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$sway_runtime" \
  WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway=$!
SWAYSOCK=
display=
for _ in $(seq 100); do
  for f in "$sway_runtime"/sway-ipc.*.sock; do [ -S "$f" ] && SWAYSOCK=$f; done
  for f in "$sway_runtime"/wayland-*; do [ -S "$f" ] && display=$f; done
  [ -n "$SWAYSOCK" ] && [ -n "$display" ] && break
  kill -0 "$sway" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$SWAYSOCK" ] || [ -z "$display" ]; then
  echo "sway did not start:"; cat "$work/sway.log"; exit 1
fi

# The program's own session: only Wayland, told by the socket's full path.
unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
export SWAYSOCK XDG_CURRENT_DESKTOP=sway WAYLAND_DISPLAY="$display"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config-home"
mkdir -m 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
  sed -n '1s/^/DBUS_SESSION_BUS_ADDRESS=/p; 2s/^/DBUS_SESSION_BUS_PID=/p')"
export DBUS_SESSION_BUS_ADDRESS

passes=0
failures=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}
until_true() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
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
close_window() { swaymsg "[title=\"^$1\$\"] kill" >/dev/null; until_true 5 gone "$1"; }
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
until_true 10 bash -c "ls '$XDG_RUNTIME_DIR'/*.socket >/dev/null 2>&1"

# 1. No tray: a second start brings up the commands, as a native Wayland window.
check "no tray: the program says so" until_true 5 grep -q 'no system tray' "$work/app.log"
check "second start ends at once with status 0" second_start
check "the commands come up in a native Wayland window" until_true 10 native "$commands"
check "the first copy runs on" kill -0 "$app"
close_window "$commands"

# 2. A StatusNotifier host: Qt's D-Bus icon; its calls open the dialog and the commands.
"$watcher_exe" >"$work/watcher.log" 2>&1 &
pids+=($!)
check "a host: the item registers" until_true 10 logged '^registered '
call Activate
check "Activate opens 画像情報, a native Wayland window" until_true 5 native "$info"
close_window "$info"
call ContextMenu
check "ContextMenu brings up the commands" until_true 5 native "$commands"
check "and no menu as a window of its own" gone tapestra
close_window "$commands"
check "a second start beside a tray ends with status 0" second_start
sleep 1
check "and brings up nothing" gone "$commands"
kill -TERM "$app"
check "SIGTERM ends the program" until_true 5 bash -c "! kill -0 $app 2>/dev/null"

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; echo "--- watcher"; cat "$work/watcher.log"; }
echo "wayland tray: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
