#!/usr/bin/env bash
# Sets the machine up, builds tamrok (optimised) and runs it; arguments go to tamrok.
#   bash tools/run.sh --rom path/to/cartridge.wsc
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$(bash "$here/tools/setup.sh" | sed -n 's/^TAMROK_DEPS=//p' | tail -n 1)"
build="${TAMROK_BUILD_DIR:-$here/build/release}"
# The compiler the tests are built with (tools/test.sh), so that what runs is what was tested.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMROK_DEPS="$deps" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAMROK_TESTS=OFF -DTAMROK_BENCH=ON >/dev/null
# The cartridges the program's build assembles beside it, one target each: the demo lands in
# "$build/cartridges/demo.wsc", the sample game in "$build/cartridges/game_sample.wsc".
cartridges=(
  cartridge_demo
  cartridge_game_sample
)
cmake --build "$build" --target tamrok "${cartridges[@]}"
exec "$build/tamrok" "$@"
