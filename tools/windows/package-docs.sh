#!/usr/bin/env bash
# Puts the texts that go with the Windows program into a program folder: README.txt (Japanese and
# English, with the project's version) and, in licenses\, the licence texts of the libraries it
# ships, from the Debian packages they are built from (their copyright files and the common
# licences these refer to). Used by dist.sh for the zip and the installer, and by test.sh for the
# stand-in's installer.
#
#   tools/windows/package-docs.sh FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dest=$1
version=$(sed -n 's/^project(Tapestra VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")

# Windows text: a byte-order mark so that Notepad reads UTF-8, and CR LF line ends.
crlf() { printf '\357\273\277'; sed 's/$/\r/' "$1"; }
sed "s/@VERSION@/$version/" "$top/resources/windows/README.txt" >"$dest/README.txt.tmp"
crlf "$dest/README.txt.tmp" >"$dest/README.txt"
rm "$dest/README.txt.tmp"

mkdir -p "$dest/licenses"
crlf "$top/LICENSE" >"$dest/licenses/Tapestra.txt"
# NAME:copyright file of the Debian package the shipped library comes from.
licences=(
  "Qt:/usr/share/doc/libqt6core6/copyright"
  "mingw-w64-gcc-runtime:/usr/share/doc/gcc-mingw-w64-base/copyright"
  "mingw-w64-winpthreads:/usr/share/doc/mingw-w64-common/copyright"
  "SQLite:/usr/share/doc/libsqlite3-0/copyright"
  "libjpeg-turbo:/usr/share/doc/libturbojpeg0/copyright"
)
for entry in "${licences[@]}"; do
  name=${entry%%:*} file=${entry#*:}
  [ -f "$file" ] || { echo "package-docs.sh: $file is missing" >&2; exit 1; }
  crlf "$file" >"$dest/licenses/$name.txt"
done
# The full texts the copyright files name: Qt's LGPL (and the GPL it builds on), libstdc++'s GPL
# with the runtime library exception (in the gcc copyright file).
for licence in LGPL-3 GPL-3 LGPL-2.1; do
  crlf "/usr/share/common-licenses/$licence" >"$dest/licenses/$licence.txt"
done
