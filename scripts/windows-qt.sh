#!/usr/bin/env bash
# Builds Qt for Windows (and QCustomPlot against it) from Debian's own
# source packages, once, into a cache folder outside the checkout; a later
# run with the same versions and settings reuses it.  Prints the prefix.
# Usage: scripts/windows-qt.sh [--fetch]   (KALVERIN_WIN_CACHE overrides the folder)
# --fetch does only what needs apt (packages, the sources), so that the
# long build can run beside other work that installs packages.
set -euo pipefail
fetch_only=0
[ "${1:-}" = "--fetch" ] && fetch_only=1
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${KALVERIN_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalverin-win}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

"$here/scripts/deps.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64 wine wine64 nsis ninja-build dpkg-dev \
    qt6-base-dev-tools qt6-tools-dev-tools >&2

# The settings below are part of the cache's name, so a change to them
# builds afresh instead of reusing a Qt made another way.
qt_opts=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
    # Debian's repacked source has no wintab.
    -DFEATURE_tabletevent=OFF
    # PrintSupport needs the DirectWrite font engine, built only with Direct2D.
    -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
)
qtver="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
key="$(printf '%s\n' "$qtver" "${qt_opts[@]}" "$(cat "$here/cmake/mingw-w64-x86_64.cmake")" | sha256sum | cut -c1-12)"
prefix="$cache/qt-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache/work-$key"
mkdir -p "$cache"
if [ ! -f "$work/.fetched" ]; then
    # Source packages: deb-src on the existing entries (no host named anywhere).
    src_list=/etc/apt/sources.list.d/debian.sources
    if [ -f "$src_list" ] && ! grep -q '^Types:.*deb-src' "$src_list"; then
        $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$src_list"
        $SUDO apt-get update -qq </dev/null
    fi
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" &&
        { apt-get source -qq "qt6-base=$qtver" >&2 </dev/null || apt-get source -qq qt6-base >&2 </dev/null; } &&
        apt-get source -qq qcustomplot >&2 </dev/null)
    touch "$work/.fetched"
fi
if [ $fetch_only -eq 1 ]; then
    exit 0
fi
cd "$work"
qtsrc="$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
qcpsrc="$(find . -maxdepth 1 -type d -name 'qcustomplot-*' | head -1)"

jobs="${KALVERIN_JOBS:-2}"
cmake -S "$qtsrc" -B qt-build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_opts[@]}" >&2
cmake --build qt-build -j"$jobs" >&2
cmake --install qt-build >&2

# QCustomPlot ships a CMake project of its own in Debian's package.
qcpcm="$qcpsrc"
cmake -S "$qcpcm" -B qcp-build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DUSE_QT_VERSION=6 \
    -DCMAKE_INSTALL_PREFIX="$prefix" >&2
cmake --build qcp-build -j"$jobs" >&2
cmake --install qcp-build >&2

cd "$cache"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
