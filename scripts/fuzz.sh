#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/NAME_fuzz.cpp -> fuzz_NAME) with clang
# (libFuzzer, address and undefined-behaviour sanitizers) in build-fuzz/ and
# runs each one briefly, as many at once as there are cores: about 80
# seconds in all, at most 20 per target. FUZZ_SECONDS sets the time per
# target instead (FUZZ_SECONDS=180 for a long run). Each target starts from its seeds in tests/fuzz/corpus/NAME/ (made
# by the game's own writers: scripts/fuzz_corpus.sh refreshes them) and,
# after a test run, from the demo installation's files too.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Optimised a little, with line tables for the reports, as the sanitizer
# build of the tests is: the full debug information of -g is not needed for
# libFuzzer's reports and only lengthens the build.
CC=clang CXX=clang++ cmake -Wno-dev -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DDV_FUZZ=ON -DDV_TESTS=ON -DDV_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=()
for f in tests/fuzz/*_fuzz.cpp; do
  n=$(basename "$f" _fuzz.cpp)
  targets+=("$n")
done
cores=$(nproc)
per=$((80 * cores / ${#targets[@]}))
seconds=${FUZZ_SECONDS:-$((per < 20 ? per : 20))}
cmake --build build-fuzz -j "$cores" --target "${targets[@]/#/fuzz_}"

corpus=build-fuzz/corpus
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t"
  if [ -d "tests/fuzz/corpus/$t" ]; then cp tests/fuzz/corpus/"$t"/* "$corpus/$t/"; fi
done
# More seeds: the demo installation's larger files, when a test run has made
# them (the corpora alone start every target from a fresh clone).
seed() {  # seed TARGET FILE...
  local t=$1
  shift
  [ -d "$corpus/$t" ] || return 0
  for f in "$@"; do
    if [ -f "$f" ]; then cp "$f" "$corpus/$t/"; fi
  done
}
seed resdir build/testdemo/RESFILES/*
seed strdat build/testdemo/strdat.dat
seed flc build/testdemo/intro/*.flc
seed thinganim build/testdemo/things/GOBLIN/*.flc
# Pictures: a mode byte (layout and switches) in front of each test PCX file.
for f in tests/platform/data/*.pcx; do
  { printf '\x00'; cat "$f"; } >"$corpus/picture/$(basename "$f")"
done
# Saved games: the demo's (no characters) and one with the character part,
# which the target writes itself; whole files are larger than 64 KB.
seed saveload build/testdemo/SaveGame/DEMO.SAV
DV_FUZZ_WRITE_SEED="$corpus/saveload/characters.sav" ASAN_OPTIONS=detect_leaks=0 build-fuzz/bin/fuzz_saveload
seed wadlevel build/testdemo/wads/*.wad
seed soundfile build/testdemo/wave00/*.WAV build/testdemo/wave30/*.WAV tests/sound/data/*.wav
seed character build/testdemo/scenes/id1037.ava build/testdemo/scenes/id1037.inv build/testdemo/scenes/id1999.ava
seed scene build/testdemo/scenes/*.scn
seed settings build/testdemo/dvsetup.cfg
# The scene target loads the demo level for a [Wad] section naming demo.wad.
if [ -f build/testdemo/wads/demo.wad ]; then export DV_FUZZ_LEVEL=$PWD/build/testdemo/wads/demo.wad; fi
fuzz() {  # fuzz TARGET
  local t=$1 max_len=65536
  if [ "$t" = saveload ]; then max_len=131072; fi
  ASAN_OPTIONS=detect_leaks=0 build-fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -max_len="$max_len" \
    -print_final_stats=0 -artifact_prefix=build-fuzz/"$t"- "$corpus/$t" 2>build-fuzz/fuzz_"$t".log
}
failed=0
running=0
for t in "${targets[@]}"; do
  echo "fuzz_$t: ${seconds}s"
  if ((running >= cores)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz "$t" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
if ((failed)); then
  # The failed target's log ends with libFuzzer's report.
  for t in "${targets[@]}"; do
    if grep -qE 'ERROR|deadly signal|Test unit written' build-fuzz/fuzz_"$t".log; then
      echo "fuzz_$t failed:"
      tail -50 build-fuzz/fuzz_"$t".log
    fi
  done
  exit 1
fi
