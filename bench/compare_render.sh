#!/usr/bin/env bash
# The 3D view's frame beside a reference renderer, measured in one run.
#
#   bench/compare_render.sh [BUILD_DIR] [ROUNDS]
#
# Ours: bench_render's freedoom1 E1M1 at 640 x 480 (BM_RenderE1M1/1, the
# freedoom textures installed as the benchmark does), the median frame.
# The reference: dsda-doom (Debian's package) playing freedoom1's DEMO1 as a
# timedemo at 640 x 480 with its software renderer under perf, on a virtual
# X display. Its frame is the CPU time perf samples in the dsda-doom program
# itself, divided by the demo's frames (one a game tic in a timedemo):
#   dsda_own_ms     all of the program's own code (game logic and start-up
#                   included; the libraries, the X server's and the GL's work
#                   left out),
#   dsda_render_ms  its renderer alone: the samples in its R_ functions (a
#                   sample in a function without an exported name counts for
#                   the exported function before it in the program).
# Each round runs both, one after the other; ROUNDS (default 3) rounds, and
# the medians of the rounds are compared. Run it on a quiet machine, under
# the same `taskset` for both (the caller's).
#
# Needs: dsda-doom (/usr/games), freedoom (/usr/share/games/doom), perf,
# xvfb-run, python3.
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${2:-3}
WADS=/usr/share/games/doom
DSDA=/usr/games/dsda-doom
BENCH="$BUILD/bin/bench_render"

for need in "$BENCH" "$DSDA" "$WADS/freedoom1.wad"; do
  [[ -e $need ]] || { echo "compare_render: $need is missing" >&2; exit 2; }
done
for tool in perf xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "compare_render: $tool is not installed" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/dvcompare.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# DEMO1 out of freedoom1.wad, as a file for -timedemo.
python3 - "$WADS/freedoom1.wad" "$WORK/demo1.lmp" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, table = struct.unpack_from('<ii', data, 4)
for i in range(count):
    pos, size, name = struct.unpack_from('<ii8s', data, table + 16 * i)
    if name.rstrip(b'\0') == b'DEMO1':
        open(sys.argv[2], 'wb').write(data[pos:pos + size])
        sys.exit(0)
sys.exit('no DEMO1 in ' + sys.argv[1])
PY

ours_frame() {
  "$BENCH" --benchmark_filter='BM_RenderE1M1/1/' 2>/dev/null |
    sed -n 's/.*median_ms=\([0-9.e+-]*\).*/\1/p' | head -1
}

# Prints "own_ms render_ms frames".
reference_frame() {
  local home="$WORK/home" run="$WORK/xdg"
  mkdir -p "$home" "$run"
  chmod 700 "$run"
  # A fixed sampling period (250 us of CPU a sample), so samples add up.
  HOME="$home" XDG_RUNTIME_DIR="$run" xvfb-run -a -s '-screen 0 1024x768x24' \
    perf record -q -e cpu-clock -c 250000 -o "$WORK/perf.data" \
    "$DSDA" -iwad "$WADS/freedoom1.wad" -timedemo "$WORK/demo1.lmp" -width 640 -height 480 -window \
    -vidmode sw -nosound -nomusic -noautoload >"$WORK/dsda.log" 2>&1 || true
  local tics
  tics=$(sed -n 's/.*Timed \([0-9]*\) gametics.*/\1/p' "$WORK/dsda.log" | head -1)
  [[ -n $tics ]] || { echo "compare_render: the timedemo did not finish:" >&2; cat "$WORK/dsda.log" >&2; return 1; }
  nm -D --defined-only "$DSDA" | awk '$2 ~ /^[Tt]$/ {print $1, $3}' >"$WORK/names"
  # Samples per address inside the program (the addresses are the program
  # file's own, as nm gives them).
  perf report -i "$WORK/perf.data" -n --dsos "$(basename "$DSDA")" --sort sym -v --stdio 2>/dev/null |
    awk '$1 ~ /%$/ && $3 ~ /^0x/ {print $2, $3}' >"$WORK/samples"
  python3 - "$WORK/names" "$WORK/samples" "$tics" <<'PY'
import bisect, sys
names = sorted((int(a, 16), n) for a, n in (l.split() for l in open(sys.argv[1])))
starts = [a for a, _ in names]
own = render = 0
for line in open(sys.argv[2]):
    count, addr = line.split()
    own += int(count)
    i = bisect.bisect_right(starts, int(addr, 16)) - 1
    if i >= 0 and names[i][1].startswith('R_'):
        render += int(count)
frames = int(sys.argv[3])
ms = 0.25  # a sample's CPU time
print(f"{own * ms / frames:.3f} {render * ms / frames:.3f} {frames}")
PY
}

median() { sort -g | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]}'; }

: >"$WORK/ours"
: >"$WORK/own"
: >"$WORK/render"
for ((r = 1; r <= ROUNDS; ++r)); do
  o=$(ours_frame)
  [[ -n $o ]] || { echo "compare_render: bench_render gave no E1M1 figure" >&2; exit 1; }
  read -r own rend frames < <(reference_frame)
  echo "round $r: ours ${o} ms, dsda-doom own code ${own} ms, its renderer ${rend} ms a frame ($frames frames)"
  echo "$o" >>"$WORK/ours"
  echo "$own" >>"$WORK/own"
  echo "$rend" >>"$WORK/render"
done
O=$(median <"$WORK/ours")
W=$(median <"$WORK/own")
R=$(median <"$WORK/render")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ours_ms=$O dsda_own_ms=$W dsda_render_ms=$R"
awk -v o="$O" -v w="$W" -v r="$R" \
  'BEGIN {printf "ratio to dsda-doom own code %.2f, to its renderer %.2f (the goal: 0.5 or less)\n", o / w, o / r}'
