// The innate magic's screen-wide animations in the animation world, on tables of their own in
// bank 0x38: the flare's particles, the earthquake, the whirlpool's two parts, the tornado and
// the sandtrap, the acid rain's droplets and splash; and their grid routines called directly.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;

constexpr std::size_t kTables = 0x380000;  // 0x8000:0000

// Flare particles: start step, column step, start {Y, X}, landing Y. Particle 5 never meets its
// landing Y and falls to the end over slots that particle 1's column uses; particle 6 starts
// after the last step; particle 7 is the fifth to burst and the sixth to stand as a column.
struct Particle {
  std::uint8_t start, column, y, x, landing;
};
constexpr std::array<Particle, 8> kParticles = {{{0, 20, 40, 40, 64},
                                                 {2, 22, 40, 60, 64},
                                                 {4, 24, 40, 80, 64},
                                                 {6, 26, 40, 100, 64},
                                                 {8, 28, 40, 120, 64},
                                                 {10, 0, 0, 140, 5},
                                                 {80, 0, 40, 30, 64},
                                                 {12, 40, 40, 50, 64}}};

constexpr std::array<std::uint8_t, 11> kWhirlpoolX0 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<std::uint8_t, 11> kWhirlpoolX1 = {100, 101, 102, 103, 104, 105,
                                                       106, 107, 108, 109, 110};
constexpr std::array<std::uint8_t, 5> kTornadoX0 = {10, 11, 12, 13, 14};
constexpr std::array<std::uint8_t, 5> kTornadoX1 = {90, 91, 92, 93, 94};
constexpr std::array<std::uint8_t, 5> kSandtrapX = {20, 30, 40, 50, 60};
// Droplet arrangements 0-2, four {Y, X} points each, and the sequence by step.
constexpr std::array<std::uint8_t, 24> kArrangements = {
    0,  10, 0,  40, 0,  70, 0,  100,  // 0
    8,  20, 8,  50, 8,  80, 8,  110,  // 1
    16, 30, 16, 60, 16, 90, 16, 120   // 2
};
constexpr std::array<std::uint8_t, 17> kDropletSequence = {0, 1, 2, 3, 7, 1, 2, 0, 1,
                                                           2, 0, 1, 2, 0, 1, 2, 0};
constexpr std::array<std::uint8_t, 4> kSplashPoints = {88, 8, 144, 0};  // {Y, X} x 2
constexpr std::array<std::uint8_t, 23> kSplashSequence = {
    0, 1, 2, 0xFF, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

template <std::size_t N>
void put(std::vector<std::uint8_t>& rom, std::uint16_t at, const std::array<std::uint8_t, N>& b) {
  for (std::size_t i = 0; i < N; ++i) rom[kTables + at + i] = b[i];
}

const std::vector<std::uint8_t>& innate_rom() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> rom = effect_world::rom();
    for (std::size_t i = 0; i < 8; ++i) {
      const Particle& p = kParticles[i];
      rom[kTables + 0x3C20 + i] = p.start;
      rom[kTables + 0x3C28 + i] = p.column;
      rom[kTables + 0x3C30 + 2 * i] = p.y;
      rom[kTables + 0x3C31 + 2 * i] = p.x;
      rom[kTables + 0x3C40 + i] = p.landing;
    }
    for (std::size_t i = 0; i < 64; ++i) {  // the tint: white
      rom[kTables + 0x3C48 + 2 * i] = 0xFF;
      rom[kTables + 0x3C49 + 2 * i] = 0x0F;
    }
    put(rom, 0x3D4F, kWhirlpoolX0);
    put(rom, 0x3D30, kWhirlpoolX1);
    for (std::uint8_t s = 0; s < 30; ++s) rom[kTables + 0x3D70 + s] = (s * 7) % 30;
    put(rom, 0x3E2F, kTornadoX0);
    put(rom, 0x3E10, kTornadoX1);
    put(rom, 0x3E50, kSandtrapX);
    put(rom, 0x3E70, kDropletSequence);
    put(rom, 0x3E82, kArrangements);
    put(rom, 0x3EA0, kSplashPoints);
    put(rom, 0x3EA4, kSplashSequence);
    return rom;
  }();
  return image;
}

