// Host text into screen cells: a 20-cell line of a menu, with its shadow, the cell overrides
// and the descenders into the row below, as a translated menu draws it on each redraw.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/text/reads/cell_text.h"

namespace {

namespace game = tamrok::game;
using tamrok::emu::Wsc;

void BM_DrawTextPixels20Cells(benchmark::State& state) {
  auto wsc = std::make_unique<Wsc>(std::vector<std::uint8_t>(0x400000, 0xFF), 0);
  wsc->ports[0x60] = 0x80;
  wsc->ports[0xC0] = 0x03;
  game::Session::of(*wsc);
  game::Machine m = game::Machine::of(*wsc);
  const std::u32string line = U"The golem drops a Herb and 120 gold coins.";
  int cells = 0;
  for (auto _ : state) {
    cells = game::draw_text_pixels(m, 0x1000 + 4 * 64 + 4, 0x1F00, line, 20, nullptr);
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_DrawTextPixels20Cells);

}  // namespace
