#!/usr/bin/env bash
# Builds the game, writes the demo installation into build/demo and starts the
# game there. Arguments go to the game (its options L, S, W, X, or --headless).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target draventhal dvdemo
rm -rf build/demo
build/bin/dvdemo build/demo
cd build/demo
exec ../bin/draventhal "$@"
