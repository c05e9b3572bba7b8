# shellcheck shell=bash
# Sourced by the end-to-end scripts: a picture library of flat pictures.

# make_library FOLDER COLOUR...: one flat 64 × 48 PNG of each colour (ImageMagick names) in
# FOLDER/pictures, readable by everyone, p0.png for the first, and the program's library in
# FOLDER/ZENTRO/Tapestra (FOLDER is the configuration folder) holding them in that order in
# the one enabled category 画面.
make_library() {
  local folder=$1 i=0 colour rows=
  shift
  mkdir -p "$folder/pictures"
  chmod 755 "$folder/pictures"
  mkdir -p "$folder/ZENTRO/Tapestra"
  for colour in "$@"; do
    /usr/bin/convert -size 64x48 "xc:$colour" "$folder/pictures/p$i.png"
    chmod 644 "$folder/pictures/p$i.png"
    rows+="${rows:+, }('$folder/pictures/p$i.png', 1, $((i + 1)), 1)"
    i=$((i + 1))
  done
  sqlite3 "$folder/ZENTRO/Tapestra/Lumeno.sdb" <<SQL
CREATE TABLE Categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, enabled INTEGER, "order" INTEGER);
CREATE TABLE Pictures (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, enabled INTEGER, "order" INTEGER, category_id INTEGER);
INSERT INTO Categories (name, enabled, "order") VALUES ('画面', 1, 1);
INSERT INTO Pictures (path, enabled, "order", category_id) VALUES $rows;
SQL
}

# write_rotation FOLDER PERMONITOR POSITION: the configuration: automatic change on, the
# category 画面 in order from POSITION, モニターごとに別の画像 on (1) or off (0), style stretch.
write_rotation() {
  cat >"$1/ZENTRO/Tapestra/tapestra.ini" <<INI
[Main]
CurrentPictureNo=$3
AutoChange=1
[Auto]
Category=画面
Sequential=1
Random=0
ChangeOS=1
PerMonitor=$2
[Settings]
WallpaperStyleNo=2
INI
}

# colour_in PNG X Y: the colour of one pixel of the picture, as "r,g,b".
colour_in() {
  /usr/bin/convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}

# start_app: the program ($exe) in the background, its output in $work/app.log, its process in
# $app (and in pids, for the cleanup). quit_app: asks it to end as `tapestra --quit` does and
# waits for it.
start_app() {
  "$exe" >"$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
}
quit_app() {
  timeout 60 "$exe" --quit >/dev/null 2>&1
  wait "$app" 2>/dev/null
}
