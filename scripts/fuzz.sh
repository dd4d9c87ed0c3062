#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-
# behaviour sanitizers) in build-fuzz/ and runs each one briefly.
# FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -Wno-dev -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDV_FUZZ=ON -DDV_TESTS=ON -DDV_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=(lzss resdir strdat)
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

corpus=build-fuzz/corpus
mkdir -p "$corpus"/{lzss,resdir,strdat}
# Seeds: small streams, and the demo installation's files when a test run
# has made them.
printf '\x10\x00\x00\x80\x41\x00\x00' >"$corpus/lzss/literal"
printf '\x08\x00\x00\xc0\x41\x42\x01\x0c\x00\x00' >"$corpus/lzss/match"
if [ -d build/testdemo ]; then
  for f in build/testdemo/RESFILES/*; do [ -f "$f" ] && cp "$f" "$corpus/resdir/"; done
  [ -f build/testdemo/strdat.dat ] && cp build/testdemo/strdat.dat "$corpus/strdat/"
fi
for t in "${targets[@]}"; do
  echo "fuzz_$t: ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 build-fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -max_len=65536 \
    -print_final_stats=0 -artifact_prefix=build-fuzz/ "$corpus/$t" 2>build-fuzz/fuzz_"$t".log || {
    tail -50 build-fuzz/fuzz_"$t".log
    exit 1
  }
done
