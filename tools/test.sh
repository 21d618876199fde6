#!/usr/bin/env bash
# Sets the machine up, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. Tests that open a window run under Xvfb.
#   bash tools/test.sh [ctest arguments...]
# Each phase ends with a line "phase <name>: <seconds> s (cpu <seconds> s)", the CPU time being
# the user and system time of everything the phase ran, so that growth shows in every log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAMROK_TEST_BUILD_DIR:-$here/build/test}"
jobs="$(nproc 2>/dev/null || echo 2)"

# The CPU seconds (user and system) of the finished child processes so far, from `times`, into
# `cpu`. `times` runs in this shell (a command substitution would report its own subshell's
# children, none), so it writes to a file that awk then reads.
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
read_cpu() {
  times >"$times_file"
  cpu="$(awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
    printf "%d", total }' "$times_file")"
}
phase_start=0
phase_cpu=0
start_phase() { phase_start=$SECONDS; read_cpu; phase_cpu=$cpu; }
end_phase() {
  read_cpu
  echo "phase $1: $((SECONDS - phase_start)) s (cpu $((cpu - phase_cpu)) s)"
}

start_phase
deps="$(bash "$here/tools/setup.sh" | sed -n 's/^TAMROK_DEPS=//p' | tail -n 1)"
end_phase setup

# Line tables (-g1) are all the sanitizers' reports read (function, file and line of each
# frame); full debug information made every test file a fifth slower to compile. Clang compiles
# this tree in two thirds of GCC's time (the tests in three fifths), and with the tests'
# precompiled header in about half.
start_phase
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DTAMROK_DEPS="$deps" -DTAMROK_SANITIZE=ON -DTAMROK_TESTS=ON -DTAMROK_BENCH=ON >/dev/null
end_phase configure

start_phase
status=0
cmake --build "$build" -j "$jobs" || status=$?
end_phase build
[ "$status" = 0 ] || exit "$status"

# A 16 MB quarantine of freed memory (256 MB by default) and allocation stacks of ten frames (30):
# the tests make and drop machines and cartridge images of megabytes each, and with the default
# quarantine every one of them is fresh memory the kernel has to map in (a third of the processor
# time of the busiest differential suites, a twentieth over all tests). A use after free is still
# caught while the memory is quarantined, and ten frames name the allocating code in a report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:quarantine_size_mb=16:malloc_context_size=10}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIO_DRIVER="${SDL_AUDIO_DRIVER:-dummy}"
unset TAMROK_ROM TAMROK_HOME

# The X server never resets: by default it starts over whenever its last client leaves, and a
# windowed test that connects meanwhile, while another has just ended, finds no display.
xvfb_server="-screen 0 1280x800x24 -noreset"
start_phase
(cd "$build" && xvfb-run -a -s "$xvfb_server" ctest --output-on-failure -j "$jobs" "$@") ||
  status=$?
end_phase tests
[ "$status" = 0 ] || exit "$status"

# The fuzz targets: a build tree of their own (clang, libFuzzer), only the targets and the
# sources they compile; each runs from a copy of its seed corpus (libFuzzer adds what it finds to
# the folder it is given), as many at once as there are cores. The phase has a fixed budget of
# wall time, TAMROK_FUZZ_BUDGET seconds (60), shared out among the targets: each round of
# "cores" targets gets budget / rounds seconds (at least 5), so a new target costs the others
# time instead of adding to the whole run. TAMROK_FUZZ_SECONDS sets every target's seconds
# instead; TAMROK_FUZZ_SECONDS=0 skips them.
fuzz_targets=("$here"/tests/fuzz/corpus/*/)
fuzz_rounds=$(((${#fuzz_targets[@]} + jobs - 1) / jobs))
fuzz_share=$((${TAMROK_FUZZ_BUDGET:-60} / (fuzz_rounds > 0 ? fuzz_rounds : 1)))
fuzz_seconds="${TAMROK_FUZZ_SECONDS:-$((fuzz_share >= 5 ? fuzz_share : 5))}"
if [ "$fuzz_seconds" != 0 ]; then
  fuzz_build="${TAMROK_FUZZ_BUILD_DIR:-$here/build/fuzz}"
  start_phase
  cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAMROK_FUZZ=ON -DTAMROK_TESTS=OFF \
    -DTAMROK_BENCH=OFF -DTAMROK_DEPS="$deps" >/dev/null
  cmake --build "$fuzz_build" --target fuzz_targets -j "$jobs"
  end_phase "fuzz build"

  start_phase
  fuzz_one() { # name: runs one target, prints its log's tail and fails when it finds a fault
    local name="$1" work
    work="$(mktemp -d)"
    cp -r "$here/tests/fuzz/corpus/$name/." "$work/"
    echo "fuzz: $name for ${fuzz_seconds} s"
    if ! "$fuzz_build/tests/fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
      -print_final_stats=0 "$work" 2>"$work.log"; then
      echo "fuzz: $name failed"
      tail -n 40 "$work.log"
      rm -rf "$work" "$work.log"
      return 1
    fi
    rm -rf "$work" "$work.log"
  }
  failed=0
  running=0
  echo "fuzz: ${#fuzz_targets[@]} targets, ${fuzz_seconds} s each, ${jobs} at once"
  for target in "${fuzz_targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
    fuzz_one "$(basename "$target")" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  end_phase "fuzz runs"
  [ "$failed" = 0 ] || exit 1
fi
