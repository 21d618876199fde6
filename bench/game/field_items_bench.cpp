// One use of a field item effect on a member, success path: the potion (one draw and the
// clamped heal), the cure book (a multiplication, two draws) and the elixir (the heal and eight
// equipment slots recharged through the items table), each with its success sound, and the
// potion once more through its field-menu dispatcher. Run off a fiber: the success paths make no
// call-out.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc.h"
#include "game/routines/field/field_item_effects/routines.h"
#include "game/routines/menus/field_items/routines.h"
#include "game/runtime/machine.h"

namespace {

using tamrok::emu::Wsc;
using tamrok::game::Machine;

constexpr std::uint16_t kTarget = 0xD01F;

// The stand-in cartridge of the field items: its random table and item records.
std::unique_ptr<Wsc> make_field() {
  std::ifstream file(std::string(TAMROK_CARTRIDGE_DIR) + "/field_items_standins.wsc",
                     std::ios::binary);
  std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  if (rom.size() < 0x400000) return nullptr;
  auto wsc = std::make_unique<Wsc>(std::move(rom), 0x10000);
  wsc->out8(0x60, 0x80);
  // A member with 10 of 999 HP wearing eight charged items.
  wsc->ram[kTarget + 8] = 999 & 0xFF;
  wsc->ram[kTarget + 9] = 999 >> 8;
  wsc->ram[kTarget + 14] = 40;
  for (int k = 0; k < 8; ++k) wsc->ram[kTarget + 15 + 2 * k] = k % 2 ? 0x80 : 0xFB;
  return wsc;
}

void use_item(benchmark::State& state, void (*body)(Machine&), std::uint16_t record) {
  auto wsc = make_field();
  if (!wsc) {
    state.SkipWithError("field_items_standins.wsc is missing; build the cartridges first");
    return;
  }
  Machine m = Machine::of(*wsc);
  for (auto _ : state) {
    wsc->ram[kTarget] = 0;
    wsc->ram[kTarget + 6] = 10;
    wsc->ram[kTarget + 7] = 0;
    m.regs->cs = 0x5000;
    m.regs->ds = m.regs->ss = 0;
    m.regs->sp = 0x3800;
    m.regs->es = 0x9000;
    m.regs->bx = record;
    m.regs->di = kTarget;
    m.regs->bp = kTarget;
    body(m);
    benchmark::DoNotOptimize(wsc->ram[kTarget + 6]);
  }
}

void BM_FieldPotion(benchmark::State& state) {
  use_item(state, tamrok::game::use_field_potion_core, 0x5000);
}
BENCHMARK(BM_FieldPotion);

// The same potion through its bank-0x34 dispatcher, as the field menu uses it: the menu's CS
// saved and put back around the effect's body.
void BM_FieldPotionDispatched(benchmark::State& state) {
  use_item(
      state,
      [](Machine& m) {
        m.regs->cs = 0x4000;
        tamrok::game::dispatch_field_potion_core(m);
      },
      0x5000);
}
BENCHMARK(BM_FieldPotionDispatched);

void BM_FieldCureBook(benchmark::State& state) {
  use_item(state, tamrok::game::use_field_cure_book_core, 0x5008);
}
BENCHMARK(BM_FieldCureBook);

void BM_FieldElixir(benchmark::State& state) {
  use_item(state, tamrok::game::use_field_elixir_core, 0x5010);
}
BENCHMARK(BM_FieldElixir);

}  // namespace
