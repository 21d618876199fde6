// The ordnance, wave cannon and self destruct animations as the host sees them, in the animation
// world: the missiles along their two paths, the blast's placement, the trails' shifts and
// spare place, the wave cannon's six phases, the self destruct's blinking over a member's panel.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/routines.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;

// A 2 x 2, 4 x 4 or 3 x 3 object from `slot` with its top left at (y, x).
void expect_object(const Frame& f, int slot, int columns, std::uint8_t y, std::uint8_t x) {
  // Slots run row by row. With four columns, k = 5 is row 1, column 1, so it must sit at (y + 8, x
  // + 8). The casts keep the sum to one byte, as a sprite's coordinate is, so an object shifted
  // past an edge wraps.
  for (int k = 0; k < columns * columns; ++k) {
    SCOPED_TRACE("slot " + std::to_string(slot + k));
    EXPECT_EQ(f.y(slot + k), static_cast<std::uint8_t>(y + 8 * (k / columns)));
    EXPECT_EQ(f.x(slot + k), static_cast<std::uint8_t>(x + 8 * (k % columns)));
  }
}

// BX and DS differ between battles, so they are compared with the battle's own. The other
// registers are checked against fixed values, which must stay equal to what the world loads before
// the call.
void expect_registers_kept(const emu::Wsc& wsc, const Battle& b) {
  EXPECT_EQ(wsc.cpu.ax, 0x1234);
  EXPECT_EQ(wsc.cpu.bx, b.bx);
  EXPECT_EQ(wsc.cpu.cx, 0x9ABC);
  EXPECT_EQ(wsc.cpu.dx, 0xDEF0);
  EXPECT_EQ(wsc.cpu.si, 0x1111);
  EXPECT_EQ(wsc.cpu.di, 0x2222);
  EXPECT_EQ(wsc.cpu.es, 0x0040);
  EXPECT_EQ(wsc.cpu.ds, b.ds);
  EXPECT_EQ(wsc.cpu.sp, 0x2000);
}

std::uint16_t palette_word(const Frame& f, int palette, int index) {
  // A palette takes 32 bytes and a colour two, low byte first. Palette 14, colour 15 is at 32 * 14
  // + 30 = 478.
  const int at = 32 * palette + 2 * index;
  return static_cast<std::uint16_t>(f.palettes[at] | f.palettes[at + 1] << 8);
}

void fill_work_area(emu::Wsc& wsc) {
  // A value other than zero, so that the later checks for 0 show that the routine cleared these 36
  // bytes itself.
  for (std::uint16_t at = 0xDCEC; at < 0xDD10; ++at) wsc.ram[at] = 0xA5;
}

// --- Missile projectile ---

