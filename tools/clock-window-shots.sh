#!/usr/bin/env bash
# Screenshots of the clock window as it shows on the desktop, for looking at it: on a dark and
# on a light wallpaper, without and with the backdrop, at the three sizes, with two hand types,
# once without a compositor (edges blended over the wallpaper) and, when xcompmgr is
# installed, once with one (per-pixel alpha). One sheet per pass: a row per wallpaper,
# backdrop and hand type, the sizes 96, 128 and 160 from left to right.
#
# usage: tools/clock-window-shots.sh [BUILD_DIR] [OUT_DIR]
#        (defaults ./build and BUILD_DIR/clock-shots; needs clock_window_harness)
set -euo pipefail

build=${1:-./build}
out=${2:-$build/clock-shots}
harness=$build/tests/clock/clock_window_harness
convert=/usr/bin/convert
import=/usr/bin/import
[[ -x $harness ]] || { echo "no $harness: build the clock_window_harness target first" >&2; exit 2; }
for tool in Xvfb openbox xprop "$convert" "$import"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
mkdir -p "$out"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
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

data=$XDG_CONFIG_HOME/ZENTRO/Tapestra
mkdir -p "$data"
# Wallpapers with some texture, so that a halo or a wrong blend would show.
"$convert" -size 640x480 plasma:'#102030-#304050' -blur 0x2 "$work/dark.png"
"$convert" -size 640x480 plasma:'#f4f0e0-#d0dce8' -blur 0x2 "$work/light.png"

# shot FILE SIZE HAND DIAL TRANSPARENT
shot() {
  local file=$1 size=$2 hand=$3 dial=$4 transparent=$5
  printf '[Settings]\nClockSize=%s\nHandType=%s\nBGType=%s\nClockTransparentValue=%s\nShowDigit=1\n[Clock]\nLeft=40\nTop=40\n' \
    "$size" "$hand" "$dial" "$transparent" >"$data/tapestra.ini"
  mkfifo "$work/in"
  "$harness" --time 10:08:37 <"$work/in" >"$work/out" 2>>"$work/harness.log" &
  local pid=$!
  exec 4>"$work/in"
  for _ in $(seq 100); do grep -q '^state' "$work/out" && break; sleep 0.1; done
  sleep 0.3  # the compositor paints at its own pace
  "$import" -window root -crop 200x200+20+20 +repage "$file"
  echo quit >&4
  exec 4>&-
  wait "$pid" || true
  rm -f "$work/in"
}

sheet() {  # sheet NAME
  local name=$1 rows=()
  for wallpaper in dark light; do
    echo quit | "$harness" --hidden --wallpaper "$work/$wallpaper.png" >/dev/null 2>&1
    for transparent in 100 60; do
      for hand in 0 3; do
        local dial=$((hand == 0 ? 1 : 19)) cells=()
        for size in 96 128 160; do
          shot "$work/cell-$size.png" "$size" "$hand" "$dial" "$transparent"
          cells+=("$work/cell-$size.png")
        done
        "$convert" "${cells[@]}" +append "$work/row-$wallpaper-$transparent-$hand.png"
        rows+=("$work/row-$wallpaper-$transparent-$hand.png")
      done
    done
  done
  "$convert" "${rows[@]}" -append "$out/$name.png"
  echo "$out/$name.png"
}

sheet clock-over-wallpaper
if command -v xcompmgr >/dev/null; then
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  sheet clock-compositor
fi
