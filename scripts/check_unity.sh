#!/usr/bin/env bash
# Checks that compiling files together in one unit cannot quietly change
# which function a call reaches. A file's own helpers (static or in an
# anonymous namespace, its own or from a header of the project) become
# visible to the files after it in the unit: a helper of the same name but
# other parameters in two files, or a helper named as a function another
# file of the unit calls, is an overload the separate files never had, and a
# call may pick the wrong one without a word from the compiler. (A helper of
# the same name and parameters in two files stops the unit's compile; one
# header's helper is one function in the unit and is no risk.) A function of
# a namespace (the project's namespaces are lower case, its classes not)
# counts by its bare name too: a using-declaration or argument-dependent
# lookup can bring it beside a helper.
#
# The names are read with nm from objects compiled alone (no unity, -O0,
# line tables and -fkeep-static-functions so that every helper is kept and
# placed) in build-unitycheck/; the units are the ones CMake wrote for the
# unity build in BUILD (default build/):
# BUILD/**/CMakeFiles/<target>.dir/Unity/unity_N_cxx.cxx.
#
#   scripts/check_unity.sh [BUILD]            every unit of BUILD
#   scripts/check_unity.sh --library [BUILD]  every target's files as if they
#       were all one unit: what could clash when the units are cut otherwise,
#       e.g. after a file is added
#
# CHECK_TARGETS names what build-unitycheck builds (default: dvdemo, which
# brings every library); units of other targets (the test programs) are
# passed over. JOBS: parallel compiles (default: the cores). Exits 1 when it
# finds a risk, 0 when none.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=units
if [[ ${1:-} == --library ]]; then mode=library; shift; fi
build=${1:-build}
check=build-unitycheck

if ! compgen -G "$build/CMakeFiles/*.dir/Unity/unity_*_cxx.cxx" >/dev/null; then
  echo "check_unity: no unity units under $build (configure it with -DDV_UNITY=ON first)" >&2
  exit 2
fi
cmake -Wno-dev -S . -B "$check" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1 -fkeep-static-functions" \
  -DDV_UNITY=OFF -DDV_TESTS=OFF -DDV_BENCH=OFF -DDV_SANITIZE=OFF -DDV_TSAN=OFF -DDV_FUZZ=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$check" -j "${JOBS:-$(nproc)}" --target ${CHECK_TARGETS:-dvdemo} >/dev/null

python3 - "$mode" "$build" "$check" <<'EOF'
import json, os, re, subprocess, sys, collections

mode, build, check = sys.argv[1:4]

def source_root(b):
    for line in open(os.path.join(b, "CMakeCache.txt")):
        if line.startswith("CMAKE_HOME_DIRECTORY:"):
            return os.path.realpath(line.split("=", 1)[1].strip())
    raise SystemExit(f"check_unity: no source folder in {b}/CMakeCache.txt")

# Source file (relative to the source folder) -> (target, object) in the
# separate build.
check_root = source_root(check)
objects = {}
for e in json.load(open(os.path.join(check, "compile_commands.json"))):
    m = re.search(r" -o (\S+)", e["command"])
    m2 = re.search(r"CMakeFiles/([^/]+)\.dir/", m.group(1)) if m else None
    if not m2:
        continue
    src = os.path.relpath(os.path.realpath(e["file"]), check_root)
    objects[src] = (m2.group(1), os.path.join(e["directory"], m.group(1)))

# The groups of files to check together.
build_root = source_root(build)
groups = []  # (label, [source...])
if mode == "units":
    for d, _, files in sorted(os.walk(build)):
        if not d.endswith("/Unity") or ".dir" not in d:
            continue
        target = os.path.basename(os.path.dirname(d))[: -len(".dir")]
        for f in sorted(files, key=lambda n: [int(x) if x.isdigit() else x for x in re.split(r"(\d+)", n)]):
            if not f.endswith("_cxx.cxx"):
                continue
            srcs = re.findall(r'#include "([^"]+)"', open(os.path.join(d, f)).read())
            srcs = [os.path.relpath(os.path.realpath(s), build_root) for s in srcs]
            groups.append((f"{target} {f}", srcs))
else:
    by_target = collections.defaultdict(list)
    for src, (target, _) in objects.items():
        by_target[target].append(src)
    for target in sorted(by_target):
        groups.append((target, sorted(by_target[target])))