TEST(OrdnanceAnimations, MissilesFlyAlongTheirPaths) {
  struct Case {
    const char* what;
    Battle battle;
    // Pixels added to the x of every path point, negative to the left.
    int shift;
  };
  const std::vector<Case> cases = {
      {"two groups, target 1: 40 right", {.groups = 2, .target = 1, .placement = 0}, 40},
      {"three groups, target 0: 64 left", {.groups = 3, .target = 0, .placement = 0}, -64},
      {"placement 0xFF: no shift",
       {.groups = 2, .target = 1, .placement = 0xFF, .ds = 0x0123, .bx = 0x00FF},
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World world({w::row_at(0x370DC0)});
    ASSERT_TRUE(world.play_with(0x370DC0, k.battle, fill_work_area, 100));
    const Recorder& r = world.recorder;
    emu::Wsc& wsc = world.wsc();
    // 29 steps of two frames and one closing frame. Step s therefore starts at frame 2 * s, and
    // the closing is frame 58.
    ASSERT_EQ(r.frames.size(), 59u);
    ASSERT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.starts[0].a, 0x370DC0);
    ASSERT_EQ(r.ends.size(), 1u);
    // The first number counts the frame events before the sound. Sound 87 comes after 2 and 6 of
    // them, as steps 1 and 3 begin.
    EXPECT_EQ(r.sounds, (std::vector<Sound>{{2, 87}, {6, 87}}));
    // 16 missiles of 2 x 2 sprites, the waiting ones included, so the count is the same from the
    // first step to the closing.
    for (const Frame& f : r.frames) EXPECT_EQ(f.port06, 64);
    EXPECT_EQ(wsc.in8(0x06), 64);

    // `b` false is the leaders' path, true the followers'. Only x takes the shift, and the cast
    // wraps a sum below zero or past 255.
    const auto at = [&k](bool b, int point) {
      return std::pair<std::uint8_t, std::uint8_t>{
          path_y(b, point), static_cast<std::uint8_t>(path_x(b, point) + k.shift)};
    };
    const auto expect_missile = [&](const Frame& f, int missile, bool b, int point) {
      SCOPED_TRACE("missile " + std::to_string(missile) + " at point " + std::to_string(point));
      expect_object(f, 4 * missile, 2, at(b, point).first, at(b, point).second);
    };
    // Step 0: missile 7 alone, in frame 0; its follower and the others wait.
    const Frame& step0 = r.frames[0];
    // Missiles 0-7 lead and missile m + 8 follows missile m. Point 29 is where those not yet
    // launched are kept, one past point 28, the furthest that missile 7 reaches.
    expect_missile(step0, 7, false, 0);
    expect_missile(step0, 15, false, 29);
    expect_missile(step0, 6, false, 29);
    // Slot 28 is missile 7's first sprite and slot 63 missile 15's last. A frame is four words, so
    // the last word is 6 bytes on and the next frame 8 bytes on, at 0x9198.
    EXPECT_EQ(step0.sprite_word(28), tile_word(0xD7, 0x9190));
    EXPECT_EQ(step0.sprite_word(63), tile_word(0xD7, 0x9190 + 6));
    // Step 1: missile 7 on, its follower on path B, missile 6 launched in frame 1.
    const Frame& step1 = r.frames[2];
    expect_missile(step1, 7, false, 1);
    expect_missile(step1, 15, true, 0);
    expect_missile(step1, 6, false, 0);
    expect_missile(step1, 5, false, 29);
    EXPECT_EQ(step1.sprite_word(24), tile_word(0xD7, 0x9198));
    // Slot 56 opens missile 14, which has the same frame as its leader, missile 6.
    EXPECT_EQ(step1.sprite_word(56), tile_word(0xD7, 0x9198));
    // Step 28: every missile out, frame 2 from missile 5 down.
    const Frame& step28 = r.frames[56];
    // One leader is launched a step, from missile 7 down, so at step s missile m is at point s - 7
    // + m and its follower one point behind. At step 28, missile 0 is at 21 and missile 8 at 20.
    for (int m = 0; m < 8; ++m) {
      expect_missile(step28, m, false, 21 + m);
      expect_missile(step28, m + 8, true, 20 + m);
    }
    EXPECT_EQ(step28.sprite_word(0), tile_word(0xD7, 0x91A0));
    EXPECT_EQ(step28.sprite_word(20), tile_word(0xD7, 0x91A0));

    // The closing moves slots 112-115 below the screen and leaves the missiles as they were.
    const Frame& closing = r.frames[58];
    EXPECT_EQ(closing.y(112), 144);
    EXPECT_EQ(closing.x(113), 8);
    EXPECT_EQ(closing.y(114), 152);
    // Missile 0 is still at its point of step 28.
    expect_missile(closing, 0, false, 21);
    // This one byte of the work area keeps a count of 29. The loop below expects the rest to be
    // cleared from the 0xA5 it was filled with.
    EXPECT_EQ(wsc.ram[0xDCFC], 29);
    for (std::uint16_t a = 0xDCEC; a < 0xDD10; ++a) {
      if (a != 0xDCFC) EXPECT_EQ(wsc.ram[a], 0) << "RAM " << a;
    }
    // RAM 0xDC19 is left at the number of the last step. The other animations are checked for it
    // in the same way.
    EXPECT_EQ(wsc.ram[0xDC19], 28);
    EXPECT_EQ(palette_word(r.frames[0], 12, 0), window_word(0xD7, 0x90B0));
    // Palettes 12-14 are loaded from one run of the table: two palettes of 32 bytes and 15 colours
    // of 2 make 94.
    EXPECT_EQ(palette_word(r.frames[0], 14, 15), window_word(0xD7, 0x90B0 + 94));
    expect_registers_kept(wsc, k.battle);
  }
}

