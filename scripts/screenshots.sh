#!/usr/bin/env bash
# Makes the screenshots of the README and docs/playing.md again: the game is played headless on
# scripted keys and clicks in a fresh demo installation, the frames at the
# chosen ticks are dumped (DV_DUMP) and converted to PNG in docs/screenshots/.
# The same build gives the same pictures on every run.
#
#   scripts/screenshots.sh [BUILDDIR]     (build/ without it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
command -v convert >/dev/null || { echo "screenshots.sh: ImageMagick's convert is needed" >&2; exit 1; }
cmake --build "$build" --target draventhal dvdemo >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/dvdemo" "$work/demo" >/dev/null
game=$(realpath "$build/bin/draventhal")
mkdir -p "$out"

# shoot RUN TICKS TICK:NAME... < SCRIPT: one run of the game on the script
# read from stdin, ended after TICKS ticks; each TICK:NAME is written as
# docs/screenshots/NAME.png.
shoot() {
  local run=$1 ticks=$2
  shift 2
  local dir="$work/$run" dumps="" pair
  cp -R "$work/demo" "$dir"
  cat >"$dir/script.txt"
  for pair in "$@"; do dumps+="${dumps:+,}${pair%%:*}:${pair#*:}.pcx"; done
  (cd "$dir" && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS="$ticks" DV_DUMP="$dumps" \
    timeout 120 "$game" --headless X >run.log 2>&1) || { echo "screenshots.sh: run $run failed" >&2; exit 1; }
  for pair in "$@"; do convert "$dir/${pair#*:}.pcx" -strip "$out/${pair#*:}.png"; done
}

# A new game: the main panel, the realm choice with a realm picked on the
# map, the advisors' report of turn 0, the administration.
shoot realm 700 25:main-panel 330:realm-choice 480:advisors 690:administration <<'EOF'
30 click 320 282
80 click 297 235
130 click 285 293
300 click 470 300
340 click 131 317
500 click 320 452
EOF

# The load screen (L); the demo's saved game loaded (the game, Enter): the
# realm map in an action turn with the action bar; then the War icon's panel.
shoot map 320 65:load-screen 110:realm-map 300:war-panel <<'EOF'
40 key 0x4C
41 keyup 0x4C
60 click 220 170
70 key 0x0D
71 keyup 0x0D
260 click 33 195
EOF

# New game (N), Battle scenarios (B), the hints read (M, M, D, D): the
# battle-scenario screen; the first scenario and Fight Scenario: the field,
# where a reserve's card and a front-row cell bring a unit on, and a click
# on it on the grid shows its card.
shoot battle 390 230:battle-scenarios 380:field-battle <<'EOF'
40 key 0x4E
41 keyup 0x4E
80 key 0x42
81 keyup 0x42
110 key 0x4D
111 keyup 0x4D
130 key 0x4D
131 keyup 0x4D
150 key 0x44
151 keyup 0x44
170 key 0x44
171 keyup 0x44
220 click 176 222
240 click 556 458
300 click 36 365
320 click 365 429
360 click 365 429
EOF

# New game (N), Adventure scenarios (A), the hints read (M, D), the first
# of the party ticked, Start, the opening words read (D): the site.
shoot adventure 370 160:adventure-scenarios 360:adventure <<'EOF'
40 key 0x4E
41 keyup 0x4E
80 key 0x41
81 keyup 0x41
110 key 0x4D
111 keyup 0x4D
130 key 0x44
131 keyup 0x44
150 click 170 282
170 click 100 458
330 key 0x44
331 keyup 0x44
EOF

# Multiplayer (M), "Local network", Done: the name screen with the two
# ways to meet. Options (O) in a run of its own.
shoot network 260 250:network <<'EOF'
20 key 0x4D
21 keyup 0x4D
40 key 0x4D
41 keyup 0x4D
170 click 225 174
180 click 361 224
EOF
shoot options 70 60:options <<'EOF'
30 key 0x4F
31 keyup 0x4F
EOF

echo "screenshots.sh: $(ls "$out"/*.png | wc -l) pictures in $out"