def split_name(sym):
    """'ns::(anonymous namespace)::f(int, long) const' -> ('ns::f', '(int, long) const')."""
    sym = re.sub(r" \[clone [^\]]*\]", "", sym)
    end = len(sym)
    tail = ""
    m = re.search(r"\)( const)?( &&?)?$", sym)
    if not m:
        return sym.replace("(anonymous namespace)::", ""), ""
    tail = sym[m.start() + 1:]
    depth = 0
    i = m.start()
    while i >= 0:
        c = sym[i]
        if c == ")":
            depth += 1
        elif c == "(":
            depth -= 1
            if depth == 0:
                break
        i -= 1
    name, params = sym[:i], sym[i:m.start() + 1] + tail
    # A function template's instance shows its return type first.
    depth = 0
    for j in range(len(name) - 1, -1, -1):
        c = name[j]
        if c in ">)":
            depth += 1
        elif c in "<(":
            depth -= 1
        elif c == " " and depth == 0:
            name = name[j + 1:]
            break
    return name.replace("(anonymous namespace)::", ""), params

skip = re.compile(r"^(_GLOBAL__|__static_initialization|__cxx_global|guard variable|typeinfo|vtable|VTT|construction vtable|transaction clone)")
# The demo generator's steps are numbered by __COUNTER__, which counts on
# through a unit: the same number in two files compiled alone is two
# numbers in a unit.
counted = re.compile(r"(^|::)demo_(step|reg)_[0-9]+$")

def read(src, obj):
    """The local functions the file defines, its own and those of the
    project's headers it includes, {name: {(params, where)}}, and the other
    functions it names {name}."""
    local, named = collections.defaultdict(set), set()
    out = subprocess.run(["nm", "-C", "-l", obj], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split(None, 2) if not line.startswith(" ") else ["", *line.split(None, 1)]
        if len(parts) < 3:
            continue
        _, kind, sym = parts
        sym, _, where = sym.partition("\t")
        if skip.match(sym) or "{lambda" in sym or "::{" in sym or ")::" in sym.replace("(anonymous namespace)::", ""):
            continue
        name, params = split_name(sym)
        if counted.search(name):
            continue
        if name.startswith(("std::", "__gnu_cxx::", "__cxxabi", "operator")) or "::operator" in name or "<" in name.split("::")[0]:
            continue
        if kind == "t" and params:
            path = os.path.realpath(where.rsplit(":", 1)[0]) if where else ""
            if path.startswith(check_root + os.sep):
                local[name].add((params, os.path.relpath(path, check_root) + ":" + where.rsplit(":", 1)[1]))
        elif kind in "TWU" and params:
            named.add(name)
            # A function of a namespace (the project's namespaces are in
            # lower case, its classes not) may join a helper's overloads by
            # argument-dependent lookup or a using-declaration.
            qual, _, tail = name.rpartition("::")
            if qual and all(q[:1].islower() for q in qual.split("::")):
                named.add("::" + tail)
    return local, named

def free(name):
    """Not a member: every qualifier is a namespace (lower case)."""
    qual = name.rpartition("::")[0]
    return not qual or all(q[:1].islower() for q in qual.split("::"))

cache = {}
def syms(src):
    if src not in cache:
        cache[src] = read(src, objects[src][1])
    return cache[src]

risks = 0
checked = [(label, [s for s in srcs if s in objects and os.path.exists(objects[s][1])]) for label, srcs in groups]
checked = [(label, srcs) for label, srcs in checked if srcs]
for label, srcs in checked:
    found = []
    for a in srcs:
        la, _ = syms(a)
        for b in srcs:
            if b == a:
                continue
            lb, nb = syms(b)
            for name, pa in la.items():
                # One helper of a header the two files include is one
                # function in the unit.
                if name in lb and a < b and pa != lb[name]:
                    same = {p for p, _ in pa} & {p for p, _ in lb[name]}
                    what = "the same helper twice (the unit does not compile)" if same else "helpers of one name, other parameters"
                    show = lambda d: ", ".join(f"{p} at {w}" for p, w in sorted(d))
                    found.append(f"  {name}: {what}\n    {a}: {show(pa)}\n    {b}: {show(lb[name])}")
                if name in nb:
                    found.append(f"  {name}: a helper of {a} {', '.join(sorted(p for p, _ in pa))} and a function {b} names")
                elif free(name) and "::" + name.rpartition("::")[2] in nb:
                    found.append(f"  {name}: a helper of {a} {', '.join(sorted(p for p, _ in pa))} and a namespace's "
                                 f"function of that name {b} names")
    if found:
        risks += len(found)
        print(f"{label}:")
        print("\n".join(found))
print(f"check_unity: {len(checked)} {'units' if mode == 'units' else 'targets'}, "
      f"{sum(len(s) for _, s in checked)} files, {risks} risk(s)")
sys.exit(1 if risks else 0)
EOF
