# Sourced by the end-to-end scripts: a private X session for one test run.
#
# start_x_session: a temporary folder in $work (removed on exit with every process recorded in
# pids), Xvfb 1024x768 on a free display (DISPLAY exported), a private runtime and
# configuration folder, no desktop or session bus of the caller's, Qt on xcb, and openbox
# running and managing the screen.
start_x_session() {
  work=$(mktemp -d)
  pids=()
  trap x_session_cleanup EXIT

  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
  export QT_QPA_PLATFORM=xcb

  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}

x_session_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
