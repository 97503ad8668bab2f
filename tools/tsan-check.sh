#!/bin/sh
# ThreadSanitizer check of the threaded suites: the workers, the
# connection, the emulator, the session, the window and the integration
# suites, built in a folder of their own (default build-tsan; slow: some
# 20 minutes on two cores from cold).  Installs what the build needs on a
# fresh machine; uses ccache when it is there and builds without it when
# not.  Every test runs with tests/link/tsan.supp (Qt's own hand-offs
# only) and die_after_fork=0; any report of ours makes its suite fail
# (exit 66), and so the check.
#   tools/tsan-check.sh [extra ctest arguments]
# SUITES names other suites and TARGETS the programs they need (the test
# command's short form, tsan_check_short, runs the two threaded link suites
# alone: a few minutes from cold, seconds with a warm ccache).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-tsan}
suites=${SUITES:-"tst_queryflow tst_connection tst_ecuemulator tst_emulink tst_ptyserver tst_ecusim tst_session tst_window tst_window_live tst_integration"}
targets=${TARGETS-"kalverin kalverin-cli kalverin-ecusim"}
"$here/scripts/deps.sh"
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVERIN_TSAN=ON \
    -DKALVERIN_BUILD_BENCH=OFF $launcher >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-2}" --target $suites $targets
regex="^($(echo $suites | tr ' ' '|'))\$"
cd "$build" && ctest -R "$regex" --output-on-failure "$@" </dev/null