// The animation's row and the palette upload of the stand-ins' diagonal shake.
World innate_world(std::uint32_t address) {
  return World({w::row_at(address), w::row_at(0x34078A)}, innate_rom());
}

// The battle screens' shakes leave both screens at their rest scroll (ports 0x10-0x13).
void expect_rest_scroll(World& world) {
  emu::Wsc& wsc = world.wsc();
  EXPECT_EQ((std::vector<int>{wsc.in8(0x10), wsc.in8(0x11), wsc.in8(0x12), wsc.in8(0x13)}),
            (std::vector<int>{8, 0, 0, 4}));
}

std::vector<int> logged(const World& world) {
  std::vector<int> log;
  const GameRig& rig = world.rig;
  for (int i = 0; i < rig.ram8(kPortraitLogEnd); ++i) {
    log.push_back(rig.ram8(static_cast<std::uint16_t>(kPortraitLog + i)));
  }
  return log;
}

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

void expect_scope(const Recorder& r, std::uint32_t address, const Battle& b) {
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].a, static_cast<int>(address));
  EXPECT_EQ(r.starts[0].b, b.palette);
  EXPECT_EQ(r.starts[0].c, b.item);
  ASSERT_EQ(r.ends.size(), 1u);
  EXPECT_EQ(r.ends[0].a, static_cast<int>(address));
}

// --- Flare ---

// Event 32s before step k's frames: the tint's 4, then 2 a step but 1 at steps 8 and 24, the
// steps after which particle 0's counter is 4 (its burst's and its column's fourth frames).
std::size_t flare_frame(int k) {
  return static_cast<std::size_t>(4 + 2 * k - (k > 8) - (k > 24));
}

std::uint16_t flare_word(std::uint16_t words, std::uint16_t add) {
  return tile_word(0xDD, words, add);
}

