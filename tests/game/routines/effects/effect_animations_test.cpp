// The effect animations as the host sees them, in the animation world: one table over every
// plain animation (the common frame and the configured sequences), the formation palette and
// directional transformation effects, the frame wait, the object shapes, and the ways out of an
// animation (a transfer of control, a new game generation).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/computed_flow.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;

struct Variant {
  Battle battle;
  std::uint16_t palette_source;  // the palette loaded into 0xC580, in the effect's bank
  std::uint8_t left;             // the grid's left X
};

struct Plain {
  const char* name;
  std::uint32_t address;
  std::uint8_t bank;
  int frames;  // events 32, as the animation's description states the length
  std::vector<Sound> sounds;
  std::uint16_t first_words;  // source of slot 0's word at step 0
  std::uint16_t last_words;   // source of slot 99's word at the last step
  std::uint8_t last_step;
  std::uint8_t end_sprites;  // port 0x06 after
  bool hidden_at_end;        // the closing's hide reaches the sprite table (DS is 0 there)
  Variant a, b;
  int vblanks = 0;  // frames in all where callees wait frames of their own (0: `frames`)
};

// Two enemy groups with target 0 put the grid at X 32; three with target 2 at X 136.
Battle two_groups(std::uint8_t palette) {
  return {.groups = 2, .target = 0, .palette = palette, .item = 59, .ds = 0x0000};
}
Battle three_groups(std::uint8_t palette) {
  return {.groups = 3, .target = 2, .palette = palette, .item = 200, .ds = 0x0123, .bx = 0x0001};
}

