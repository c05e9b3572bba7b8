#!/usr/bin/env bash
# Installs into a temporary DESTDIR and checks the tree: exactly the expected files, the
# menu and autostart entries as sessions read them, every icon size really that size, and
# the autostart entry under /etc for the /usr prefix but under the prefix otherwise.
set -u
build=${1:?usage: install_tree_test.sh BUILD_DIR SOURCE_DIR APP_ID}
source=${2:?}
app_id=${3:?}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}

DESTDIR="$work/usr-prefix" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1
check "cmake --install succeeds" test $? -eq 0

sizes="16 22 24 32 48 64 128 256"
{
  echo etc/xdg/autostart/tapestra.desktop
  echo usr/bin/tapestra
  echo usr/share/applications/tapestra.desktop
  for s in $sizes; do echo "usr/share/icons/hicolor/${s}x${s}/apps/tapestra.png"; done
  echo usr/share/icons/hicolor/scalable/apps/tapestra.svg
  echo "usr/share/metainfo/$app_id.metainfo.xml"
  [ -f "$source/resources/clock/Hands.dat" ] && echo usr/share/tapestra/Hands.dat
} | sort >"$work/expected"
(cd "$work/usr-prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/actual"
check "exactly the expected files" diff -u "$work/expected" "$work/actual"

root="$work/usr-prefix"
check "the program is executable" test -x "$root/usr/bin/tapestra"
# key FILE KEY VALUE: the entry's line KEY=VALUE, exactly.
key() { grep -qxF "$2=$3" "$1"; }
menu="$root/usr/share/applications/tapestra.desktop"
auto="$root/etc/xdg/autostart/tapestra.desktop"
for entry in "$menu" "$auto"; do
  name=${entry#"$root/"}
  check "$name: Exec=tapestra, no arguments" key "$entry" Exec tapestra
  check "$name: Icon=tapestra" key "$entry" Icon tapestra
  check "$name: Type=Application" key "$entry" Type Application
done
check "menu entry in Utility and DesktopSettings" key "$menu" Categories "Utility;DesktopSettings;"
check "menu entry named in Japanese" grep -q '^Name\[ja\]=' "$menu"
check "menu entry commented in Japanese" grep -q '^Comment\[ja\]=' "$menu"
check "autostart skipped once the program is gone" key "$auto" TryExec tapestra
check "autostart enabled for GNOME-family sessions" key "$auto" X-GNOME-Autostart-enabled true
check "autostart not hidden" bash -c "! grep -qE '^(Hidden|NoDisplay)=true' '$auto'"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for s in $sizes; do
  f="$root/usr/share/icons/hicolor/${s}x${s}/apps/tapestra.png"
  check "icon ${s}x${s} is $(png_size "$f")" test "$(png_size "$f")" = "${s}x${s}"
done
check "metainfo names the menu entry" grep -q '<launchable type="desktop-id">tapestra.desktop</launchable>' \
  "$root/usr/share/metainfo/$app_id.metainfo.xml"

# Another prefix keeps everything below it, the autostart entry too.
DESTDIR="$work/local" cmake --install "$build" --prefix /usr/local >/dev/null 2>&1
check "prefix /usr/local: autostart under the prefix" test -f "$work/local/usr/local/etc/xdg/autostart/tapestra.desktop"
check "prefix /usr/local: nothing outside it" test "$(cd "$work/local" && find . -type f | grep -vc '^\./usr/local/')" -eq 0

echo "install tree: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