// --- Explosive blast ---

TEST(OrdnanceAnimations, BlastPlacement) {
  struct Case {
    std::uint8_t placement, groups, target, left;
  };
  // For placement 0 the left edge goes by groups and target: 24 or 104 for two groups, 0, 64 or
  // 128 for three. A target past the last group takes the last one's, so three groups with target
  // 3 give 128. Other group counts give 64, which centres 96 pixels on a screen 224 wide.
  // Placement 4 also goes by the groups here, unlike in the trails.
  const std::vector<Case> cases = {
      {0xFF, 3, 2, 64}, {1, 2, 0, 64},  {2, 3, 2, 0},     {3, 2, 0, 128}, {0, 2, 0, 24},
      {0, 2, 1, 104},   {5, 2, 2, 104}, {0, 3, 0, 0},     {4, 3, 1, 64},  {0, 3, 2, 128},
      {0, 3, 3, 128},   {0, 1, 0, 64},  {0x80, 4, 0, 64}, {0, 0, 2, 64},
  };
  // One rig serves all the cases, so RAM carries over from one to the next. Each case has to set
  // its three inputs and place the blast before it hides it.
  GameRig rig(rom());
  rig.wsc().out8(0x60, 0x80);
  rig.wsc().cpu.ss = 0;
  // DS points at the ROM window. The placing call must reach the sprite table all the same, while
  // the hiding call writes through DS and so changes no sprite.
  rig.wsc().cpu.ds = 0x2000;
  game::Machine m = rig.machine();
  for (const Case& k : cases) {
    SCOPED_TRACE("placement " + std::to_string(k.placement) + ", " + std::to_string(k.groups) +
                 " groups, target " + std::to_string(k.target));
    rig.set_ram8(0xDD73, k.placement);
    rig.set_ram8(0xD6D4, k.groups);
    rig.set_ram8(0xDC00, k.target);
    // BL 0 places the grid and BL 0xFF takes it away.
    m.regs->bx = 0x0000;
    game::position_explosive_blast_effect_core(m);
    EXPECT_EQ(rig.ram8(0xDCBC), k.left);
    EXPECT_EQ(rig.ram8(0xC002), 0);
    EXPECT_EQ(rig.ram8(0xC003), k.left);
    // Slot 119 ends a grid of 12 columns and 10 rows: 8 * 9 = 72 down and 8 * 11 = 88 across.
    EXPECT_EQ(rig.ram8(0xC002 + 4 * 119), 72);
    EXPECT_EQ(rig.ram8(0xC003 + 4 * 119), k.left + 88);
    EXPECT_EQ(rig.ram8(0xC003 + 4 * 120), 0);  // slot 120 untouched

    m.regs->bx = 0x00FF;
    game::position_explosive_blast_effect_core(m);
    // The grid variables do change, to the first line below the screen and 12 columns. This shows
    // that the hiding ran, although no sprite moved.
    EXPECT_EQ(rig.ram8(0xDCBB), 144);
    EXPECT_EQ(rig.ram8(0xDCBE), 12);
    EXPECT_EQ(rig.ram8(0xC003), k.left);  // hidden through the ROM window: nothing written
  }
}

