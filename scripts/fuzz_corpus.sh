#!/usr/bin/env bash
# Refreshes the fuzz targets' seed corpora in tests/fuzz/corpus/NAME/ from
# the project's own writers: dvfuzzseeds (messages, patches, mark-up,
# streams, a small archive and string table, pictures) and the demo
# installation's small files (characters, animations, levels, sounds, the
# saved game, scenes, the setup file). Run it after a build (build/bin) and
# commit what changes; scripts/fuzz.sh starts every target from these.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bin}
out=tests/fuzz/corpus
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$bin/dvdemo" "$demo/d" >/dev/null
"$bin/dvfuzzseeds" "$out"
d=$demo/d
pick() {  # pick TARGET FILE...: copies the files in under their base names
  local t=$1
  shift
  mkdir -p "$out/$t"
  cp "$@" "$out/$t/"
}
pick character "$d/scenes/id1037.ava" "$d/scenes/id1037.inv" "$d/scenes/id1999.ava"
pick flc "$d/things/GOBLIN/GOBLINA0.flc"
pick thinganim "$d/things/GOBLIN/GOBLINA0.flc" "$d/things/GOBLIN/GOBLINB0.flc"
pick wadlevel "$d/wads/advcave.wad" "$d/wads/demo.wad"
pick saveload "$d/SaveGame/DEMO.SAV"
pick scene "$d/scenes/demo1.scn" "$d/scenes/demo2.scn" "$d/scenes/batlm0.scn"
pick settings "$d/dvsetup.cfg"
# Sounds: the smallest file of each format the demo has.
declare -A seen=()
while read -r size f; do
  kind=$("$bin/dvsound" info "$f" 2>/dev/null | head -1 | sed 's/^[^:]*: //')
  [ -n "$kind" ] && [ -z "${seen[$kind]:-}" ] || continue
  seen[$kind]=1
  pick soundfile "$f"
done < <(find "$d" -iname '*.wav' -size -64k -printf '%s %p\n' | sort -n)
# Datagrams: one record (control byte: to the host's peer, sender and
# checksum put right, then received; 16-bit length) holding a type-14
# message, and one holding an acknowledgement.
mkdir -p "$out/netwire" "$out/netsession"
printf '\x1c\x19\x00\x0e\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x01\x0a\x00\x0e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$out/netwire/message"
printf '\x0c\x0f\x00\xff\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$out/netwire/ack"
# Session messages: a claim request from a joiner to the master, a SYNC,
# and start data from the master to the joiner.
printf '\x02\x0c\x05\x00\x00\x00\x02\x00\x00\x11\x09\x00\x00\x00' >"$out/netsession/claim"
printf '\x02\x15\x07\x00\x00\x00\x03\x15\x2b\x00\x00\x00' >"$out/netsession/sync"
printf '\x01\x0e\x01\x00\x00\x11' >"$out/netsession/start"
for t in tests/fuzz/*_fuzz.cpp; do
  n=$(basename "$t" _fuzz.cpp)
  [ -n "$(ls -A "$out/$n" 2>/dev/null)" ] || { echo "fuzz_corpus: no seed for $n" >&2; exit 1; }
done
du -sh "$out"
