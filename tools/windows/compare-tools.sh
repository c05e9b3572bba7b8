#!/usr/bin/env bash
# The Windows command-line tools (under Wine) against the Linux ones on the same inputs: the
# same output, byte for byte, and the same exit status; for compose also the same picture.
#
#   tools/windows/compare-tools.sh WINDOWS_TOOLS LINUX_TOOLS
set -euo pipefail
win=$1
lin=$2
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
compared=0

# Runs one tool both ways; Windows paths in its output are written back as the Linux ones
# (Wine shows the Linux root as drive Z:, with either separator).
compare() {
  local tool=$1
  shift
  local lout wout lstatus=0 wstatus=0
  lout=$("$lin/$tool" "$@" 2>/dev/null) || lstatus=$?
  wout=$("$wine" "$win/$tool.exe" "$@" 2>/dev/null) || wstatus=$?
  wout=$(printf '%s' "$wout" | perl -pe 's{\b[A-Z]:([\\/]\S*)}{(my $p = $1) =~ tr[\\][/]; $p}ge')
  compared=$((compared + 1))
  if [ "$lout" != "$wout" ] || [ "$lstatus" != "$wstatus" ]; then
    echo "DIFFERENT: $tool $* (status $lstatus on Linux, $wstatus on Windows)"
    diff <(printf '%s\n' "$lout") <(printf '%s\n' "$wout") | head -n 20 || true
    failed=1
  fi
}

# The calendar's model.
compare tapestra-calendar holidays 2024
compare tapestra-calendar holidays 1989
compare tapestra-calendar gengo 2019
compare tapestra-calendar month 2024 2 --monday
compare tapestra-calendar special 2021-12-25 "12/24,Eve" " 12/25 , Xmas "
compare tapestra-calendar holidays 0

# The clock's hands.
compare tapestra-clock hands
compare tapestra-clock points 10:08:30
compare tapestra-clock points 23:59:59

# Exif: a photo made here with an Exif block of ASCII, JIS and undefined-code texts.
/usr/bin/convert -size 64x48 gradient:orange-navy "$work/plain.jpg"
python3 - "$work/plain.jpg" "$work/photo.jpg" <<'PY'
import struct, sys
plain = open(sys.argv[1], 'rb').read()
entries = []  # (tag, type, count, value bytes)
def ascii(tag, text):
    entries.append((tag, 2, len(text) + 1, text + b'\0'))
ascii(0x010F, b'ZENTRO')
ascii(0x0110, b'Camera 1')
ascii(0x0132, b'2024:05:05 10:08:30')
entries.append((0x9286, 7, 0, b'JIS\0\0\0\0\0\x1b$BF|K\\\x1b(B'))
entries.append((0x010E, 2, 0, '夕焼け'.encode('shift_jis') + b'\0'))
entries = [(t, k, c or len(v), v) for t, k, c, v in entries]
entries.sort()
base = 8 + 2 + 12 * len(entries) + 4
ifd, data = b'', b''
for tag, kind, count, value in entries:
    if len(value) <= 4:
        ifd += struct.pack('<HHI', tag, kind, count) + value.ljust(4, b'\0')
    else:
        ifd += struct.pack('<HHII', tag, kind, count, base + len(data))
        data += value + (b'\0' if len(value) % 2 else b'')
tiff = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', len(entries)) + ifd + b'\0\0\0\0' + data
app1 = b'Exif\0\0' + tiff
open(sys.argv[2], 'wb').write(plain[:2] + b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + plain[2:])
PY
compare tapestra-exif "$work/photo.jpg"
compare tapestra-exif "$work/photo.jpg" --transcode SJIS
compare tapestra-exif "$work/plain.jpg"
# A file name in Japanese: the argument reaches the Windows tool as UTF-8, the file system as
# UTF-16.
cp "$work/photo.jpg" "$work/夕焼けの写真.jpg"
compare tapestra-exif "$work/夕焼けの写真.jpg"

# Compose: the imaging functions and whole wallpaper changes; the pictures written must match.
/usr/bin/convert -size 320x200 gradient:red-blue -type TrueColor "BMP3:$work/picture.bmp"
compare tapestra-compose colors "$work/picture.bmp"
compare tapestra-compose colors "$work/photo.jpg"
mkdir -p "$work/lin" "$work/win" "$work/text"
for filter in Bilinear Mitchell Lanczos; do
  "$lin/tapestra-compose" resize "$work/picture.bmp" "$work/lin/resize$filter.bmp" 500 300 $filter >/dev/null
  "$wine" "$win/tapestra-compose.exe" resize "$work/picture.bmp" "$work/win/resize$filter.bmp" 500 300 $filter >/dev/null
done
"$lin/tapestra-compose" blur "$work/photo.jpg" "$work/lin/blur.bmp" 3 >/dev/null
"$wine" "$win/tapestra-compose.exe" blur "$work/photo.jpg" "$work/win/blur.bmp" 3 >/dev/null
for style in 6 9; do
  change=(wallpaper --screen 1920x1080 --style "$style" --filter Lanczos --background average)
  mkdir -p "$work/text/$style" "$work/lin/$style" "$work/win/$style"
  compare tapestra-compose "${change[@]}" --folder "$work/text/$style" "$work/picture.bmp"
  "$lin/tapestra-compose" "${change[@]}" --folder "$work/lin/$style" "$work/picture.bmp" >/dev/null
  "$wine" "$win/tapestra-compose.exe" "${change[@]}" --folder "$work/win/$style" \
    "$work/picture.bmp" >/dev/null
  mv "$work/lin/$style/_WallPaper.bmp" "$work/lin/style$style.bmp"
  mv "$work/win/$style/_WallPaper.bmp" "$work/win/style$style.bmp"
done
for picture in "$work"/lin/*.bmp; do
  name=$(basename "$picture")
  compared=$((compared + 1))
  if ! cmp -s "$picture" "$work/win/$name"; then
    echo "DIFFERENT: composed picture $name"
    failed=1
  fi
done

if [ "$failed" = 0 ]; then
  echo "compare-tools: $compared outputs of the Windows tools equal the Linux tools'"
fi
exit "$failed"
