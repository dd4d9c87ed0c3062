#!/bin/bash
# Field battles over many seeds: dvplay --battle --check for seeds
# FIRST..FIRST+N-1, the terrain (p, m, w, s) and the battlefield variant
# (0..3) turned with the seed so that every terrain meets every variant,
# J battles side by side. Each battle must end (won or lost) before
# dvplay's frame limit with the battle invariants kept. Prints a line for
# each battle that failed and a summary: battles, ended, won, lost, failed,
# and the frames a battle took (median, p95, most).
# Usage: scripts/battle_sweep.sh [BUILDDIR] [N] [J] [FIRST]
set -eu
build=$(cd "${1:-build}" && pwd)
seeds=${2:-1000}
jobs=${3:-3}
first=${4:-1}
dir=$(mktemp -d /tmp/battle_sweep.XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$build/bin/dvdemo" "$dir/demo" >/dev/null
one() {
  local seed=$1 terrains=(p m w s)
  local t=${terrains[$((seed % 4))]} v=$(((seed / 4) % 4)) w="$dir/w$1" out line
  cp -r "$dir/demo" "$w"
  if out=$(DV_HEADLESS=1 "$build/bin/dvplay" "$w" --battle --check --seed "$seed" --terrain "$t" --variant "$v" 2>&1); then
    line=$(grep '^battle ' <<<"$out" | tail -n 1)
    echo "seed $seed terrain $t variant $v $line"
  else
    echo "seed $seed terrain $t variant $v FAILED: $(grep '^dvplay' <<<"$out" | tail -n 1)"
  fi
  rm -rf "$w"
}
export build dir
export -f one
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c 'one {}' >"$dir/all"
grep FAILED "$dir/all" || true
grep -o ' frames [0-9]*' "$dir/all" | awk '{print $2}' | sort -n >"$dir/frames"
n=$(wc -l <"$dir/frames")
at() { [ "$n" -gt 0 ] && sed -n "$1p" "$dir/frames" || echo 0; }
echo "battles $(wc -l <"$dir/all") ended $n won $(grep -c ' battle won ' "$dir/all" || true)" \
     "lost $(grep -c ' battle lost ' "$dir/all" || true) failed $(grep -c FAILED "$dir/all" || true)" \
     "frames median $(at $(((n + 1) / 2))) p95 $(at $(((n * 95 + 99) / 100))) most $(at "$n")"
cp "$dir/all" "${SWEEP_KEEP:-/dev/null}" 2>/dev/null || true
! grep -q FAILED "$dir/all"
