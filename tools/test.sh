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

cd "$build"
xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure -j "$jobs" "$@"