TEST(InnateMagicAnimations, Flare) {
  World world = innate_world(0x373B50);
  const Battle b{.palette = 0, .item = 61};
  std::vector<int> at;  // the VBlank count at each event 32
  const game::hooks::Subscription clock = world.rig.session().registry.subscribe(
      Event::frame_wait, [&](game::Machine&, const game::hooks::Args& a) {
        if (a.a == 5) at.push_back(world.rig.ram16(kVblankCount));
      });
  ASSERT_TRUE(world.play(0x373B50, b, 400));
  const Recorder& r = world.recorder;
  const emu::Wsc& wsc = world.wsc();
  expect_scope(r, 0x373B50, b);

  // 4 + 148 + 1 + 16 events 32; six columns of eight 3-frame shakes besides, each between a
  // column step's sound and its frame.
  ASSERT_EQ(r.frames.size(), 169u);
  ASSERT_EQ(at.size(), 169u);
  int shake_frames = 0;
  for (std::size_t e = 1; e < at.size(); ++e) {
    const int extra = at[e] - at[e - 1] - 1;
    EXPECT_EQ(extra % 3, 0) << "event 32 number " << e;
    shake_frames += extra;
  }
  EXPECT_EQ(shake_frames, 6 * 8 * 3);
  expect_rest_scroll(world);
  EXPECT_EQ(at[flare_frame(21)] - at[flare_frame(21) - 1], 4);
  EXPECT_EQ(at[flare_frame(20)] - at[flare_frame(20) - 1], 1);

  // Each particle that lands bursts (0x4D) and later stands (0x4A), in step order.
  std::vector<Sound> sounds;
  for (const int k : {5, 7, 9, 11, 13, 17})
    sounds.push_back({static_cast<int>(flare_frame(k)), 0x4D});
  for (const int k : {21, 23, 25, 27, 29, 41}) {
    sounds.push_back({static_cast<int>(flare_frame(k)), 0x4A});
  }
  EXPECT_EQ(r.sounds, sounds);

  // Particle 0: nothing at its start step, its flash falling, nothing the step it lands, its
  // burst 16 left of and 8 above the landing point.
  EXPECT_EQ(r.frames[flare_frame(0)].y(0), 144);
  EXPECT_EQ(r.frames[flare_frame(1)].sprite_word(0), flare_word(0x19D8, 0x08F0));
  EXPECT_EQ(r.frames[flare_frame(1)].y(0), 48);
  EXPECT_EQ(r.frames[flare_frame(1)].x(3), 48);
  EXPECT_EQ(r.frames[flare_frame(3)].y(0), 64);
  EXPECT_EQ(r.frames[flare_frame(4)].y(0), 144);
  EXPECT_EQ(r.frames[flare_frame(4)].y(32), 144);
  for (int c = 0; c < 5; ++c) {
    const Frame& f = r.frames[flare_frame(5 + c)];
    EXPECT_EQ(f.sprite_word(32), flare_word(static_cast<std::uint16_t>(0x1860 + 36 * c), 0x0880));
    EXPECT_EQ(f.y(32), 56);
    EXPECT_EQ(f.x(32), 24);
    EXPECT_EQ(f.x(49), 24 + 40);
  }
  EXPECT_EQ(r.frames[flare_frame(10)].y(32), 144);
  // Its column: 16 right of and 48 above the burst's corner, frames 0-7, then gone.
  for (int c = 0; c < 8; ++c) {
    const Frame& f = r.frames[flare_frame(21 + c)];
    EXPECT_EQ(f.sprite_word(0), flare_word(static_cast<std::uint16_t>(0x0CC0 + 40 * c), 0x0800));
    EXPECT_EQ(f.y(0), 8);
    EXPECT_EQ(f.x(0), 40);
    EXPECT_EQ(f.y(19), 8 + 72);
  }
  EXPECT_EQ(r.frames[flare_frame(29)].y(0), 144);
  // The fifth burst (particle 4) reuses large grid 0; the sixth column (particle 7) small grid 0.
  EXPECT_EQ(r.frames[flare_frame(13)].x(32), 120 - 16);
  EXPECT_EQ(r.frames[flare_frame(41)].x(0), 50 - 16 + 16);
  EXPECT_EQ(r.frames[flare_frame(41)].y(0), 56 - 48);
  // Particle 1's column (small grid 1, slots 20-39) yields slots 20-23 to particle 5's flash.
  const Frame& shared = r.frames[flare_frame(24)];
  EXPECT_EQ(shared.sprite_word(20), flare_word(0x19D8, 0x08F0));
  EXPECT_EQ(shared.y(20), static_cast<std::uint8_t>(8 * (24 - 10)));
  EXPECT_EQ(shared.x(20), 140);
  EXPECT_EQ(shared.sprite_word(24), flare_word(0x0CC0 + 40 * 1 + 2 * 4, 0x0800));
  EXPECT_EQ(shared.x(24), 60 - 16 + 16);
  // Particle 6 never starts: its flash slots stay hidden when nothing else covers them.
  EXPECT_EQ(r.frames[flare_frame(60)].y(24), 144);

  // The tint: palettes 0-3 four levels toward white; port 0x06 128 in the steps, then 0.
  for (int offset = 0; offset < 128; offset += 2) {
    const int start = filled(static_cast<std::uint16_t>(0xC400 + offset)) |
                      filled(static_cast<std::uint16_t>(0xC401 + offset)) << 8;
    const int tinted = r.frames[3].palettes[offset] | r.frames[3].palettes[offset + 1] << 8;
    for (const int shift : {0, 4, 8}) {
      const int from = (start >> shift) & 0xF;
      EXPECT_EQ((tinted >> shift) & 0xF, from + 4 > 15 ? 15 : from + 4) << "byte " << offset;
    }
  }
  EXPECT_EQ(r.frames[4].port06, 128);
  EXPECT_EQ(r.frames[151].port06, 128);
  EXPECT_EQ(r.frames[152].port06, 0);
  EXPECT_EQ(r.frames.back().port06, 0);
  // The fade back reaches the battle palettes the bank-0x36 routine put into the targets.
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(world.rig.ram16(static_cast<std::uint16_t>(0xC400 + 2 * i)), 0x0100 + 3 * i);
  }
  EXPECT_EQ(logged(world), (std::vector<int>{})) << "no stand-in of bank 0x36 called";

  EXPECT_EQ(wsc.ram[0xDC19], 74);
  EXPECT_EQ(wsc.ram[0xDD10 + 5], 1);  // still falling
  EXPECT_EQ(wsc.ram[0xDD10 + 6], 0);  // never started
  EXPECT_EQ(wsc.ram[0xDD10 + 7], 0xFF);
  EXPECT_EQ(wsc.ram[0xDD28], 2);
  EXPECT_EQ(wsc.ram[0xDD29], 1);
  EXPECT_EQ(wsc.ports[0xC2], 0x36) << "the battle palettes' bank, which the closing load left";
  expect_registers_kept(wsc, b);
}

