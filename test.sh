#!/usr/bin/env bash
# Installs what is missing, builds Kalverin and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build -j2
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j2 </dev/null
