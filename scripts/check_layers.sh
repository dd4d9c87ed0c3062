#!/usr/bin/env bash
# Fails when a file under src/<folder>/ includes a header of a folder that
# folder's library does not build on. What each library builds on is read
# from the dv_library() lines of CMakeLists.txt, so the link order and this
# check cannot disagree.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A deps
while read -r name rest; do
  deps[$name]=$(tr ' ' '\n' <<<"$rest" | sed -n 's/^dv_//p' | tr '\n' ' ')
done < <(sed -n 's/^dv_library(\([a-z0-9_]*\)\(.*\))$/\1\2/p' CMakeLists.txt)

# Every folder a library may include: itself and everything it builds on.
allowed() {
  local todo=("$1") seen=" " d
  while ((${#todo[@]})); do
    d=${todo[0]}; todo=("${todo[@]:1}")
    [[ $seen == *" $d "* ]] && continue
    seen+="$d "
    for n in ${deps[$d]:-}; do todo+=("$n"); done
  done
  echo "$seen"
}

status=0
for dir in src/*/; do
  lib=$(basename "$dir")
  if [[ -z ${deps[$lib]+x} ]]; then
    echo "layers: src/$lib has no dv_library() line in CMakeLists.txt"
    status=1
    continue
  fi
  { grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "$dir" || true; } \
    | awk -v ok="$(allowed "$lib")" -v lib="$lib" '
        { split($0, p, ":"); match($0, /"[a-z0-9_]+\//); t = substr($0, RSTART + 1, RLENGTH - 2)
          if (index(ok, " " t " ") == 0 && system("test -d src/" t) == 0) {
            print "layers: " p[1] ":" p[2] " includes " t "/ from " lib "/ (upward or sideways)"; bad = 1 } }
        END { exit bad }' || status=1
done
exit $status