const std::vector<Plain>& plain_animations() {
  // clang-format off
  static const std::vector<Plain> table = {
      {"bow", 0x370770, 0xD7, 73,
       {{6, 38}, {12, 38}, {34, 18}, {42, 18}, {50, 18}, {58, 18}, {66, 18}},
       0x4520, 0x613E, 35, 100, false,
       {two_groups(1), 0x3660, 32}, {three_groups(3), 0x36A0, 136}},
      {"firearm", 0x3709A0, 0xD7, 61, {{4, 46}, {16, 46}}, 0x7020, 0x7BD6, 14, 100, true,
       {two_groups(1), 0x6160, 32}, {three_groups(3), 0x61A0, 136}},
      {"whip", 0x370BC0, 0xD7, 37, {{4, 49}}, 0x89A0, 0x90A6, 8, 100, false,
       {two_groups(1), 0x7C00, 32}, {three_groups(3), 0x7C40, 136}},
      {"hit sprite (row 0)", 0x370160, 0xD7, 33, {{12, 24}}, 0x0640, 0x0C7E, 7, 100, true,
       {two_groups(1), 0x0020, 32}, {three_groups(3), 0x0060, 136}},
      {"impact sprite (row 1)", 0x370360, 0xD7, 57, {{8, 18}, {24, 18}, {40, 18}}, 0x16C0,
       0x21AE, 13, 0, false,
       {two_groups(1), 0x0CA0, 32}, {three_groups(3), 0x0CE0, 136}},
      {"battle effect 3 (row 2)", 0x370570, 0xD7, 25, {{9, 24}}, 0x3000, 0x363E, 7, 100, false,
       {two_groups(1), 0x22A0, 32}, {three_groups(3), 0x22E0, 136}},
      {"battle effect 4 (row 3)", 0x371900, 0xDC, 37, {{4, 48}}, 0x0CE0, 0x13E6, 8, 100, false,
       {two_groups(1), 0x0020, 32}, {three_groups(3), 0x0060, 136}},
      {"battle effect 5 (row 4)", 0x371B00, 0xDC, 31, {{2, 49}}, 0x2950, 0x3506, 14, 100, false,
       {two_groups(1), 0x1410, 32}, {three_groups(3), 0x1450, 136}},
      {"battle effect 6 (row 5)", 0x372C80, 0xDA, 53, {{2, 55}}, 0x1C00, 0x304E, 25, 100, false,
       {two_groups(1), 0x0020, 32}, {three_groups(3), 0x0060, 136}},
      {"battle effect 7 (row 6)", 0x375F40, 0xDB, 58, {{3, 65}}, 0x6870, 0x7746, 18, 100, false,
       {two_groups(1), 0x4810, 32}, {three_groups(3), 0x4850, 136}},
      {"destructive ray", 0x371500, 0xDF, 85, {{3, 73}, {39, 73}}, 0x1600, 0x2BDE, 27, 100, false,
       {two_groups(1), 0x0020, 32}, {three_groups(3), 0x0060, 136}},
      {"lightsaber", 0x371700, 0xD9, 69, {{4, 47}, {32, 47}}, 0x1140, 0x1E86, 16, 100, false,
       {two_groups(1), 0x0020, 32}, {three_groups(3), 0x0060, 136}},
      {"chainsaw", 0x371D00, 0xD7, 111, {{10, 50}}, 0xC050, 0xD17E, 21, 0, false,
       {two_groups(1), 0xB030, 32}, {three_groups(3), 0xB070, 136}},
      {"spinning strike", 0x371F00, 0xD9, 53, {{4, 151}, {36, 51}}, 0x3B50, 0x4576, 12, 100,
       false, {two_groups(1), 0x1EB0, 32}, {three_groups(3), 0x1EF0, 136}, 61},
      {"automatic gun", 0x372110, 0xD9, 32, {{1, 52}}, 0x5540, 0x6D76, 30, 100, false,
       {two_groups(1), 0x45A0, 32}, {three_groups(3), 0x45E0, 136}},
      {"thrown rock", 0x372690, 0xD9, 56, {}, 0xB8E0, 0xBCC6, 4, 100, false,
       {two_groups(1), 0xB4E0, 32}, {three_groups(3), 0xB4E0, 136}},
      {"rock impact", 0x372870, 0xD9, 29, {{4, 77}}, 0xCF90, 0xD506, 6, 0, false,
       {two_groups(1), 0xBCD0, 32}, {three_groups(3), 0xBCD0, 136}, 45},
      {"life drain", 0x372A70, 0xD9, 79, {{3, 54}}, 0xE2B0, 0xF6FE, 25, 0, false,
       {two_groups(1), 0xD530, 32}, {three_groups(3), 0xD570, 136}},
      {"psychoblast", 0x372E80, 0xDA, 61, {{4, 72}}, 0x4550, 0x5106, 14, 100, false,
       {two_groups(1), 0x3070, 32}, {three_groups(3), 0x30B0, 136}},
      {"blizzard", 0x373370, 0xD8, 85, {{12, 58}}, 0x77F0, 0x8856, 20, 100, false,
       {two_groups(1), 0x5890, 32}, {three_groups(3), 0x58D0, 136}},
      {"innate lightning", 0x373570, 0xD8, 106, {{21, 33}, {42, 33}, {63, 33}}, 0xA1C0, 0xAD76,
       14, 100, false, {two_groups(1), 0x8880, 32}, {three_groups(3), 0x88C0, 136}},
      {"scripture opening", 0x373780, 0xDA, 41, {{5, 159}}, 0x6D10, 0x734E, 7, 100, false,
       {two_groups(1), 0x5110, 32}, {three_groups(3), 0x5110, 136}},
      {"scripture flash", 0x373970, 0xDA, 73, {}, 0x7EB0, 0x84EE, 7, 100, false,
       {two_groups(1), 0x7350, 32}, {three_groups(3), 0x7350, 136}},
  };
  // clang-format on
  return table;
}

std::uint16_t palette_word(const Frame& f, int index) {
  const int at = 0x180 + 2 * index;  // palette 12 at RAM 0xC580
  return static_cast<std::uint16_t>(f.palettes[at] | f.palettes[at + 1] << 8);
}

