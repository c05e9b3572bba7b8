#!/usr/bin/env bash
# Runs the desktop widget layer's end-to-end program under a private Xvfb with openbox: once
# without a compositor and, when xcompmgr is installed, once more with it. Exit 77 (skipped)
# when the X tools are missing.
set -u
program=${1:?usage: widget_x11_e2e.sh path/to/widget_x11_e2e}
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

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

echo "== without a compositor"
"$program"
status=$?

if command -v xcompmgr >/dev/null; then
  xcompmgr >"$work/xcompmgr.log" 2>&1 &
  pids+=($!)
  echo "== with a compositor"
  TAPESTRA_E2E_COMPOSITOR=1 "$program" || status=1
else
  echo "xcompmgr missing: the compositor pass is skipped"
fi
exit "$status"
