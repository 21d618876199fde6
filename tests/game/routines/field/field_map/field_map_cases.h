#pragma once

// Shared set-up of the tests of the field's routines (field_map, story_state, field_state,
// field_sprites, field_people): 64 KiB of battery RAM for the loaded map, a rig on a stand-in
// cartridge that runs one body, and a differential case of a registered routine against its
// stand-in (or the game's own code with TAMROK_TEST_ROM), entered as its row returns.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/registered_rows.h"
#include "game/routines/registry.h"
#include "game/runtime/routine.h"
#include "support/cartridge_image.h"

namespace tamrok::test::field_map {

inline constexpr std::uint64_t kBatteryRam = 0x10000;
inline constexpr std::uint16_t kMapSegment = 0x1000;
// FLAGS bits the routines' descriptions leave open (the arithmetic flags).
inline constexpr std::uint16_t kArithmeticFlags = 0x08D5;

// The stand-in cartridge of the map decoder and map cells.
inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_map_standins");
  return assembled;
}

// VBlank (and `more_enabled` besides) through vector base 0x20, as the game sets it, to the
// stand-in cartridge's frame handler at E000:0F00.
inline void route_field_vblank(emu::Wsc& wsc, std::uint8_t more_enabled = 0) {
  route_vblank_interrupt(wsc, 0x3E0F00, 0x20);
  if (more_enabled != 0)
    wsc.out8(0xB2, static_cast<std::uint8_t>(1u << emu::Wsc::kIrqVblank | more_enabled));
}

inline game::Routine row_at(std::uint32_t address) {
  return registered_row(address);
}

// Battery RAM as segment 0x1000 sees it (the bank register at 0xFF, 64 KiB).
inline std::uint8_t& map_byte(emu::Wsc& wsc, std::uint16_t offset) {
  return wsc.sram[offset];
}

// Colour mode, DS = ES = SS = 0 and SP = 0x3800 as the game runs the field, then `setup`.
inline void field_state(emu::Wsc& wsc) {
  wsc.out8(0x60, 0x80);
  wsc.cpu.ds = 0;
  wsc.cpu.es = 0;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x3800;
}

inline DiffCase field_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                           const std::vector<std::uint8_t>& stand_in = standin_rom()) {
  const game::Routine row = row_at(address);
  DiffCase c;
  c.address = address;
  c.natives = {row};
  c.name = row.name != nullptr ? row.name : "?";
  c.entry = entry_of(row);
  c.rom = case_cartridge(stand_in);
  c.sram_size = kBatteryRam;
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    field_state(wsc);
    if (setup) setup(wsc);
  };
  return c;
}

struct Rig {
  GameRig rig;
  game::Machine m = rig.machine();
  explicit Rig(const std::vector<std::uint8_t>& stand_in = standin_rom())
      : rig(stand_in, kBatteryRam) {
    rig.session();  // the machine's hooks live in its session
    m = rig.machine();
    field_state(rig.wsc());
    m.regs->cs = 0x5000;
  }
  std::uint8_t& map(std::uint16_t offset) { return map_byte(rig.wsc(), offset); }
};

}  // namespace tamrok::test::field_map