TEST(OrdnanceAnimations, BlastShowsItsSixSteps) {
  World world({w::row_at(0x371060)});
  const Battle b{.groups = 3, .target = 1, .palette = 4, .item = 90, .placement = 0};
  ASSERT_TRUE(world.play(0x371060, b));
  const Recorder& r = world.recorder;
  emu::Wsc& wsc = world.wsc();
  // Six steps of four frames and a closing frame, so frame 23 is the last of step 5.
  ASSERT_EQ(r.frames.size(), 25u);
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].b, 4);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{4, 49}}));
  for (std::size_t f = 0; f < 24; ++f) EXPECT_EQ(r.frames[f].port06, 120);
  EXPECT_EQ(r.frames[24].port06, 0);
  EXPECT_EQ(wsc.in8(0x06), 0);
  // The palettes from the table's start, whatever the palette byte.
  EXPECT_EQ(palette_word(r.frames[0], 12, 0), window_word(0xD7, 0x91B0));
  EXPECT_EQ(palette_word(r.frames[0], 14, 15), window_word(0xD7, 0x91B0 + 94));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 140), window_word(0xD7, 0x9210 + 32 * 140));
  EXPECT_EQ(r.frames[0].sprite_word(0), tile_word(0xD7, 0xA3B0));
  // A step has 120 words, or 240 bytes. Slot 119 at step 5 is 5 * 240 + 238 bytes into the table.
  EXPECT_EQ(r.frames[23].sprite_word(119), tile_word(0xD7, 0xA3B0 + 240 * 5 + 238));
  // With one column this checks slot 0 alone. Three groups and target 1 put the left edge at 64.
  expect_object(r.frames[0], 0, 1, 0, 64);
  EXPECT_EQ(r.frames[0].x(11), 64 + 88);
  EXPECT_EQ(wsc.ram[0xDC19], 5);
  expect_registers_kept(wsc, b);
}

// --- Missile trails ---

TEST(OrdnanceAnimations, TrailsShiftedByThePlacementByte) {
  struct Case {
    const char* what;
    Battle battle;
    int shift;
  };
  // Placements 2 to 5 set the shift whatever the groups are: 2 gives -64 even with two groups and
  // target 1. 0 and 0x80 go by groups and target, and 1 and 0xFF leave the trails unshifted.
  const std::vector<Case> cases = {
      {"0xFF", {.groups = 2, .target = 0, .placement = 0xFF}, 0},
      {"1", {.groups = 3, .target = 0, .placement = 1}, 0},
      {"2", {.groups = 2, .target = 1, .placement = 2}, -64},
      {"3", {.placement = 3}, 64},
      {"4", {.placement = 4}, -40},
      {"5", {.placement = 5}, 40},
      {"0, two groups, target 0", {.groups = 2, .target = 0, .placement = 0}, -40},
      {"0, three groups, target 1", {.groups = 3, .target = 1, .placement = 0}, 0},
      {"0x80, three groups, target 2", {.groups = 3, .target = 2, .placement = 0x80}, 64},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("placement " + std::string(k.what));
    World world({w::row_at(0x371270)});
    ASSERT_TRUE(world.play(0x371270, k.battle));
    ASSERT_EQ(world.recorder.frames.size(), 12u);
    const Frame& first = world.recorder.frames[0];
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE("trail " + std::to_string(t));
      // Trail t has the 16 slots from 16 * t, in four rows of four.
      expect_object(first, 16 * t, 4, trail_place_y(t),
                    static_cast<std::uint8_t>(trail_place_x(t) + k.shift));
    }
  }
}

