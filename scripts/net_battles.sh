#!/bin/bash
# Many network field battles between two dvplay processes on this machine,
# the joiner's line through dvlossy (10 % lost, 5 % repeated, 5 % reordered
# by default): each run is one battle (--net host / --net join --battle
# --check) whose two machines must both end it, one won and one lost, with
# the same loser and the same units kept of both armies, and neither
# machine's --check finding a grid fault.
#
#   scripts/net_battles.sh BUILDDIR RUNS [PORT] [PARALLEL] [LOSSY]
#     PORT  the first of the ports used (each run takes two); default 47400
#     LOSSY dvlossy's options; default "--drop 0.1 --dup 0.05 --reorder 0.05"
# Prints one line per run (ok, or what went wrong) and a summary.
set -u
build=${1:?BUILDDIR}
runs=${2:?RUNS}
base=${3:-47400}
parallel=${4:-1}
lossy=${5:-"--drop 0.1 --dup 0.05 --reorder 0.05"}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d /tmp/dv_netbattles.XXXXXX)
demo=$work/demo
"$bin/dvdemo" "$demo" > /dev/null || exit 1
terrains=(p m w s)

one_run() {
  local r=$1 port=$2 dir=$work/run$1
  mkdir -p "$dir" && cd "$dir" || return 1
  cp -r "$demo" m0 && cp -r "$demo" m1
  local proxy=$((port + 1)) t=${terrains[$((r % 4))]} v=$(((r / 4) % 4))
  local args="--battle --check --seed $((r + 1)) --terrain $t --variant $v"
  "$bin/dvlossy" $proxy $port $lossy --seed $((r + 7)) & local lp=$!
  (timeout 600 "$bin/dvplay" m0 --net host --players 2 --realm 11 --port $port $args > o0 2>&1; echo $? > s0) &
  local p0=$!
  sleep 0.3
  (timeout 600 "$bin/dvplay" m1 --net join --realm 5 --port $proxy $args > o1 2>&1; echo $? > s1) &
  local p1=$!
  wait $p0 $p1
  kill $lp 2> /dev/null
  local verdict=ok
  for k in 0 1; do
    [ "$(cat s$k)" = 0 ] || verdict="machine $k status $(cat s$k): $(grep '^dvplay' o$k | head -2 | tr '\n' ' ')"
  done
  if [ "$verdict" = ok ]; then
    local e0 e1
    e0=$(grep '^battle ' o0 | cut -d' ' -f2) e1=$(grep '^battle ' o1 | cut -d' ' -f2)
    [ "$e0 $e1" = "won lost" ] || [ "$e0 $e1" = "lost won" ] || verdict="ends $e0 / $e1"
    cmp -s <(grep '^loser ' o0 | sed 's/ of .*//') <(grep '^loser ' o1 | sed 's/ of .*//') || verdict="$verdict; losers differ"
    cmp -s <(grep 'keeps units' o0) <(grep 'keeps units' o1) || verdict="$verdict; units kept differ"
  fi
  echo "run $r terrain $t variant $v: $verdict $(grep '^battle ' o0 | cut -d' ' -f2-4)"
  cd "$work" && [ "$verdict" = ok ] && rm -rf "$dir"
}

for ((r = 0; r < runs; r += parallel)); do
  for ((k = r; k < r + parallel && k < runs; k++)); do
    one_run $k $((base + 2 * (k - r))) &
  done
  wait
done | tee "$work/lines"
ok=$(grep -c ': ok' "$work/lines")
echo "net battles $runs ok $ok failed $((runs - ok)) (kept in $work)"
[ "$ok" = "$runs" ] && rm -rf "$work"
