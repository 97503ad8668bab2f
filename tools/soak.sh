#!/bin/sh
# Soak of the window against the virtual ECU at a car's pace with a line
# fault every few minutes; prints memory, threads, descriptors and CPU once a
# minute, the losses and reconnects, and what the recordings folder kept.
# A dialog that shows stops it at once (exit 3): nobody would answer it.
# The test command runs a short form (the soak_short test); the hour is
# run by hand:
#   tools/soak.sh [MINUTES [FAULT_EVERY_SECONDS]]   (default 60 and 180)
# BUILD_DIR names the build folder (default: build).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake --build "$build" -j2 --target kalverin-soak >/dev/null
exec env QT_QPA_PLATFORM=offscreen "$build/bin/kalverin-soak" --minutes "${1:-60}" --fault-every "${2:-180}"
