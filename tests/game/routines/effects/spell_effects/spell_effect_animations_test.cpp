// The spell, ability and status animations as the host sees them, in the animation world: one
// table over the seventeen (their lengths, sounds, palettes, tiles, step words and end counts),
// the revenge sword's shakes between steps, and the placements: the spell casting glow's fixed
// grid and the target grid at each of these animations' addresses.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/effects/spell_effects/placement.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;

struct Palette {
  std::uint8_t byte;     // RAM 0xDC12 before the call
  std::uint16_t source;  // what palette 12 is loaded from, in the animation's bank
};

struct Row {
  const char* name;
  std::uint32_t address;
  std::uint8_t bank;
  std::uint16_t tiles;  // tile 0's source
  int tile_count;
  int frames;  // events 32
  std::vector<Sound> sounds;
  std::uint16_t first_words;  // slot 0's source at step 0
  std::uint16_t last_words;   // slot 0's source at the last step
  std::uint8_t last_step;
  std::uint8_t end_sprites;  // port 0x06 at the closing frame and after
  std::vector<Palette> palettes;
  int sprites = 100;
  int shake_frames = 0;  // frames the battle screen shakes between steps
};

const std::vector<Row>& rows() {
  // clang-format off
  static const std::vector<Row> table = {
      {"spell casting", 0x378130, 0xD8, 0xEA90, 108, 57, {{7, 0x4E}}, 0xF810, 0xF90C, 7, 0,
       {{0, 0xE990}, {7, 0xEA70}, {8, 0xEA90}}, 18},
      {"cloud spell opening", 0x3784B0, 0xDE, 0x1570, 242, 29, {{4, 0x5B}}, 0x33B0, 0x3860, 6, 0,
       {{5, 0x1550}}},
      {"cloud spell flash", 0x3786A0, 0xDE, 0x3950, 52, 65, {{4, 0x5C}}, 0x3FD0, 0x4B88, 15, 0,
       {{3, 0x3930}}},
      {"thunder spell opening", 0x3788B0, 0xDE, 0x4C70, 142, 49, {{4, 0x95}}, 0x5E30, 0x66C8, 11,
       100, {{1, 0x4C50}}},
      {"thunder spell flash", 0x378AA0, 0xDF, 0x2C00, 218, 127, {{3, 0x21}}, 0x4740, 0x6748, 41,
       100, {{2, 0x2BE0}}},
      {"cold breath", 0x378CB0, 0xDF, 0x6830, 228, 73, {{3, 0x95}}, 0x84B0, 0x96A8, 23, 100,
       {{4, 0x6810}}},
      {"fire spell opening", 0x378EA0, 0xDE, 0x7750, 82, 49, {{4, 0x5B}}, 0x8190, 0x8A28, 11, 0,
       {{6, 0x7730}}},
      {"fire spell flash", 0x379090, 0xDE, 0x8B10, 255, 33, {{4, 0x57}}, 0xAAF0, 0xB068, 7, 100,
       {{7, 0x8AF0}}},
      {"beam rifle", 0x379280, 0xDF, 0x9830, 147, 113, {{4, 0x31}}, 0xAA90, 0xBFA8, 27, 100,
       {{3, 0x97D0}, {6, 0x9830}}},
      {"scripture closing", 0x379AE0, 0xDA, 0xD570, 208, 41, {}, 0xEF70, 0xF4E8, 7, 100,
       {{1, 0xD550}}},
      {"entangle", 0x375B40, 0xDA, 0xB5F0, 201, 49, {{6, 0x3F}}, 0xCF10, 0xD488, 7, 100,
       {{7, 0xB590}}},
      {"web", 0x375D40, 0xDB, 0x21F0, 204, 65, {{32, 0x40}}, 0x3B70, 0x4728, 15, 100,
       {{0, 0x21D0}}},
      {"liquid jet", 0x376140, 0xDB, 0x7850, 254, 55, {{3, 0x42}, {30, 0x42}}, 0x9810, 0xA558, 17,
       100, {{2, 0x7790}}},
      {"death", 0x376A80, 0xDB, 0xA7A0, 157, 40, {{3, 0x5B}}, 0xBB40, 0xC4A0, 12, 100,
       {{4, 0xA6A0}}},
      {"revenge sword", 0x377440, 0xD8, 0xC7C0, 133, 85, {{8, 0x45}, {48, 0x45}}, 0xD860, 0xE800,
       20, 100, {{0, 0xC7A0}}, 100, 16},
      {"glass sword shatter", 0x377660, 0xDB, 0xC590, 118, 81, {{5, 0x46}}, 0xD450, 0xE008, 15,
       100, {{1, 0xC590}}},
      {"decisive slash", 0x377860, 0xDB, 0xE210, 112, 49, {{4, 0x47}}, 0xF010, 0xF8A8, 11, 100,
       {{7, 0xE1B0}}},
  };
  // clang-format on
  return table;
}

