#!/usr/bin/env bash
# Renders the PNG sizes of the application icon (hicolor theme) and of the two tray pictures
# from their SVG sources, and packs the icon's sizes into tapestra.ico, the Windows program's
# icon. The PNGs and the icon are committed: the build needs no SVG renderer.
# Needs rsvg-convert (librsvg2-bin); run again after editing an SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$here/png"
for name in tapestra tapestra-off; do
  for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
      --output "$here/png/$name-$size.png" "$here/$name.svg"
  done
done
# Windows shows 16 to 256 pixels; 22 is a size of the freedesktop themes only.
python3 "$here/make-ico.py" "$here/tapestra.ico" "$here"/png/tapestra-{16,24,32,48,64,128,256}.png
