// The sprite groups and grids of the riddle, the hypnotic gaze, telekinesis and the curse eye
// called alone, the song's placement, and the riddle and the song played in the animation world.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/placement.h"
#include "game/routines/effects/spell_effects/riddle_world.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace rw = riddle_world;

// --- Prepare ---

struct Prepare {
  // Key into the routine table: row_at turns it into both the native function to call and the name
  // printed in a failure trace.
  std::uint32_t address;
  std::uint16_t base;
  // Tile words copied per call. Each word is two bytes, so consecutive pictures lie 2 * sprites
  // bytes apart: 32 for a 4 x 4 group, 200 for a 10 x 10 picture, 18 for a 3 x 3 group.
  int sprites;
  // AH picks the picture to copy and AL the group of sprites that receives it.
  std::uint8_t ah, al;
  int first;  // sprite written first
};
// In these rows the first sprite is AL times 16, 10 or 9, kept to one byte. With nine sprites and
// AL 8 it is 72. AH 255 on base 0xC660 gives 0xC660 + 51000, which is 0x8D98 in 16 bits.
constexpr Prepare kPrepares[] = {
    {0x374FE7, 0x1E30, 16, 0, 0, 0},     // the base itself, sprites 0-15
    {0x37559C, 0x2190, 16, 1, 16, 0},    // 16 x 16 wraps to sprite 0
    {0x376940, 0xD610, 16, 3, 2, 32},    //
    {0x3751D9, 0x9C00, 100, 2, 1, 10},   // pictures step by 10 sprites
    {0x375817, 0xA7D0, 100, 0, 0, 0},    //
    {0x3766D8, 0xC660, 100, 255, 0, 0},  // 200 x 255 wraps within the window
    {0x3753FD, 0xA310, 9, 4, 8, 72},     //
};

TEST(SpriteGroups, PrepareWritesTheGroupsTileWords) {
  constexpr std::uint8_t kBank = 0xDB;
  for (const Prepare& k : kPrepares) {
    SCOPED_TRACE(std::string(w::row_at(k.address).name) + " AH " + std::to_string(k.ah) + " AL " +
                 std::to_string(k.al));
    Placement p;
    // The expected words below are read through this same bank, so the port has to be set before
    // the call.
    p.rig.wsc().out8(0xC2, kBank);
    p.m.regs->ax = static_cast<std::uint16_t>(k.ah << 8 | k.al);
    // Distinct values let the checks at the end tell a preserved register from a swapped one. ES
    // starts away from 0x2000 because the routine is expected to leave the ROM window's segment
    // there.
    p.m.regs->bx = 0x1111, p.m.regs->cx = 0x2222, p.m.regs->dx = 0x3333;
    p.m.regs->si = 0x4444, p.m.regs->di = 0x5555, p.m.regs->es = 0x0040;
    p.near_call(w::row_at(k.address).native);
    const auto source = static_cast<std::uint16_t>(k.base + 2 * k.sprites * k.ah);
    std::uint16_t last = 0;
    for (int i = 0; i < k.sprites; ++i) {
      last = tile_word(kBank, static_cast<std::uint16_t>(source + 2 * i));
      // A sprite entry is four bytes: the tile word first, then Y and X. The prepare step may
      // write only the first half, since the position step owns the other.
      ASSERT_EQ(p.rig.ram16(static_cast<std::uint16_t>(0xC000 + 4 * (k.first + i))), last)
          << "sprite " << k.first + i;
      EXPECT_TRUE(p.untouched(k.first + i));  // Y and X left alone
    }
    // The entry just before the group must still hold its fill, which catches a start that is one
    // sprite too low. Sprite 0 has no predecessor in the table.
    if (k.first > 0) {
      EXPECT_EQ(p.rig.ram16(static_cast<std::uint16_t>(0xC000 + 4 * (k.first - 1))),
                filled(static_cast<std::uint16_t>(0xC000 + 4 * (k.first - 1))) |
                    filled(static_cast<std::uint16_t>(0xC001 + 4 * (k.first - 1))) << 8);
    }
    // AX is the one general register that changes: it comes back with the last tile word copied.
    EXPECT_EQ(p.m.regs->ax, last);
    EXPECT_EQ(p.m.regs->es, 0x2000);
    EXPECT_EQ(p.m.regs->bx, 0x1111);
    EXPECT_EQ(p.m.regs->cx, 0x2222);
    EXPECT_EQ(p.m.regs->dx, 0x3333);
    EXPECT_EQ(p.m.regs->si, 0x4444);
    EXPECT_EQ(p.m.regs->di, 0x5555);
  }
}