std::uint16_t palette_word(const Frame& f, int index) {
  const int at = 0x180 + 2 * index;  // palette 12 at RAM 0xC580
  return static_cast<std::uint16_t>(f.palettes[at] | f.palettes[at + 1] << 8);
}

// The grid's top-left corner and its size: the spell casting glow's is fixed, the others lie
// over the target group (two groups with target 0 at X 32, three with target 2 at X 136).
struct Grid {
  std::uint8_t left, top;
  int columns, rows;
};

TEST(SpellEffectAnimations, ShowTheirStepsFrameByFrame) {
  int run = 0;
  for (const Row& p : rows()) {
    for (const Palette& palette : p.palettes) {
      SCOPED_TRACE(std::string(p.name) + ", palette byte " + std::to_string(palette.byte));
      const bool three = run++ % 2 == 1;
      Battle b = three ? Battle{.groups = 3, .target = 2, .item = 200, .ds = 0x0123, .bx = 0x00FF}
                       : Battle{.groups = 2, .target = 0, .item = 59, .ds = 0x0000};
      b.palette = palette.byte;
      const Grid grid = p.sprites == 18
                            ? Grid{0x58, 0x38, 6, 3}
                            : Grid{static_cast<std::uint8_t>(three ? 136 : 32), 0, 10, 10};
      // The palette upload of the screen shake the revenge sword calls.
      World world({w::row_at(p.address), w::row_at(0x34078A)});
      ASSERT_TRUE(world.play(p.address, b));
      const Recorder& r = world.recorder;
      emu::Wsc& wsc = world.wsc();
      EXPECT_EQ(world.vblanks, p.frames + p.shake_frames);

      ASSERT_EQ(r.starts.size(), 1u);
      EXPECT_EQ(r.starts[0].a, static_cast<int>(p.address));
      EXPECT_EQ(r.starts[0].b, palette.byte);
      EXPECT_EQ(r.starts[0].c, b.item);
      ASSERT_EQ(r.ends.size(), 1u);
      EXPECT_EQ(r.ends[0].a, static_cast<int>(p.address));
      EXPECT_EQ(r.ends[0].b, 0);
      ASSERT_EQ(static_cast<int>(r.frames.size()), p.frames);
      EXPECT_EQ(r.sounds, p.sounds);

      const int last_slot = p.sprites - 1;
      const auto last_words = static_cast<std::uint16_t>(p.last_words + 2 * last_slot);
      const Frame& first = r.frames.front();
      EXPECT_EQ(palette_word(first, 0), window_word(p.bank, palette.source));
      EXPECT_EQ(palette_word(first, 15), window_word(p.bank, palette.source + 30));
      EXPECT_EQ(first.sprite_word(0), tile_word(p.bank, p.first_words));
      EXPECT_EQ(first.sprite_word(last_slot),
                tile_word(p.bank, static_cast<std::uint16_t>(p.first_words + 2 * last_slot)));
      EXPECT_EQ(first.x(0), grid.left);
      EXPECT_EQ(first.y(0), grid.top);
      EXPECT_EQ(first.x(last_slot), grid.left + 8 * (grid.columns - 1));
      EXPECT_EQ(first.y(last_slot), grid.top + 8 * (grid.rows - 1));
      // The slot past the grid is neither written nor shown.
      EXPECT_EQ(first.sprite_word(p.sprites),
                filled(0xC000 + 4 * p.sprites) | filled(0xC001 + 4 * p.sprites) << 8);
      EXPECT_EQ(first.y(p.sprites), filled(static_cast<std::uint16_t>(0xC002 + 4 * p.sprites)));
      for (std::size_t f = 0; f + 1 < r.frames.size(); ++f) {
        EXPECT_EQ(r.frames[f].port05, 0) << "event 32 number " << f;
        EXPECT_EQ(r.frames[f].port06, p.sprites) << "event 32 number " << f;
      }

      // The closing frame: the take-away writes through the ROM window, so the last step's
      // picture stays in the table, shown or not by the end count.
      const Frame& last_step = r.frames[r.frames.size() - 2];
      const Frame& closing = r.frames.back();
      EXPECT_EQ(last_step.sprite_word(0), tile_word(p.bank, p.last_words));
      EXPECT_EQ(last_step.sprite_word(last_slot), tile_word(p.bank, last_words));
      EXPECT_EQ(closing.sprites, last_step.sprites);
      EXPECT_EQ(closing.port06, p.end_sprites);
      EXPECT_EQ(wsc.ram[0xDCBB], 0x90);
      EXPECT_EQ(wsc.ram[0xDCBE], p.sprites == 100 ? 10 : 28);

      const auto tile = [&](int n) {
        return world.rig.ram16(static_cast<std::uint16_t>(0x4000 + 32 * n));
      };
      EXPECT_EQ(tile(0), window_word(p.bank, p.tiles));
      EXPECT_EQ(tile(p.tile_count - 1),
                window_word(p.bank, static_cast<std::uint16_t>(p.tiles + 32 * (p.tile_count - 1))));
      EXPECT_NE(tile(p.tile_count),
                window_word(p.bank, static_cast<std::uint16_t>(p.tiles + 32 * p.tile_count)));

      EXPECT_EQ(wsc.ports[0xC2], p.bank);
      EXPECT_EQ(wsc.in8(0x06), p.end_sprites);
      EXPECT_EQ(wsc.ram[0xDC18], 0);
      EXPECT_EQ(wsc.ram[0xDC19], p.last_step);
      expect_caller_registers(wsc, b);
    }
  }
}

