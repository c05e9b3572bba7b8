# shellcheck shell=bash
# Sourced by the Wayland end-to-end scripts: a StatusNotifier host, as a bar with a tray would
# run one, and its clicks on the program's menu. Needs $work, pids and the session bus.

# start_sni_host WATCHER: the test watcher in the background, logging to $work/watcher.log.
start_sni_host() {
  "$1" >"$work/watcher.log" 2>&1 &
  pids+=($!)
}
# registered N: the program's item has registered N times (once per start).
registered() { [ "$(grep -c '^registered ' "$work/watcher.log")" -ge "$1" ]; }
# item: "SERVICE PATH" of the item registered last.
item() { sed -n 's/^registered \([^ ]*\) \([^ ]*\).*/\1 \2/p' "$work/watcher.log" | tail -n 1; }
# menu_click LABEL: what a host does when its menu entry LABEL is clicked.
menu_click() {
  local it service menu id
  it=$(item)
  service=${it% *}
  menu=$(sed -n 's/^item .* menu=\([^ ]*\).*/\1/p' "$work/watcher.log" | tail -n 1)
  [ -n "$menu" ] || return 1
  id=$(gdbus call --session --dest "$service" --object-path "$menu" \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' |
    python3 -c 'import re, sys; m = re.search(r"\((\d+), \{[^{}]*'\''label'\'': <'\''" + re.escape(sys.argv[1]) + "'\''>", sys.stdin.read()); print(m.group(1) if m else "")' "$1")
  [ -n "$id" ] || return 1
  gdbus call --session --dest "$service" --object-path "$menu" \
    --method com.canonical.dbusmenu.Event -- "$id" clicked '<0>' 0 >/dev/null
}
# tooltip_says TEXT: the tooltip of the item registered last, as a host reads it, holds TEXT.
tooltip_says() {
  local it
  it=$(item)
  gdbus call --session --dest "${it% *}" --object-path "${it#* }" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip |
    grep -qF "$1"
}
