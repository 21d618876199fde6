// The host item tab and item dialog on every composed frame: the View is rebuilt on each step
// and each picture, and a picture draws eight rows with their texts, cursors and detail line.

#include <benchmark/benchmark.h>

#include "game/runtime/session.h"
#include "game/ui/inventory/item_dialog_ui.h"
#include "ui_screen.h"

namespace {

namespace game = tamrok::game;
namespace emu = tamrok::emu;
using tamrok::bench::Screen;

// A full bag and key items, the tab showing with the cursor on the fifth row.
void fill(Screen& s) {
  for (int i = 0; i < 8; ++i) {
    s.wsc->ram[0xD07C + 2 * i] = static_cast<std::uint8_t>(20 + i);
    s.wsc->ram[0xD07C + 2 * i + 1] = static_cast<std::uint8_t>(3 + i);
  }
  for (int i = 0; i < 9; ++i) s.wsc->ram[0xD08C + 2 * i] = static_cast<std::uint8_t>(10 + i);
  s.wsc->ram[0xD842] = 4;
  s.wsc->ram[0xD0AB] = 0x40;
}

void emit(Screen& s, game::hooks::Event event, game::hooks::Args args) {
  game::Machine m = game::Machine::of(*s.wsc);
  game::Session::of(*s.wsc).registry.emit(event, m, args);
}

void BM_InventoryView(benchmark::State& state) {
  Screen s;
  fill(s);
  game::InventoryUi ui;
  ui.install(*s.wsc);
  emit(s, game::hooks::Event::inventory_tab, {1, 0, 0});
  for (auto _ : state) {
    game::InventoryUi::View v = ui.view(*s.wsc);
    benchmark::DoNotOptimize(v.top);
  }
}
BENCHMARK(BM_InventoryView);

void BM_InventoryPicture(benchmark::State& state) {
  Screen s;
  fill(s);
  game::InventoryUi ui;
  ui.install(*s.wsc);
  emit(s, game::hooks::Event::inventory_tab, {1, 0, 0});
  for (auto _ : state) {
    game::InventoryUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_InventoryPicture);

void BM_ItemDialogCrystalPicture(benchmark::State& state) {
  Screen s;
  fill(s);
  game::InventoryUi inventory;
  game::ItemDialogUi ui;
  inventory.install(*s.wsc);
  ui.install(*s.wsc, &inventory);
  emit(s, game::hooks::Event::inventory_tab, {1, 0, 0});
  emit(s, game::hooks::Event::item_selector, {5, 0, 0});
  for (auto _ : state) {
    game::ItemDialogUi::Picture p = ui.picture(*s.wsc, emu::kColorPlain, false);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_ItemDialogCrystalPicture);

}  // namespace
