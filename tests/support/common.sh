# shellcheck shell=bash
# Sourced by the end-to-end scripts (directly or through x-session.sh and sway-session.sh):
# skipping, checking and waiting, and private buses.

# require_tools TOOL...: skips the test (status 77) when one of them is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
}

# check NAME COMMAND...: runs COMMAND and says "ok   NAME" or "FAIL NAME"; passes and failures
# count them.
passes=0
failures=0
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
    passes=$((passes + 1))
  else
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}

# wait_for SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# start_bus VARIABLE: a private bus, its address exported in VARIABLE, its process recorded in
# pids (so the script's cleanup ends it).
start_bus() {
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
  export "$1=${bus%%$'\n'*}"
  pids+=("${bus##*$'\n'}")
}
