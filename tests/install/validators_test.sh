#!/usr/bin/env bash
# The freedesktop and Debian validators on what we install and ship, each one that is
# installed: desktop-file-validate on the menu and autostart entries, appstreamcli on the
# metainfo, and lintian on the .deb that `cpack -G DEB` makes (plus its dependencies found
# by dpkg-shlibdeps and its stripped program).
set -u
build=${1:?usage: validators_test.sh BUILD_DIR APP_ID}
app_id=${2:?}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
ran=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passes=$((passes + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}
have() { command -v "$1" >/dev/null || { echo "skip $1 missing"; return 1; }; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null 2>&1
root="$work/root"

if have desktop-file-validate; then
  ran=1
  for entry in usr/share/applications/tapestra.desktop etc/xdg/autostart/tapestra.desktop; do
    check "desktop-file-validate $entry" desktop-file-validate "$root/$entry"
  done
fi

if have appstreamcli; then
  ran=1
  check "appstreamcli validate $app_id.metainfo.xml" \
    appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
fi

if have cpack && have dpkg-shlibdeps && have lintian; then
  ran=1
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1
  deb=$(ls "$work"/deb/tapestra_*.deb 2>/dev/null | head -n 1)
  check "cpack -G DEB makes tapestra_*.deb" test -n "$deb"
  if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    check "shlibdeps found Qt: $depends" grep -q 'libqt6widgets6' <<<"$depends"
    check "the Wayland platform plug-in is a dependency" grep -qw 'qt6-wayland' <<<"$depends"
    dpkg-deb -x "$deb" "$work/unpacked"
    check "the packaged program is stripped" bash -c "! readelf -S '$work/unpacked/usr/bin/tapestra' | grep -q '\.symtab'"
    check "the autostart entry is a conffile" \
      bash -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xOf - ./conffiles | grep -qx /etc/xdg/autostart/tapestra.desktop"
    # Run as root here, lintian says so on standard error; its findings go to standard output.
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>/dev/null
    status=$?
    sed 's/^/     /' "$work/lintian.log"
    check "lintian reports no errors" test "$status" -eq 0
    # The distribution's hardening flags reached the program (lintian tells these only with -I).
    lintian -I "$deb" >"$work/lintian-info.log" 2>/dev/null
    check "lintian -I finds the program hardened" \
      bash -c "! grep -E 'hardening-no-(bindnow|fortify-functions|relro)' '$work/lintian-info.log'"
  else
    cat "$work/cpack.log"
  fi
fi

[ "$ran" -eq 1 ] || exit 77
echo "validators: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
