#!/usr/bin/env bash
# The tray program's cost while it waits: CPU time over a span, as a percentage of one core,
# and the resident memory at the end. The time is the sum over the program's threads of the
# scheduler's nanosecond count (/proc/<pid>/task/*/schedstat): the 10 ms ticks of
# /proc/<pid>/stat are too coarse for a program that should hardly run at all. The program
# runs under its own Xvfb with a window manager and an XEmbed tray, on a fresh data folder.
# Several copies may run at once (each finds a free display), which is how two builds or
# two sets of widgets are best compared: side by side, under the same load.
#
#   bench/idle-cpu.sh build/bin/tapestra [--seconds N] [--calendar] [--clock] [--compositor]
#
# --calendar and --clock start it with that widget shown (section Main of the configuration);
# --compositor runs xcompmgr, so the widgets blend by per-pixel alpha.
set -euo pipefail
exe=$(readlink -f "${1:?usage: idle-cpu.sh path/to/tapestra [--seconds N] [--calendar] [--clock]}")
shift
seconds=60 calendar=0 clock=0 compositor=0
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --calendar) calendar=1; shift ;;
    --clock) clock=1; shift ;;
    --compositor) compositor=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  # The program first (it writes its configuration on the way out), the X server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/ZENTRO/Tapestra"
printf '[Main]\nShowCalendar=%s\nShowClock=%s\n' "$calendar" "$clock" \
  > "$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
openbox >/dev/null 2>&1 &
pids+=($!)
trayer >/dev/null 2>&1 &
pids+=($!)
if [ "$compositor" = 1 ]; then
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
fi
"$exe" >/dev/null 2>&1 &
app=$!
pids+=($app)
sleep 5  # start-up, first tick and first drawings are not idle time
# Nanoseconds on a CPU, all threads; a thread that ends between the readings is lost, which
# an idle program's threads do not do.
cpu_ns() { cat "/proc/$app"/task/*/schedstat | awk '{ t += $1 } END { printf "%d", t }'; }
before=$(cpu_ns)
sleep "$seconds"
after=$(cpu_ns)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$app/status")
load=$(cut -d' ' -f1 /proc/loadavg)
awk -v t=$((after - before)) -v s="$seconds" -v rss="$rss" -v load="$load" \
  'BEGIN { printf "cpu %.3f %% of one core over %d s (%.1f ms), resident %.1f MB, load %s\n", 100 * t / (s * 1e9), s, t / 1e6, rss / 1024, load }'