// The revenge sword shakes the screen before steps 7 and 16 are drawn: eight frames each with no
// event 32, and each of those steps is still shown for its four frames.
TEST(SpellEffectAnimations, RevengeSwordShakesBeforeSteps7And16) {
  World world({w::row_at(0x377440), w::row_at(0x34078A)});
  FrameClock clock(world);
  ASSERT_TRUE(world.play(0x377440, {.groups = 1}));
  const auto& frames = world.recorder.frames;
  ASSERT_EQ(frames.size(), 85u);
  EXPECT_EQ(world.vblanks, 101);
  for (std::size_t e = 1; e < clock.at.size(); ++e) {
    SCOPED_TRACE("event 32 number " + std::to_string(e));
    EXPECT_EQ(clock.gap(e), e == 28 || e == 64 ? 9 : 1);
  }
  for (const int step : {6, 7, 15, 16}) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(frames[static_cast<std::size_t>(4 * step + k)].sprite_word(0),
                tile_word(0xD8, static_cast<std::uint16_t>(0xD860 + 200 * step)))
          << "step " << step << ", frame " << k;
    }
  }
  // The shake's scroll steps end at its rest position.
  const emu::Wsc& wsc = world.wsc();
  EXPECT_EQ(wsc.ports[0x10], 8);
  EXPECT_EQ(wsc.ports[0x13], 4);
}

// --- Placements ---

