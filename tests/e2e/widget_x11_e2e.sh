#!/usr/bin/env bash
# Runs the desktop widget layer's end-to-end program under a private Xvfb with openbox: once
# without a compositor and, when xcompmgr is installed, once more with it. Exit 77 (skipped)
# when the X tools are missing.
set -u
program=${1:?usage: widget_x11_e2e.sh path/to/widget_x11_e2e}
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
start_x_session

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