TEST(EffectAnimations, PlainAnimationsShowTheirStepsFrameByFrame) {
  for (const Plain& p : plain_animations()) {
    for (const Variant* v : {&p.a, &p.b}) {
      SCOPED_TRACE(std::string(p.name) + (v == &p.a ? ", two groups" : ", three groups"));
      // The palette upload of the screen shakes some animations call.
      World world({w::row_at(p.address), w::row_at(0x34078A)});
      ASSERT_TRUE(world.play(p.address, v->battle));
      const Recorder& r = world.recorder;
      emu::Wsc& wsc = world.wsc();
      EXPECT_EQ(world.vblanks, p.vblanks != 0 ? p.vblanks : p.frames);

      ASSERT_EQ(r.starts.size(), 1u);
      EXPECT_EQ(r.starts[0].a, static_cast<int>(p.address));
      EXPECT_EQ(r.starts[0].b, v->battle.palette);
      EXPECT_EQ(r.starts[0].c, v->battle.item);
      ASSERT_EQ(r.ends.size(), 1u);
      EXPECT_EQ(r.ends[0].a, static_cast<int>(p.address));
      EXPECT_EQ(r.ends[0].b, 0);
      ASSERT_EQ(static_cast<int>(r.frames.size()), p.frames);
      EXPECT_EQ(r.sounds, p.sounds);

      const Frame& first = r.frames.front();
      EXPECT_EQ(wsc.ports[0xC2], p.bank);
      EXPECT_EQ(palette_word(first, 0), window_word(p.bank, v->palette_source));
      EXPECT_EQ(palette_word(first, 15), window_word(p.bank, v->palette_source + 30));
      EXPECT_EQ(first.sprite_word(0), tile_word(p.bank, p.first_words));
      EXPECT_EQ(first.port05, 0);
      EXPECT_EQ(first.port06, 100);
      EXPECT_EQ(first.y(0), 0);
      EXPECT_EQ(first.x(0), v->left);
      EXPECT_EQ(first.y(99), 72);
      EXPECT_EQ(first.x(99), v->left + 72);
      const Frame& last_step = r.frames[r.frames.size() - 2];
      EXPECT_EQ(last_step.sprite_word(99), tile_word(p.bank, p.last_words));

      EXPECT_EQ(wsc.ram[0xC000 + 4 * 99] | wsc.ram[0xC001 + 4 * 99] << 8,
                tile_word(p.bank, p.last_words));
      if (p.hidden_at_end) {
        EXPECT_EQ(wsc.ram[0xC002], 144);
        EXPECT_EQ(wsc.ram[0xC003], 0);
        EXPECT_EQ(wsc.ram[0xC006], 0x00);  // DX = 0x0800: Y 0, X 8
        EXPECT_EQ(wsc.ram[0xC007], 0x08);
      } else {
        EXPECT_EQ(wsc.ram[0xC002], 0);
        EXPECT_EQ(wsc.ram[0xC003], v->left);
      }
      EXPECT_EQ(wsc.in8(0x06), p.end_sprites);
      EXPECT_EQ(wsc.ram[0xDC18], 0);
      EXPECT_EQ(wsc.ram[0xDC19], p.last_step);

      expect_caller_registers(wsc, v->battle);
    }
  }
}

// The screen shakes come between two steps, after the one's frames and before the other is
// drawn, with frames of their own and no event 32; the scroll ports end at the rest position.
TEST(EffectAnimations, ShakesBetweenSteps) {
  struct Case {
    const char* name;
    std::uint32_t address;
    std::uint16_t sprite_words;
    int frames_per_step;
    int step;  // the step drawn after the shakes
    int shake_frames;
  };
  for (const Case& k : {Case{"spinning strike", 0x371F00, 0x3B50, 4, 11, 8},
                        Case{"rock impact", 0x372870, 0xCF90, 4, 2, 16}}) {
    SCOPED_TRACE(k.name);
    World world({w::row_at(k.address), w::row_at(0x34078A)});
    FrameClock clock(world);
    ASSERT_TRUE(world.play(k.address, two_groups(0)));
    const auto& frames = world.recorder.frames;
    const std::size_t first = static_cast<std::size_t>(k.step * k.frames_per_step);
    for (std::size_t e = 1; e < clock.at.size(); ++e) {
      SCOPED_TRACE("event 32 number " + std::to_string(e));
      EXPECT_EQ(clock.gap(e), e == first ? 1 + k.shake_frames : 1);
    }
    for (std::size_t e = first; e < first + k.frames_per_step; ++e) {
      EXPECT_EQ(frames[e].sprite_word(0),
                tile_word(0xD9, static_cast<std::uint16_t>(k.sprite_words + 200 * k.step)));
    }
    const emu::Wsc& wsc = world.wsc();
    EXPECT_EQ(
        (std::array<int, 4>{wsc.ports[0x10], wsc.ports[0x11], wsc.ports[0x12], wsc.ports[0x13]}),
        (std::array<int, 4>{8, 0, 0, 4}));
  }
  SCOPED_TRACE("no shake elsewhere");
  World world({w::row_at(0x372690), w::row_at(0x34078A)});
  FrameClock clock(world);
  ASSERT_TRUE(world.play(0x372690, two_groups(0)));
  for (std::size_t e = 1; e < clock.at.size(); ++e) EXPECT_EQ(clock.gap(e), 1);
  EXPECT_EQ(world.wsc().ports[0x10], 0);
}

