#!/usr/bin/env bash
# Cross-builds Tapestra for 64-bit Windows with Debian's mingw-w64 compilers into build-windows/.
#
#   tools/windows/build.sh             the Qt-free libraries, command-line tools and unit tests
#   tools/windows/build.sh --with-qt   the whole program, over Qt built by build-qt.sh
#
# What Debian does not ship for mingw (SQLite, libjpeg-turbo, GoogleTest; Qt with --with-qt) is
# built once from Debian's own source packages into a cache folder and reused:
# $TAPESTRA_WINDOWS_CACHE, by default ~/.cache/tapestra-windows. Then tools/windows/test.sh runs
# the tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"

with_qt=0
for arg in "$@"; do
  case $arg in
    --with-qt) with_qt=1 ;;
    *)
      echo "usage: $0 [--with-qt]" >&2
      exit 2
      ;;
  esac
done

if [ "$with_qt" = 1 ] && [ ! -f tools/windows/build-qt.sh ]; then
  echo "tools/windows/build-qt.sh is missing: the Qt build for Windows is not in this tree" >&2
  exit 1
fi

cache=${TAPESTRA_WINDOWS_CACHE:-$HOME/.cache/tapestra-windows}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
toolchain=$top/tools/windows/mingw-w64-x86_64.cmake
# SQLite, libjpeg-turbo and GoogleTest for mingw, installed as a prefix.
prefix=$cache/mingw
jobs=$(nproc)
# Another build may share the machine: one heavy compile at a time.
heavy() { flock /tmp/heavy-build.lock "$@"; }

bash tools/install-deps.sh windows

# Debian's source packages through a private apt configuration made from the machine's own
# sources, so no mirror is named here and the system's apt state is left alone.
apt_private() {
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$cache/apt/sources.list.d" \
    -o Dir::State::Lists="$cache/apt/lists" -o Dir::Cache="$cache/apt/cache" "$@"
}

write_source_lists() {
  local parts=$cache/apt/sources.list.d
  mkdir -p "$parts" "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
  : >"$parts/src.sources"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$parts/src.sources"
    echo >>"$parts/src.sources"
  done
  : >"$parts/src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$parts/src.list"
  done
}

# Downloads the named source packages into $cache/src unless their .dsc is already there.
fetch_sources() {
  local missing=() name
  for name in "$@"; do
    compgen -G "$cache/src/${name}_*.dsc" >/dev/null || missing+=("$name")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  write_source_lists
  apt_private update
  mkdir -p "$cache/src"
  (cd "$cache/src" && apt_private source --download-only "${missing[@]}")
}

# Unpacks a package's upstream tarball into $cache/build and prints the folder.
unpack() {
  local name=$1 tarball
  tarball=$(compgen -G "$cache/src/${name}_*.orig.tar.*" | grep -v -- '-www' | head -n 1)
  mkdir -p "$cache/build"
  local folder
  folder=$cache/build/$(tar -tf "$tarball" | head -n 1 | cut -d/ -f1)
  [ -d "$folder" ] || tar -xf "$tarball" -C "$cache/build"
  echo "$folder"
}

# SQLite: the amalgamation made by its own build (tclsh), compiled by mingw as a static library.
build_sqlite() {
  [ -f "$prefix/lib/libsqlite3.a" ] && return 0
  local src
  src=$(unpack sqlite3)
  (cd "$src" && { [ -f Makefile ] || ./configure -q; } && make -s sqlite3.c)
  mkdir -p "$prefix/include" "$prefix/lib" "$cache/build/sqlite-mingw"
  heavy x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -c "$src/sqlite3.c" \
    -o "$cache/build/sqlite-mingw/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  x86_64-w64-mingw32-gcc-ar-posix rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite-mingw/sqlite3.o"
  cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$prefix/include/"
}

# libjpeg-turbo: TurboJPEG and libjpeg, static, with its SIMD code (nasm).
build_libjpeg_turbo() {
  [ -f "$prefix/lib/libturbojpeg.a" ] && return 0
  local src
  src=$(unpack libjpeg-turbo)
  cmake -S "$src" -B "$cache/build/libjpeg-turbo-mingw" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
    -DREQUIRE_SIMD=ON >/dev/null
  local out=$cache/build/libjpeg-turbo-mingw
  heavy cmake --build "$out" -j "$jobs" --target turbojpeg-static jpeg-static
  # Its install step wants the programs too; the libraries, headers and pkg-config files are all
  # we use.
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp "$out/jconfig.h" "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$src/turbojpeg.h" \
    "$prefix/include/"
  cp "$out/pkgscripts/libjpeg.pc" "$out/pkgscripts/libturbojpeg.pc" "$prefix/lib/pkgconfig/"
  cp "$out/libjpeg.a" "$prefix/lib/"
  cp "$out/libturbojpeg.a" "$prefix/lib/"
}

# GoogleTest from Debian's own copy of its source.
build_googletest() {
  [ -f "$prefix/lib/libgtest.a" ] && return 0
  cmake -S /usr/src/googletest -B "$cache/build/googletest-mingw" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON >/dev/null
  heavy cmake --build "$cache/build/googletest-mingw" -j "$jobs"
  cmake --install "$cache/build/googletest-mingw" >/dev/null
}

sources=(sqlite3 libjpeg-turbo)
[ "$with_qt" = 1 ] && sources+=(qt6-base)
fetch_sources "${sources[@]}"
build_sqlite
build_libjpeg_turbo
build_googletest

configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPESTRA_WERROR=ON
  -DTAPESTRA_BUILD_BENCH=OFF -DTAPESTRA_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")
# Without Qt every program is one self-contained .exe (libstdc++ and winpthreads linked in),
# so Wine needs no DLL path.
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake -S . -B build-windows "${configure[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_EXE_LINKER_FLAGS=-static
heavy cmake --build build-windows -j "$jobs"

if [ "$with_qt" = 1 ]; then
  bash tools/windows/build-qt.sh "$cache"
  # The program in a build folder of its own (Qt's toolchain file wraps ours), with the tests
  # of its widget windows only (the rest run from the build above); then gathered with its
  # DLLs in build-windows/dist.
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig "$cache/qt6/bin/qt-cmake" -S . -B build-windows/program \
    "${configure[@]}" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DTAPESTRA_WINDOWS_QT=ON
  heavy cmake --build build-windows/program -j "$jobs"
  bash tools/windows/dist.sh "$cache"
fi
