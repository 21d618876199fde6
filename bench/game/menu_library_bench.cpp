// The system library's menu routines, native against the interpreter running the same work from the
// stand-in cartridge (tests/cartridges/routines/menus/menu_library_standins.asm): one page of eight
// item rows (icon, seven-character name and two-digit count each), as the inventory tab draws it.
// Both sides run the already translated tile-map and fill routines natively.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;
using tamrok::game::Routine;

constexpr std::uint16_t kItemWords = 0x0600;
constexpr std::uint16_t kReturnOffset = 0xE000;  // an unused offset of bank 0x34
constexpr std::uint32_t kItemRows = 0x343B07;

std::unique_ptr<Wsc> make_machine() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/menu_library_standins.wsc",
                     std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.empty()) return nullptr;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0);
  wsc->out8(0x60, 0x80);
  const std::uint16_t words[] = {0x0107, 0x6307, 0xFE07, 0x0A09, 0x0203, 0x0504, 0x0905, 0x6306};
  for (int i = 0; i < 8; ++i) {
    wsc->ram[kItemWords + 2 * i] = static_cast<std::uint8_t>(words[i]);
    wsc->ram[kItemWords + 2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  return wsc;
}

std::vector<Routine> rows_at(std::initializer_list<std::uint32_t> addresses) {
  std::vector<Routine> rows;
  for (const Routine& routine : tamrok::game::all_routines()) {
    for (const std::uint32_t address : addresses) {
      if (routine.address == address) rows.push_back(routine);
    }
  }
  return rows;
}

void page_registers(Wsc& wsc) {
  wsc.cpu.cs = 0x4000;
  wsc.cpu.ds = 0;
  wsc.cpu.es = 0;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x3800;
  wsc.cpu.ax = 0;
  wsc.cpu.bx = 0x0202;
  wsc.cpu.cx = 8;
  wsc.cpu.si = kItemWords;
}

void BM_ItemPageNative(benchmark::State& state) {
  auto wsc = make_machine();
  if (!wsc) {
    state.SkipWithError("menu_library_standins.wsc not built");
    return;
  }
  for (auto _ : state) {
    page_registers(*wsc);
    Machine m = Machine::of(*wsc);
    tamrok::game::draw_item_entry_rows_core(m);
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ItemPageNative);

void BM_ItemPageInterpreted(benchmark::State& state) {
  auto wsc = make_machine();
  if (!wsc) {
    state.SkipWithError("menu_library_standins.wsc not built");
    return;
  }
  tamrok::game::install(*wsc, rows_at({0x3402BC, 0x34032D}), nullptr);
  for (auto _ : state) {
    page_registers(*wsc);
    // A near call from the unused offset: the run ends when the routine returns there.
    wsc->cpu.sp = static_cast<std::uint16_t>(wsc->cpu.sp - 2);
    wsc->ram[wsc->cpu.sp] = static_cast<std::uint8_t>(kReturnOffset);
    wsc->ram[wsc->cpu.sp + 1] = static_cast<std::uint8_t>(kReturnOffset >> 8);
    wsc->cpu.ip = static_cast<std::uint16_t>(kItemRows);
    while (wsc->cpu.ip != kReturnOffset) wsc->tick(true, false);
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ItemPageInterpreted);

}  // namespace
