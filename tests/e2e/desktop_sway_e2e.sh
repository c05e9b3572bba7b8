#!/usr/bin/env bash
# Runs the sway desktop end-to-end program against a private headless sway with two outputs
# (the second at scale 2; a third, plugged in by the last test, at 1.5); exit 77 (skipped) when sway or grim is not installed. sway refuses
# to run as root: then it and grim run as nobody, and the program (root) reaches sway's socket
# all the same.
set -u
program=$1
# shellcheck source=../support/sway-session.sh
source "$(dirname "$0")/../support/sway-session.sh"
require_tools sway grim swaybg
[ "$(id -u)" != 0 ] || require_tools setpriv
start_sway_session 2 <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 320x240 position 0 0
output HEADLESS-2 resolution 320x240 position 320 0 scale 2
output HEADLESS-3 resolution 480x360 position 480 0 scale 1.5
CONFIG
# grim as sway's user, for the program to call.
cat >"$work/grim" <<GRIM
#!/bin/sh
exec $as_user env XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$sway_display" grim "\$@"
GRIM
chmod 755 "$work/grim"

TAPESTRA_E2E_GRIM="$work/grim" WAYLAND_DISPLAY="$sway_display" "$program"
status=$?
[ "$status" = 0 ] || { echo "--- sway's log"; tail -n 30 "$work/sway.log"; }
exit "$status"
