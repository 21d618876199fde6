// The defense increase as the host sees it, in the glow world: its four groups through the
// pattern cycle and the anchors of each cycle, the spare anchor of a 0xFF pattern, its sounds and
// closing; and against its stand-ins (or the game's code with TAMROK_TEST_ROM): the animation,
// its prepare and its grid.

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
using glow_world::anchor_x;
using glow_world::anchor_y;
using glow_world::defense_pattern;

constexpr std::uint32_t kDefenseIncrease = 0x376ED0;

// RAM 0xDCFC and 0xDCEC at each event 32.
struct Cycle {
  std::uint8_t position, base;
};

TEST(DefenseIncrease, GroupsFollowThePatternAndAnchors) {
  World world({w::row_at(kDefenseIncrease)}, glow_world::image());
  std::vector<Cycle> cycles;
  const game::hooks::Subscription sub = world.rig.session().registry.subscribe(
      Event::frame_wait, [&cycles](game::Machine& m, const game::hooks::Args&) {
        cycles.push_back({m.rd8(0, 0xDCFC), m.rd8(0, 0xDCEC)});
      });
  const Battle b{.palette = 3, .item = 70, .ds = 0x0123};
  ASSERT_TRUE(world.play(kDefenseIncrease, b));
  const Recorder& r = world.recorder;
  EXPECT_EQ(world.vblanks, 115);
  ASSERT_EQ(r.frames.size(), 115u);
  ASSERT_EQ(r.ends.size(), 1u);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{2, 0x29}, {28, 0x29}, {56, 0x29}, {84, 0x29}}));

  for (int s = 0; s <= 56; ++s) {
    for (const int half : {0, 1}) {
      const std::size_t e = static_cast<std::size_t>(2 * s + half);
      const Frame& f = r.frames[e];
      SCOPED_TRACE("step " + std::to_string(s) + ", frame " + std::to_string(half));
      EXPECT_EQ(f.port06, 80);
      EXPECT_EQ(cycles[e].position, s % 14 + 1);
      EXPECT_EQ(cycles[e].base, 4 * (s / 14));
      for (int g = 0; g < 4; ++g) {
        const std::uint8_t p = defense_pattern(s % 14, g);
        const int k = p == 0xFF ? 16 : 4 * (s / 14) + g;
        const int first = 20 * g;
        const auto words = static_cast<std::uint16_t>(0x25C0 + 40 * p);
        EXPECT_EQ(f.sprite_word(first), tile_word(0xDD, words)) << "group " << g;
        EXPECT_EQ(f.sprite_word(first + 19), tile_word(0xDD, static_cast<std::uint16_t>(words + 38)))
            << "group " << g;
        EXPECT_EQ(f.y(first), anchor_y(k)) << "group " << g;
        EXPECT_EQ(f.x(first), anchor_x(k)) << "group " << g;
        EXPECT_EQ(f.x(first + 1), anchor_x(k) + 8) << "group " << g;
        EXPECT_EQ(f.y(first + 19), anchor_y(k) + 72) << "group " << g;
      }
    }
  }
  EXPECT_EQ(r.frames.front().y(80), filled(0xC000 + 4 * 80 + 2)) << "slot 80 is not written";

  // The closing: group 0 at the pair at 0x8000:0x448A, nothing shown.
  const Frame& closing = r.frames.back();
  EXPECT_EQ(closing.port06, 0);
  EXPECT_EQ(closing.y(0), anchor_y(21));
  EXPECT_EQ(closing.x(0), anchor_x(21));
  EXPECT_EQ(closing.y(20), r.frames[113].y(20));

  const emu::Wsc& wsc = world.wsc();
  EXPECT_EQ(world.rig.ram16(0x4000), window_word(0xDD, 0x22E0));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 22), window_word(0xDD, 0x22E0 + 32 * 22));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 0x80), window_word(0xDD, 0x2860));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * (0x80 + 22)), window_word(0xDD, 0x2860 + 32 * 22));
  EXPECT_EQ(world.rig.ram16(0xC580), window_word(0xDD, 0x2220 + 32 * 3));
  EXPECT_EQ(world.rig.ram16(0xC400), filled(0xC400) | filled(0xC401) << 8) << "no palette back";
  EXPECT_EQ(wsc.ports[0xC2], 0xDD);
  EXPECT_EQ(wsc.ram[0xDC19], 56);
  EXPECT_EQ(wsc.ram[0xDCFC], 1);
  EXPECT_EQ(wsc.ram[0xDCEC], 16);
  expect_caller_registers(wsc, b);
}

DiffCase defense_case(std::uint32_t address, const Battle& b) {
  DiffCase c = effect_case(address, b);
  c.rom = case_cartridge(glow_world::image());
  return c;
}

TEST(DefenseIncreaseAgainstRom, Animation) {
  for (const Battle& b : {Battle{.palette = 1, .ds = 0x0000}, Battle{.palette = 9, .bx = 0x00FF}}) {
    DiffCase c = defense_case(kDefenseIncrease, b);
    c.hooks = animation_hooks(kDefenseIncrease, b, 115);
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 160;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The prepare and the grid from random registers: any group (its slots wrap past 255) and
// pattern, any anchor of a table in RAM or in bank 0x38.
TEST(DefenseIncreaseAgainstRom, PrepareAndGridRandomly) {
  DiffCase prepare = defense_case(0x377020, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(prepare, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.es = d.word();
  });
  DiffCase grid = defense_case(0x3770CC, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(grid, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.ax = static_cast<std::uint16_t>(d.byte(0, 22) << 8 | d.byte(0, 12));
    wsc.cpu.ds = d.one_of<std::uint16_t>({0x0000, 0x8000});
    wsc.cpu.si = d.one_of<std::uint16_t>({0x4460, 0x4482, 0xD000});
  });
}

}  // namespace
}  // namespace tamrok::test
