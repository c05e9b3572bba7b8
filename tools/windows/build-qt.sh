#!/bin/bash
# Cross-builds Qt 6 qtbase (Core, Gui, Widgets, Test) for 64-bit Windows into CACHE/qt6,
# from Debian's qt6-base source, with the host tools of Debian's qt6-base-dev-tools (the
# same version) doing moc/rcc/uic on the build machine. Takes about half an hour on two
# cores, so it runs once per machine; a later run finds CACHE/qt6 and returns at once.
#
#   tools/windows/build-qt.sh [CACHE]      (default: $TAPESTRA_WINDOWS_CACHE or ~/.cache/tapestra-windows)
set -euo pipefail

cache=$(realpath -m "${1:-${TAPESTRA_WINDOWS_CACHE:-$HOME/.cache/tapestra-windows}}")
repo=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$cache/qt6
stamp=$prefix/.tapestra-built

if [[ -x $prefix/bin/qt-cmake || -f $stamp ]]; then
    echo "Qt for Windows already in $prefix"
    exit 0
fi

host_version=$(dpkg-query -W -f '${Version}' qt6-base-dev-tools 2>/dev/null || true)
if [[ -z $host_version ]]; then
    echo "build-qt.sh: qt6-base-dev-tools is not installed (its moc, rcc and uic run on this machine)" >&2
    exit 1
fi
echo "Host tools: qt6-base-dev-tools $host_version"

# A private deb-src list made from the machine's own apt sources, so that nothing but the
# cache folder is touched and no archive address is written here.
fetch_source() {
    local apt=$cache/apt
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/src"
    : >"$apt/sources.list.d/src.sources"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >>"$apt/sources.list.d/src.sources"
        echo >>"$apt/sources.list.d/src.sources"
    done
    if [[ -f /etc/apt/sources.list ]]; then
        sed -nE 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list.d/src.list"
    fi
    local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    apt-get "${opts[@]}" update
    (cd "$cache/src" && apt-get "${opts[@]}" source --download-only qt6-base)
}

orig=$(compgen -G "$cache/src/qt6-base_6.*.orig.tar.xz" | head -n 1 || true)
if [[ -z $orig ]]; then
    fetch_source
    orig=$(compgen -G "$cache/src/qt6-base_6.*.orig.tar.xz" | head -n 1)
fi

# The source must be the version of the host tools: moc output and the CMake host-tool
# checks are tied to it.
source_version=$(basename "$orig" | sed -E 's/^qt6-base_([0-9.]+).*/\1/')
if [[ $host_version != "$source_version"* ]]; then
    echo "build-qt.sh: source $source_version does not match host tools $host_version" >&2
    exit 1
fi

work=$cache/qt6-build
rm -rf "$work"
mkdir -p "$work/src" "$work/build"
echo "Unpacking $(basename "$orig")"
tar -xJf "$orig" -C "$work/src" --strip-components=1

cd "$work/build"
# Debian's source drops the tablet (wintab) headers; Direct2D off needs DirectWrite 3 off
# too, or qwindows.dll fails to link.
"$work/src/configure" -prefix "$prefix" -release -shared \
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -qt-host-path /usr \
    -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-icu -no-zstd \
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent \
    -no-feature-xml -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3 \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
    -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/tools/windows/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake

cmake --build . --parallel "$(nproc)"
cmake --install .
rm -rf "$work"
date -u +%FT%TZ >"$stamp"
echo "Qt for Windows installed in $prefix"
