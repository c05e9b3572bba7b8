#!/usr/bin/env bash
# The group of the time of day and of the desktop's mode in the real program under Xvfb: with
# an entry for this minute (画面: red, lime) and one for the next (a group with an odd name:
# blue), the root window shows red at start and blue once the next minute comes; with light and
# dark groups and a stand-in settings portal, the switch to dark shows blue within a second or
# so. The user's own group stays in the file.
set -u
exe=${1:?usage: group_switch_e2e.sh path/to/tapestra path/to/portal_stand_in}
portal=${2:?usage: group_switch_e2e.sh path/to/tapestra path/to/portal_stand_in}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
require_tools Xvfb openbox xdotool xprop sqlite3 timeout dbus-daemon /usr/bin/convert /usr/bin/import
start_x_session
start_private_bus

night='夜 "=;,|'
make_library "$XDG_CONFIG_HOME" red lime blue
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
sqlite3 "$folder/Lumeno.sdb" <<SQL
INSERT INTO Categories (name, enabled, "order") VALUES ('${night//\'/\'\'}', 1, 2);
UPDATE Pictures SET category_id = 2 WHERE path LIKE '%/p2.png';
SQL

# with_groups LINE...: the rotation of 画面 at start, these lines added to section Auto.
with_groups() {
  write_rotation "$XDG_CONFIG_HOME" 0 0
  local line
  for line in "$@"; do sed -i "/^\[Settings\]/i $line" "$folder/tapestra.ini"; done
}
root_color() { /usr/bin/import -window root "$work/root.png" 2>/dev/null && colour_in "$work/root.png" 400 300; }
wait_color() {  # wait_color SECONDS EXPECTED
  local tries=$(($1 * 10))
  for _ in $(seq "$tries"); do [ "$(root_color)" = "$2" ] && return 0; sleep 0.1; done
  echo "  root shows $(root_color), expected $2"
  return 1
}

# 1. Time of day. Not in the last seconds of a minute: the start must see this minute's entry.
while [ "$(date +%S)" -ge 50 ]; do sleep 1; done
now=$(date +%H:%M)
next=$(date -d "$now 1 minute" +%H:%M)
# The list is one value: the odd name quoted, its quotes doubled.
with_groups "GroupChoice=1" "TimeGroups=$now,画面|\"$next,${night//\"/\"\"}\""
start_app
check "at start the group of $now: red" wait_color 10 255,0,0
seconds_left=$((60 - 10#$(date +%S)))
check "at $next the other group: blue" wait_color $((seconds_left + 5)) 0,0,255
check "the user's own group stays in the file" grep -q '^Category=画面$' "$folder/tapestra.ini"
quit_app
check "after quitting still the user's own group" grep -q '^Category=画面$' "$folder/tapestra.ini"

# 2. Light and dark through the settings portal.
mkfifo "$work/portal.in"
"$portal" 2 <"$work/portal.in" >"$work/portal.out" 2>&1 &
pids+=($!)
exec 4>"$work/portal.in"
check "stand-in portal on the bus" wait_for 10 grep -q ready "$work/portal.out"
with_groups "GroupChoice=2" "LightGroup=画面" "DarkGroup=$night"
start_app
check "light at start: red" wait_color 10 255,0,0
echo 1 >&4
started=$(date +%s%N)
check "dark: blue" wait_color 5 0,0,255
echo "  switched in $((($(date +%s%N) - started) / 1000000)) ms"
echo 2 >&4
check "light again: the light group's first picture" wait_color 5 255,0,0
quit_app
exec 4>&-

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; }
echo "group switching: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
