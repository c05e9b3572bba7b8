#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own: a silent install (/S) puts the program
# files, the Start-menu entry, the Run value and the Apps & features entry in place; a second
# install over an older one, with Tapestra running, first ends it and leaves none of the older
# version's plug-ins; the silent uninstall removes all of that and keeps the user's data folder.
#
#   tools/windows/installer-test.sh SETUP.exe [SESSION_PROBE.exe]
#
# SESSION_PROBE (default build-windows/tests/platform/session_probe.exe) tells whether a
# Tapestra is running. Without an X display (the build without Qt, whose installer holds the
# stand-in program) Wine runs with its null graphics driver.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../../tests/support/common.sh
source "$top/tests/support/common.sh"
require_tools sqlite3
setup=$(realpath "$1")
probe=$(realpath "${2:-$top/build-windows/tests/platform/session_probe.exe}")
version=$(sed -n 's/^project(Tapestra VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
if [ ! -f "$setup" ] || [ ! -f "$probe" ]; then
  echo "installer-test.sh: $setup or $probe is missing"
  exit 1
fi

wine=/usr/lib/wine/wine64
work=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1
# The new prefix is complete once its first server has ended.
/usr/lib/wine/wineserver -w
if [ -z "${DISPLAY:-}" ]; then
  # Read once by the desktop process, which the next server starts anew.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

# Windows names as the installer sees them, and where they are on this machine.
env_of() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
local_appdata=$(env_of LOCALAPPDATA)
program_dir="$local_appdata\\Programs\\Tapestra"
installed=$(unix "$program_dir")
menu_entry=$(unix "$(env_of APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Tapestra.lnk")
data=$(unix "$(env_of APPDATA)\\ZENTRO\\Tapestra")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapestra'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
value() {  # value KEY NAME: the value's data, or nothing
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name {sub(/^ *[^ ]+ +[^ ]+ +/, ""); print}'
}
no_key() { ! "$wine" reg query "$1" >/dev/null 2>&1; }
running() { "$wine" "$probe" running >/dev/null 2>&1; }

# The user's data, which no install or uninstall may touch: a picture library of one group.
mkdir -p "$data"
sqlite3 "$data/Lumeno.sdb" <"$top/resources/schema.sql"
sqlite3 "$data/Lumeno.sdb" "INSERT INTO Categories (name, enabled, \"order\") VALUES ('旅行', 1, 1);"
groups() { sqlite3 "$data/Lumeno.sdb" 'SELECT name FROM Categories' 2>/dev/null; }

check "silent install succeeds" "$wine" "$setup" /S
check "program files in %LOCALAPPDATA%\\Programs\\Tapestra" test -f "$installed/tapestra.exe" \
  -a -f "$installed/uninstall.exe" -a -f "$installed/README.txt" -a -f "$installed/licenses/Qt.txt"
check "Start-menu entry" test -f "$menu_entry"
check "started at log-in: the Run value" \
  test "$(value "$run_key" Tapestra)" = "\"$program_dir\\tapestra.exe\""
check "Apps & features: name, version, publisher, icon" test \
  "$(value "$uninstall_key" DisplayName)|$(value "$uninstall_key" DisplayVersion)|$(value "$uninstall_key" Publisher)|$(value "$uninstall_key" DisplayIcon)" \
  = "Tapestra|$version|ZENTRO|$program_dir\\tapestra.exe,0"
size=$(value "$uninstall_key" EstimatedSize)
check "Apps & features: size ($((size)) KB)" test "$((size))" -gt 0
check "Apps & features: uninstaller" \
  test "$(value "$uninstall_key" UninstallString)" = "\"$program_dir\\uninstall.exe\""

# An older version, running: it is asked to end before its files are replaced.
"$wine" reg add "$uninstall_key" /v DisplayVersion /d 0.0.1 /f >/dev/null 2>&1
printf 'an older version\n' >"$installed/licenses/Retired.txt"
(cd "$installed" && exec "$wine" tapestra.exe) >"$work/tapestra.log" 2>&1 &
app=$!
check "Tapestra runs from the install" wait_for 30 running
check "upgrade succeeds" "$wine" "$setup" /S
check "the running Tapestra was ended first" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
app=
check "upgrade: the new version in Apps & features" \
  test "$(value "$uninstall_key" DisplayVersion)" = "$version"
check "upgrade: the older version's leftovers are gone" test ! -e "$installed/licenses/Retired.txt"
check "upgrade: program files in place" test -f "$installed/tapestra.exe"

# The uninstaller runs as a copy of itself in the temporary folder: its end is the folder's.
"$wine" "$installed/uninstall.exe" /S >/dev/null 2>&1
check "uninstall removes the program files" wait_for 60 test ! -e "$installed"
check "uninstall removes the Start-menu entry" test ! -e "$menu_entry"
check "uninstall removes the Run value" test -z "$(value "$run_key" Tapestra)"
check "uninstall removes its Apps & features entry" no_key "$uninstall_key"
check "the user's data folder is kept" test "$(groups)" = 旅行

echo "installer under Wine: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