TEST(OrdnanceAnimations, TrailsStepsSoundsAndClosing) {
  World world({w::row_at(0x371270)});
  // BL comes in as 0xFF, the value that hides a grid. The steps must place the trails regardless,
  // and the caller must get BX back.
  const Battle b{.groups = 2,
                 .target = 1,
                 .palette = 9,
                 .item = 91,
                 .placement = 0xFF,
                 .ds = 0x0321,
                 .bx = 0x00FF};
  ASSERT_TRUE(world.play_with(0x371270, b, fill_work_area, 50));
  const Recorder& r = world.recorder;
  emu::Wsc& wsc = world.wsc();
  // Eleven steps of one frame and the closing, so here the frame index is the step number.
  ASSERT_EQ(r.frames.size(), 12u);
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].b, 9);  // reported, though the palettes do not depend on it
  // Two sounds before the same frame event are both recorded, even with the same id, so the
  // repeated pairs are intended.
  EXPECT_EQ(r.sounds,
            (std::vector<Sound>{{1, 49}, {2, 49}, {2, 49}, {3, 49}, {4, 49}, {4, 49}, {5, 49}}));
  for (const Frame& f : r.frames) EXPECT_EQ(f.port06, 0x40);
  EXPECT_EQ(palette_word(r.frames[0], 12, 0), window_word(0xD7, 0xA950));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 45), window_word(0xD7, 0xA9B0 + 32 * 45));

  for (int s = 0; s <= 10; ++s) {
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE("step " + std::to_string(s) + ", trail " + std::to_string(t));
      const Frame& f = r.frames[static_cast<std::size_t>(s)];
      const std::uint8_t frame = trail_frame(s, t);
      // Frame 0xFF means that the trail has no picture at this step. It then goes to the spare
      // place, entry 4, instead of its own.
      const int entry = frame == 0xFF ? 4 : t;
      EXPECT_EQ(f.y(16 * t), trail_place_y(entry));
      EXPECT_EQ(f.x(16 * t + 15), trail_place_x(entry) + 24);
      // Frame 255's words lie 255 frames past the table start.
      EXPECT_EQ(f.sprite_word(16 * t), tile_word(0xD7, 0xAF70 + 32 * frame));
      EXPECT_EQ(f.sprite_word(16 * t + 15), tile_word(0xD7, 0xAF70 + 32 * frame + 30));
    }
  }

  // The closing's layout from slot 160, past the sprite table: 4 rows of 2.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("slot " + std::to_string(160 + k));
    EXPECT_EQ(wsc.ram[0xC282 + 4 * k], 0x90 + 8 * (k / 2));
    EXPECT_EQ(wsc.ram[0xC283 + 4 * k], 8 * (k % 2));
    // Only the coordinates are written. The sprite's first byte still has the fill from before the
    // call.
    EXPECT_EQ(wsc.ram[0xC280 + 4 * k], filled(static_cast<std::uint16_t>(0xC280 + 4 * k)));
  }
  EXPECT_EQ(r.frames[11].y(0), r.frames[10].y(0));  // slots 0-63 keep step 10
  // In order: the last row's y (0x90 + 8 * 3), the left edge, the last column's x, the number of
  // columns and the first slot, 160.
  EXPECT_EQ((std::vector<int>{wsc.ram[0xDCBB], wsc.ram[0xDCBC], wsc.ram[0xDCBD], wsc.ram[0xDCBE],
                              wsc.ram[0xDCBF]}),
            (std::vector<int>{0xA8, 0, 8, 2, 0xA0}));
  for (std::uint16_t at = 0xDCEC; at < 0xDD10; ++at) EXPECT_EQ(wsc.ram[at], 0) << "RAM " << at;
  EXPECT_EQ(wsc.in8(0x06), 0x40);
  EXPECT_EQ(wsc.ports[0xC2], 0xD7);
  EXPECT_EQ(wsc.ram[0xDC19], 10);
  expect_registers_kept(wsc, b);
}

// --- Wave cannon ---