// The flame's two runs: sound 0x28 before step 0 alone; the second run's step 0 follows the
// first's last step with no frame between and no hide; its tiles load over the first's; the
// end sends the sprite table alone and waits no frame.
TEST(EffectAnimations, FlameTwoRuns) {
  World world({w::row_at(0x373090)});
  const Recorder& r = world.recorder;
  std::vector<std::size_t> frames_at_end;
  int vblanks_at_end = 0;
  const game::hooks::Subscription end = world.rig.session().registry.subscribe(
      Event::battle_animation_end, [&](game::Machine&, const game::hooks::Args&) {
        frames_at_end.push_back(r.frames.size());
        vblanks_at_end = world.rig.ram16(kVblankCount);
      });
  FrameClock clock(world);
  Battle b = three_groups(2);
  ASSERT_TRUE(world.play(0x373090, b));
  emu::Wsc& wsc = world.wsc();

  ASSERT_EQ(r.frames.size(), 172u);
  // Event 13 follows the wait of the 172nd event 32 with no frame between.
  EXPECT_EQ(frames_at_end, (std::vector<std::size_t>{172}));
  EXPECT_EQ(vblanks_at_end - clock.at.front(), 172);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{0, 0x28}}));
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].a, 0x373090);

  const Frame& first_last = r.frames[87];    // run 1, step 21
  const Frame& second_first = r.frames[88];  // run 2, step 0
  EXPECT_EQ(first_last.sprite_word(0), tile_word(0xD8, 0x1BA0 + 21 * 200));
  EXPECT_EQ(second_first.sprite_word(0), tile_word(0xD8, 0x4290));
  EXPECT_EQ(second_first.sprite_word(99), tile_word(0xD8, 0x4290 + 198));
  EXPECT_EQ(clock.gap(88), 1);
  for (const Frame* f : {&first_last, &second_first}) {
    EXPECT_EQ(f->port06, 100);
    EXPECT_EQ(f->x(0), 136);
    EXPECT_EQ(f->y(99), 72);
  }
  EXPECT_EQ(palette_word(first_last, 0), window_word(0xD8, 0x0000 + 32 * 2));
  EXPECT_EQ(palette_word(second_first, 0), window_word(0xD8, 0x2CD0 + 32 * 2));
  EXPECT_EQ(r.frames.back().sprite_word(99), tile_word(0xD8, 0x4290 + 27 * 200 + 198));

  // Tiles 0-172 are the second run's, 173-219 still the first's.
  EXPECT_EQ(world.rig.ram16(0x4000), window_word(0xD8, 0x2CF0));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 172), window_word(0xD8, 0x2CF0 + 32 * 172));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 173), window_word(0xD8, 0x0020 + 32 * 173));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 219), window_word(0xD8, 0x0020 + 32 * 219));

  // The last DMA was the sprite table's: its source 0x00C000, which the transfer has advanced
  // past its 512 bytes (after the palettes it would read 0x00C600).
  EXPECT_EQ((std::array<int, 3>{wsc.ports[0x40], wsc.ports[0x41], wsc.ports[0x42]}),
            (std::array<int, 3>{0x00, 0xC2, 0x00}));
  EXPECT_EQ(wsc.in8(0x06), 100);
  EXPECT_EQ(wsc.ram[0xC003], 136);
  EXPECT_EQ(wsc.ram[0xDC18], 0);
  EXPECT_EQ(wsc.ram[0xDC19], 27);
  EXPECT_EQ(wsc.cpu.ax, 0x1234);
  EXPECT_EQ(wsc.cpu.ds, b.ds);
  EXPECT_EQ(wsc.cpu.sp, 0x2000);
}

