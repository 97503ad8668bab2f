#!/usr/bin/env bash
# Builds the Windows programs and their installer on this Debian machine:
# the cross toolchain, Wine and NSIS from apt, Qt for Windows built once
# into a cache outside the checkout (scripts/windows-qt.sh), then
# kalverin.exe, kalverin-cli.exe and Kalverin-<version>-win64-setup.exe in
# build-win/.  With --test it then runs the Windows suites and the end-to-end
# check under Wine; --test-only runs those on what was built before.
# Qt's own toolchain file finds Qt and its host tools; it loads ours (the
# compilers) from this checkout.
#   scripts/build-windows.sh [--test | --test-only]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
build=1 run_tests=0
case "${1:-}" in
--test) run_tests=1 ;;
--test-only) build=0 run_tests=1 ;;
esac
jobs="${KALVERIN_JOBS:-2}"
native="${KALVERIN_NATIVE_BUILD:-$here/build}"
out="${KALVERIN_WIN_BUILD:-$here/build-win}"

if [ $build -eq 1 ]; then
    prefix="$(scripts/windows-qt.sh | tail -1)"
    [ -f "$prefix/.complete" ] || { echo "Qt for Windows is not there: $prefix" >&2; exit 1; }
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$out" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DKALVERIN_BUILD_BENCH=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        -DKALVERIN_NATIVE_ECUSIM="$native/bin/kalverin-ecusim" \
        "${launcher[@]}" >/dev/null
    cmake --build "$out" -j"$jobs"
    (cd "$out" && cpack -G NSIS64 >/dev/null)
    ls -l "$out"/Kalverin-*-win64-setup.exe
fi

if [ $run_tests -eq 1 ]; then
    # The native emulator serves the Windows suites' COM port and the
    # native CLI gives the answers the Windows one must match.
    if [ ! -x "$native/bin/kalverin-ecusim" ] || [ ! -x "$native/bin/kalverin-cli" ]; then
        cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$native" -j"$jobs" --target kalverin-ecusim kalverin-cli
    fi
    export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all
    [ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1
    status=0
    # shellcheck disable=SC2086
    (cd "$out" && ctest --output-on-failure -j"$jobs" ${KALVERIN_WIN_CTEST_ARGS:-} </dev/null) || status=1
    tests/windows/check-windows.sh "$out" "$native" || status=1
    exit $status
fi
