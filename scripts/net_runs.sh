#!/bin/bash
# Many network games of dvplay processes on this machine, for the figures
# the test suite is too short for: starts from the host's saved game with
# four players, and lossy games whose sync-point traces must agree.
#
#   scripts/net_runs.sh BUILDDIR KIND RUNS [PORT] [PARALLEL]
#     KIND  load4       a host and three joiners from the host's saved game
#                       at normal waits
#           load4lossy  the same, the joiners through dvlossy at 5 % loss
#           lossy4      a new game of a host and three joiners through
#                       dvlossy (20 % lost, repeats, reordering), 2 turns
#           lossy3      the same with two joiners
#           forged2     a host and a joiner through dvlossy, which forges
#                       messages of any game type in one's name from its
#                       socket: run r forges the next number, one far past
#                       or a flood (r % 3), in the joiner's or the host's
#                       name (r / 3 % 2), after its message 3 + r % 40;
#                       each run also tells its longest meeting wait and
#                       the notices
#     PORT  the first of the ports used (each run takes two); default 47000
# Prints one line per run (ok, or what differed) and a summary.
set -u
build=${1:?BUILDDIR}
kind=${2:?KIND}
runs=${3:?RUNS}
base=${4:-47000}
parallel=${5:-1}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d /tmp/dv_netruns.XXXXXX)
demo=$work/demo
"$bin/dvdemo" "$demo" > /dev/null || exit 1
# The saved game every load run starts from: turn 1 of a game played alone.
"$bin/dvplay" "$demo" --turns 1 --rules 0 --still --save "$demo/SaveGame/LATER.SAV" > /dev/null || exit 1

fast=""
turns=2
case $kind in
  load4) players=4 lossy="" ;;
  load4lossy) players=4 lossy="--drop 0.05" ;;
  lossy4) players=4 lossy="--drop 0.2 --dup 0.1 --reorder 0.1" fast=1 ;;
  lossy3) players=3 lossy="--drop 0.2 --dup 0.1 --reorder 0.1" fast=1 ;;
  forged2) players=2 lossy="--forge" fast=1 ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
realms=(11 5 4 10)

one_run() {
  local r=$1 port=$2 dir=$work/run$1
  mkdir -p "$dir" && cd "$dir" || return 1
  for ((k = 0; k < players; k++)); do cp -r "$demo" m$k; done
  local proxy=$((port + 1)) pids=() lp=""
  local args_of_proxy=$lossy
  if [ "$kind" = forged2 ]; then
    local how=(next high flood) to=(host joiner)
    args_of_proxy="--forge ${how[$((r % 3))]} --forge-to ${to[$((r / 3 % 2))]} --forge-after $((3 + r % 40))"
  fi
  if [ -n "$lossy" ]; then
    "$bin/dvlossy" $proxy $port $args_of_proxy --seed $((r + 11)) 2> forged & lp=$!
  fi
  for ((k = 0; k < players; k++)); do
    local args="--net join --realm ${realms[$k]} --port $proxy"
    [ -z "$lossy" ] && args="--net join --realm ${realms[$k]} --port $port"
    if [ $k -eq 0 ]; then
      args="--net host --players $players --realm 11 --port $port"
      case $kind in load4*) args="$args --load m0/SaveGame/LATER.SAV" ;; esac
    fi
    (DV_NET_FAST=$fast DV_NET_TRACE=$dir/t$k timeout 600 "$bin/dvplay" m$k $args --turns $turns > o$k 2>&1
     echo $? > s$k) &
    pids+=($!)
    [ $k -eq 0 ] && sleep 0.3
  done
  wait "${pids[@]}"
  [ -n "$lp" ] && kill $lp 2> /dev/null
  local verdict=ok
  for ((k = 0; k < players; k++)); do
    [ "$(cat s$k)" = 0 ] || verdict="machine $k status $(cat s$k): $(grep -v '^turn' o$k | head -2 | tr '\n' ' ')"
  done
  if [ "$verdict" = ok ]; then
    for ((k = 1; k < players; k++)); do
      cmp -s <(grep '^turn' o0 | sed 's/ units.* shared/ shared/') <(grep '^turn' o$k | sed 's/ units.* shared/ shared/') ||
        verdict="turn lines of machine $k differ"
      cmp -s t0 t$k || verdict="$verdict; trace of machine $k differs at $(diff t0 t$k | grep -c '^<') points"
      case $kind in
        load4*) [ -s m$k/SaveGame/MPTRANS~.TMP ] && cmp -s m0/SaveGame/MPTRANS~.TMP m$k/SaveGame/MPTRANS~.TMP ||
            verdict="$verdict; machine $k has not the host's file" ;;
      esac
    done
  fi
  if [ "$kind" = forged2 ]; then
    local waits
    waits=$(grep -h '^net waits' o0 o1 | sed 's/.*longest meeting wait \([0-9]*\) ms.*/\1/' | sort -n | tail -1)
    verdict="$verdict ($args_of_proxy: $(grep -c '^forged' forged) forged, longest wait ${waits:-?} ms,"
    verdict="$verdict notices $(grep -h '^net: ' o0 o1 | tr '\n' ';'))"
  fi
  echo "run $r: $verdict"
  cd "$work" && [ "${verdict%% *}" = ok ] && rm -rf "$dir"
}

for ((r = 0; r < runs; r += parallel)); do
  for ((j = 0; j < parallel && r + j < runs; j++)); do
    one_run $((r + j)) $((base + 2 * (r + j) % 200)) &
  done
  wait
done | tee "$work/summary"
echo "$kind: $(grep -cE ': ok( |$)' "$work/summary") of $runs ok (kept in $work)"
