# shellcheck shell=bash
# Sourced by the Wayland end-to-end scripts: a private headless sway for one test run, and the
# program's session inside it.
#
# sway refuses to run as root: then sway and the tools that talk Wayland to it (grim) run as
# nobody, and the program (root) reaches its sockets all the same. Files sway must read (the
# pictures) have to be readable by everyone.

# shellcheck source=../support/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# require_wayland_tools TOOL...: require_tools, and Qt's Wayland platform plug-in, and setpriv
# when run as root.
require_wayland_tools() {
  require_tools "$@"
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "Qt's Wayland platform plug-in (qt6-wayland) missing: skipped"; exit 77; }
  [ "$(id -u)" != 0 ] || require_tools setpriv
}

# start_sway_session OUTPUTS: a temporary folder in $work (removed on exit with every process
# recorded in pids, sway last), a headless sway with OUTPUTS outputs configured by the text on
# standard input; SWAYSOCK, sway_runtime, sway_display (the Wayland socket's full path) and
# as_user (the prefix that runs a command as sway's user) are set.
start_sway_session() {
  local outputs=$1
  work=$(mktemp -d)
  chmod 755 "$work"
  pids=()
  sway=
  trap sway_session_cleanup EXIT
  as_user=
  [ "$(id -u)" = 0 ] && as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  sway_runtime="$work/sway-runtime"
  mkdir -m 700 "$sway_runtime"
  [ -n "$as_user" ] && chown 65534:65534 "$sway_runtime"
  cat >"$work/sway.config"
  chmod 644 "$work/sway.config"
  $as_user env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$sway_runtime" \
    WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="$outputs" WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
  sway=$!
  SWAYSOCK=
  sway_display=
  local f
  for _ in $(seq 100); do
    for f in "$sway_runtime"/sway-ipc.*.sock; do [ -S "$f" ] && SWAYSOCK=$f; done
    for f in "$sway_runtime"/wayland-*; do [ -S "$f" ] && sway_display=$f; done
    [ -n "$SWAYSOCK" ] && [ -n "$sway_display" ] && break
    kill -0 "$sway" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$SWAYSOCK" ] || [ -z "$sway_display" ]; then
    echo "sway did not start:"
    cat "$work/sway.log"
    exit 1
  fi
  export SWAYSOCK
}

# enter_sway_session: this shell becomes the program's session: Wayland only (no X display,
# Qt's platform left to the program), sway named as the desktop, a private runtime folder,
# configuration folder and session bus (ended on exit).
enter_sway_session() {
  unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
  export XDG_CURRENT_DESKTOP=sway WAYLAND_DISPLAY="$sway_display"
  export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config-home"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  start_bus DBUS_SESSION_BUS_ADDRESS
}

# user_copy FILE: a copy of the program FILE that sway's user may run, in the session's folder
# (the build folder may sit where only root can enter, e.g. a checkout in a mode-700 folder);
# prints its path.
user_copy() {
  mkdir -p "$work/bin"
  chmod 755 "$work/bin"
  cp "$1" "$work/bin/" && chmod 755 "$work/bin/${1##*/}" && echo "$work/bin/${1##*/}"
}

# grab_output NAME FILE: a PNG of what output NAME shows now.
grab_output() {
  $as_user env XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$sway_display" \
    grim -o "$1" - >"$2" 2>/dev/null
}

# middle_of OUTPUT: the colour in the middle of what OUTPUT shows, as "r,g,b".
middle_of() {
  grab_output "$1" "$work/middle.png" || return 1
  /usr/bin/convert "$work/middle.png" -gravity center -crop 1x1+0+0 -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}

# shows OUTPUT=R,G,B ...: up to 10 s until every output shows its colour in its middle; says
# what they show when not.
shows() {
  local p ok
  for _ in $(seq 50); do
    ok=1
    for p in "$@"; do [ "$(middle_of "${p%%=*}")" = "${p#*=}" ] || ok=0; done
    [ "$ok" = 1 ] && return 0
    sleep 0.2
  done
  for p in "$@"; do echo "  ${p%%=*}: $(middle_of "${p%%=*}"), expected ${p#*=}"; done
  return 1
}

# The session's processes, newest first; sway last (it loses a SIGTERM that comes while it is
# still starting: asked again until it has ended).
sway_session_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  if [ -n "$sway" ]; then
    for _ in $(seq 50); do
      kill "$sway" 2>/dev/null || break
      sleep 0.1
      [ "$(ps -o stat= -p "$sway")" = Z ] && break
    done
    kill -9 "$sway" 2>/dev/null
    wait "$sway" 2>/dev/null
  fi
  rm -rf "$work"
}
