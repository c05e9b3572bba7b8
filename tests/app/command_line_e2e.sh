#!/usr/bin/env bash
# The command line against the real program under Xvfb with a window manager and an XEmbed
# tray, one check per command: --next and --previous change the root window's picture, --status
# names the picture shown (as text and as JSON), --pause and --resume switch the automatic
# change, --show shows a file from outside the library, --calendar and --clock show and hide
# the widgets, --quit ends the program with the configuration saved; with nothing running
# --status and --quit end with 1 and --next starts the program; bad arguments end with 2.
set -u
exe=${1:?usage: command_line_e2e.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
require_tools Xvfb openbox trayer xdotool xprop sqlite3 python3 timeout /usr/bin/convert /usr/bin/import
start_x_session
start_tray

make_library "$XDG_CONFIG_HOME" red lime blue
write_rotation "$XDG_CONFIG_HOME" 0 0
ini="$XDG_CONFIG_HOME/ZENTRO/Tapestra/tapestra.ini"
pictures="$XDG_CONFIG_HOME/pictures"
mkdir -p "$work/elsewhere"
/usr/bin/convert -size 64x48 xc:magenta "$work/elsewhere/外 の 絵.png"

root_color() {
  /usr/bin/import -window root -crop 1x1+512+384 -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}
shows() { [ "$(root_color)" = "$1" ]; }
# run EXPECTED-STATUS ARGS...: the command line in the foreground, its output in $out and $err.
run() {
  local expected=$1
  shift
  timeout 60 "$exe" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  [ "$status" -eq "$expected" ] || echo "     tapestra $* ended with $status: $err"
  [ "$status" -eq "$expected" ]
}
# The program's processes of this session only: other tests run the same program beside this one.
ours() {
  local p
  for p in $(pgrep -f "^$exe\$"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$p"
  done
}
running() { [ -n "$(ls "$XDG_RUNTIME_DIR"/*.socket 2>/dev/null)" ] && [ -n "$(ours)" ]; }
window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
json_field() {  # json_field PYTHON-EXPRESSION: evaluated on the parsed --status --json as j
  python3 -c "import json,sys; j=json.loads(sys.stdin.read()); print($1)" <<<"$out"
}

# 1. Nothing running.
check "--status with nothing running ends with 1" run 1 --status
check "  and says so" grep -q "not running" <<<"$err"
check "--quit with nothing running ends with 1" run 1 --quit
check "a bad argument ends with 2" run 2 --nxt
check "  with the usage" grep -q "^Usage: tapestra" <<<"$err"
check "--next --pause ends with 2" run 2 --next --pause
check "--help ends with 0 and shows the usage" run 0 --help
check "  listing --status" grep -q -- "--status \[--json\]" <<<"$out"
check "--version ends with 0" run 0 --version

# 2. A running program, its first picture shown at start.
"$exe" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
check "the program shows the first picture" wait_for 10 shows 255,0,0
check "--next ends with 0" run 0 --next
check "  the next picture is on the root window" shows 0,255,0
check "--previous ends with 0" run 0 --previous
check "  the first picture is back" shows 255,0,0
check "--status ends with 0" run 0 --status
check "  names the picture shown" grep -q "	$pictures/p0.png$" <<<"$out"
check "  says the automatic change runs" grep -qx "auto-change	on" <<<"$out"
check "--status --json ends with 0" run 0 --status --json
check "  parses and names the picture shown" test "$(json_field "j['monitors'][0]['picture']")" = "$pictures/p0.png"
check "  with the automatic change on" test "$(json_field "j['autoChange']")" = True
check "--pause ends with 0" run 0 --pause
run 0 --status --json
check "  the automatic change is off, no change is due" \
  test "$(json_field "j['autoChange'], j['nextChange']")" = "False None"
check "--resume ends with 0" run 0 --resume
check "  changes at once, as the menu does" shows 0,255,0
run 0 --status
check "  the automatic change runs again" grep -qx "auto-change	on" <<<"$out"
check "--show of a file outside the library, named from another folder, ends with 0" \
  bash -c "cd '$work' && timeout 60 '$exe' --show 'elsewhere/外 の 絵.png'"
check "  shows it" shows 255,0,255
run 0 --status
check "  --status names it" grep -q "	$work/elsewhere/外 の 絵.png$" <<<"$out"
check "  and the automatic change is off, as after 壁紙読込" grep -qx "auto-change	off" <<<"$out"
check "--show of a missing file ends with 1" run 1 --show "$work/none.png"
check "  and says why" grep -q "no such file: $work/none.png" <<<"$err"
check "--calendar on ends with 0" run 0 --calendar on
check "  the calendar is shown" wait_for 5 window_shown FormCalendar
check "--clock on ends with 0" run 0 --clock on
check "  the clock is shown" wait_for 5 window_shown FormClock
check "--calendar off ends with 0" run 0 --calendar off
check "  the calendar is hidden" wait_for 5 bash -c "! xdotool search --onlyvisible --name '^FormCalendar\$' >/dev/null 2>&1"
check "--quit ends with 0" run 0 --quit
check "  the program has ended" bash -c "! kill -0 $app 2>/dev/null"
check "  the configuration is saved: the picture shown" grep -qx "CurrentPicture=$work/elsewhere/外 の 絵.png" "$ini"
check "  the clock shown, the calendar not" \
  bash -c "grep -qx 'ShowClock=1' '$ini' && grep -qx 'ShowCalendar=0' '$ini'"

# 3. Nothing running: --next starts the program and then acts.
write_rotation "$XDG_CONFIG_HOME" 0 0
sed -i 's/^AutoChange=1/AutoChange=0/' "$ini"
check "--next with nothing running ends with 0" run 0 --next
check "  the program runs" running
pids+=($(ours))
check "  and shows the first picture of the rotation" wait_for 5 shows 255,0,0
check "--quit ends it again" run 0 --quit
nothing_runs() { [ -z "$(ours)" ]; }
check "  and nothing runs" nothing_runs

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; }
echo "command line: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
