#pragma once

// Shared set-up of the inventory tab's tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), a rig that runs one body, the bag, and a differential case with the game's
// usual machine state. The stand-in's item i has the full uses (5i + 3) & 0xFF.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test::inventory {

inline std::vector<std::uint8_t> inventory_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("inventory_standins");
  return cartridge_copy(assembled);
}

inline constexpr std::uint8_t full_uses(std::uint8_t id) {
  return static_cast<std::uint8_t>(id * 5 + 3);
}

using Bag = std::array<std::uint16_t, 8>;  // item words: uses << 8 | id

inline void put_bag(emu::Wsc& wsc, const Bag& bag) {
  for (int i = 0; i < 8; ++i) {
    wsc.ram[game::kBagItems + 2 * i] = static_cast<std::uint8_t>(bag[i]);
    wsc.ram[game::kBagItems + 2 * i + 1] = static_cast<std::uint8_t>(bag[i] >> 8);
  }
}

inline Bag bag_of(const emu::Wsc& wsc) {
  Bag bag{};
  for (int i = 0; i < 8; ++i) {
    bag[i] = static_cast<std::uint16_t>(wsc.ram[game::kBagItems + 2 * i] |
                                        wsc.ram[game::kBagItems + 2 * i + 1] << 8);
  }
  return bag;
}

// A rig on the stand-in cartridge in colour mode, for running bodies directly.
struct Rig {
  GameRig rig{inventory_rom()};
  game::Machine m = (rig.session(), rig.machine());
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  emu::Wsc& wsc() { return rig.wsc(); }
  bool carry() const { return (m.regs->flags & emu::V30MZ::kCF) != 0; }
};

// A case of the routine at `address` against the inventory stand-ins; `callees` installed on
// both sides. The registers start with a pattern; every flag compared.
inline DiffCase inventory_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                               std::function<void(emu::Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, std::move(callees), [setup](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x3C3C;
    wsc.cpu.bx = 0x5152;
    wsc.cpu.cx = 0x7777;
    wsc.cpu.dx = 0x0708;
    wsc.cpu.si = 0x4010;
    wsc.cpu.di = 0x4321;
    wsc.cpu.bp = 0x2468;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kCF | emu::V30MZ::kAF;
    setup(wsc);
  });
  return_cartridge(std::move(c.rom));  // the menu case's image, replaced by this one
  c.rom = case_cartridge(inventory_rom());
  return c;
}

}  // namespace tamrok::test::inventory
