#!/usr/bin/env bash
# Sets the machine up, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. Tests that open a window run under Xvfb.
#   bash tools/test.sh [ctest arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$(bash "$here/tools/setup.sh" | sed -n 's/^TAMROK_DEPS=//p' | tail -n 1)"
build="${TAMROK_TEST_BUILD_DIR:-$here/build/test}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DTAMROK_DEPS="$deps" -DTAMROK_SANITIZE=ON -DTAMROK_TESTS=ON -DTAMROK_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIO_DRIVER="${SDL_AUDIO_DRIVER:-dummy}"
unset TAMROK_ROM TAMROK_HOME

(cd "$build" && xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure -j "$jobs" "$@")

# The fuzz targets: a build tree of their own (clang, libFuzzer), only the targets and the
# sources they compile; each runs 20 seconds from a copy of its seed corpus (libFuzzer adds
# what it finds to the folder it is given). TAMROK_FUZZ_SECONDS=0 skips them.
fuzz_seconds="${TAMROK_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" != 0 ]; then
  fuzz_build="${TAMROK_FUZZ_BUILD_DIR:-$here/build/fuzz}"
  cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAMROK_FUZZ=ON -DTAMROK_TESTS=OFF \
    -DTAMROK_BENCH=OFF -DTAMROK_DEPS="$deps" >/dev/null
  cmake --build "$fuzz_build" --target fuzz_targets -j "$jobs"
  for target in "$here"/tests/fuzz/corpus/*/; do
    name="$(basename "$target")"
    work="$(mktemp -d)"
    cp -r "$target." "$work/"
    echo "fuzz: $name for ${fuzz_seconds} s"
    "$fuzz_build/tests/fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
      -print_final_stats=0 "$work" 2>"$work.log" || { tail -n 40 "$work.log"; exit 1; }
    rm -rf "$work" "$work.log"
  done
fi
