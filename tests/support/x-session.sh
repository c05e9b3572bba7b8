# shellcheck shell=bash
# Sourced by the end-to-end scripts: a private X session for one test run.
#
# shellcheck source=../support/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# start_x_session [WxHxD]: a temporary folder in $work (removed on exit with every process
# recorded in pids), Xvfb 1024x768 (or the size given) on a free display (DISPLAY exported), a private runtime and
# configuration folder, no desktop or session bus of the caller's, Qt on xcb, and openbox
# running and managing the screen.
start_x_session() {
  work=$(mktemp -d)
  pids=()
  trap x_session_cleanup EXIT

  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$work/display" || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  exec 3>&-
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
  export QT_QPA_PLATFORM=xcb

  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
}

# start_tray: an XEmbed tray (trayer) in the top right corner, waited for.
start_tray() {
  trayer --edge top --align right --widthtype pixel --width 80 --height 24 >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 bash -c "xprop -root _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1 ||
    xdotool search --onlyvisible --class trayer >/dev/null 2>&1"
}

# start_private_bus: a session bus of our own (no StatusNotifier host of the machine's session
# can show the icon), ended with the session.
start_private_bus() {
  start_bus DBUS_SESSION_BUS_ADDRESS
}

# The X server last, so its clients do not complain of a lost display.
x_session_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  rm -rf "$work"
}