TEST(OrdnanceAnimations, WaveCannonSixPhases) {
  World world({w::row_at(0x372300)});
  // The clock must exist before the play, or it would miss the frame events.
  FrameClock clock(world);  // every fade step and every step frame is one frame
  const Battle b{.groups = 3, .target = 2, .palette = 0, .item = 92, .ds = 0x0123, .bx = 7};
  ASSERT_TRUE(world.play(0x372300, b, 420));
  const Recorder& r = world.recorder;
  emu::Wsc& wsc = world.wsc();
  // 195 charge frames and a closing, 32 fade frames, 96 flash frames and a closing, then 32 more
  // fade frames.
  ASSERT_EQ(r.frames.size(), 357u);
  for (std::size_t k = 1; k < clock.at.size(); ++k) EXPECT_EQ(clock.gap(k), 1) << k;
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].a, 0x372300);
  ASSERT_EQ(r.ends.size(), 1u);
  // Sound 53 comes as charge step 1 begins, after 3 frames, and sound 150 as flash step 1 begins,
  // at 228 + 6.
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{3, 53}, {234, 150}}));

  // Charge 0-194 (and its closing frame 195), fades 196-227, flash 228-323 (closing 324), fades.
  for (std::size_t f = 0; f < r.frames.size(); ++f) {
    // The charge shows 0x54 = 84 sprites, 14 columns by 6 rows, and the flash 0x40 = 64, 8 by 8.
    // The closings and the fades show none.
    const int expected = f < 195 ? 0x54 : f >= 228 && f < 324 ? 0x40 : 0;
    EXPECT_EQ(r.frames[f].port06, expected) << "frame " << f;
  }
  for (const int s : {0, 1, 33, 64}) {
    SCOPED_TRACE("charge step " + std::to_string(s));
    // A charge step lasts three frames, so step 64 starts at frame 192. Its picture number comes
    // from charge_frame, and each picture has 84 words, or 168 bytes.
    const Frame& f = r.frames[static_cast<std::size_t>(3 * s)];
    EXPECT_EQ(f.sprite_word(0), tile_word(0xD9, 0x7C40 + 168 * charge_frame(s)));
    EXPECT_EQ(f.sprite_word(83), tile_word(0xD9, 0x7C40 + 168 * charge_frame(s) + 166));
    EXPECT_EQ(f.y(0), charge_y(s));
    EXPECT_EQ(f.x(0), charge_x(s));
    EXPECT_EQ(f.y(83), charge_y(s) + 40);
    EXPECT_EQ(f.x(83), static_cast<std::uint8_t>(charge_x(s) + 104));
    EXPECT_EQ(palette_word(f, 12, 0), window_word(0xD9, 0x6D80));
  }
  // Every channel of palettes 0-3 out after the first darkening.
  const Frame& dark = r.frames[211];
  EXPECT_TRUE(std::all_of(dark.palettes.begin(), dark.palettes.begin() + 128,
                          [](std::uint8_t v) { return v == 0; }));
  // The first fade frame still has some colour, so the check above cannot pass merely because the
  // palettes were black from the start.
  EXPECT_FALSE(std::all_of(r.frames[196].palettes.begin(), r.frames[196].palettes.begin() + 128,
                           [](std::uint8_t v) { return v == 0; }));
  for (const int s : {0, 7, 15}) {
    SCOPED_TRACE("flash step " + std::to_string(s));
    // A flash step lasts six frames, so step 15 starts at 228 + 90 = 318.
    const Frame& f = r.frames[static_cast<std::size_t>(228 + 6 * s)];
    EXPECT_EQ(f.sprite_word(0), tile_word(0xD9, 0xACE0 + 128 * s));
    EXPECT_EQ(f.sprite_word(63), tile_word(0xD9, 0xACE0 + 128 * s + 126));
    EXPECT_EQ(f.y(0), flash_y(s));
    EXPECT_EQ(f.x(63), flash_x(s) + 56);
    // Palette 0 a step from the table; step 15's from the background's tile data (0x8C90).
    EXPECT_EQ(palette_word(f, 0, 0), window_word(0xD9, 0x8AB0 + 32 * s));
    EXPECT_EQ(palette_word(f, 12, 0), window_word(0xD9, 0xA040));
  }

  // The formation reloaded at the end over the cannon's background: its map over rows 0-9 of map
  // 0, its tiles from tile 512 on, the cannon's past them; its four palettes the fade's goal.
  EXPECT_EQ(world.rig.ram16(0x1002), window_word(kSetBank, kSetMap + 2));
  // The map's source has 30 cells a row and video RAM 32, or 64 bytes. Row 9, column 28 is
  // therefore source cell 9 * 30 + 28 = 298.
  EXPECT_EQ(world.rig.ram16(0x1000 + 64 * 9 + 2 * 28), window_word(kSetBank, kSetMap + 2 * 298));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 512), window_word(kSetBank, kSetTiles));
  // The first tile past the formation's own. It still has the cannon's background, whose tiles
  // were also loaded from tile 512.
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * (512 + kSetTileCount)),
            window_word(0xD9, 0x8C90 + 32 * kSetTileCount));
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 651), window_word(0xD9, 0x8C90 + 32 * 139));
  EXPECT_EQ(world.rig.ram16(0x4000), window_word(0xD9, 0xA060));
  // Tile 0 now comes from the flash, but tile 100 is still the charge's: the flash's tiles reach
  // only from 0xA060 to its word table at 0xACE0, which is 100 tiles, 0-99.
  EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 100), window_word(0xD9, 0x6DA0 + 32 * 100));
  EXPECT_EQ(world.rig.ram16(0xC600), window_word(kSetBank, kSetPalettes));
  // Charge frame 2's words after the charge, in the slots the flash leaves.
  EXPECT_EQ(world.rig.ram16(0xC000 + 4 * 64), tile_word(0xD9, 0x7C40 + 168 * 2 + 128));
  EXPECT_EQ(wsc.in8(0x06), 0);
  EXPECT_EQ(wsc.ram[0xDC18], 0);
  EXPECT_EQ(wsc.ram[0xDC19], 15);
  expect_registers_kept(wsc, b);
}

