#!/usr/bin/env bash
# Renders the PNG sizes of the application icon (hicolor theme) and of the two tray pictures
# from their SVG sources. The PNGs are committed: the build needs no SVG renderer.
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