// The grid routines' registers: the prepares leave AX the slot arithmetic and ES the ROM
// window, the positions keep BX, CX and DX, the hide keeps everything.
TEST(InnateMagicAnimations, FlareGridRoutines) {
  GameRig rig(innate_rom());
  rig.wsc().out8(0x60, 0x80);
  rig.wsc().out8(0xC2, 0xDD);
  rig.wsc().cpu.ss = 0;
  rig.wsc().cpu.cs = 0x7000;
  game::Machine m = rig.machine();
  struct Case {
    void (*prepare)(game::Machine&);
    void (*position)(game::Machine&);
    std::uint8_t index;
    std::uint16_t prepare_ax, position_ax;
    int first_slot, last_slot;
  };
  // Large grid 3: slots 86-103; AX (54 & 0x1F00) | 86. Small grid 13 wraps to slot 4.
  for (const Case& k : {Case{game::prepare_flare_small_sprites_core,
                             game::position_flare_small_sprite_grid_core, 4, 80, 80, 80, 99},
                        Case{game::prepare_flare_large_sprites_core,
                             game::position_flare_large_sprite_grid_core, 3, 54, 86, 86, 103},
                        Case{game::prepare_flare_flash_sprites_core,
                             game::position_flare_flash_sprite_grid_core, 7, 28, 0x0707, 28, 31},
                        Case{game::prepare_flare_small_sprites_core,
                             game::position_flare_small_sprite_grid_core, 13, 260, 260, 4, 23}}) {
    SCOPED_TRACE("index " + std::to_string(k.index));
    m.regs->ax = static_cast<std::uint16_t>(0x0100 | k.index);  // frame 1
    m.regs->bx = 0x1020;
    m.regs->cx = 0x3333;
    m.regs->dx = 0x4444;
    m.regs->si = 0x5555;
    k.prepare(m);
    EXPECT_EQ(m.regs->ax, k.prepare_ax);
    EXPECT_EQ(m.regs->es, 0x2000);
    EXPECT_EQ(m.regs->si, 0x5555);
    EXPECT_EQ(m.regs->dx, 0x4444);
    m.regs->ax = static_cast<std::uint16_t>(0x0700 | k.index);
    k.position(m);
    EXPECT_EQ(m.regs->ax, k.position_ax);
    EXPECT_EQ((std::array<int, 3>{m.regs->bx, m.regs->cx, m.regs->dx}),
              (std::array<int, 3>{0x1020, 0x3333, 0x4444}));
    EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(0xC002 + 4 * k.first_slot)), 0x10);
    EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(0xC003 + 4 * k.first_slot)), 0x20);
    EXPECT_NE(rig.ram8(static_cast<std::uint16_t>(0xC002 + 4 * k.last_slot)), 0x10);
  }
  m.regs->cx = 0x1234;
  game::hide_flare_sprite_grids_core(m);
  EXPECT_EQ(m.regs->cx, 0x1234);
  EXPECT_EQ(rig.ram8(0xC002 + 4 * 63), 144);
  EXPECT_EQ(rig.ram8(0xC003 + 4 * 63), 248);
  EXPECT_EQ(rig.ram8(0xC002 + 4 * 64), 152);
  EXPECT_EQ(rig.ram8(0xC003 + 4 * 127), 248);
}

// --- Earthquake ---

