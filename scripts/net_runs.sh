#!/bin/bash
# Many network games of dvplay processes on this machine, for the figures
# the test suite is too short for: starts from the host's saved game with
# four players, lossy games, and games under messages forged in a player's
# name. Each kind first plays its game once without loss or forgery; every
# run is judged against that clean game's turn lines and sync-point trace.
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
#                       name (r / 3 % 2), after its message 3 + r % 40
#           next, far, apart, flood, altered
#                       the same with one kind of forgery in every run (the
#                       next number; one 65536 past; three each about 4000
#                       past the one before; the flood; altered copies of
#                       the player's datagrams), in the joiner's or the
#                       host's name (r % 2), after its message 3 + r % 40
#     PORT  the first of the ports used (each run takes two); default 47000
# Prints one line per run and a summary. A run is
#   clean    every machine played the clean game's turns and trace, with
#            no notice (however long its meetings waited: the joiners of a
#            game from the saved game wait for each other's transfer);
#   ended    every machine told "net: ended" (and played on alone, or
#            stopped with status 1 as the game ended at its start), and no
#            meeting waited as long as the departure time-out (5 s with
#            fast waits, 15 s);
#   stalled  a meeting waited that long, or a machine ran out of its time;
#   split    the machines finished without a notice on each, not as the
#            clean game;
#   failed   a machine ended with another status.
# Forged runs also tell the forgeries, the longest meeting wait and the
# notices.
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
forge=""
case $kind in
  load4) players=4 lossy="" ;;
  load4lossy) players=4 lossy="--drop 0.05" ;;
  lossy4) players=4 lossy="--drop 0.2 --dup 0.1 --reorder 0.1" fast=1 ;;
  lossy3) players=3 lossy="--drop 0.2 --dup 0.1 --reorder 0.1" fast=1 ;;
  forged2) players=2 lossy="--forge" fast=1 ;;
  next | apart | flood | altered) players=2 lossy="--forge" fast=1 forge=$kind ;;
  far) players=2 lossy="--forge" fast=1 forge=high ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
departure=15000
[ -n "$fast" ] && departure=5000
realms=(11 5 4 10)

# One game; run "clean" plays it without loss or forgery (through a
# faultless dvlossy where the kind has one).
one_run() {
  local r=$1 port=$2 dir=$work/run$1
  mkdir -p "$dir" && cd "$dir" || return 1
  for ((k = 0; k < players; k++)); do cp -r "$demo" m$k; done
  local proxy=$((port + 1)) pids=() lp=""
  local args_of_proxy=$lossy
  if [ "$r" = clean ]; then
    args_of_proxy=""
  elif [ "$kind" = forged2 ]; then
    local how=(next high flood) to=(host joiner)
    args_of_proxy="--forge ${how[$((r % 3))]} --forge-to ${to[$((r / 3 % 2))]} --forge-after $((3 + r % 40))"
  elif [ -n "$forge" ]; then
    local to=(host joiner)
    args_of_proxy="--forge $forge --forge-to ${to[$((r % 2))]} --forge-after $((3 + r % 40))"
  fi
  if [ -n "$lossy" ]; then
    "$bin/dvlossy" $proxy $port $args_of_proxy --seed $((${r/clean/0} + 11)) 2> forged & lp=$!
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
  local verdict="" why="" same=1 noticed=0 longest=0
  for ((k = 0; k < players; k++)); do
    local s w
    s=$(cat s$k)
    w=$(grep -h '^net waits' o$k | sed 's/.*longest meeting wait \([0-9]*\) ms.*/\1/')
    [ -n "$w" ] && [ "$w" -gt "$longest" ] && longest=$w
    grep -q '^net: ended' o$k && noticed=$((noticed + 1))
    if [ "$s" = 124 ]; then
      verdict=stalled why="$why machine $k ran out of time;"
    elif [ "$s" = 1 ] && grep -q '^net: ended' o$k && grep -q 'network game ended' o$k; then
      : # ended before it started or before a battle: judged with the others
    elif [ "$s" != 0 ]; then
      verdict=failed why="$why machine $k status $s: $(grep -v '^turn' o$k | head -2 | tr '\n' ' ');"
    fi
    if [ "$r" != clean ]; then
      cmp -s "$work/clean_turns" <(grep '^turn' o$k | sed 's/ units.* shared/ shared/') || same=0
      cmp -s "$work/clean_trace" t$k || same=0
      case $kind in
        load4*) [ $k -gt 0 ] && { [ -s m$k/SaveGame/MPTRANS~.TMP ] && cmp -s m0/SaveGame/MPTRANS~.TMP m$k/SaveGame/MPTRANS~.TMP ||
          same=0; } ;;
      esac
    fi
  done
  if [ "$r" = clean ]; then
    for ((k = 1; k < players; k++)); do
      cmp -s <(grep '^turn' o0 | sed 's/ units.* shared/ shared/') <(grep '^turn' o$k | sed 's/ units.* shared/ shared/') ||
        verdict=failed why="$why the clean game's machine $k differs;"
    done
    if grep -q '^net: ' o*; then verdict=failed why="$why the clean game has notices;"; fi
    grep '^turn' o0 | sed 's/ units.* shared/ shared/' > "$work/clean_turns"
    cp t0 "$work/clean_trace"
    echo "clean game: ${verdict:-ok} $why (longest wait $longest ms)"
    cd "$work" && [ -z "$verdict" ] && rm -rf "$dir"
    [ -z "$verdict" ]
    return
  fi
  if [ -z "$verdict" ]; then
    if [ $same = 1 ] && ! grep -q '^net: ' o*; then
      verdict=clean
    elif [ "$longest" -ge "$departure" ]; then
      verdict=stalled why="a meeting waited $longest ms;"
    elif [ "$noticed" = "$players" ]; then
      verdict=ended
    else
      verdict=split why="notices on $noticed of $players machines, $(grep -l '^net: ' o* | tr '\n' ' ');"
    fi
  fi
  local told=""
  if [ -n "$forge" ] || [ "$kind" = forged2 ]; then
    told=" ($args_of_proxy: $(grep -c '^forged' forged) forged, notices $(grep -h '^net: ' o* | sort | uniq -c | tr -s ' ' | tr '\n' ';'))"
  fi
  echo "run $r: $verdict $why longest wait $longest ms$told"
  cd "$work" && [ "$verdict" = clean ] && rm -rf "$dir"
}

one_run clean $base || { echo "$kind: the clean game failed (kept in $work)"; exit 1; }
for ((r = 0; r < runs; r += parallel)); do
  for ((j = 0; j < parallel && r + j < runs; j++)); do
    one_run $((r + j)) $((base + 2 + 2 * (r + j) % 200)) &
  done
  wait
done | tee "$work/summary"
count() { grep -c "^run [0-9]*: $1" "$work/summary"; }
echo "$kind: $runs games: $(count clean) clean, $(count ended) ended with a notice, $(count split) split," \
  "$(count stalled) stalled, $(count failed) failed (kept in $work)"
