#!/usr/bin/env bash
# Builds the Windows installer with NSIS around a program folder (dist.sh's build-windows/dist,
# or the stand-in's in the build without Qt): tapestra-setup-<version>-x86_64.exe.
#
#   tools/windows/installer.sh FOLDER OUT_FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(sed -n 's/^project(Tapestra VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
command -v makensis >/dev/null || { echo "installer.sh: makensis missing (package nsis)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the uninstaller removes: exactly the files and folders of the package (a folder chosen by
# the user may hold other things), and the package's own subfolders, emptied before an upgrade.
win() { printf '%s' "${1//\//\\}"; }
{
  echo '!macro RemovePackageFiles'
  (cd "$dist" && find . -type f | sort) | while read -r f; do
    echo "  Delete \"\$INSTDIR\\$(win "${f#./}")\""
  done
  (cd "$dist" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    echo "  RMDir \"\$INSTDIR\\$(win "${d#./}")\""
  done
  echo '!macroend'
  echo '!macro RemovePackageFolders'
  (cd "$dist" && find . -mindepth 1 -maxdepth 1 -type d | sort) | while read -r d; do
    echo "  RMDir /r \"\$INSTDIR\\$(win "${d#./}")\""
  done
  echo '!macroend'
} >"$work/files.nsh"

setup=$out/tapestra-setup-$version-x86_64.exe
makensis -V2 -DVERSION="$version" -DDIST="$dist" -DFILES="$work/files.nsh" \
  -DLICENSE="$top/LICENSE" -DICON="$top/resources/icons/tapestra.ico" -DOUTFILE="$setup" \
  "$top/tools/windows/installer.nsi"
echo "installer: $setup ($(du -h "$setup" | cut -f1))"