// The earthquake's wave fade runs with the game's line handler behind the line compare and the
// library's wait for the visible lines.
TEST(InnateMagicAnimations, Earthquake) {
  World world({w::row_at(0x374040), w::row_at(0x34078A), w::row_at(0x364CBC), w::row_at(0x340051)},
              innate_rom());
  const Battle b{.palette = 0, .item = 62, .ds = 0x0123};
  emu::Wsc& wsc = world.wsc();
  // Working palettes at full white over a black target: the fade's 16 steps bring palettes 0-14
  // down to it and leave palette 15.
  const auto white_over_black = [](emu::Wsc& w) {
    for (int i = 0; i < 256; ++i) {
      w.ram[0xC400 + 2 * i] = 0xFF;
      w.ram[0xC401 + 2 * i] = 0x0F;
      w.ram[0xC600 + 2 * i] = 0;
      w.ram[0xC601 + 2 * i] = 0;
    }
  };
  ASSERT_TRUE(world.play_with(0x374040, b, white_over_black, 500));
  const Recorder& r = world.recorder;
  expect_scope(r, 0x374040, b);
  ASSERT_EQ(r.frames.size(), 60u);
  // Ten 8-frame shakes and the 256-frame fade.
  EXPECT_EQ(world.vblanks, 60 + 10 * 8 + 256);
  std::vector<Sound> sounds;
  for (int k = 1; k <= 10; ++k) sounds.push_back({5 * k, 0x50});
  EXPECT_EQ(r.sounds, sounds);
  EXPECT_EQ(logged(world), (std::vector<int>{})) << "the battle screens' own wave fade";
  EXPECT_EQ(world.rig.ram16(0xC400), 0);
  EXPECT_EQ(world.rig.ram16(0xC400 + 32 * 14 + 30), 0);
  EXPECT_EQ(world.rig.ram16(0xC400 + 32 * 15), 0x0FFF);
  EXPECT_EQ(wsc.in8(0xB2) & 0x10, 0) << "the line compare off again";
  EXPECT_EQ(world.rig.ram16(0x0090), 0x4CBC) << "the wave's line handler installed";
  for (const Frame& f : r.frames) EXPECT_EQ(f.port06, 0);
  EXPECT_EQ(world.wsc().ram[0xDC19], 11);
  expect_registers_kept(world.wsc(), b);
}

// --- Whirlpool ---

TEST(InnateMagicAnimations, WhirlpoolSprites) {
  World world = innate_world(0x374140);
  const Battle b{.palette = 0, .item = 63};
  ASSERT_TRUE(world.play(0x374140, b, 200));
  const Recorder& r = world.recorder;
  expect_scope(r, 0x374140, b);
  ASSERT_EQ(r.frames.size(), 67u);
  EXPECT_EQ(world.vblanks, 67 + 3 * 8);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{6, 0x51}}));
  EXPECT_EQ(logged(world), (std::vector<int>{})) << "the battle screens' own shake";
  expect_rest_scroll(world);
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const Frame& f = r.frames[static_cast<std::size_t>(6 * k)];
    const auto words = static_cast<std::uint16_t>(0x4FD0 + 120 * k);
    EXPECT_EQ(f.sprite_word(0), tile_word(0xDC, words));
    EXPECT_EQ(f.sprite_word(119), tile_word(0xDC, static_cast<std::uint16_t>(words + 118)));
    EXPECT_EQ(f.x(0), kWhirlpoolX0[k]);
    EXPECT_EQ(f.x(60), kWhirlpoolX1[k]);
    EXPECT_EQ(f.y(119), 72);
    EXPECT_EQ(f.port06, 120);
  }
  const emu::Wsc& wsc = world.wsc();
  EXPECT_EQ(r.frames.back().port06, 0);
  EXPECT_EQ(wsc.ram[0xDCFC], 0);
  EXPECT_EQ(wsc.ram[0xDCEC], 40);
  EXPECT_EQ(wsc.ram[0xDCED], 88);
  EXPECT_EQ(wsc.ram[0xC002], 144);
  EXPECT_EQ(wsc.ram[0xC002 + 4 * 119], 216);
  EXPECT_EQ(wsc.ram[0xC003 + 4 * 119], 40);
  EXPECT_EQ(wsc.ram[0xC002 + 4 * 120], filled(0xC002 + 4 * 120));
  expect_registers_kept(wsc, b);
}

