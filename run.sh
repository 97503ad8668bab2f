#!/usr/bin/env bash
# Installs what is missing, builds Kalverin and starts the tester.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target kalverin kalverin-ecusim
exec build/bin/kalverin "$@"
