#!/usr/bin/env bash
# Measures how loud the game plays, as a player hears it with the default
# options: four scripted runs of the demo installation, headless, their mix
# recorded (DV_AUDIO) and measured by dvsound levels (RMS over the active
# parts, the loudest sample, the clipped samples, every silence over 5 s),
# with the most sounds the engine held at once (DV_VOICES):
#   menu    the main panel before any game: the options, the help and its
#           viewer, the quit dialog, two help boxes
#   realm   a new game: the realm choice, Choose, the advisors' report, the
#           administration, a few clicks on the realm map
#   battle  the first battle scenario: every reserve placed, a march, a
#           volley, a charge, the victory panel left, the scenario screen
#   fight   the salt cave's ghost fought by a party of two
#   scene   the start scene's fight (X S demo1), the loudest of the demo
# The realm map and the fight are then played with the effects at 0 and
# with the music at 0, to weigh the music against the effects.
#   scripts/measure_sound.sh [BUILDDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ "$build" = build ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target draventhal dvdemo dvsound dvplay >/dev/null
fi
bin=$(cd "$build/bin" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/dvdemo" "$dir/demo" >/dev/null

cat >"$dir/menu.txt" <<'SCRIPT'
30 key 0x4F
31 keyup 0x4F
70 key 0x1B
71 keyup 0x1B
110 key 0x70
111 keyup 0x70
150 click 314 250
200 key 0x1B
201 keyup 0x1B
240 key 0x1B
241 keyup 0x1B
280 key 0x51
281 keyup 0x51
320 key 0x43
321 keyup 0x43
360 rclick 320 255
400 key 0x44
401 keyup 0x44
440 rclick 320 282
480 key 0x44
481 keyup 0x44
SCRIPT
# N, P, A: a new game at the advanced rules; a province of the realm and
# Choose; Enter leaves the report; Collect, End; the Road panel and Esc; two
# clicks on the map; Pass and Esc.
cat >"$dir/realm.txt" <<'SCRIPT'
40 key 0x4E
41 keyup 0x4E
60 key 0x50
61 keyup 0x50
80 key 0x41
81 keyup 0x41
130 click 325 86
160 click 132 320
300 key 0x0D
301 keyup 0x0D
360 click 129 449
440 click 129 449
520 click 30 140
580 key 0x1B
581 keyup 0x1B
620 click 400 200
660 click 300 300
700 click 33 289
720 key 0x1B
721 keyup 0x1B
SCRIPT
# N, B: the battle scenarios, their hints read; the first one fought. The
# reserves placed (the archers in the middle of the home row, the foot, the
# knights); the foot of the left column marched a row up and the second
# archers placed behind them; the archers' volley at the levies in front of
# them; the knights' charge into the levies' cell; D on the victory panel.
cat >"$dir/battle.txt" <<'SCRIPT'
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
500 click 292 365
505 click 485 440
510 click 36 365
515 click 365 440
520 click 164 365
525 click 425 440
530 click 228 365
535 click 545 440
540 click 100 365
545 click 605 440
600 click 365 440
615 click 365 396
630 click 80 463
645 click 36 395
660 click 365 440
800 click 485 440
815 click 485 376
830 click 425 440
845 click 485 396
880 await Victory!
890 key 0x44
891 keyup 0x44
SCRIPT
# L, the game, Enter; Collect, End; Adventure, the second of the party,
# Start; Done on the opening words; X: the leader fights.
cat >"$dir/fight.txt" <<'SCRIPT'
40 key 0x4C
41 keyup 0x4C
60 click 220 170
70 key 0x0D
71 keyup 0x0D
120 click 129 449
200 click 129 449
260 click 30 140
280 click 170 297
300 click 100 458
470 key 0x44
471 keyup 0x44
600 key 0x58
601 keyup 0x58
SCRIPT

# The start scene's note closed (D: its Done).
printf '20 key 0x44\n21 keyup 0x44\n' >"$dir/scene.txt"

# A short options file: the options up to the volumes (the rest as new):
# version, difficulties, speed, frequency, combat mode and speed, the sound
# range 8, then the music and effects volumes given.
options() { printf "\x01\x31\x00\x00\x00\x00\x01\x00\x01\x00\x00\x00\x05\x00\x08\x00\x$(printf %02x "$1")\x00\x$(printf %02x "$2")\x00"; }

# run NAME SCRIPT TICKS [MUSIC EFFECTS]: the mix of a run in $dir/NAME.wav
# (the seed 1 unless $seed, the options after X in $start).
run() {
  local name=$1 script=$2 ticks=$3 game=$dir/game-$1
  rm -rf "$game"
  cp -R "$dir/demo" "$game"
  if [ "$script" = fight ]; then
    "$bin/dvplay" "$game" --turns 1 --rules 0 --still --save "$game/SaveGame/DEMO.SAV" >/dev/null
  fi
  if [ $# -ge 5 ]; then options "$4" "$5" >"$game/gameopt.dat"; fi
  (cd "$game" && DV_SCRIPT="$dir/$script.txt" DV_SEED=${seed:-1} DV_TICKS=$ticks DV_AUDIO="$dir/$name.wav" \
    DV_VOICES="$dir/$name.voices" "$bin/draventhal" --headless X ${start:-})
  rm -rf "$game"
}

run menu menu 700
run realm realm 1000
run battle battle 1400
run fight fight 1100
seed=13 start="S demo1" run scene scene 700
for name in menu realm battle fight scene; do
  "$bin/dvsound" levels "$dir/$name.wav" | sed "s|$dir/||"
  echo "  most sounds at once: $(cat "$dir/$name.voices" 2>/dev/null || echo none)"
done
echo "music against effects, each alone:"
for name in realm fight; do
  run "$name-music" "$name" 1100 6 0
  run "$name-effects" "$name" 1100 0 8
  "$bin/dvsound" levels "$dir/$name-music.wav" "$dir/$name-effects.wav" | grep -v silence | sed "s|$dir/||"
done