// --- Grids ---

// The anchor table the grid tests read, in RAM: pair n is {0x40 + n, 0x20 + 3n}.
constexpr std::uint16_t kPairs = 0x3000;
// Y rises by 1 per pair and X by 3, so reading the wrong pair, or its two bytes in the wrong
// order, changes the expected position.
constexpr std::uint8_t pair_y(int n) {
  return static_cast<std::uint8_t>(0x40 + n);
}
constexpr std::uint8_t pair_x(int n) {
  return static_cast<std::uint8_t>(0x20 + 3 * n);
}

struct Grid {
  std::uint32_t address;
  std::uint8_t ah, al;
  std::uint8_t groups, target;
  int pair;           // read
  int first;          // 0xDCBF
  int rows, columns;  //
  // Added to the X read, modulo 256. Pair 0 has X 0x20, so a shift of -40 gives 0xF8.
  int shift;          // of the X read
  // Equals the pair number in each row below. The product grids replace AH with the high byte of
  // AL * 10: for AL 26 the product is 260, so AH becomes 1 and the first sprite is 4.
  std::uint8_t ah_after;
};
constexpr Grid kGrids[] = {
    {0x375041, 5, 1, 3, 0, 5, 16, 4, 4, 0, 5},      // SI + 10, sprites 16-31, copy
    {0x3755F6, 0, 2, 2, 0, 0, 32, 4, 4, -40, 0},    // shifted toward group 0 of two
    {0x376998, 2, 3, 3, 2, 2, 48, 4, 4, 64, 2},     // toward group 2 of three
    {0x375232, 7, 1, 1, 0, 0, 10, 10, 10, 0, 0},    // AH ignored: sprites 10-109
    {0x375232, 3, 26, 1, 0, 1, 4, 10, 10, 0, 1},    // 260: pair 1, sprite 4
    {0x376731, 9, 25, 3, 1, 0, 250, 10, 10, 0, 0},  // 250: pair 0
    {0x375870, 2, 1, 2, 1, 2, 10, 10, 10, 40, 2},   // AH kept, shifted right
    {0x375455, 9, 8, 2, 0, 9, 72, 3, 3, 0, 9},      // no adjustment
};

