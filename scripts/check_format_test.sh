#!/usr/bin/env bash
# Tries scripts/check_format.sh in a throw-away repository: a change that
# adds a misformatted line fails and names the command that fixes it, that
# command mends the line (and only it), an edit not yet committed counts, a
# misformatted line the change did not touch does not, and a clone without
# the recorded base falls back to HEAD^, or skips when it has no HEAD^.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d /tmp/dv-format-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

g() { git -c user.name=dv -c user.email=dv@localhost -c commit.gpgsign=false "$@"; }
fail() {
  echo "check_format_test: $*" >&2
  exit 1
}
check() { scripts/check_format.sh >"$tmp/out" 2>&1; }

g init -q .
mkdir -p scripts src
cp "$here/scripts/check_format.sh" scripts/
cp "$here/.clang-format" .
old='int  old_misformatted( int x ) ;'
printf '%s\nint kept() { return 1; }\n' "$old" >src/a.cpp
g add -A
g commit -qm first
# One commit and no recorded base in it: nothing to compare with.
check || fail "a clone without a base or HEAD^ failed: $(cat "$tmp/out")"
grep -q "skipped" "$tmp/out" || fail "no word that the check was skipped: $(cat "$tmp/out")"

base=$(git rev-parse HEAD)
export DV_FORMAT_BASE=$base
check || fail "a tree without changes failed: $(cat "$tmp/out")"

printf 'int added(int  x){return x;}\n' >>src/a.cpp
g commit -qam "a misformatted line"
check && fail "a committed misformatted line passed"
grep -q "git clang-format --force $base" "$tmp/out" || fail "the fix is not named: $(cat "$tmp/out")"

g clang-format -q --force "$base" >/dev/null
grep -qxF 'int added(int x) { return x; }' src/a.cpp || fail "the named command did not format the line"
grep -qxF "$old" src/a.cpp || fail "the named command changed a line nobody touched"
check || fail "the formatted change failed: $(cat "$tmp/out")"
g commit -qam formatted

printf 'int  not_yet_staged;\n' >>src/a.cpp
check && fail "an edit not yet committed passed"
git checkout -q src/a.cpp

# Without DV_FORMAT_BASE the recorded base is not in this repository: the
# last commit is checked against HEAD^.
unset DV_FORMAT_BASE
printf 'int  last_commit;\n' >>src/a.cpp
g commit -qam "another misformatted line"
check && fail "the fallback to HEAD^ passed a misformatted line"
grep -q "HEAD^" "$tmp/out" || fail "the fallback is not said: $(cat "$tmp/out")"
grep -q "git clang-format --force HEAD^" "$tmp/out" || fail "the fallback's fix is not named: $(cat "$tmp/out")"
echo "check_format_test: a misformatted added line fails, its fix passes, untouched lines are left alone"