// The whirlpool's background pictures on screen 1, then the battle screens blank the background,
// rebuild the groups' picture records and draw the standing groups again (group 0: monster 10's
// picture), and a last frame shows it.
TEST(InnateMagicAnimations, WhirlpoolBackground) {
  World world = innate_world(0x374300);
  const Battle b{.palette = 0, .item = 64};
  world.enter(0x374300, b);
  GameRig& rig = world.rig;
  emu::Wsc& wsc = world.wsc();
  wsc.ram[0xD6D5] = kPictureMonster;
  wsc.ram[0xD6D6] = 1;
  rig.set_ram16(0x1800 + 2 * 30, 0xAAAA);   // row 0, column 30
  rig.set_ram16(0x1800 + 64 * 12, 0xBBBB);  // row 12, column 0
  const auto cell = [&](int row, int column) {
    return rig.ram16(static_cast<std::uint16_t>(0x1800 + 64 * row + 2 * column));
  };
  // Two cells of the picture shown at each frame.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> shown;
  const game::hooks::Subscription frames = rig.session().registry.subscribe(
      game::hooks::Event::frame_wait, [&](game::Machine&, const game::hooks::Args& a) {
        if (a.a == 5) shown.emplace_back(cell(0, 0), cell(10, 27));
      });
  ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 200, "the return"));
  const Recorder& r = world.recorder;
  expect_scope(r, 0x374300, b);
  ASSERT_EQ(r.frames.size(), 91u);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{3, 0x52}}));
  EXPECT_TRUE(logged(world).empty()) << "no stand-in of the battle screens reached";
  // The last step's picture, (29 x 7) mod 30 = 23, each word + 0x1800, in the frame before the
  // last.
  const auto picture = static_cast<std::uint16_t>(0x6100 + 616 * 23);
  ASSERT_EQ(shown.size(), 91u);
  EXPECT_EQ(shown[89].first, static_cast<std::uint16_t>(window_word(0xDC, picture) + 0x1800));
  EXPECT_EQ(shown[89].second,
            static_cast<std::uint16_t>(
                window_word(0xDC, static_cast<std::uint16_t>(picture + 614)) + 0x1800));
  // Then rows 0-11, columns 0-29 blank (the blank cell word + 0x1F00), the cells past them kept.
  game::Machine m = rig.machine();
  const auto blank = static_cast<std::uint16_t>(m.rd16(0x9000, 0x227E) + 0x1F00);
  EXPECT_EQ(cell(10, 27), blank);
  EXPECT_EQ(cell(11, 29), blank);
  EXPECT_EQ(cell(0, 30), 0xAAAA);
  EXPECT_EQ(cell(12, 0), 0xBBBB);
  // Group 0's record from Table 6 and picture 1, and the picture drawn on row 3.
  EXPECT_EQ(wsc.ram[0xD717], 1);
  EXPECT_EQ(wsc.ram[0xD500 + 9], 3) << "width";
  EXPECT_EQ(rig.ram16(0xD500 + 4), kPictureMap);
  const auto first = static_cast<std::uint16_t>(m.rd16(0xE000, kPictureMap) + 0x0900);
  int found = 0;
  for (int column = 0; column < 30; ++column) found += cell(3, column) == first ? 1 : 0;
  EXPECT_EQ(found, 1) << "the picture's first cell on row 3";
  for (const Frame& f : r.frames) EXPECT_EQ(f.port06, 0);
  EXPECT_EQ(wsc.ram[0xDC19], 29);
  EXPECT_EQ(wsc.ram[0xDCFC], 0);
  expect_registers_kept(wsc, b);
}

// --- Tornado and sandtrap ---

constexpr std::array<int, 25> kTornadoPictures = {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3,
                                                  4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3};

