#!/usr/bin/env bash
# routine_coverage.sh [folder] [test program...]: which branches of the translated routines their
# tests never take both ways. Builds the routine test programs named (all eight test_routines_*
# programs by default: a folder's routines are reached from other folders' tests too, and the
# tables folder has no program of its own) in build/coverage with clang's source-based coverage
# and no sanitizers, through ccache when there is one, apart from the test build and the test
# command; runs each whole; and prints, for the routines under src/engine/game/routines/<folder>
# (battle by default), the branch figures per file and every branch taken only one way or never,
# as file:line:column and the counts each way. The build takes four jobs unless JOBS says
# otherwise.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="${1:-battle}"
shift || true
programs=("$@")
[ "${#programs[@]}" -gt 0 ] || programs=(test_routines_battle test_routines_battle_screens
  test_routines_effects test_routines_field test_routines_menus test_routines_scripts
  test_routines_story test_routines_town)
build="$here/build/coverage"
llvm_bin=/usr/lib/llvm-14/bin
coverage="-fprofile-instr-generate -fcoverage-mapping"

deps="$(bash "$here/tools/setup.sh" | sed -n 's/^TAMROK_DEPS=//p' | tail -n 1)"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g0 $coverage" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g0 $coverage" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DTAMROK_DEPS="$deps" -DTAMROK_SANITIZE=OFF -DTAMROK_TESTS=ON -DTAMROK_BENCH=OFF \
  -DTAMROK_ENGINE_PCH=OFF -DTAMROK_TEST_PCH=OFF -DTAMROK_BENCH_PCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target "${programs[@]}"

profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
export SDL_AUDIO_DRIVER=dummy
unset TAMROK_ROM TAMROK_HOME
objects=()
for program in "${programs[@]}"; do
  binary="$(find "$build/tests" -name "$program" -type f -perm -u+x | head -n 1)"
  [ -n "$binary" ] || { echo "no program $program in $build" >&2; exit 2; }
  (cd "$(dirname "$binary")" &&
    LLVM_PROFILE_FILE="$profiles/$program-%p.profraw" "$binary" --gtest_brief=1 >/dev/null) || true
  objects+=(-object "$binary")
done
"$llvm_bin/llvm-profdata" merge -sparse -o "$profiles/merged.profdata" "$profiles"/*.profraw
first="${objects[1]}"
"$llvm_bin/llvm-cov" export -format=text -instr-profile="$profiles/merged.profdata" "$first" \
  "${objects[@]:2}" "$here/src/engine/game/routines/$folder" |
  python3 -c '
import json, sys
root = sys.argv[1]
data = json.load(sys.stdin)
# The inline functions and templates of a header are compiled into each translation unit that
# uses them, and each copy counts its own branches: a branch is one place in the source, taken
# both ways when the copies together took it both ways.
files = {}
for f in data["data"][0]["files"]:
    name = f["filename"]
    if not name.startswith(root):
        continue
    places = files.setdefault(name[len(root):], {})
    for line, col, _, _, true_count, false_count, *_ in f.get("branches", []):
        taken = places.get((line, col), (0, 0))
        places[(line, col)] = (taken[0] + true_count, taken[1] + false_count)
total = both = 0
rows = []
for short, places in files.items():
    b = 0
    for (line, col), (true_count, false_count) in sorted(places.items()):
        if true_count > 0 and false_count > 0:
            b += 1
        else:
            rows.append((short, line, col, f"true {true_count}, false {false_count}"))
    total += len(places)
    both += b
    print(f"{short}: {b} of {len(places)} branches taken both ways")
print(f"all: {both} of {total} branches taken both ways")
for short, line, col, counts in sorted(rows):
    print(f"{short}:{line}:{col}: {counts}")
' "$here/src/engine/game/routines/"
