#pragma once

// Shared set-up of the field item tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM) and a differential case on it with the game's usual machine state.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "game/routines/menus/field_items/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test::field_items {

inline std::vector<std::uint8_t> field_items_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_item_messages_standins");
  return cartridge_copy(assembled);
}

// A rig on the stand-in cartridge in colour mode, with its session, for running bodies directly.
struct Rig {
  GameRig rig{field_items_rom()};
  game::Machine m = (rig.session(), rig.machine());
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  // The cell of screen `map` at column `column`, row `row`.
  std::uint16_t cell(int map, int column, int row) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + map * 0x800 + row * 64 + column * 2));
  }
};

// A case of the routine at `address` against the stand-ins; `callees` installed on both sides.
// The registers start with a pattern; every flag is compared.
inline DiffCase field_items_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                                 std::function<void(emu::Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, std::move(callees), [setup](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x3C3C;
    wsc.cpu.bx = 0x5152;
    wsc.cpu.cx = 0x7777;
    wsc.cpu.dx = 0x0708;
    wsc.cpu.si = 0x4010;
    wsc.cpu.di = 0x4321;
    wsc.cpu.bp = 0x2468;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kAF;
    setup(wsc);
  });
  return_cartridge(std::move(c.rom));  // the menu case's image, replaced by this one
  c.rom = case_cartridge(field_items_rom());
  return c;
}

}  // namespace tamrok::test::field_items
