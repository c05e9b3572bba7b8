#!/usr/bin/env bash
# Whole-process comparison of two builds of the tray program on the bare X11 root window:
#   next        次画像 (`tapestra --next`) until the root pixmap (_XROOTPMAP_ID) changes, for a
#               6000 × 4000 JPEG in style 6 (余白をぼかす) on a 1280 × 800 screen, seen from
#               outside by `xprop -spy`; a pause after each change lets the next one be made
#               ready in the background
#   cold HEIC   `tapestra --show` of a 4000 × 3000 HEIC (nothing made ready for it), the same
#               way, beside heif-convert's decoding of the same file
#   idle        the program's CPU time (all threads, from /proc/PID/stat) over a span after the
#               changes
#   command     `tapestra --version`: what starting the command-line process costs by itself,
#               inside every figure above
# Each build runs under its own Xvfb with a window manager and an XEmbed tray, on a data folder
# of its own with a library of three such photographs.
#
#   flock /tmp/heavy-build.lock bench/next-change.sh NEW_BUILD_DIR BASE_BUILD_DIR
#
# Environment: CHANGES (timed 次画像 per build, default 12), PAUSE (seconds after each, default
# 3), IDLE (seconds of idle measurement, default 30), WORK (pictures, kept; default
# /tmp/tapestra-next-change).
set -euo pipefail
new=${1:?usage: next-change.sh NEW_BUILD_DIR BASE_BUILD_DIR}
base=${2:?usage: next-change.sh NEW_BUILD_DIR BASE_BUILD_DIR}
changes=${CHANGES:-12} pause=${PAUSE:-3} idle=${IDLE:-30}
work=${WORK:-/tmp/tapestra-next-change}
convert=/usr/bin/convert
for tool in Xvfb openbox trayer xprop sqlite3 heif-enc heif-convert python3 "$convert"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
mkdir -p "$work"

# Photograph-like pictures (as bench/compare.sh makes them), three of them so that each change
# shows another one; made once and kept.
photo=$work/photo-0.jpg
if [[ ! -s $photo ]]; then
  echo "making the pictures ..." >&2
  "$convert" -size 1500x1000 -seed 7 plasma:fractal -blur 0x1.5 -resize '6000x4000!' \
    -attenuate 0.5 +noise Gaussian -fill '#202830' -draw 'rectangle 700,2500 1900,3700' \
    -fill white -pointsize 260 -draw "text 2600,3650 'Tapestra 2026'" \
    -sampling-factor 4:2:0 -quality 90 "$work/tmp.jpg"
  "$convert" "$work/tmp.jpg" -flop -quality 90 "$work/photo-1.jpg"
  "$convert" "$work/tmp.jpg" -flip -quality 90 "$work/photo-2.jpg"
  "$convert" "$work/tmp.jpg" -resize 4000x3000 "$work/heic-source.png"
  heif-enc -q 80 -o "$work/photo-12mp.heic" "$work/heic-source.png" >/dev/null
  mv "$work/tmp.jpg" "$photo"
fi

# One build's run: prints "next <ms>..." "cold <ms>..." "idle <ns> <s>" lines.
run_build() {
  local exe run pids=() display
  exe=$(readlink -f "$1/bin/tapestra")
  run=$(mktemp -d)
  exec 3> "$run/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$run/display" ] && break; sleep 0.1; done
  exec 3>&-
  display=":$(cat "$run/display")"
  local folder="$run/config/ZENTRO/Tapestra"
  mkdir -p "$folder" && mkdir -m 700 "$run/run"
  sqlite3 "$folder/Lumeno.sdb" <<SQL
CREATE TABLE Categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, enabled INTEGER, "order" INTEGER);
CREATE TABLE Pictures (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, enabled INTEGER, "order" INTEGER, category_id INTEGER);
CREATE INDEX PicturesByCategory ON Pictures (category_id, "order");
INSERT INTO Categories (name, enabled, "order") VALUES ('写真', 1, 1);
INSERT INTO Pictures (path, enabled, "order", category_id) VALUES
  ('$work/photo-0.jpg', 1, 1, 1), ('$work/photo-1.jpg', 1, 2, 1), ('$work/photo-2.jpg', 1, 3, 1);