// The drain placement: the middle (X 72) whenever RAM 0xDD73 is 0xFF, the target grid's column
// otherwise; BL 0xFF hides whatever the placement byte.
TEST(EffectAnimations, DrainPlacement) {
  struct Case {
    std::uint8_t placement, groups, target, left;
  };
  std::vector<Case> cases = {{0, 3, 2, 136},    {0, 3, 0, 8},  {0, 2, 0, 32}, {0, 2, 1, 112},
                             {0, 2, 2, 112},    {0, 1, 0, 72}, {0, 0, 2, 72}, {0, 4, 1, 72},
                             {0xFE, 3, 2, 136}, {1, 2, 0, 32}};
  for (std::uint8_t groups = 0; groups <= 4; ++groups) {
    for (std::uint8_t target = 0; target <= 2; ++target)
      cases.push_back({0xFF, groups, target, 72});
  }
  GameRig rig(rom());
  rig.wsc().out8(0x60, 0x80);
  rig.wsc().cpu.ss = 0;
  rig.wsc().cpu.ds = 0x2000;
  game::Machine m = rig.machine();
  for (const Case& k : cases) {
    SCOPED_TRACE("placement " + std::to_string(k.placement) + ", " + std::to_string(k.groups) +
                 " groups, target " + std::to_string(k.target));
    rig.set_ram8(0xDD73, k.placement);
    rig.set_ram8(0xD6D4, k.groups);
    rig.set_ram8(0xDC00, k.target);
    m.regs->bx = 0x1200;
    game::position_life_drain_effect_core(m);
    EXPECT_EQ(rig.ram8(0xDCBB), 72);  // the last row's Y
    EXPECT_EQ(rig.ram8(0xDCBC), k.left);
    EXPECT_EQ(rig.ram8(0xC003), k.left);
    EXPECT_EQ(rig.ram8(0xC003 + 4 * 99), k.left + 72);
    EXPECT_EQ(m.regs->cx, 0x0A0A);
    if (k.placement == 0xFF) {
      EXPECT_EQ(m.al(), 0xFF);
    }

    m.regs->bx = 0x00FF;
    game::position_life_drain_effect_core(m);
    EXPECT_EQ(rig.ram8(0xDCBB), 144);
    EXPECT_EQ(rig.ram8(0xDCBC), 0);
    EXPECT_EQ(rig.ram8(0xC003), k.left);  // hidden through the ROM window: nothing written
  }
}

// Rows whose caller places: BL 0xFF leaves the slots where they were (the hide writes through
// the ROM window).
TEST(EffectAnimations, ConfiguredRowCalledToHidePlacesNoGrid) {
  World world({w::row_at(0x370570)});
  Battle b = two_groups(0);
  b.bx = 0x00FF;
  ASSERT_TRUE(world.play(0x370570, b));
  const Frame& first = world.recorder.frames.front();
  EXPECT_EQ(first.y(37), filled(0xC002 + 4 * 37));
  EXPECT_EQ(first.x(37), filled(0xC003 + 4 * 37));
  EXPECT_EQ(first.sprite_word(37), tile_word(0xD7, 0x3000 + 2 * 37));
}

