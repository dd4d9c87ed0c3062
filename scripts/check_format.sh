#!/usr/bin/env bash
# Fails when a line that a change adds to the C++ sources does not follow
# .clang-format. Only added and changed lines count: the tree was never
# formatted whole, and a whole-tree reformat would collide with every branch
# in flight.
#
# A change is everything from the base to the working tree: the commits on
# top of the base and the edits, staged or not, to files git knows. The base
# is the commit where the branch met FORMAT_BASE, the commit recorded below
# from which on every added line must be formatted (recorded here, so that CI
# needs no remote branch). A clone without it (a shallow one) checks the last
# commit's lines against HEAD^, and one without HEAD^ either skips the check
# and says so. DV_FORMAT_BASE=<commit> checks against another base (main).
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT_BASE=723ea8fb868b56439a4924b37a05086b8af36470
paths=(':(top)src/*.cpp' ':(top)src/*.h' ':(top)app/*.cpp' ':(top)app/*.h' ':(top)tools/*.cpp' ':(top)tools/*.h'
       ':(top)tests/*.cpp' ':(top)tests/*.h' ':(top)bench/*.cpp' ':(top)bench/*.h')

commit_of() { git rev-parse --verify -q "$1^{commit}" 2>/dev/null; }

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: not a git checkout; the check of added lines is skipped"
  exit 0
fi
if [[ -n ${DV_FORMAT_BASE:-} ]]; then
  if ! commit_of "$DV_FORMAT_BASE" >/dev/null; then
    echo "format: DV_FORMAT_BASE=$DV_FORMAT_BASE is not a commit of this clone" >&2
    exit 1
  fi
  base=$(git merge-base "$DV_FORMAT_BASE" HEAD)
  fix_base=$DV_FORMAT_BASE
elif commit_of "$FORMAT_BASE" >/dev/null; then
  base=$(git merge-base "$FORMAT_BASE" HEAD)
  fix_base=$base
elif commit_of HEAD^ >/dev/null; then
  echo "format: the base commit ${FORMAT_BASE:0:12} is not in this clone (a shallow one?):" \
    "checking the lines of the last commit against HEAD^"
  base=$(commit_of HEAD^)
  fix_base=HEAD^
else
  echo "format: skipped: neither the base commit ${FORMAT_BASE:0:12} nor HEAD^ is in this clone;" \
    "fetch its history (git fetch --unshallow) to check the added lines"
  exit 0
fi

for tool in clang-format clang-format-diff; do
  if ! command -v "$tool" >/dev/null; then
    echo "format: $tool is missing (scripts/deps.sh installs the clang-format package)" >&2
    exit 1
  fi
done

out=$(git diff -U0 --no-color --no-ext-diff --diff-filter=ACMR "$base" -- "${paths[@]}" |
  clang-format-diff -p1 -style=file -binary "$(command -v clang-format)")
if [[ -n $out ]]; then
  echo "$out"
  echo "format: the lines above, added or changed since ${base:0:12}, do not follow .clang-format." >&2
  echo "format: to format exactly the lines you changed, run in $(pwd):" >&2
  echo "    git clang-format --force $fix_base" >&2
  echo "format: and commit the result (--force also formats edits not yet staged)." >&2
  exit 1
fi
echo "format: the lines added since ${base:0:12} follow .clang-format"
