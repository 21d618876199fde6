#pragma once

// A placement routine of the spell, ability and status animations called alone, as a near call
// from bank 0x37, on the animation world's cartridge with the sprite table filled.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"

namespace tamrok::test::effect_world {

struct Placement {
  GameRig rig{rom()};
  game::Machine m = rig.machine();
  Placement() {
    rig.wsc().out8(0x60, 0x80);  // colour mode: RAM above 16 KiB
    m.regs->ss = 0;
    for (std::uint16_t at = 0xC000; at < 0xC200; ++at) rig.set_ram8(at, filled(at));
  }
  std::uint8_t y(int slot) const { return rig.ram8(static_cast<std::uint16_t>(0xC002 + 4 * slot)); }
  std::uint8_t x(int slot) const { return rig.ram8(static_cast<std::uint16_t>(0xC003 + 4 * slot)); }
  bool untouched(int slot) const {
    const auto at = static_cast<std::uint16_t>(0xC002 + 4 * slot);
    return y(slot) == filled(at) && x(slot) == filled(static_cast<std::uint16_t>(at + 1));
  }
  // Calls `native` as a near call from 0x7000:0x1234 would.
  void near_call(game::NativeFunction native) {
    m.regs->cs = 0x7000;
    m.regs->sp = 0x1FFE;
    rig.set_ram16(0x1FFE, 0x1234);
    native(m);
    EXPECT_EQ(m.regs->ip, 0x1234);
    EXPECT_EQ(m.regs->sp, 0x2000);
  }
};

}  // namespace tamrok::test::effect_world