TEST(SpellEffectPlacements, SpellCastingGrid) {
  Placement p;
  p.m.regs->bx = 0x12FE;  // only 0xFF takes the grid away
  p.m.regs->dx = 0x0800;
  p.near_call(w::row_at(0x378225).native);
  struct Slot {
    int slot;
    std::uint8_t x, y;
  };
  for (const Slot& s :
       {Slot{0, 0x58, 0x38}, Slot{5, 0x80, 0x38}, Slot{6, 0x58, 0x40}, Slot{17, 0x80, 0x48}}) {
    EXPECT_EQ(p.x(s.slot), s.x) << "slot " << s.slot;
    EXPECT_EQ(p.y(s.slot), s.y) << "slot " << s.slot;
  }
  EXPECT_TRUE(p.untouched(18));
  EXPECT_EQ(p.rig.ram8(0xDCBB), 0x48);
  EXPECT_EQ(p.rig.ram8(0xDCBC), 0x58);
  EXPECT_EQ(p.rig.ram8(0xDCBD), 0x80);
  EXPECT_EQ(p.rig.ram8(0xDCBE), 6);
  EXPECT_EQ(p.m.regs->cx, 0x0306);

  // Taken away through the ROM window: nothing written, the 28 columns left in RAM.
  p.m.regs->bx = 0x00FF;
  p.m.regs->ds = 0x2000;
  p.near_call(game::position_spell_casting_effect);
  EXPECT_EQ(p.x(0), 0x58);
  EXPECT_EQ(p.y(17), 0x48);
  EXPECT_EQ(p.rig.ram8(0xDCBB), 0x90);
  EXPECT_EQ(p.rig.ram8(0xDCBC), 0);
  EXPECT_EQ(p.rig.ram8(0xDCBD), 0);
  EXPECT_EQ(p.rig.ram8(0xDCBE), 0x1C);

  // Through RAM the take-away reaches 3 rows of 28: each row's first slot below the screen, the
  // others at DX (Y DL, X DH).
  p.m.regs->ds = 0;
  p.near_call(game::position_spell_casting_effect);
  for (const int slot : {0, 28, 56}) {
    EXPECT_EQ(p.y(slot), 0x90) << "slot " << slot;
    EXPECT_EQ(p.x(slot), 0) << "slot " << slot;
  }
  for (const int slot : {1, 27, 83}) {
    EXPECT_EQ(p.y(slot), 0x00) << "slot " << slot;
    EXPECT_EQ(p.x(slot), 0x08) << "slot " << slot;
  }
  EXPECT_TRUE(p.untouched(84));
  EXPECT_EQ(p.m.regs->cx, 0);
}

constexpr std::uint32_t kTargetGrids[] = {
    0x375C41, 0x375E36, 0x376245, 0x376B78, 0x377554, 0x377761, 0x377961, 0x378595,
    0x378785, 0x378995, 0x378BA4, 0x378D95, 0x378F85, 0x379175, 0x379381, 0x379BBD};

// Each address places the 10 x 10 grid at the left X of its group count and target, and takes it
// away below the screen through DS.
TEST(SpellEffectPlacements, TargetGridAtEachAddress) {
  // Left X by group count 0-4 (rows) and target group 0-5 (columns).
  constexpr std::uint8_t kLeft[5][6] = {{72, 72, 72, 72, 72, 72},
                                        {72, 72, 72, 72, 72, 72},
                                        {32, 112, 112, 112, 112, 112},
                                        {8, 72, 136, 136, 136, 136},
                                        {72, 72, 72, 72, 72, 72}};
  for (const std::uint32_t address : kTargetGrids) {
    const game::Routine row = w::row_at(address);
    SCOPED_TRACE(row.name);
    const game::NativeFunction native = row.native;
    ASSERT_NE(native, nullptr);
    Placement p;
    for (std::uint8_t groups = 0; groups <= 4; ++groups) {
      for (std::uint8_t target = 0; target <= 5; ++target) {
        SCOPED_TRACE(std::to_string(groups) + " groups, target " + std::to_string(target));
        p.rig.set_ram8(0xD6D4, groups);
        p.rig.set_ram8(0xDC00, target);
        p.m.regs->bx = 0x0000;
        p.near_call(native);
        const std::uint8_t left = kLeft[groups][target];
        EXPECT_EQ(p.x(0), left);
        EXPECT_EQ(p.y(0), 0);
        EXPECT_EQ(p.x(99), left + 72);
        EXPECT_EQ(p.y(99), 72);
        EXPECT_EQ(p.rig.ram8(0xDCBC), left);
        EXPECT_EQ(p.m.al(), groups == 2 || groups == 3 ? target : groups);
        EXPECT_EQ(p.m.regs->cx, 0x0A0A);
      }
    }
    p.m.regs->bx = 0x00FF;
    p.m.regs->dx = 0x0800;
    p.m.regs->ds = 0x2000;
    p.near_call(native);
    EXPECT_EQ(p.x(0), 72);  // the last placing call's, untouched
    EXPECT_EQ(p.rig.ram8(0xDCBB), 0x90);
    EXPECT_EQ(p.rig.ram8(0xDCBE), 10);
    p.m.regs->ds = 0;
    p.near_call(native);
    EXPECT_EQ(p.y(0), 0x90);
    EXPECT_EQ(p.x(0), 0);
    EXPECT_EQ(p.y(99), 0x00);
    EXPECT_EQ(p.x(99), 0x08);
    EXPECT_TRUE(p.untouched(100));
  }
}

}  // namespace
}  // namespace tamrok::test
