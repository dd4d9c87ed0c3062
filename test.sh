#!/usr/bin/env bash
# Builds and runs every test: once in the normal build (build/), once under
# the address and undefined-behaviour sanitizers (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# No folder of src/ includes one above it.
scripts/check_layers.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDV_SANITIZE=ON -DDV_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest -j "$jobs" --output-on-failure --timeout 600)

if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh; fi
