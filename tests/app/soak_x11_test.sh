#!/usr/bin/env bash
# The real program left alone under Xvfb with two RandR monitors of different sizes (1280 × 800
# and 1024 × 1024), its calendar shown, with a tray: after the wallpaper of the start, 30 s in
# which the wallpaper is not set again (the root window's pixmap property does not change),
# the program uses under 0.1 % of a core and writes nothing into its data folder. Then a
# monitor removed and one added: one recomposition each, then quiet again.
set -u
exe=${1:?usage: soak_x11_test.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox trayer xprop xrandr sqlite3 /usr/bin/convert
start_x_session 2304x1024x24
start_tray
# A copy of its own: other tests look for their program by its path.
mkdir -p "$work/bin" && cp "$exe" "$work/bin/tapestra" && exe=$work/bin/tapestra

# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
make_library "$XDG_CONFIG_HOME" red lime
write_rotation "$XDG_CONFIG_HOME" 0 0
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
sed -i 's/^\[Main\]/[Main]\nShowCalendar=1/' "$folder/tapestra.ini"
printf '[Calendar]\nLeft=1500\nTop=300\nWidth=384\nHeight=216\n' >>"$folder/tapestra.ini"
plug_right() { xrandr --setmonitor RIGHT 1024/270x1024/270+1280+0 none >/dev/null; }
xrandr --setmonitor LEFT 1280/338x800/211+0+0 screen >/dev/null
plug_right

# Every change of the root window's wallpaper pixmap is a line of the spy's (after its first).
xprop -root -spy _XROOTPMAP_ID >"$work/spy.log" 2>&1 &
pids+=($!)
wait_for 5 test -s "$work/spy.log"
sets() { echo $(($(wc -l <"$work/spy.log") - 1)); }
more_sets_than() { [ "$(sets)" -gt "$1" ]; }
# CPU time of all the program's threads in nanoseconds, from the scheduler's counts.
cpu_ns() { cat "/proc/$app"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'; }
# Name, size and time of change of everything in the data folder.
folder_state() { find "$folder" -printf '%p %s %T@\n' | sort; }

# quiet SECONDS WHAT: for SECONDS nothing set, written or worked at beyond 0.1 % of a core.
quiet() {
  local seconds=$1 what=$2 sets0 cpu0 files0 used
  sets0=$(sets)
  cpu0=$(cpu_ns)
  files0=$(folder_state)
  sleep "$seconds"
  kill -0 "$app" 2>/dev/null || { check "$what: still running" false; return; }
  used=$(($(cpu_ns) - cpu0))
  echo "     $what: $(($(sets) - sets0)) wallpapers set, $((used / 1000)) µs of CPU in ${seconds} s"
  check "$what: the wallpaper is not set again" test "$(sets)" = "$sets0"
  check "$what: under 0.1 % of a core" test "$used" -lt $((seconds * 1000000))
  check "$what: nothing written to the data folder" test "$(folder_state)" = "$files0"
}
# one_set WHAT: the wallpaper set once more within 10 s.
one_set() {
  local before=$1
  wait_for 10 more_sets_than "$before"
  sleep 1  # a second setting would come at once
  test "$(sets)" = $((before + 1))
}

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
check "the wallpaper of the start is set" wait_for 10 more_sets_than 0
sleep 1
quiet 30 "left alone 30 s"

before=$(sets)
xrandr --delmonitor RIGHT >/dev/null
check "a monitor removed: the wallpaper made once for the new layout" one_set "$before"
quiet 5 "after the removal"

before=$(sets)
plug_right
check "a monitor added: the wallpaper made once for the new layout" one_set "$before"
quiet 5 "after the addition"

[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; echo "--- spy"; cat "$work/spy.log"; }
echo "soak: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
