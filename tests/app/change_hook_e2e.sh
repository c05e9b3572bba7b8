#!/usr/bin/env bash
# The command after each change (表示設定's 変更後に実行するコマンド) in the real program under
# Xvfb: it runs after the start-up change and after 次画像 from the tray menu, with the picture,
# the file handed to the desktop (the composition, in the blurred-margin style) and the monitor
# as its arguments, each whole; a command that fails is said once, not at every change.
set -u
exe=${1:?usage: change_hook_e2e.sh path/to/tapestra}
# shellcheck source=../support/x-session.sh
source "$(dirname "$0")/../support/x-session.sh"
# shellcheck source=../support/library.sh
source "$(dirname "$0")/../support/library.sh"
require_tools Xvfb openbox trayer xdotool xprop sqlite3 timeout /usr/bin/convert
start_x_session

make_library "$XDG_CONFIG_HOME" red lime blue
folder="$XDG_CONFIG_HOME/ZENTRO/Tapestra"
pictures="$XDG_CONFIG_HOME/pictures"
out="$work/hook args"
# with_command COMMAND: the rotation from its first picture, the blurred-margin style, COMMAND
# after each change.
with_command() {
  write_rotation "$XDG_CONFIG_HOME" 0 0
  sed -i 's/^WallpaperStyleNo=2$/WallpaperStyleNo=6/' "$folder/tapestra.ini"
  printf 'AfterChangeCommand=%s\n' "$1" >>"$folder/tapestra.ini"
}
lines() { [ -f "$out" ] && [ "$(wc -l <"$out")" -eq "$1" ]; }
failures_said() { grep -c "変更後に実行したコマンドが失敗しました" "$work/app.log"; }

# 1. No tray: a failing command is said on standard error, once for two failures.
with_command "sh -c \"exit 3\""
start_app
check "the start-up change runs the command, which fails, and says so" \
  wait_for 10 bash -c "grep -q '変更後に実行したコマンドが失敗しました (status 3): sh' '$work/app.log'"
timeout 60 "$exe" --next
sleep 1
check "a second failure is not said again ($(failures_said))" test "$(failures_said)" -eq 1
quit_app

# 2. A tray: the command writes its arguments, one per line, after each change.
start_tray
# The line as the user would type it in the dialog: a desktop entry's Exec quoting, no shell.
with_command "sh -c \"printf '%%s\\n' \\\"\\\$@\\\" >> \\\"$out\\\"\" hook %f %w %m"
start_app
check "the start-up change runs the command" wait_for 10 lines 3
monitor=$(timeout 60 "$exe" --status | head -n 1 | cut -f 1)
check "with the picture, the composition handed over and the monitor ($monitor)" \
  test "$(cat "$out")" = "$pictures/p0.png
$folder/_WallPaper.bmp
$monitor"
icon=$(xdotool search --sync --onlyvisible --classname tapestra 2>/dev/null | head -n 1)
check "tray icon embedded" test -n "$icon"
if [ -n "$icon" ]; then
  # オートチェンジ On/Off, 前画像, 次画像
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 0.8
  xdotool key Down Down Down Return
  check "次画像 runs it again" wait_for 10 lines 6
  check "  for the next picture" test "$(sed -n 4p "$out")" = "$pictures/p1.png"
fi
quit_app

[ "$failures" -eq 0 ] || { echo "--- program"; cat "$work/app.log"; }
echo "command after a change: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
