#pragma once

// Shared set-up of the party routines' tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), a rig that runs one body, member records, and a differential case with the
// game's usual machine state.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/menus/party/routines.h"

namespace tamrok::test::party {

inline std::vector<std::uint8_t> party_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("party_standins");
  return cartridge_copy(assembled);
}

// One member record as the game keeps it.
struct Member {
  std::uint8_t status = 0;
  std::array<std::uint8_t, 4> name{0x10, 0x11, 0x12, 0x13};
  std::uint8_t race = 0;
  std::uint16_t hp = 0, hp_max = 0;
  std::uint8_t equipment_flags = 0;
  std::array<std::uint8_t, 4> stats{};
};

inline void put_member(emu::Wsc& wsc, int member, const Member& r) {
  const std::uint16_t at = game::member_record(member);
  wsc.ram[at] = r.status;
  for (int i = 0; i < 4; ++i) wsc.ram[at + 1 + i] = r.name[i];
  wsc.ram[at + 5] = r.race;
  wsc.ram[at + 6] = static_cast<std::uint8_t>(r.hp);
  wsc.ram[at + 7] = static_cast<std::uint8_t>(r.hp >> 8);
  wsc.ram[at + 8] = static_cast<std::uint8_t>(r.hp_max);
  wsc.ram[at + 9] = static_cast<std::uint8_t>(r.hp_max >> 8);
  wsc.ram[at + 10] = r.equipment_flags;
  for (int i = 0; i < 4; ++i) wsc.ram[at + 11 + i] = r.stats[i];
}

// The state area filled with a pattern, so that every byte a routine leaves shows.
inline void dirty_state(emu::Wsc& wsc) {
  for (unsigned at = 0xD000; at < 0xD900; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
}

// A rig on the stand-in cartridge in colour mode, for running bodies directly.
struct Rig {
  GameRig rig{party_rom()};
  game::Machine m = (rig.session(), rig.machine());  // with the session's text table
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  std::vector<std::uint8_t> bytes(std::uint16_t address, int count) const {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i)
      out.push_back(rig.ram8(static_cast<std::uint16_t>(address + i)));
    return out;
  }
  // The cell of screen `screen` at row `row`, column `column`.
  std::uint16_t cell(int screen, int row, int column) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
  }
};

// A case of the routine at `address` against the party stand-ins; `callees` installed on both
// sides. The registers start with a pattern; every flag compared.
inline DiffCase party_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                           std::function<void(emu::Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, std::move(callees), [setup](emu::Wsc& wsc) {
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
  c.rom = case_cartridge(party_rom());
  return c;
}

}  // namespace tamrok::test::party
