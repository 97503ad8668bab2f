#!/bin/sh
# ThreadSanitizer check of the threaded suites: the connection, the
# emulator, the window and the integration suites, built in a folder of
# their own (default build-tsan; slow: some 20 minutes on two cores from
# cold).  Every test runs with tests/link/tsan.supp (Qt's own hand-offs
# only) and die_after_fork=0; a report makes its suite fail (exit 66).
#   tools/tsan-check.sh [extra ctest arguments]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-tsan}
suites="tst_connection tst_ecuemulator tst_emulink tst_ptyserver tst_ecusim tst_window tst_window_live tst_integration"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVERIN_TSAN=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-2}" --target $suites kalverin-ecusim
regex="^($(echo $suites | tr ' ' '|'))\$"
cd "$build" && ctest -R "$regex" --output-on-failure "$@"
