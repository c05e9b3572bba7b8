#!/usr/bin/env bash
# Runs the Windows build (tools/windows/build.sh) under Wine: the unit tests through CTest, the
# installer's silent install, upgrade and uninstall (around a stand-in program), then the
# command-line tools against the Linux ones on the same inputs (byte-identical output).
#
#   tools/windows/test.sh [LINUX_BUILD]
#
# LINUX_BUILD is the native build folder whose tools/ the Windows tools are compared with
# (default build-test, as tools/run-tests.sh leaves it); without it the comparison is skipped.
# The Wine prefix is made once, in the cache folder of build.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
cache=${TAPESTRA_WINDOWS_CACHE:-$HOME/.cache/tapestra-windows}
linux=${1:-build-test}

export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$cache"
  "$wine" wineboot -i
  # Wine's own faces, so that nothing falls back to a serif font.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  # The registry reaches the disk when the server ends.
  "$wineserver" -w
fi
# Windows (the session-end window's) need a graphics driver: without an X display, Wine's
# null driver, which keeps them in the server. The desktop process reads it once: a server
# still running (an interrupted run's) is ended, so that the next one starts with it.
if [ -z "${DISPLAY:-}" ]; then
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
else
  "$wine" reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 || true
fi
"$wineserver" -k 2>/dev/null || true
# One Wine server for all the tests instead of one each, ended when we are done (one left
# running by an interrupted run serves as well); its services started now, apart from any
# test's output (they would hold its pipe open, and CTest would wait).
"$wineserver" -p 2>/dev/null || true
trap '"$wineserver" -k || true' EXIT
"$wine" wineboot </dev/null >/dev/null 2>&1

status=0
ctest --test-dir build-windows --output-on-failure -j "$(nproc)" || status=1

# The installer, around the stand-in program (this build has no tapestra.exe of its own): a
# silent install, an upgrade over a running copy and the uninstall, in a Wine prefix of its own.
package=build-windows/standin-package
rm -rf "$package" build-windows/installer
mkdir -p "$package"
cp build-windows/standin/tapestra.exe "$package/"
[ -f resources/clock/Hands.dat ] && cp resources/clock/Hands.dat "$package/"
if bash tools/windows/package-docs.sh "$package" &&
  bash tools/windows/installer.sh "$package" build-windows/installer; then
  bash tools/windows/installer-test.sh build-windows/installer/tapestra-setup-*-x86_64.exe ||
    status=1
else
  status=1
fi

if [ -x "$linux/tools/tapestra-calendar" ]; then
  linux=$(cd "$linux" && pwd)
  bash tools/windows/compare-tools.sh "$PWD/build-windows/tools" "$linux/tools" || status=1
else
  echo "test.sh: no Linux tools in $linux/tools; the comparison with them is skipped"
fi
exit "$status"
