#!/bin/sh
# The long soak of the computer realms: dvplay --check over more seeds and
# turns than the test suite runs, in observer mode and with a played realm,
# at every rules level and difficulty, each seed twice to compare the saved
# games; then, for 20 seeds at each rules level, a game saved after TURNS - 1
# turns is loaded and played on for a turn with the checks.
# Usage: scripts/soak.sh [BUILDDIR] [TURNS] [SEEDS] [LOAD_SEEDS]
set -eu
build=${1:-build}
turns=${2:-50}
seeds=${3:-8}
load_seeds=${4:-20}
dir=$(mktemp -d /tmp/soak.XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$build/bin/dvdemo" "$dir/game" >/dev/null
# The realms the realm choice gives (dvplay refuses the others).
choosable="1 2 4 5 6 7 8 10 11 12 13 14 16 18 20 21 25 27 28 30 31 33 34"
seed=1
while [ "$seed" -le "$seeds" ]; do
  played=$(echo $choosable | cut -d' ' -f $((seed % 23 + 1)))
  for mode in "--observer" "--realm $played"; do
    for rules in 0 1 2; do
      difficulty=$(( (seed + rules) % 3 ))
      args="--check --seed $seed $mode --rules $rules --difficulty $difficulty --turns $turns"
      # shellcheck disable=SC2086
      "$build/bin/dvplay" "$dir/game" $args --save "$dir/a.sav" >"$dir/a.out"
      # shellcheck disable=SC2086
      "$build/bin/dvplay" "$dir/game" $args --save "$dir/b.sav" >"$dir/b.out"
      cmp -s "$dir/a.sav" "$dir/b.sav" || { echo "soak: $args: saved games differ"; exit 1; }
      cmp -s "$dir/a.out" "$dir/b.out" || { echo "soak: $args: runs differ"; exit 1; }
      echo "soak: $args ok ($(tail -n 1 "$dir/a.out"))"
    done
  done
  seed=$((seed + 1))
done
seed=1
while [ "$seed" -le "$load_seeds" ]; do
  for rules in 0 1 2; do
    args="--check --seed $seed --rules $rules"
    # shellcheck disable=SC2086
    "$build/bin/dvplay" "$dir/game" $args --turns $((turns - 1)) --save "$dir/l.sav" >/dev/null
    # shellcheck disable=SC2086
    "$build/bin/dvplay" "$dir/game" --check --seed $seed --load "$dir/l.sav" --turns 1 >"$dir/l.out" ||
      { echo "soak: $args: the game saved after $((turns - 1)) turns fails after its load"; exit 1; }
    echo "soak: $args saved, loaded and played on ok ($(tail -n 1 "$dir/l.out"))"
  done
  seed=$((seed + 1))
done