TEST(InnateMagicAnimations, TornadoAndSandtrap) {
  struct Case {
    std::uint32_t address;
    Battle battle;
    std::uint8_t shown;
    int shift;  // of the sandtrap's X
  };
  for (const Case& k : {Case{0x374410, {.palette = 1, .item = 65}, 120, 0},
                        Case{0x3745B0, {.groups = 2, .target = 0, .palette = 4}, 60, -40},
                        Case{0x3745B0, {.groups = 3, .target = 2, .palette = 4}, 60, 64}}) {
    SCOPED_TRACE(std::to_string(k.address) + ", shift " + std::to_string(k.shift));
    World world = innate_world(k.address);
    ASSERT_TRUE(world.play(k.address, k.battle, 300));
    const Recorder& r = world.recorder;
    expect_scope(r, k.address, k.battle);
    ASSERT_EQ(r.frames.size(), 26u);
    EXPECT_EQ(world.vblanks, 26 + 24 * 8);
    EXPECT_EQ(r.sounds, (std::vector<Sound>{{1, 0x53}}));
    EXPECT_EQ(logged(world), (std::vector<int>{})) << "the battle screens' own shake";
    expect_rest_scroll(world);
    const bool tornado = k.address == 0x374410;
    for (std::size_t s = 0; s < 25; ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      const Frame& f = r.frames[s];
      const int p = kTornadoPictures[s];
      EXPECT_EQ(f.sprite_word(0), tile_word(0xD7, static_cast<std::uint16_t>(0xEAA0 + 120 * p)));
      EXPECT_EQ(f.port06, k.shown);
      if (tornado) {
        EXPECT_EQ(f.x(0), kTornadoX0[p]);
        EXPECT_EQ(f.x(60), kTornadoX1[p]);
      } else {
        EXPECT_EQ(f.x(0), static_cast<std::uint8_t>(kSandtrapX[p] + k.shift));
        EXPECT_EQ(f.x(59), static_cast<std::uint8_t>(kSandtrapX[p] + k.shift + 40));
      }
    }
    const emu::Wsc& wsc = world.wsc();
    EXPECT_EQ(r.frames.back().port06, 0);
    EXPECT_EQ(wsc.ram[0xDCFC], 4);
    EXPECT_EQ(wsc.ram[0xDC19], 24);
    // The closing moves slots 0-119 below the screen, the sandtrap's with its shift.
    for (const int slot : {0, 60, 119}) {
      EXPECT_EQ(wsc.ram[0xC002 + 4 * slot], 144 + 8 * ((slot % 60) / 6));
    }
    EXPECT_EQ(wsc.ram[0xC003 + 4 * 60], static_cast<std::uint8_t>(k.shift));
    expect_registers_kept(wsc, k.battle);
  }
}

// The sandtrap's left X by group count and target, in 8 bits (20 - 40 = 236).
TEST(InnateMagicAnimations, SandtrapShift) {
  GameRig rig(innate_rom());
  rig.wsc().out8(0x60, 0x80);
  rig.wsc().cpu.ss = 0;
  rig.wsc().cpu.cs = 0x7000;
  rig.wsc().cpu.sp = 0x2000;
  game::Machine m = rig.machine();
  const std::array<std::array<int, 3>, 5> shifts = {{{0, 0, 0},  // 0 groups
                                                     {0, 0, 0},
                                                     {-40, 40, 40},
                                                     {-64, 0, 64},
                                                     {0, 0, 0}}};
  for (std::uint8_t groups = 0; groups < 5; ++groups) {
    for (std::uint8_t target = 0; target < 3; ++target) {
      SCOPED_TRACE(std::to_string(groups) + " groups, target " + std::to_string(target));
      rig.set_ram8(0xD6D4, groups);
      rig.set_ram8(0xDC00, target);
      m.regs->ax = 0x0101;  // column 1
      m.regs->bx = 0x0814;  // Y 8, X 20
      m.regs->cx = 0x7777;
      game::position_sandtrap_sprite_grid_core(m);
      const auto x = static_cast<std::uint8_t>(20 + shifts[groups][target]);
      EXPECT_EQ(rig.ram8(0xDCBC), x);
      EXPECT_EQ(rig.ram8(0xC003 + 4 * 60), x);
      EXPECT_EQ(rig.ram8(0xC002 + 4 * 119), 8 + 72);
      EXPECT_EQ(m.regs->cx, 0x7777);
      EXPECT_EQ(m.regs->bx, 0x0814);
    }
  }
}

// --- Acid rain ---