SQL
  printf '[Main]\nCurrentPictureNo=0\nAutoChange=1\n[Auto]\nCategory=写真\nSequential=1\nRandom=0\nChangeOS=1\n[Settings]\nWallpaperStyleNo=6\n' \
    > "$folder/tapestra.ini"
  (
    export DISPLAY=$display XDG_CONFIG_HOME=$run/config XDG_RUNTIME_DIR=$run/run
    unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
    openbox >/dev/null 2>&1 &
    local wm=$!
    trayer >/dev/null 2>&1 &
    local tray=$!
    "$exe" >/dev/null 2>&1 &
    local app=$!
    sleep 4
    EXE=$exe APP=$app CHANGES=$changes PAUSE=$pause IDLE=$idle HEIC=$work/photo-12mp.heic \
      python3 - <<'PY'
import os, statistics, subprocess, time
exe, app = os.environ["EXE"], os.environ["APP"]
spy = subprocess.Popen(["stdbuf", "-oL", "xprop", "-root", "-spy", "_XROOTPMAP_ID"],
                       stdout=subprocess.PIPE, text=True, bufsize=1)
spy.stdout.readline()  # the value as it stands

def change(args):
    start = time.monotonic()
    subprocess.run([exe] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    spy.stdout.readline()
    return (time.monotonic() - start) * 1000

def cpu_ns():
    # User and system time of the whole process, threads that ended included.
    with open(f"/proc/{app}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")

nexts = []
for _ in range(int(os.environ["CHANGES"])):
    time.sleep(float(os.environ["PAUSE"]))
    nexts.append(change(["--next"]))
print("next", " ".join(f"{t:.0f}" for t in nexts))
print(f"next-median {statistics.median(nexts):.1f}")
time.sleep(float(os.environ["PAUSE"]))
before = cpu_ns()
time.sleep(float(os.environ["IDLE"]))
print(f"idle {cpu_ns() - before:.0f} {os.environ['IDLE']}")
colds = []
for _ in range(5):
    change(["--next"])  # another picture in between, so the HEIC is never shown already
    time.sleep(float(os.environ["PAUSE"]))
    colds.append(change(["--show", os.environ["HEIC"]]))
print("cold", " ".join(f"{t:.0f}" for t in colds))
print(f"cold-median {statistics.median(colds):.1f}")
start = time.monotonic()
for _ in range(5):
    subprocess.run([exe, "--version"], stdout=subprocess.DEVNULL, check=True)
print(f"command {(time.monotonic() - start) * 200:.1f}")
spy.kill()
PY
    "$exe" --quit >/dev/null 2>&1 || true
    kill "$tray" "$wm" 2>/dev/null || true
  )
  kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$run"
}

declare -A result
for which in base new; do
  dir=$base
  [[ $which == new ]] && dir=$new
  echo "== $which ($dir)" >&2
  while read -r key rest; do
    result[$which.$key]=$rest
    echo "$key $rest" >&2
  done < <(run_build "$dir")
done

decode_ms=$(python3 - "$work/photo-12mp.heic" "$work" <<'PY'
import statistics, subprocess, sys, time
times = []
for _ in range(5):
    start = time.monotonic()
    subprocess.run(["heif-convert", sys.argv[1], sys.argv[2] + "/decoded.y4m"],
                   stdout=subprocess.DEVNULL, check=True)
    times.append((time.monotonic() - start) * 1000)
print(f"{statistics.median(times):.1f}")
PY
)

idle_pct() { awk -v ns="${1% *}" -v s="${1#* }" 'BEGIN { printf "%.3f", 100 * ns / (s * 1e9) }'; }
printf '\n%-44s %10s %10s\n' "" "previous" "this"
printf '%-44s %10s %10s\n' "次画像 to root pixmap, median (ms)" "${result[base.next-median]}" \
  "${result[new.next-median]}"
printf '%-44s %10s %10s\n' "cold 12 MP HEIC to root pixmap, median (ms)" \
  "${result[base.cold-median]}" "${result[new.cold-median]}"
printf '%-44s %10s %10s\n' "idle CPU after the changes (% of one core)" \
  "$(idle_pct "${result[base.idle]}")" "$(idle_pct "${result[new.idle]}")"
printf '%-44s %10s %10s\n' "the command process alone (ms)" "${result[base.command]}" \
  "${result[new.command]}"
printf 'heif-convert of the same HEIC to y4m, median: %s ms; cold change / decode: %s\n' \
  "$decode_ms" "$(awk -v a="${result[new.cold-median]}" -v b="$decode_ms" 'BEGIN { printf "%.2f", a / b }')"