// --- Self destruct ---

TEST(OrdnanceAnimations, SelfDestructBlinksOverTheMembersPanel) {
  struct Case {
    std::uint8_t member, x;
  };
  // The panels are 56 pixels apart, so member 3 is at 4 + 3 * 56 = 172. Member 4 has no panel of
  // its own and gets member 0's.
  for (const Case& k : {Case{0, 4}, Case{1, 60}, Case{2, 116}, Case{3, 172}, Case{4, 4}}) {
    SCOPED_TRACE("member " + std::to_string(k.member));
    World world({w::row_at(0x374B10)});
    const Battle b{.palette = 0, .item = 93, .ds = 0x0040};
    const std::uint8_t member = k.member;
    ASSERT_TRUE(world.play_with(
        0x374B10, b, [member](emu::Wsc& wsc) { wsc.ram[0xDBFF] = member; }, 60));
    const Recorder& r = world.recorder;
    emu::Wsc& wsc = world.wsc();
    // Twelve steps of three frames with no closing frame.
    ASSERT_EQ(r.frames.size(), 36u);
    EXPECT_EQ(world.vblanks, 36);
    ASSERT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.starts[0].a, 0x374B10);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_TRUE(r.sounds.empty());
    for (int s = 0; s < 12; ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      // The last of the step's three frames.
      const Frame& f = r.frames[static_cast<std::size_t>(3 * s + 2)];
      // Hidden steps still take the panel's shift.
      if (s % 2 == 0) {
        // Hidden means y 144, just below the screen. The x starts from 0 instead of 4 before the
        // panel's shift, hence the - 4.
        expect_object(f, 0, 3, 144, static_cast<std::uint8_t>(k.x - 4));
      } else {
        expect_object(f, 0, 3, 120, k.x);
      }
      // Nine sprites in the hidden steps too: the blinking is done by position, not by the sprite
      // count.
      EXPECT_EQ(f.port06, 9);
      EXPECT_EQ(f.sprite_word(0), tile_word(0xD7, 0xEE40));
      EXPECT_EQ(f.sprite_word(8), tile_word(0xD7, 0xEE40 + 16));
    }
    EXPECT_EQ(wsc.ram[0xC002 + 4 * 9], filled(0xC002 + 4 * 9));  // slot 9 untouched
    EXPECT_EQ(palette_word(r.frames[0], 12, 0), window_word(0xD7, 0xED00));
    EXPECT_EQ(world.rig.ram16(0x4000 + 32 * 8), window_word(0xD7, 0xED20 + 32 * 8));
    EXPECT_EQ(wsc.in8(0x06), 9);
    // Step 11 is a visible one and nothing is taken away after it, so the grid stays over the
    // panel on return, with port 0x06 still at 9.
    EXPECT_EQ(wsc.ram[0xC002], 120);
    EXPECT_EQ(wsc.ram[0xDC18], 0);
    EXPECT_EQ(wsc.ram[0xDC19], 11);
    expect_registers_kept(wsc, b);
  }
}

}  // namespace
}  // namespace tamrok::test
