#!/usr/bin/env bash
# Runs the sway desktop end-to-end program against a private headless sway with two outputs
# (the second at scale 2); exit 77 (skipped) when sway or grim is not installed. sway refuses
# to run as root: then it and grim run as nobody, and the program (root) reaches sway's socket
# all the same.
set -u
program=$1
for tool in sway grim swaybg; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
chmod 755 "$work"
sway=
# sway loses a SIGTERM that comes while it is still starting: asked again until it has ended.
cleanup() {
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

as_user=
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null 2>&1 || { echo "setpriv is not installed: skipped"; exit 77; }
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
runtime="$work/runtime"
mkdir -m 700 "$runtime"
[ -n "$as_user" ] && chown 65534:65534 "$runtime"
cat >"$work/config" <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 320x240 position 0 0
output HEADLESS-2 resolution 320x240 position 320 0 scale 2
CONFIG
chmod 644 "$work/config"
# grim as sway's user, for the program to call.
cat >"$work/grim" <<GRIM
#!/bin/sh
display=\$(cd "$runtime" && ls wayland-* | grep -v '\.lock\$' | head -n 1)
exec $as_user env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="\$display" grim "\$@"
GRIM
chmod 755 "$work/grim"

$as_user env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway=$!
i=0
while :; do
  socket=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [ -n "$socket" ] && break
  i=$((i + 1))
  if [ "$i" -gt 100 ] || ! kill -0 "$sway" 2>/dev/null; then
    echo "sway did not start:"; cat "$work/sway.log"; exit 1
  fi
  sleep 0.1
done
SWAYSOCK="$socket" TAPESTRA_E2E_GRIM="$work/grim" "$program"
status=$?
[ "$status" = 0 ] || { echo "--- sway's log"; tail -n 30 "$work/sway.log"; }
exit "$status"
