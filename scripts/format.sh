#!/usr/bin/env bash
# Applies .clang-format to the C++ sources (src, app, tools, tests, bench), or
# to the files given. Run it on main when nobody has work in flight.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'app/*.cpp' 'tools/*.cpp' 'tools/*.h' \
                                    'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')
fi
clang-format -i --style=file "${files[@]}"
