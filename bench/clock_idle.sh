#!/usr/bin/env bash
# Idle cost of the desktop clock: the clock window alone (its harness), with the read-out
# and the backdrop shown, under a private Xvfb with openbox. Prints the process's CPU time
# over SECONDS of wall time as a percentage of one core (from /proc/PID/stat) and its resident
# memory (VmRSS, VmHWM), for these cases:
#   hidden          the clock created but not shown, the X server without a wallpaper (the
#                   baseline)
#   over-wallpaper  shown on a wallpaper, no compositor: blended over the wallpaper's pixels
#   per-pixel-alpha shown with a compositor (xcompmgr), when installed
#
# usage: bench/clock_idle.sh [BUILD_DIR]   (default ./build; needs clock_window_harness)
# Environment: SECONDS_IDLE (measuring time per case, default 60).
set -euo pipefail

build=${1:-./build}
harness=$build/tests/clock/clock_window_harness
seconds=${SECONDS_IDLE:-60}
[[ -x $harness ]] || { echo "no $harness: build the clock_window_harness target first" >&2; exit 2; }
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

mkdir -p "$XDG_CONFIG_HOME/ZENTRO/Tapestra"
printf '[Settings]\nShowDigit=1\nClockTransparentValue=60\nClockSize=160\n' \
  >"$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
wallpaper=$work/wallpaper.png
/usr/bin/convert -size 1920x1080 gradient:'#203040-#a0b0c0' "$wallpaper"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
user_ticks() { awk '{ print $14 }' "/proc/$1/stat"; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

measure() {  # measure NAME HARNESS-ARGS...
  local name=$1
  shift
  mkfifo "$work/in-$name"
  "$harness" "$@" <"$work/in-$name" >"$work/out-$name" 2>&1 &
  local pid=$!
  exec 4>"$work/in-$name"
  for _ in $(seq 100); do grep -q '^state' "$work/out-$name" && break; sleep 0.1; done
  sleep 3  # start-up work (fonts, first pictures) is not idle time
  local before after userBefore userAfter
  before=$(cpu_ticks "$pid")
  userBefore=$(user_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  userAfter=$(user_ticks "$pid")
  awk -v n="$name" -v d=$((after - before)) -v u=$((userAfter - userBefore)) -v t="$ticks" -v s="$seconds" \
    -v rss="$(status_kb "$pid" VmRSS)" -v hwm="$(status_kb "$pid" VmHWM)" \
    -v b="$(sed -n 's/.*blending=//p' "$work/out-$name" | head -1)" \
    'BEGIN { printf "%-16s cpu %.3f %% of one core over %d s (user %.3f %%)   rss %.1f MB   peak %.1f MB   (%s)\n",
             n, 100 * d / t / s, s, 100 * u / t / s, rss / 1024, hwm / 1024, b }'
  echo quit >&4
  exec 4>&-
  wait "$pid" || true
}

measure hidden --hidden
# The wallpaper is put on the root window by a run of its own (the pixmap outlives it), so the
# measured process holds only what the clock holds.
echo quit | "$harness" --hidden --wallpaper "$wallpaper" >/dev/null 2>&1
measure over-wallpaper
if command -v xcompmgr >/dev/null; then
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  measure per-pixel-alpha
fi
