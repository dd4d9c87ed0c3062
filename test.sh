#!/usr/bin/env bash
# Builds and runs every test: once in the normal build (build/), once under
# the address and undefined-behaviour sanitizers (build-asan/), and the tests
# of threads (gtest suites named "...Threads...") under the thread sanitizer
# (build-tsan/).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# No folder of src/ includes one above it.
scripts/check_layers.sh
# The lines a change adds follow .clang-format (against the base recorded in
# the script; see ARCHITECTURE.md, "Formatting"), and a misformatted added
# line fails the check (tried in a throw-away repository first).
scripts/check_format_test.sh
scripts/check_format.sh
jobs=$(nproc)
# Many tests spend much of their time waiting (for a peer's message, a child
# program's line, a file): with one test a core, two cores stood a third
# idle. Twice as many tests as cores keeps them busy, as far as memory
# allows a sanitized whole-program test about 512 MB.
mem_jobs=$(awk '/^MemAvailable:/ {print int($2 / 524288)}' /proc/meminfo 2>/dev/null || echo 0)
test_jobs=$((2 * jobs))
if ((mem_jobs < test_jobs)); then test_jobs=$((mem_jobs > jobs ? mem_jobs : jobs)); fi
# ctest starts the tests that took longest first when it knows their times:
# a fresh build folder gets the times of an earlier run from
# scripts/ctest-costs/ (ctest keeps its own from then on), so that no long
# whole-program test starts last and holds up the end.
seed_costs() {
  mkdir -p "$1/Testing/Temporary"
  if [ ! -f "$1/Testing/Temporary/CTestCostData.txt" ]; then
    cp "scripts/ctest-costs/$1.txt" "$1/Testing/Temporary/CTestCostData.txt"
  fi
}
# A test the stored times do not name counts as the quickest and starts
# last, in a fresh clone; after a run, say how many there are, so that the
# stored times are refreshed (from the run's own) before long tests pile up
# at the end.
check_costs() {
  local missing
  missing=$(awk 'NR == FNR { if (NF == 3) known[$1] = 1; next }
                 NF == 3 && !($1 in known) { n++ } END { print n + 0 }' \
    "scripts/ctest-costs/$1.txt" "$1/Testing/Temporary/CTestCostData.txt")
  if ((missing > 0)); then
    echo "note: $missing tests have no time in scripts/ctest-costs/$1.txt; a fresh clone starts them last" \
      "(copy $1/Testing/Temporary/CTestCostData.txt there)" >&2
  fi
}

# Optimised as released, with line tables (file and line in a backtrace or a
# failed test's crash): the full debug information of -g, for a debugger,
# made the programs three times larger and the build a fifth longer. To
# debug, configure build/ with "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG".
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$jobs"
seed_costs build
# The time limits end a hung test: a loaded machine of two cores runs the
# longest whole-program tests for minutes, under the sanitizers for many.
(cd build && ctest -j "$test_jobs" --output-on-failure --timeout 900)
check_costs build
# The 3D view's frame time: a p95 of a whole tick (55 ms) or more fails.
render_out=$(build/bin/bench_render --benchmark_filter='BM_RenderDemo|BM_RenderE1M1' 2>&1) || true
echo "$render_out" | grep -E '^BM_|ERROR'
if echo "$render_out" | grep -q 'ERROR OCCURRED' || ! echo "$render_out" | grep -q 'p95_ms='; then
  echo "render benchmark: frame time over the tick, or no figures" >&2
  exit 1
fi

# A field battle's frame time: the same gate.
battle_out=$(build/bin/bench_battle 2>&1) || true
echo "$battle_out" | grep -E '^BM_|ERROR'
if echo "$battle_out" | grep -q 'ERROR OCCURRED' || ! echo "$battle_out" | grep -q 'p95_ms='; then
  echo "battle benchmark: frame time over the tick, or no figures" >&2
  exit 1
fi

# The sanitizer build is optimised a little (-O1, line tables for the
# reports): its whole-program tests run twice as fast as unoptimised ones.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DDV_SANITIZE=ON -DDV_BENCH=OFF >/dev/null
# The test programs and what their tests run, nothing else: no tool that
# no test runs is built a second time under the sanitizers.
cmake --build build-asan -j "$jobs" --target dv_tests
seed_costs build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest -j "$test_jobs" --output-on-failure --timeout 1800)
check_costs build-asan

# ThreadSanitizer: the tests of code that runs on more than one thread (in
# files named *threads_test.cpp, their gtest suites with "Threads" in their
# names), one program built on the libraries they test. Optimised a little
# with line tables, as the other sanitizer builds are: the reports need no
# more, the few tests run in seconds either way, and the build takes a
# third less CPU time than at -O2 -g.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DDV_TSAN=ON -DDV_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target test_threads
(cd build-tsan && ctest -R 'Threads' --output-on-failure --timeout 1800)

if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh; fi