// The formation palette effect: 76 frames with no sprites, the fade or the brightening at step
// 1, the tint by the palette byte at step 5 (sound 56) over the target group's palettes, every
// group's own palettes back at step 8 (groups 2, 1, 0 in turn).
TEST(EffectAnimations, FormationPaletteEffect) {
  struct Case {
    std::uint8_t palette;
    std::uint16_t block;  // the tint the palette byte chooses (0xE000)
  };
  for (const Case& k : {Case{3, kTintBlocks[1]}, Case{7, kTintBlocks[3]}, Case{6, kTintBlocks[2]},
                        Case{0, kTintBlocks[0]}}) {
    SCOPED_TRACE("palette byte " + std::to_string(k.palette));
    World world({w::row_at(0x377FC0)});
    Battle b = three_groups(k.palette);
    b.target = 1;
    ASSERT_TRUE(world.play_with(0x377FC0, b, portrait_records));
    const Recorder& r = world.recorder;
    emu::Wsc& wsc = world.wsc();
    ASSERT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.starts[0].a, 0x377FC0);
    ASSERT_EQ(r.ends.size(), 1u);
    ASSERT_EQ(r.frames.size(), 76u);
    for (const Frame& f : r.frames) EXPECT_EQ(f.port06, 0);
    EXPECT_EQ(r.sounds, (std::vector<Sound>{{46, 56}}));
    game::Machine m = world.rig.machine();
    const auto rom_byte = [&m](unsigned at) {
      return m.rd8(0xE000, static_cast<std::uint16_t>(at));
    };
    // Group 1's two palettes (5 and 6) tinted from the frame after the sound on.
    const Frame& tinted = r.frames[47];
    for (unsigned i = 0; i < 64; ++i) {
      EXPECT_EQ(tinted.palettes[5 * 32 + i], rom_byte(k.block + i)) << "tinted byte " << i;
    }
    // Step 8: group g's own palettes (0xE000:0x4000 + 0x100 g, variant g) into palette 4 + g,
    // group 1's second one over group 2's.
    std::vector<std::uint8_t> own(3 * 32);
    for (const int g : {2, 1, 0}) {
      const unsigned from = 0x4000 + 0x100 * g + 32 * g;
      for (unsigned i = 0; i < 32u * (1 + g % 2); ++i) own[32 * g + i] = rom_byte(from + i);
    }
    EXPECT_TRUE(std::equal(own.begin(), own.end(), wsc.ram.begin() + 0xC480))
        << "palettes 4-6 back from the groups' pictures";
    // The battle palettes back in the working set at step 5, whatever step 1 made of them.
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(world.rig.ram16(static_cast<std::uint16_t>(0xC400 + 2 * i)), 0x0100 + 3 * i) << i;
    }
    EXPECT_EQ(wsc.ram[0xD70D], 1);
    const bool faded = k.palette == 3;
    EXPECT_EQ(wsc.ram[0xC600] | wsc.ram[0xC601] << 8,
              faded ? formation_word(0x44D0) : filled(0xC600) | filled(0xC601) << 8);
    EXPECT_EQ(wsc.ram[0xDC19], 9);
    EXPECT_EQ(wsc.cpu.ds, b.ds);
    EXPECT_EQ(wsc.cpu.cx, 0x9ABC);
  }
}

// The transformation menu's two calls: the opening loads and shows steps 0-3 over member 2's
// panel, the closing goes on from step 3 to 6 and hides slots 0-27 through the caller's DS.
TEST(EffectAnimations, DirectionalTransformationOpensThenCloses) {
  World world({w::row_at(0x379900)});
  Battle b{.placement = 0, .member = 2};
  ASSERT_TRUE(world.play(0x379900, b));
  const Recorder& r = world.recorder;
  emu::Wsc& wsc = world.wsc();
  EXPECT_TRUE(r.starts.empty());
  EXPECT_TRUE(r.ends.empty());
  ASSERT_EQ(r.frames.size(), 25u);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{6, 61}}));
  const Frame& first = r.frames.front();
  EXPECT_EQ(first.port06, 36);
  EXPECT_EQ(first.y(8), 112);
  EXPECT_EQ(first.x(8), 112);
  EXPECT_EQ(first.y(35), 136);
  EXPECT_EQ(first.x(35), 160);
  EXPECT_EQ(first.sprite_word(8), tile_word(0xDE, 0xE710, 0x08C0));
  EXPECT_EQ(wsc.ram[0xC580] | wsc.ram[0xC581] << 8, window_word(0xDE, 0xDF70));
  EXPECT_EQ(wsc.in8(0x06), 36);
  EXPECT_EQ(wsc.ram[0xDC19], 3);

  b.placement = 0xFF;
  ASSERT_TRUE(world.play(0x379900, b, 200, false));
  ASSERT_EQ(r.frames.size(), 50u);
  EXPECT_EQ(r.sounds.size(), 1u);
  EXPECT_EQ(r.frames[25].sprite_word(8), tile_word(0xDE, 0xE710 + 3 * 56, 0x08C0));
  EXPECT_EQ(r.frames[48].sprite_word(35), tile_word(0xDE, 0xE710 + 6 * 56 + 54, 0x08C0));
  EXPECT_EQ(wsc.in8(0x06), 0);
  EXPECT_EQ(wsc.ram[0xDC19], 6);
  EXPECT_EQ(wsc.ram[0xC002], 144);  // slot 0: Y 144, X 0; slot 1: DX 0x08C0 as Y 0xC0, X 8
  EXPECT_EQ(wsc.ram[0xC006], 0xC0);
  EXPECT_EQ(wsc.ram[0xC007], 0x08);
  EXPECT_EQ(wsc.cpu.dx, 0xDEF0);
}

