#!/usr/bin/env bash
# One picture in the blurred-margin style on two monitors of different sizes, モニターごとに別の
# 画像 off, from end to end: the real program under Xvfb on the bare root window, a 1280 × 800
# and a 1024 × 1024 RandR monitor. Each monitor shows the picture composed for its own size:
# blurred margins left and right on the first, above and below on the second, and no plain
# bars of the background colour anywhere on either.
set -u
exe=${1:?usage: blur_monitors_e2e_test.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
require_tools Xvfb openbox xprop xrandr sqlite3 /usr/bin/convert /usr/bin/import
start_x_session 2304x1024x24
xrandr --setmonitor LEFT 1280/338x800/211+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 1024/270x1024/270+1280+0 none >/dev/null

# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
make_library "$XDG_CONFIG_HOME" red
# Wider than the first monitor's shape and flatter than the second's, with no black in it.
/usr/bin/convert -size 1200x900 gradient:orange-navy "$XDG_CONFIG_HOME/pictures/p0.png"
write_rotation "$XDG_CONFIG_HOME" 0 0
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
sed -i 's/^WallpaperStyleNo=2$/WallpaperStyleNo=6/' "$folder/tapestra.ini"

pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}
# not_black X,Y...: up to 10 s until no pixel there is the black of the background colour.
not_black() {
  local p ok
  for _ in $(seq 50); do
    ok=1
    for p in "$@"; do [ "$(pixel "${p%%,*}" "${p#*,}")" != 0,0,0 ] || ok=0; done
    [ "$ok" = 1 ] && return 0
    sleep 0.2
  done
  for p in "$@"; do echo "  at $p: $(pixel "${p%%,*}" "${p#*,}")"; done
  return 1
}
size_of() { /usr/bin/convert "$1" -format '%wx%h' info: 2>/dev/null; }

"$exe" >"$work/stderr.log" 2>&1 &
app=$!
pids+=("$app")
# The picture fitted: 1067 × 800 at 107 on the first, 1024 × 768 at 128 on the second; the
# margins outside it are what a bar would cover.
check "blurred margins left and right on the first monitor" not_black 20,400 1260,400
check "blurred margins above and below on the second monitor" not_black 1792,20 1792,1000
check "the first monitor's composition is its size" \
  test "$(size_of "$folder/_WallPaper.1.bmp")" = 1280x800
check "the second monitor's composition is its size" \
  test "$(size_of "$folder/_WallPaper.2.bmp")" = 1024x1024

kill -TERM "$app"
[ "$failures" -eq 0 ] || { echo "--- stderr"; cat "$work/stderr.log"; }
echo "blurred margins on two monitors: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