TEST(SpriteGroups, GridReadsItsPairAndLaysOutTheGroup) {
  for (const Grid& k : kGrids) {
    SCOPED_TRACE(std::string(w::row_at(k.address).name) + " AH " + std::to_string(k.ah) + " AL " +
                 std::to_string(k.al));
    Placement p;
    // Twelve pairs are written although the highest one used is 9, so a small overstep still reads
    // a known, different value.
    for (int n = 0; n < 12; ++n) {
      p.rig.set_ram8(static_cast<std::uint16_t>(kPairs + 2 * n), pair_y(n));
      p.rig.set_ram8(static_cast<std::uint16_t>(kPairs + 2 * n + 1), pair_x(n));
    }
    p.rig.set_ram8(0xD6D4, k.groups);
    p.rig.set_ram8(0xDC00, k.target);
    // Segment 0 makes SI address the pairs just written to RAM.
    p.m.regs->ds = 0;
    p.m.regs->si = kPairs;
    p.m.regs->ax = static_cast<std::uint16_t>(k.ah << 8 | k.al);
    p.m.regs->bx = 0x1111, p.m.regs->cx = 0x2222, p.m.regs->dx = 0x3333, p.m.regs->di = 0x5555;
    p.near_call(w::row_at(k.address).native);
    const std::uint8_t y = pair_y(k.pair);
    const auto x = static_cast<std::uint8_t>(pair_x(k.pair) + k.shift);
    EXPECT_EQ(p.rig.ram8(0xDCBF), k.first);
    EXPECT_EQ(p.rig.ram8(0xDCBE), k.columns);
    EXPECT_EQ(p.rig.ram8(0xDCBC), x);
    for (int r = 0; r < k.rows; ++r) {
      for (int c = 0; c < k.columns; ++c) {
        const int slot = k.first + r * k.columns + c;
        // The sprite table has 128 entries. The row that starts at 250 lies wholly beyond it, so
        // for that row only the RAM bytes and registers are compared.
        if (slot >= 128) continue;
        ASSERT_EQ(p.y(slot), y + 8 * r) << "sprite " << slot;
        ASSERT_EQ(p.x(slot), static_cast<std::uint8_t>(x + 8 * c)) << "sprite " << slot;
      }
    }
    const int after = k.first + k.rows * k.columns;
    if (after < 128) EXPECT_TRUE(p.untouched(after));
    // The upper bound keeps the predecessor inside the table as well: 128 is the largest start
    // whose previous entry, 127, exists.
    if (k.first > 0 && k.first <= 128) EXPECT_TRUE(p.untouched(k.first - 1));
    EXPECT_EQ(p.m.al(), pair_x(k.pair));  // the X as read, before any shift
    EXPECT_EQ(p.m.ah(), k.ah_after);
    // SI is left on the pair that was read, two bytes per pair, not past it.
    EXPECT_EQ(p.m.regs->si, kPairs + 2 * k.pair);
    EXPECT_EQ(p.m.regs->cx, 0x2222);
    EXPECT_EQ(p.m.regs->bx, 0x1111);
    EXPECT_EQ(p.m.regs->dx, 0x3333);
    EXPECT_EQ(p.m.regs->di, 0x5555);
  }
}

// The 10-column product grids read the first pair for every group below 26, whatever AH.
TEST(SpriteGroups, ProductGridIgnoresTheStep) {
  for (const std::uint32_t address : {0x375232u, 0x376731u}) {
    // AL 25 is the last value whose product, 250, fits in a byte. From 26 on the high byte would
    // select a later pair.
    for (int al = 0; al < 26; ++al) {
      Placement p;
      // Stored low byte first, so Y is 0x34 and X is 0x12.
      p.rig.set_ram16(kPairs, 0x1234);
      p.m.regs->ds = 0;
      p.m.regs->si = kPairs;
      p.m.regs->ax = static_cast<std::uint16_t>(0x0700 | al);
      p.near_call(w::row_at(address).native);
      EXPECT_EQ(p.m.regs->si, kPairs) << al;
      // This byte ends as the Y of the tenth row, 0x34 + 72 = 0x7C. With AH at 7, a grid that
      // stepped by AH would have moved SI by 14.
      EXPECT_EQ(p.rig.ram8(0xDCBB), 0x34 + 8 * 9) << al;
    }
  }
}

// --- Anchor adjustments ---

TEST(SpriteGroups, AdjustmentsMoveTheAnchor) {
  struct Case {
    std::uint8_t groups, target, x, shifted;
  };
  // The rule behind the numbers: with three groups, target 0 moves X by -64, target 1 by nothing
  // and other targets by +64. With two groups, target 0 moves it by -40 and others by +40. Other
  // group counts leave it alone. Sums wrap, so 0xC0 + 0x40 is 0x00.
  const std::vector<Case> cases = {
      {3, 1, 0x50, 0x50}, {3, 0, 0x50, 0x10}, {3, 2, 0xC0, 0x00}, {3, 7, 0x10, 0x50},
      {2, 0, 0x20, 0xF8}, {2, 1, 0x20, 0x48}, {2, 5, 0x20, 0x48}, {1, 0, 0x50, 0x50},
      {0, 2, 0x50, 0x50}, {4, 0, 0x50, 0x50},
  };
  struct Adjustment {
    std::uint32_t address;
    // False for the routines that keep X as it is. They still have to copy it to the second byte.
    bool shifts;
  };
  for (const Adjustment a :
       {Adjustment{0x37507D, false}, Adjustment{0x37526C, false}, Adjustment{0x375632, true},
        Adjustment{0x3758AC, true}, Adjustment{0x37676B, true}, Adjustment{0x3769D4, true}}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(w::row_at(a.address).name) + ": " + std::to_string(k.groups) +
                   " groups, target " + std::to_string(k.target));
      Placement p;
      p.rig.set_ram8(0xD6D4, k.groups);
      p.rig.set_ram8(0xDC00, k.target);
      p.rig.set_ram8(0xDCBC, k.x);
      // A value no case expects, so a routine that fails to store the adjusted X here is caught.
      p.rig.set_ram8(0xDCBD, 0x99);
      p.m.regs->ax = 0xA1A2, p.m.regs->cx = 0xC1C2, p.m.regs->ds = 0x0123;
      p.near_call(w::row_at(a.address).native);
      const std::uint8_t x = a.shifts ? k.shifted : k.x;
      EXPECT_EQ(p.rig.ram8(0xDCBC), x);
      EXPECT_EQ(p.rig.ram8(0xDCBD), x);
      EXPECT_EQ(p.m.regs->ax, 0xA1A2);
      EXPECT_EQ(p.m.regs->cx, 0xC1C2);
      EXPECT_EQ(p.m.regs->ds, 0x0123);
    }
  }
}

