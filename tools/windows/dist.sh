#!/usr/bin/env bash
# Gathers the Windows program into one folder a user can copy anywhere, build-windows/dist/,
# and zips it as build-windows/tapestra-windows-x86_64.zip: tapestra.exe, the Qt libraries
# and plugins it loads, the mingw runtime, Qt's Japanese texts, the clock's Hands.dat, a
# README.txt and the libraries' licences. The installer,
# build-windows/tapestra-setup-<version>-x86_64.exe, is made from the same folder.
# Called by tools/windows/build.sh --with-qt after the build.
#
#   tools/windows/dist.sh [CACHE]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cache=$(realpath -m "${1:-${TAPESTRA_WINDOWS_CACHE:-$HOME/.cache/tapestra-windows}}")
qt=$cache/qt6
build=$top/build-windows
dist=$build/dist
zip=$build/tapestra-windows-x86_64.zip
mingw=x86_64-w64-mingw32

program=$build/program/bin/tapestra.exe
[ -f "$program" ] || { echo "dist.sh: $program is missing" >&2; exit 1; }
rm -rf "$dist" "$zip"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/imageformats" "$dist/translations"

cp "$program" "$dist/"
for lib in Qt6Core Qt6Gui Qt6Widgets; do cp "$qt/bin/$lib.dll" "$dist/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
# The native look of dialogs and buttons; GIF, ICO and JPEG through Qt's readers.
cp "$qt"/plugins/styles/*.dll "$dist/styles/" 2>/dev/null || rmdir "$dist/styles"
cp "$qt"/plugins/imageformats/*.dll "$dist/imageformats/" 2>/dev/null || rmdir "$dist/imageformats"
# The compiler's own runtime, where the compiler finds it (libssp: the stack protector's checks,
# which mingw's C library lacks).
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll; do
  path=$($mingw-g++-posix -print-file-name="$dll")
  [ -f "$path" ] || { echo "dist.sh: the compiler has no $dll" >&2; exit 1; }
  cp "$path" "$dist/"
done

# Qt's own texts in Japanese: from the cross-built Qt when it has them, else Debian's.
ja=$qt/translations/qtbase_ja.qm
[ -f "$ja" ] || ja=/usr/share/qt6/translations/qtbase_ja.qm
if [ -f "$ja" ]; then
  cp "$ja" "$dist/translations/"
else
  echo "dist.sh: no qtbase_ja.qm (package qt6-translations-l10n): Qt's dialogs stay in English" >&2
fi
# Qt looks for plugins and translations beside the program, not in the build machine's prefix.
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$dist/qt.conf"
[ -f "$top/resources/clock/Hands.dat" ] && cp "$top/resources/clock/Hands.dat" "$dist/"
bash "$top/tools/windows/package-docs.sh" "$dist"

# Debugging information stays in the build folder.
find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec "$mingw-strip" --strip-unneeded {} +

# Every library a program or plugin imports is in the folder or part of Windows (Wine's copy
# stands in for the list of those).
system_dir=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
missing=0
while read -r name; do
  [ -f "$dist/$name" ] && continue
  # API sets: names the system's loader maps onto its own libraries.
  [[ ${name,,} == api-ms-win-* || ${name,,} == ext-ms-win-* ]] && continue
  [ -n "$(find "$system_dir" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)" ] && continue
  echo "dist.sh: $name is imported but not shipped" >&2
  missing=1
done < <(find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec "$mingw-objdump" -p {} + |
  sed -n 's/^\s*DLL Name: //p' | sort -u)
[ "$missing" = 0 ] || exit 1

# The zip holds one folder, Tapestra\, to unpack anywhere.
python3 - "$dist" "$zip" <<'PY'
import os, sys, zipfile
dist, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in os.walk(dist):
        for name in sorted(files):
            path = os.path.join(root, name)
            z.write(path, os.path.join("Tapestra", os.path.relpath(path, dist)))
PY
echo "dist: $dist ($(du -sh "$dist" | cut -f1)), $zip ($(du -h "$zip" | cut -f1))"
bash "$top/tools/windows/installer.sh" "$dist" "$build"
