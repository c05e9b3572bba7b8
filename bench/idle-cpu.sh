#!/usr/bin/env bash
# The tray program's CPU use while it sits idle with its desktop widgets shown: user + system
# time from /proc/PID/stat over a stretch of seconds, as a percentage of one core. Runs the
# real program on a private Xvfb with openbox and trayer and a fresh configuration that shows
# the calendar (with --clock the clock as well); auto-change stays off.
#
# usage: bench/idle-cpu.sh [--clock] [--compositor] [BUILD_DIR [SECONDS]]
#        (default ./build and 60 s; needs BUILD_DIR/bin/tapestra)
set -euo pipefail

clock=0
compositor=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --clock) clock=1 ;;
    --compositor) compositor=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
build=${1:-./build}
seconds=${2:-60}
exe=$build/bin/tapestra
[[ -x $exe ]] || { echo "no $exe: build the tapestra target first" >&2; exit 2; }
for tool in Xvfb openbox trayer xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
[[ $compositor == 0 ]] || command -v xcompmgr >/dev/null || { echo "xcompmgr is missing" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # wait_for SECONDS COMMAND...
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/display"
exec 3>&-
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
openbox >/dev/null 2>&1 &
pids+=($!)
wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
trayer --edge top --align right --widthtype pixel --width 80 --height 24 >/dev/null 2>&1 &
pids+=($!)
if [[ $compositor == 1 ]]; then
  xcompmgr >/dev/null 2>&1 &
  pids+=($!)
fi

mkdir -p "$XDG_CONFIG_HOME/ZENTRO/Tapestra"
printf '[Main]\nShowCalendar=1\nShowClock=%d\n' "$clock" > "$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=($app)
wait_for 15 bash -c "xdotool search --onlyvisible --name '^FormCalendar$' >/dev/null 2>&1" ||
  { echo "the calendar did not appear" >&2; cat "$work/stderr.log" >&2; exit 1; }
if [[ $clock == 1 ]]; then
  wait_for 15 bash -c "xdotool search --onlyvisible --name '^FormClock$' >/dev/null 2>&1" ||
    echo "note: no clock window appeared; measuring the calendar only" >&2
fi
ticks() {  # utime + stime of the program, in clock ticks (fields 14 and 15)
  local stat
  stat=$(<"/proc/$app/stat")
  stat=${stat##*) }  # the command name may hold blanks; fields after it start at 3
  read -r -a f <<<"$stat"
  echo $((f[11] + f[12]))
}
# Start-up work (fonts, the first drawing, the tray embedding) is not idling: wait until a
# whole second passes without a tick of CPU time, 20 s at most.
for _ in $(seq 20); do
  t0=$(ticks)
  sleep 1
  [[ $(ticks) == "$t0" ]] && break
done
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
elapsed_ns=$(($(date +%s%N) - start))
kill -0 "$app" || { echo "the program ended during the measurement" >&2; exit 1; }

used=$((after - before))
awk -v t="$used" -v hz="$hz" -v ns="$elapsed_ns" -v clock="$clock" 'BEGIN {
  s = ns / 1e9
  printf "idle over %.1f s with the calendar%s: %d ticks (%.2f s CPU) = %.3f %% of one core\n",
    s, clock ? " and the clock" : "", t, t / hz, 100 * t / hz / s
}'
