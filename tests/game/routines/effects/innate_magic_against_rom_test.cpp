// The innate magic's grid routines and the earthquake against their stand-ins (or the game's
// code with TAMROK_TEST_ROM), in the animation world: the system library's natives, the sound
// driver, the frame wait and the battle screens' two repeated shakes serve both sides, and the
// other bank-0x36 routines run as the cartridge has them. The grid routines leave their flags
// undefined.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/effects/effect_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;
using Kind = HookRecorder::Kind;

// The routine at `address` with the library's callees, in the battle `b` and the graphics bank
// `bank`, then `more`.
DiffCase innate_case(std::uint32_t address, const Battle& b, std::uint8_t bank,
                     std::function<void(emu::Wsc&)> more = {}) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(rom());
  c.callees = {w::row_at(0x340009), w::row_at(0x34075B), w::row_at(0x34078A),
               w::row_at(0x3DD434), w::row_at(0x364B38), w::row_at(0x364BC8)};
  c.setup = [b, bank, more = std::move(more)](emu::Wsc& wsc) {
    prepare(wsc, b);
    wsc.out8(0xC2, bank);
    if (more) more(wsc);
  };
  return c;
}

// Each grid routine from registers (AX, BX) at the edges of its slots, the slot arithmetic
// wrapping past 255 and the layout's Y and X past 255 included.
TEST(InnateMagicGridsAgainstRom, FromRegisters) {
  struct Case {
    std::uint32_t address;
    std::uint8_t bank;
    std::uint16_t ax[2];
    std::uint16_t bx;
  };
  const std::vector<Case> cases = {
      {0x373E91, 0xDD, {0x0704, 0x020D}, 0},       // small grid words
      {0x373EE6, 0xDD, {0x0403, 0x010F}, 0},       // large grid words
      {0x373F3E, 0xDD, {0x0007, 0x0141}, 0},       // flash words
      {0x373F93, 0xDD, {0x0004, 0x330D}, 0xF8FC},  // small grid layout
      {0x373FBA, 0xDD, {0x0003, 0x120F}, 0xF8FC},  // large grid layout
      {0x373FE3, 0xDD, {0x0007, 0x5541}, 0xF8FC},  // flash layout
      {0x37400C, 0xDD, {0x1234, 0x1234}, 0},       // hide
      {0x37426D, 0xDC, {0x0A01, 0x0105}, 0},       // whirlpool words
      {0x3742C5, 0xDC, {0x7701, 0x0005}, 0x9000},  // whirlpool column
      {0x374527, 0xD7, {0x0401, 0x0205}, 0},       // tornado words
      {0x37457F, 0xD7, {0x0001, 0x0105}, 0xF8FC},  // tornado column
      {0x3746A4, 0xD7, {0x0301, 0x0400}, 0},       // sandtrap words
      {0x3748ED, 0xDC, {0x0003, 0x0108}, 0},       // droplet words
      {0x374A7C, 0xDC, {0x1200, 0x0103}, 0},       // splash words
  };
  for (const Case& k : cases) {
    for (const std::uint16_t ax : k.ax) {
      SCOPED_TRACE("ROM 0x" + std::to_string(k.address) + ", AX " + std::to_string(ax));
      TAMROK_EXPECT_SAME_AS_ROM(
          innate_case(k.address, {.bx = k.bx}, k.bank, [ax](emu::Wsc& wsc) { wsc.cpu.ax = ax; }));
    }
  }
}

// The sandtrap's column over group counts and targets, X wrapping both ways; its shift alone.
TEST(InnateMagicGridsAgainstRom, SandtrapShift) {
  struct Case {
    std::uint8_t groups, target;
    std::uint16_t bx;
  };
  for (const Case& k : {Case{1, 0, 0x0814}, Case{2, 0, 0x0814}, Case{2, 2, 0x00F0},
                        Case{3, 0, 0x0820}, Case{3, 1, 0x0820}, Case{3, 2, 0x00F0}}) {
    SCOPED_TRACE(std::to_string(k.groups) + " groups, target " + std::to_string(k.target));
    const Battle b{.groups = k.groups, .target = k.target, .bx = k.bx};
    TAMROK_EXPECT_SAME_AS_ROM(
        innate_case(0x3746FC, b, 0xD7, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x0001; }));
  }
  TAMROK_EXPECT_SAME_AS_ROM(innate_case(0x37472B, {.groups = 2, .target = 3}, 0xD7,
                                        [](emu::Wsc& wsc) { wsc.ram[0xDCBC] = 0x14; }));
}

// The acid rain's layouts from a position table in the ROM window's bank 0x38 and in RAM.
TEST(InnateMagicGridsAgainstRom, FromPositionTables) {
  struct Case {
    std::uint32_t address;
    std::uint16_t ax, ds, si;
  };
  const std::vector<Case> cases = {
      {0x374945, 0x0000, 0x8000, 0x3E82}, {0x374945, 0x0403, 0x8000, 0x3E8A},
      {0x374945, 0x0208, 0x0000, 0xC700}, {0x374AD5, 0x0100, 0x8000, 0x3EA0},
      {0x374AD5, 0x0300, 0x0000, 0xC7F0}, {0x374AD5, 0x0003, 0x0000, 0xC710},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address) + ", AX " + std::to_string(k.ax));
    TAMROK_EXPECT_SAME_AS_ROM(innate_case(k.address, {.ds = k.ds}, 0xDC, [k](emu::Wsc& wsc) {
      wsc.cpu.ax = k.ax;
      wsc.cpu.si = k.si;
    }));
  }
}

TEST(InnateMagicAnimationsAgainstRom, Earthquake) {
  const Battle b{.palette = 0, .item = 62, .ds = 0x0123};
  DiffCase c = innate_case(0x374040, b, 0xDC);
  // The battle screens' wave fade on both sides, its line handler and its wait beside it.
  for (const std::uint32_t at : {0x364C4Fu, 0x364CBCu, 0x340051u})
    c.callees.push_back(w::row_at(at));
  const int start = static_cast<int>(game::hooks::Event::battle_animation_start);
  const int end = static_cast<int>(game::hooks::Event::battle_animation_end);
  const int wait = static_cast<int>(game::hooks::Event::frame_wait);
  c.hooks.push_back({Kind::event, start, {0x374040, b.palette, b.item}});
  for (int i = 0; i < 60; ++i) c.hooks.push_back({Kind::event, wait, {5, 0, 0}});
  c.hooks.push_back({Kind::event, end, {0x374040, 0, 0}});
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 60 + 10 * 8 + 256 + 20;
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
