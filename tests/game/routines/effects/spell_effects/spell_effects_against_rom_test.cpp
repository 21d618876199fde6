// The spell, ability and status animations against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), in the animation world: the system library's natives, the sound driver, the
// frame wait and the translated repeated shake serve both sides, so the comparison is of the
// routine alone. Every flag is compared but the placements' carry (see TargetGridRandomly).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/effect_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace effect_world;

struct Animation {
  std::uint32_t address;
  int frames;  // events 32
};
constexpr Animation kAnimations[] = {
    {0x378130, 57}, {0x3784B0, 29}, {0x3786A0, 65}, {0x3788B0, 49},  {0x378AA0, 127},
    {0x378CB0, 73}, {0x378EA0, 49}, {0x379090, 33}, {0x379280, 113}, {0x379AE0, 41},
    {0x375B40, 49}, {0x375D40, 65}, {0x376140, 55}, {0x376A80, 40},  {0x377440, 85},
    {0x377660, 81}, {0x377860, 49}};

// Every animation in two battles: two groups aimed at the second from RAM DS, and three aimed
// at the third with the caller's BL 0xFF and another DS; the palette bytes differ.
TEST(SpellEffectAnimationsAgainstRom, EveryAnimation) {
  for (const Animation& k : kAnimations) {
    const Battle a{.groups = 2, .target = 1, .palette = 1, .item = 58, .ds = 0x0000};
    const Battle b{.groups = 3, .target = 2, .palette = 7, .item = 60, .ds = 0x0321, .bx = 0x00FF};
    TAMROK_EXPECT_SAME_AS_ROM(animation_case(k.address, a, k.frames));
    TAMROK_EXPECT_SAME_AS_ROM(animation_case(k.address, b, k.frames));
  }
}

// Palette bytes past each table (the spell casting's 8, the beam rifle's 6, the glass sword's
// 1, a byte that wraps the offset) and the group counts out of range, from random registers.
TEST(SpellEffectAnimationsAgainstRom, RandomStates) {
  struct Case {
    std::uint32_t address;
    int frames;
    Battle battle;  // the palette byte and item, fixed: event 12 reports them
  };
  const std::vector<Case> cases = {
      {0x378130, 57, {.palette = 8, .item = 3}},
      {0x378130, 57, {.palette = 0xFF, .item = 4}},
      {0x379280, 113, {.palette = 6, .item = 5}},
      {0x377660, 81, {.palette = 1, .item = 6}},
      {0x377440, 85, {.palette = 0x81, .item = 7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(registered_row(k.address).name) + ", palette byte " +
                 std::to_string(k.battle.palette));
    DiffCase c = animation_case(k.address, k.battle, k.frames);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000, 0x0123});
      wsc.cpu.es = d.word();
      wsc.ram[0xD6D4] = d.byte(0, 4);
      wsc.ram[0xDC00] = d.byte(0, 5);
    });
  }
}

// --- Placements ---

void anchor(emu::Wsc& wsc, std::uint8_t fill) {
  for (std::uint16_t at = 0xDCBB; at <= 0xDCBF; ++at) wsc.ram[at] = fill;
}

TEST(SpellEffectGridsAgainstRom, SpellCastingPlacement) {
  struct Case {
    const char* what;
    std::uint16_t bx, ds, dx;
    std::uint8_t anchor;  // every anchor byte before the call
  };
  const std::vector<Case> cases = {
      {"placed, BL 0", 0x0000, 0x0000, 0x0800, 0x5A},
      {"placed, BL 0xFE", 0x34FE, 0x2000, 0x0800, 0x00},
      {"placed over a grid of 28 columns", 0x0001, 0x0000, 0x0800, 0x1C},
      {"taken away through the ROM window", 0x00FF, 0x2000, 0x0800, 0x06},
      {"taken away through RAM", 0x12FF, 0x0000, 0x1234, 0x06},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(0x378225, {.ds = k.ds, .bx = k.bx}, [k](emu::Wsc& wsc) {
      anchor(wsc, k.anchor);
      wsc.cpu.dx = k.dx;
    }));
  }
}

TEST(SpellEffectGridsAgainstRom, SpellCastingPlacementRandomly) {
  DiffCase c = effect_case(0x378225, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    if (d.chance(1, 3)) wsc.cpu.bx = static_cast<std::uint16_t>(wsc.cpu.bx | 0x00FF);
    wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000});
    anchor(wsc, d.byte());
  });
}

// Every target grid address of these animations, placing and taking away.
TEST(SpellEffectGridsAgainstRom, TargetGridAtEveryAddress) {
  for (const std::uint32_t address :
       {0x375C41u, 0x375E36u, 0x376245u, 0x376B78u, 0x377554u, 0x377761u, 0x377961u, 0x378595u,
        0x378785u, 0x378995u, 0x378BA4u, 0x378D95u, 0x378F85u, 0x379175u, 0x379381u, 0x379BBDu}) {
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(address, {.groups = 3, .target = 1, .bx = 0x1200}));
    TAMROK_EXPECT_SAME_AS_ROM(effect_case(address, {.groups = 2, .ds = 0x0000, .bx = 0x00FF}));
  }
}

// The placements leave the carry of the grid routines' inner steps, which their descriptions
// leave open (the harness's table declares it); every other flag is the grid's last step's.
TEST(SpellEffectGridsAgainstRom, TargetGridRandomly) {
  DiffCase c = effect_case(0x378BA4, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    if (d.chance(1, 4)) wsc.cpu.bx = static_cast<std::uint16_t>(wsc.cpu.bx | 0x00FF);
    wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x2000});
    wsc.ram[0xD6D4] = d.byte(0, 4);
    wsc.ram[0xDC00] = d.byte(0, 5);
  });
}

}  // namespace
}  // namespace tamrok::test