// The song's grid stands at X 72-144, Y 0-72 whatever the layout; only BL 0xFF takes it away.
TEST(SpriteGroups, SongPlacement) {
  const game::NativeFunction native = w::row_at(0x375A31).native;
  for (const std::uint8_t groups : {1, 2, 3}) {
    for (const std::uint8_t target : {0, 1, 2}) {
      Placement p;
      p.rig.set_ram8(0xD6D4, groups);
      p.rig.set_ram8(0xDC00, target);
      // One below the special value, to show that BL is compared with 0xFF exactly.
      p.m.regs->bx = 0x00FE;
      p.near_call(native);
      for (int slot = 0; slot < 100; ++slot) {
        ASSERT_EQ(p.x(slot), 72 + 8 * (slot % 10)) << slot;
        ASSERT_EQ(p.y(slot), 8 * (slot / 10)) << slot;
      }
      EXPECT_TRUE(p.untouched(100));
      EXPECT_EQ(p.m.regs->cx, 0x0A0A);
      EXPECT_EQ(p.m.regs->bx, 0x00FE);
    }
  }
  Placement p;
  p.m.regs->bx = 0x00FF;
  p.m.regs->dx = 0x0800;
  p.m.regs->ds = 0;  // through RAM, so that the take-away shows
  p.near_call(native);
  // 0x90 is 144, the first line below the WonderSwan's 144-line screen. It is expected on the
  // first sprite of each row, while the second is expected at Y 0, X 8.
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(p.y(10 * r), 0x90) << r;
    EXPECT_EQ(p.y(10 * r + 1), 0x00) << r;
    EXPECT_EQ(p.x(10 * r + 1), 0x08) << r;
  }
  EXPECT_EQ(p.rig.ram8(0xDCBB), 0x90);
  EXPECT_EQ(p.rig.ram8(0xDCBE), 10);
  EXPECT_EQ(p.m.regs->cx, 0);
}

// --- The riddle, played as the status attack plays it: opening, flash, fade ---

constexpr std::uint32_t kOpening = 0x374F00;
constexpr std::uint32_t kFlash = 0x375100;
constexpr std::uint32_t kFade = 0x3752F0;
// 19 steps of 3 frames and a closing frame.
constexpr int kOpeningFrames = 58;
// 5 steps of 9 frames and a closing frame.
constexpr int kFlashFrames = 46;

