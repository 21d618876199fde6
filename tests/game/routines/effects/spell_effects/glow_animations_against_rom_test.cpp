// The glows over a party member against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), in the glow world: the system library's natives, the sound driver, the frame
// waits and the battle screens' palette loads serve both sides, so the comparison is of the
// routine alone. The placements' carry is the grid routine's, which their description leaves
// open; every other flag is compared.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/glow_world.h"

namespace tamrok::test {
namespace {

using namespace effect_world;

// A glow's case in a battle with known palettes, aimed at `target`.
DiffCase glow_case(std::uint32_t address, const Battle& b, std::uint8_t target, int frames) {
  DiffCase c = effect_case(address, b, [target](emu::Wsc& wsc) {
    wsc.ram[0xDBFF] = target;
    glow_world::battle_palettes(wsc);
  });
  c.rom = case_cartridge(glow_world::image());
  c.callees.push_back(w::row_at(0x340000));  // wait_frames
  c.callees.push_back(w::row_at(0x364AAC));  // load_battle_palette_display
  c.callees.push_back(w::row_at(0x36CBE2));  // load_formation_layer_target_palette
  c.hooks = animation_hooks(address, b, frames);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = static_cast<std::uint64_t>(frames) + 60;
  return c;
}

TEST(GlowAnimationsAgainstRom, EveryAnimation) {
  struct Case {
    std::uint32_t address;
    Battle battle;
    std::uint8_t target;
    int frames;  // events 32
  };
  const std::vector<Case> cases = {
      {0x376C80, {.palette = 2, .placement = 0xFF, .ds = 0x0123}, 2, 85},
      {0x376C80, {.palette = 10, .placement = 0x00, .bx = 0x00FF}, 9, 89},
      {0x377140, {.palette = 5, .placement = 0xFF}, 3, 91},
      {0x378270, {.palette = 9, .ds = 0x0321}, 1, 89},
      {0x379480, {.palette = 0, .placement = 0xFF}, 3, 89},
      {0x3796C0, {.palette = 4, .bx = 0x00FF}, 0, 89},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(registered_row(k.address).name) + ", palette byte " +
                 std::to_string(k.battle.palette));
    TAMROK_EXPECT_SAME_AS_ROM(glow_case(k.address, k.battle, k.target, k.frames));
  }
}

// Each placement on every kind of target, placing from random registers and taking away through
// RAM or the ROM window.
TEST(GlowAnimationsAgainstRom, PlacementsRandomly) {
  for (const std::uint32_t address : {0x376DFDu, 0x377239u, 0x3783E5u, 0x3795F5u, 0x379835u}) {
    SCOPED_TRACE(registered_row(address).name);
    DiffCase c = effect_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      if (d.chance(1, 3)) wsc.cpu.bx = static_cast<std::uint16_t>(wsc.cpu.bx | 0x00FF);
      wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000});
      wsc.ram[0xDBFF] = d.chance(1, 2) ? d.byte(0, 4) : d.byte();
      for (std::uint16_t at = 0xDCBB; at <= 0xDCBF; ++at) wsc.ram[at] = d.byte();
    });
  }
}

}  // namespace
}  // namespace tamrok::test
