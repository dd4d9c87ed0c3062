#!/usr/bin/env bash
# Measures the CPU time the game spends presenting its frames in a 1280 x 960
# window under a virtual X display (xvfb-run): the game runs a short scripted
# walk (the main panel, the options screen, full screen and back) and prints
# the present's CPU time per frame shown and per frame left unchanged.
#   scripts/measure_present.sh            the way the game chooses itself
#   DV_PRESENT=gpu scripts/measure_present.sh   the renderer path, to compare
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target draventhal dvdemo >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
build/bin/dvdemo "$dir/demo"
cat > "$dir/walk.txt" <<'WALK'
10 move 300 300
30 move 320 360
40 key 0x4F
41 keyup 0x4F
60 move 200 150
80 key 0x1B
81 keyup 0x1B
100 key 0x71
101 keyup 0x71
140 key 0x71
141 keyup 0x71
WALK
cd "$dir/demo"
# A screen of 1400 x 1100 gives the game's window twice its size: 1280 x 960.
DV_PRESENT_STATS=1 DV_SEED=1 DV_SCRIPT="$dir/walk.txt" DV_TICKS=180 \
  xvfb-run -a -s "-screen 0 1400x1100x24" "$root/build/bin/draventhal" X 2>&1 | grep '^present:'