TEST(RiddleAnimations, ThreePartsInARow) {
  World world({w::row_at(kOpening), w::row_at(kFlash), w::row_at(kFade)}, rw::image());
  const Battle b{.palette = 0, .item = 170, .ds = 0x0123};
  ASSERT_TRUE(world.play(kOpening, b, 120));
  // The later parts continue in the same world, so the recorder's frames, sounds, starts and ends
  // run on across all three.
  ASSERT_TRUE(world.play(kFlash, b, 120, false));
  ASSERT_TRUE(world.play(kFade, b, 160, false));
  const Recorder& r = world.recorder;

  // 58 + 46 + 100, the fade being 9 steps of 11 frames and a closing frame.
  ASSERT_EQ(r.frames.size(), 204u);
  ASSERT_EQ(r.starts.size(), 3u);
  ASSERT_EQ(r.ends.size(), 3u);
  const std::uint32_t order[] = {kOpening, kFlash, kFade};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.starts[i].a, static_cast<int>(order[i]));
    EXPECT_EQ(r.starts[i].b, 0);
    EXPECT_EQ(r.starts[i].c, 170);
    EXPECT_EQ(r.ends[i].a, static_cast<int>(order[i]));
  }
  // Each sound falls on the first frame of a step: the opening's and the flash's second steps at 3
  // and 67, then the fade's second to ninth steps at 115, 126 and so on to 192.
  std::vector<Sound> sounds = {{3, 0x3C}, {kOpeningFrames + 9, 0x74}};
  for (int s = 1; s <= 8; ++s) sounds.push_back({kOpeningFrames + kFlashFrames + 11 * s, 0x3D});
  EXPECT_EQ(r.sounds, sounds);

  // The opening: group 0 along its anchors with each step's pattern, none shown at the end.
  for (int s = 0; s < 19; ++s) {
    // Sprite 5 is row 1, column 1 of the 4 x 4 group, hence 8 pixels on both axes and 10 bytes
    // into the pattern's words.
    const Frame& f = r.frames[3 * s];
    ASSERT_EQ(f.port06, 16) << s;
    EXPECT_EQ(
        f.sprite_word(5),
        tile_word(0xDB, static_cast<std::uint16_t>(0x1E30 + 32 * rw::opening_pattern(s) + 10)))
        << s;
    EXPECT_EQ(f.y(5), rw::opening_y(s) + 8) << s;
    EXPECT_EQ(f.x(5), rw::opening_x(s) + 8) << s;
  }
  // The closing frame already uses anchor 19, one past the anchors of the 19 steps.
  const Frame& opening_end = r.frames[kOpeningFrames - 1];
  EXPECT_EQ(opening_end.port06, 0);
  EXPECT_EQ(opening_end.y(0), rw::opening_y(19));
  EXPECT_EQ(opening_end.x(0), rw::opening_x(19));

  // The flash: each step's picture at the one anchor.
  for (int s = 0; s < 5; ++s) {
    // Sprite 99 is the last of the 10 x 10 picture, so checking it covers the full extent: 72
    // pixels each way and 198 bytes in.
    const Frame& f = r.frames[kOpeningFrames + 9 * s];
    ASSERT_EQ(f.port06, 100) << s;
    EXPECT_EQ(f.sprite_word(99),
              tile_word(0xDC, static_cast<std::uint16_t>(0x9C00 + 200 * s + 198)));
    EXPECT_EQ(f.y(99), 0x20 + 72);
    EXPECT_EQ(f.x(99), 0x30 + 72);
  }
  EXPECT_EQ(r.frames[kOpeningFrames + kFlashFrames - 1].port06, 0);

  // The fade: nine groups a step, group 8 placed but not shown; an absent group keeps its
  // words and stands at the spare pair.
  const int fade = kOpeningFrames + kFlashFrames;
  for (int s = 0; s < 9; ++s) {
    const Frame& f = r.frames[fade + 11 * s];
    // At step 0 this is the same frame, and the comparison below is skipped because there is no
    // earlier step to have kept words from.
    const Frame& before = r.frames[s == 0 ? fade : fade + 11 * (s - 1)];
    // 72 is eight groups of nine, so the ninth group's sprites, 72 to 80, fall outside the
    // displayed count.
    ASSERT_EQ(f.port06, 72) << s;
    for (int g = 0; g < 9; ++g) {
      SCOPED_TRACE("step " + std::to_string(s) + " group " + std::to_string(g));
      const std::uint8_t pattern = rw::fade_pattern(s, g);
      // 0xFF marks an absent group, and pair 9 is the spare one after the pairs of the nine
      // groups.
      const int pair = pattern == 0xFF ? 9 : g;
      const int last = 9 * g + 8;  // row 2, column 2
      EXPECT_EQ(f.y(last), rw::fade_y(pair) + 16);
      EXPECT_EQ(f.x(last), rw::fade_x(pair) + 16);
      if (pattern != 0xFF) {
        EXPECT_EQ(f.sprite_word(last),
                  tile_word(0xDC, static_cast<std::uint16_t>(0xA310 + 18 * pattern + 16)));
      } else if (s > 0) {
        EXPECT_EQ(f.sprite_word(last), before.sprite_word(last));
      }
    }
  }
  const Frame& fade_end = r.frames.back();
  EXPECT_EQ(fade_end.port06, 0);
  for (int g = 0; g < 9; ++g) {
    // The closing takes each group's Y and X from two neighbouring bytes, 18 apart per group:
    // 0x410E for group 0, 0x419E for group 8.
    const auto at = static_cast<std::uint16_t>(0x410E + 18 * g);
    EXPECT_EQ(fade_end.y(9 * g), rw::filler(at)) << g;
    EXPECT_EQ(fade_end.x(9 * g), rw::filler(static_cast<std::uint16_t>(at + 1))) << g;
  }
  // The step counter stays at the last step's index, 8 after nine steps.
  EXPECT_EQ(world.rig.ram8(0xDC19), 8);
  EXPECT_EQ(world.rig.ram8(0xDC18), 0);
  expect_caller_registers(world.wsc(), b);
}