TEST(EffectAnimations, DirectionalTransformationPlacementAndClosingFromStepZero) {
  struct Case {
    const char* what;
    Battle battle;
    int frames;
    std::vector<Sound> sounds;
    std::uint8_t slot8_x;
    std::uint8_t end_step;
  };
  const std::vector<Case> cases = {
      {"member 4: X 0", {.placement = 0, .member = 4}, 25, {{6, 61}}, 0, 3},
      {"member 3", {.placement = 0, .member = 3}, 25, {{6, 61}}, 168, 3},
      {"both phases in one call", {.placement = 1, .member = 1}, 43, {{6, 61}}, 56, 6},
      {"a closing from step 0",
       {.placement = 0xFF, .member = 1, .counter = 0, .step = 0},
       43,
       {{6, 61}},
       0,
       6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World world({w::row_at(0x379900)});
    ASSERT_TRUE(world.play(0x379900, k.battle));
    ASSERT_EQ(static_cast<int>(world.recorder.frames.size()), k.frames);
    EXPECT_EQ(world.recorder.sounds, k.sounds);
    if (k.battle.placement != 0xFF) {
      EXPECT_EQ(world.recorder.frames[0].x(8), k.slot8_x);
    }
    EXPECT_EQ(world.wsc().ram[0xDC19], k.end_step);
  }
}

// --- The frame wait, on a fixture routine that runs it alone ---

constexpr std::uint32_t kWaitFixture = 0x37F000;
std::uint8_t g_target = 0;
bool g_zero = false;
void wait_fixture(game::Machine& m) {
  game::sequence_wait(m, g_target, g_zero);
  game::computed::far_return(m);
}

TEST(EffectAnimations, SequenceWaitCountsToItsTarget) {
  struct Case {
    std::uint8_t counter, target;
    bool zero;
    int frames;
  };
  for (const Case& k :
       {Case{0, 1, false, 2}, Case{0, 0, false, 1}, Case{0, 5, true, 6},
        Case{0x77, 0x75, false, 255}, Case{0x76, 0x75, true, 256}, Case{0x75, 0x75, false, 1}}) {
    SCOPED_TRACE("counter " + std::to_string(k.counter) + ", target " + std::to_string(k.target));
    g_target = k.target;
    g_zero = k.zero;
    World world({game::Routine{"wait_fixture", kWaitFixture, 0, wait_fixture, 0, 0, 1, 0, 0}});
    ASSERT_TRUE(world.play(kWaitFixture, {.ds = 0x0321, .counter = k.counter}, 300));
    EXPECT_EQ(static_cast<int>(world.recorder.frames.size()), k.frames);
    EXPECT_EQ(world.wsc().ram[0xDC18], k.target);
    EXPECT_EQ(world.wsc().cpu.ds, k.zero ? 0 : 0x0321);
    EXPECT_EQ(world.wsc().cpu.ax, k.zero ? k.target : 0x1200 | k.target);
  }
}

// --- The ways out ---

// A frame like the bow's whose extra work at step 2 sends execution elsewhere (as the game's
// restart jump does): to the driver's JMP $ at 0x6000:0xF009.
bool transfer_at_step_2(game::Machine& m, const game::EffectFrame&) {
  if (m.rd8(0, game::kStepNumber) != 2) return true;
  m.regs->cs = 0x6000;
  m.regs->ip = 0xF009;
  return false;
}
constexpr std::uint32_t kTransferFixture = 0x37F100;
void transfer_fixture(game::Machine& m) {
  game::EffectFrame frame{};
  frame.address = static_cast<int>(kTransferFixture);
  frame.bank = 0xD7;
  frame.tile_count = 4;
  frame.tile_source = 0x3740;
  frame.palette_table = 0x3640;
  frame.palette_count = 1;
  frame.position = game::target_grid_core;
  frame.sprite_words = 0x4520;
  frame.sprite_count = 100;
  frame.wait_target = 1;
  frame.last_step = 5;
  frame.end_sprite_count = 100;
  game::play_effect_frame(m, frame, transfer_at_step_2);
  if (m.regs->cs == game::kEffectSegment) game::computed::far_return(m);
}

TEST(EffectAnimations, TransferOfControlEndsTheAnimationAtOnce) {
  World world(
      {game::Routine{"transfer_fixture", kTransferFixture, 0, transfer_fixture, 0, 0, 1, 0, 0}});
  world.enter(kTransferFixture, {});
  world.rig.run_frames(12);
  const Recorder& r = world.recorder;
  EXPECT_EQ(r.starts.size(), 1u);
  ASSERT_EQ(r.ends.size(), 1u);
  EXPECT_EQ(r.ends[0].a, static_cast<int>(kTransferFixture));
  EXPECT_EQ(r.frames.size(), 4u);  // steps 0 and 1, two frames each; nothing after the exit
  EXPECT_EQ(world.rig.ram8(kDone), 0);
  EXPECT_EQ(world.wsc().cpu.cs, 0x6000);
  EXPECT_EQ(world.wsc().cpu.ip, 0xF009);
  // The far call's return address and the 22 bytes pushed (PUSHA, DS, ES, SS) stay.
  EXPECT_EQ(world.wsc().cpu.sp, 0x2000 - 4 - 22);
  EXPECT_EQ(world.rig.ram16(0x2000 - 4 - 22), 0);      // SS pushed last
  EXPECT_EQ(world.rig.ram16(0x2000 - 4 - 2), 0x1234);  // AX pushed first
}

TEST(EffectAnimations, NewGenerationMidWaitEndsTheAnimationOnce) {
  World world({w::row_at(0x370770)});
  world.enter(0x370770, {});
  world.rig.run_frames(5);
  ASSERT_GE(world.recorder.frames.size(), 3u);
  ASSERT_TRUE(world.recorder.ends.empty());
  world.rig.session().new_generation();
  ASSERT_EQ(world.recorder.ends.size(), 1u);
  EXPECT_EQ(world.recorder.ends[0].a, 0x370770);
  EXPECT_EQ(world.recorder.ends[0].b, 0);
}

// --- The object shapes ---

TEST(EffectAnimations, ObjectShapes) {
  GameRig rig(rom());
  rig.wsc().out8(0x60, 0x80);  // colour mode: RAM above 16 KiB
  rig.wsc().out8(0xC2, 0xD7);
  rig.wsc().cpu.ss = 0;
  game::Machine m = rig.machine();

  m.regs->ax = 0x0102;  // object 2, frame 1
  m.regs->cx = 0x4444;
  game::object_sprites_core(m, {.table = 0x9190, .sprites = 4});
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("slot " + std::to_string(8 + k));
    EXPECT_EQ(rig.ram16(static_cast<std::uint16_t>(0xC000 + 4 * (8 + k))),
              tile_word(0xD7, 0x9190 + 8 + 2 * k));
  }
  EXPECT_EQ(rig.ram16(0xC000 + 4 * 12), 0);  // slot 12 untouched
  EXPECT_EQ(m.regs->cx, 0x4444);

  m.regs->ax = 0x0503;  // object 3 at point 5
  m.regs->ds = 0;
  m.regs->si = 0xE000;
  for (int i = 0; i < 12; ++i) rig.set_ram8(static_cast<std::uint16_t>(0xE000 + i), 10 + i);
  game::object_grid_core(m, {.columns = 2, .rows = 2, .adjust = nullptr});
  EXPECT_EQ(rig.ram8(0xDCBF), 12);
  EXPECT_EQ(rig.ram8(0xC002 + 4 * 12), 20);  // Y from DS:SI + 10
  EXPECT_EQ(rig.ram8(0xC003 + 4 * 12), 21);  // X from DS:SI + 11
  EXPECT_EQ(rig.ram8(0xC003 + 4 * 13), 29);
  EXPECT_EQ(rig.ram8(0xC002 + 4 * 14), 28);
  EXPECT_EQ(m.regs->cx, 0x4444);
}

}  // namespace
}  // namespace tamrok::test
