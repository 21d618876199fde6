#pragma once

// Shared set-up of the equipment tab's tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), a party with equipment, a rig that runs one body, and a differential case.
// The stand-in's items 0x20-0x27 are equipment (flags, power, passive kind): 0x20 (0x04, 10, 0),
// 0x21 (0x08, 30, strength), 0x22 (0x08, 5, agility), 0x23 (0x10, 7, magic), 0x24 (0x20, 12,
// strength and agility), 0x25 (0x44, 9: defence only), 0x26 (no class), 0x27 (0x30, 3, both).

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test::equipment {

inline std::vector<std::uint8_t> equipment_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("equipment_standins");
  return cartridge_copy(assembled);
}

inline constexpr std::uint16_t member_record(int member) {
  return static_cast<std::uint16_t>(0xD000 + 31 * member);
}
inline constexpr std::uint16_t slot_of(int member, int slot) {
  return static_cast<std::uint16_t>(member_record(member) + 15 + 2 * slot);
}
inline constexpr std::uint16_t bag_word(int index) {
  return static_cast<std::uint16_t>(0xD07C + 2 * index);
}
inline constexpr std::uint16_t key_item_word(int index) {
  return static_cast<std::uint16_t>(0xD08C + 2 * index);
}

// Strength, defence, agility and magic.
using Stats = std::array<std::uint8_t, 4>;

inline void put_word(emu::Wsc& wsc, std::uint16_t address, std::uint16_t word) {
  wsc.ram[address] = static_cast<std::uint8_t>(word);
  wsc.ram[address + 1] = static_cast<std::uint8_t>(word >> 8);
}

inline Stats stats_of(const emu::Wsc& wsc, int member) {
  const std::uint16_t r = member_record(member);
  return {wsc.ram[r + 11], wsc.ram[r + 12], wsc.ram[r + 13], wsc.ram[r + 14]};
}

// Every member with stats 40, 100, 30, 20 and slots 0x0120 (class bit 2), 0x0121 (class bit 3),
// empty, 0x0185 (never replaced), 0x01FC (not an item), 0x0111 (a tower key), empty, empty; the bag
// 0x0122, 0x0124, 0x0125, 0x0126, 0x0123, empty, 0x0127, 0x0111 (a tower key); the key items 0x0112
// (a tower key), empty, 0x0130, then empty.
inline void put_party(emu::Wsc& wsc) {
  for (int member = 0; member < 4; ++member) {
    const std::uint16_t r = member_record(member);
    wsc.ram[r] = 0;
    wsc.ram[r + 10] = 0;
    const Stats stats = {40, 100, 30, 20};
    for (int i = 0; i < 4; ++i) wsc.ram[r + 11 + i] = stats[i];
    const std::uint16_t slots[8] = {0x0120, 0x0121, 0xFFFF, 0x0185, 0x01FC, 0x0111, 0xFFFF, 0xFFFF};
    for (int k = 0; k < 8; ++k) put_word(wsc, slot_of(member, k), slots[k]);
  }
  const std::uint16_t bag[8] = {0x0122, 0x0124, 0x0125, 0x0126, 0x0123, 0xFFFF, 0x0127, 0x0111};
  for (int i = 0; i < 8; ++i) put_word(wsc, bag_word(i), bag[i]);
  for (int i = 0; i < 9; ++i) put_word(wsc, key_item_word(i), 0xFFFF);
  put_word(wsc, key_item_word(0), 0x0112);
  put_word(wsc, key_item_word(2), 0x0130);
}

// A rig on the stand-in cartridge in colour mode, for running bodies directly.
struct Rig {
  GameRig rig{equipment_rom()};
  game::Machine m = (rig.session(), rig.machine());
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
    put_party(rig.wsc());
  }
  emu::Wsc& wsc() { return rig.wsc(); }
  bool carry() const { return (m.regs->flags & emu::V30MZ::kCF) != 0; }
};

// A case of the routine at `address` against the stand-ins, with the party above. The registers
// start with a pattern; the arithmetic flags but CF are left open.
inline DiffCase equipment_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, {}, [setup](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x3C3C;
    wsc.cpu.bx = 0x5152;
    wsc.cpu.cx = 0x7777;
    wsc.cpu.dx = 0x0708;
    wsc.cpu.bp = 0x2468;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kAF;
    put_party(wsc);
    setup(wsc);
  });
  return_cartridge(std::move(c.rom));  // the menu case's image, replaced by this one
  c.rom = case_cartridge(equipment_rom());
  c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
  return c;
}

}  // namespace tamrok::test::equipment