// Cancelled while a step waits: the scope still ends the riddle part once.
TEST(RiddleAnimations, NewGenerationMidWaitEndsThePartOnce) {
  World world({w::row_at(kFlash)}, rw::image());
  world.enter(kFlash, {});
  // Twelve frames reach into the second 9-frame step, well short of the full 46, so the part is
  // still running when the generation changes.
  world.rig.run_frames(12);
  ASSERT_GE(world.recorder.frames.size(), 10u);
  ASSERT_TRUE(world.recorder.ends.empty());
  world.rig.session().new_generation();
  // Checked without running another frame: the end has to be reported during new_generation
  // itself.
  ASSERT_EQ(world.recorder.ends.size(), 1u);
  EXPECT_EQ(world.recorder.ends[0].a, static_cast<int>(kFlash));
}

// --- The song ---

TEST(SongAnimation, StepsPaletteAndClosingFrame) {
  World world({w::row_at(0x375930)});
  const Battle b{.groups = 3, .target = 2, .palette = 2, .item = 171, .ds = 0x2000};
  ASSERT_TRUE(world.play(0x375930, b));
  const Recorder& r = world.recorder;
  // 12 steps of 7 frames and a closing frame.
  ASSERT_EQ(r.frames.size(), 85u);
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].b, 2);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{7, 0x3E}}));
  // Palette 2 of the table at 0x8B30 in working palette 12.
  const Frame& first = r.frames[0];
  // Palettes are 32 bytes each, so working palette 12 starts at byte 384 and table palette 2 at
  // 0x8B30 + 64 = 0x8B70.
  for (int i = 0; i < 16; ++i) {
    const auto word =
        static_cast<std::uint16_t>(first.palettes[384 + 2 * i] | first.palettes[385 + 2 * i] << 8);
    EXPECT_EQ(word, window_word(0xDA, static_cast<std::uint16_t>(0x8B70 + 2 * i))) << i;
  }
  for (int s = 0; s < 12; ++s) {
    // Sprite 37 is row 3, column 7: X 72 + 56, Y 24, and 74 bytes into the step's picture. Three
    // groups with target 2 would shift other grids by 64, but not this one.
    const Frame& f = r.frames[7 * s];
    ASSERT_EQ(f.port06, 100);
    EXPECT_EQ(f.sprite_word(37),
              tile_word(0xDA, static_cast<std::uint16_t>(0xAB50 + 200 * s + 74)));
    EXPECT_EQ(f.x(37), 72 + 56);
    EXPECT_EQ(f.y(37), 24);
  }
  // The closing frame shows the last step's 100 sprites once more.
  EXPECT_EQ(r.frames[84].port06, 100);
  EXPECT_EQ(r.frames[84].sprites, r.frames[83].sprites);
  EXPECT_EQ(world.rig.ram8(0xDC19), 11);
  expect_caller_registers(world.wsc(), b);
}

}  // namespace
}  // namespace tamrok::test