TEST(InnateMagicAnimations, AcidRainDroplets) {
  World world = innate_world(0x3747D0);
  const Battle b{.palette = 0, .item = 66};
  ASSERT_TRUE(world.play(0x3747D0, b, 200));
  const Recorder& r = world.recorder;
  expect_scope(r, 0x3747D0, b);
  ASSERT_EQ(r.frames.size(), 86u);
  std::vector<Sound> sounds;
  for (int k = 1; k <= 16; ++k) sounds.push_back({5 * k, 0x55});
  EXPECT_EQ(r.sounds, sounds);
  for (std::size_t s = 0; s <= 16; ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    const Frame& f = r.frames[5 * s];
    const int a = kDropletSequence[s] <= 2 ? kDropletSequence[s] : 0;
    for (int g = 0; g < 4; ++g) {
      EXPECT_EQ(f.sprite_word(32 * g), tile_word(0xDC, 0x6B60));
      EXPECT_EQ(f.sprite_word(32 * g + 31), tile_word(0xDC, 0x6B60 + 62));
      EXPECT_EQ(f.y(32 * g), kArrangements[8 * a + 2 * g]);
      EXPECT_EQ(f.x(32 * g), kArrangements[8 * a + 2 * g + 1]);
    }
    EXPECT_EQ(f.port06, 128);
  }
  // Every grid at the third arrangement's first point.
  const emu::Wsc& wsc = world.wsc();
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(wsc.ram[0xC002 + 4 * 32 * g], 16);
    EXPECT_EQ(wsc.ram[0xC003 + 4 * 32 * g], 30);
  }
  EXPECT_EQ(r.frames.back().port06, 0);
  EXPECT_EQ(wsc.ram[0xDC19], 16);
  expect_registers_kept(wsc, b);
}

TEST(InnateMagicAnimations, AcidRainSplash) {
  World world = innate_world(0x374980);
  const Battle b{.palette = 0, .item = 67, .ds = 0x0040};
  ASSERT_TRUE(world.play(0x374980, b, 200));
  const Recorder& r = world.recorder;
  expect_scope(r, 0x374980, b);
  ASSERT_EQ(r.frames.size(), 93u);
  EXPECT_EQ(r.sounds, (std::vector<Sound>{{4, 0x59}}));
  int picture = 0;
  for (std::size_t s = 0; s <= 22; ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    const Frame& f = r.frames[4 * s];
    const bool none = kSplashSequence[s] == 0xFF;
    if (!none) picture = kSplashSequence[s];
    const auto words = static_cast<std::uint16_t>(0x8AE0 + 224 * picture);
    EXPECT_EQ(f.sprite_word(0), tile_word(0xDC, words));
    EXPECT_EQ(f.sprite_word(111), tile_word(0xDC, static_cast<std::uint16_t>(words + 222)));
    EXPECT_EQ(f.y(0), none ? 144 : 88);
    EXPECT_EQ(f.x(0), none ? 0 : 8);
    EXPECT_EQ(f.port06, 112);
  }
  const emu::Wsc& wsc = world.wsc();
  EXPECT_EQ(wsc.ram[0xC002], 144);
  EXPECT_EQ(wsc.ram[0xC002 + 4 * 111], 144 + 24);
  EXPECT_EQ(r.frames.back().port06, 0);
  EXPECT_EQ(wsc.ram[0xDC19], 22);
  expect_registers_kept(wsc, b);
}

// The position routines leave SI advanced by 2 x AH and AL the point's X; AH and BX kept.
TEST(InnateMagicAnimations, AcidRainPositionsAdvanceSi) {
  GameRig rig(innate_rom());
  rig.wsc().out8(0x60, 0x80);
  rig.wsc().cpu.ss = 0;
  rig.wsc().cpu.cs = 0x7000;
  rig.wsc().cpu.sp = 0x2000;
  game::Machine m = rig.machine();
  m.regs->ds = 0x8000;
  m.regs->si = 0x3E8A;
  m.regs->ax = 0x0403;  // grid 3 at point 4: the point at 0x3E92
  m.regs->bx = 0x5555;
  game::position_acid_rain_droplets_sprite_grid_core(m);
  EXPECT_EQ(m.regs->si, 0x3E92);
  EXPECT_EQ(m.regs->ax, 0x041E);
  EXPECT_EQ(m.regs->bx, 0x5555);
  EXPECT_EQ(rig.ram8(0xDCBF), 96);
  EXPECT_EQ(rig.ram8(0xC002 + 4 * 96), 16);
  EXPECT_EQ(rig.ram8(0xC003 + 4 * 127), 30 + 24);
  m.regs->si = 0x3EA0;
  m.regs->ax = 0x0100;
  game::position_acid_rain_splash_sprite_grid_core(m);
  EXPECT_EQ(m.regs->si, 0x3EA2);
  EXPECT_EQ(m.regs->ax, 0x0100);
  EXPECT_EQ(rig.ram8(0xC002 + 4 * 111), 144 + 24);
}

}  // namespace
}  // namespace tamrok::test
