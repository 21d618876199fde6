// The status magic's animations on the enemy pictures as the host sees them, in the animation
// world with the tables and pictures of status_magic_world.h: the formation tremble (its block
// made of the target group's picture, placed by the group layout and shaken a step at a time,
// and its records that do not fit), telekinesis's and the curse eye's steps and sounds, and the
// hypnotic gaze with its portraits part played in a row, and each part's end when a callee leaves
// another bank.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/status_magic_world.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;
namespace sw = status_magic_world;

constexpr std::uint32_t kTremble = 0x376350;
constexpr std::uint32_t kTelekinesis = 0x3765E0;
constexpr std::uint32_t kCurseEye = 0x376810;
constexpr std::uint32_t kGaze = 0x375490;
constexpr std::uint32_t kPortraits = 0x3756E0;

std::vector<int> sound_frames(const Recorder& r, int id) {
  std::vector<int> frames;
  for (const Sound& s : r.sounds) {
    if (s.id == id) frames.push_back(s.frame);
  }
  return frames;
}

std::uint16_t palette_word(const Frame& f, int index) {
  return static_cast<std::uint16_t>(f.palettes[2 * index] | f.palettes[2 * index + 1] << 8);
}

// --- Formation tremble ---

struct Place {
  const char* name;
  std::uint8_t groups, target;
  std::uint8_t width, height;
  int record;         // the group whose picture is copied
  std::uint8_t x, y;  // the block's top-left corner before the step's offset
};

TEST(FormationTremble, CopiesTheTargetsPictureAndShakesIt) {
  const Place places[] = {
      {"three groups, target 1, 4 wide", 3, 1, 4, 3, 1, 96, 20},
      {"two groups, target 0, 9 wide", 2, 0, 9, 2, 0, 40, 4},
      {"one group, 6 wide", 1, 0, 6, 2, 0, 88, 20},
      {"three groups, target byte 3, 4 wide", 3, 3, 4, 2, 0, 160, 20},
      {"two groups, target 2, 5 wide", 2, 2, 5, 1, 2, 128, 20},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    World world({w::row_at(kTremble)}, sw::image());
    const Battle b{.groups = p.groups, .target = p.target, .ds = 0x0123};
    ASSERT_TRUE(world.play_with(kTremble, b, [&p](emu::Wsc& wsc) {
      for (int g = 0; g < 3; ++g) sw::picture_record(wsc, g, g == p.record ? p.width : 3, p.height);
    }));
    const Recorder& r = world.recorder;
    ASSERT_EQ(r.frames.size(), 121u);
    EXPECT_EQ(sound_frames(r, 0x5C), (std::vector<int>{4, 36, 72}));
    EXPECT_EQ(r.sounds.size(), 3u);
    const int tiles = p.width * p.height;
    for (int s = 0; s < 30; ++s) {
      for (int k = 0; k < 4; ++k) {
        const Frame& f = r.frames[4 * s + k];
        ASSERT_EQ(f.port06, tiles) << "frame " << 4 * s + k;
        ASSERT_EQ(f.port05, 0);
        for (int i = 0; i < tiles; ++i) {
          const int row = i / p.width, column = i % p.width;
          ASSERT_EQ(f.sprite_word(i), (sw::picture_word(p.record, i) + 0x0800) | 0x2000)
              << "step " << s << " sprite " << i;
          ASSERT_EQ(f.x(i), static_cast<std::uint8_t>(p.x + 8 * column + sw::tremble_dx(s)))
              << "step " << s << " sprite " << i;
          ASSERT_EQ(f.y(i), static_cast<std::uint8_t>(p.y + 8 * row + sw::tremble_dy(s)))
              << "step " << s << " sprite " << i;
        }
        EXPECT_EQ(f.sprite_word(tiles), filled(0xC000 + 4 * tiles) | filled(0xC001 + 4 * tiles)
                                                                         << 8);
      }
    }
    // The closing: no sprite shown, the block at X 0x1D, Y 0x7C.
    const Frame& closing = r.frames[120];
    EXPECT_EQ(closing.port06, 0);
    EXPECT_EQ(closing.x(0), 0x1D);
    EXPECT_EQ(closing.y(0), 0x7C);
    emu::Wsc& wsc = world.wsc();
    expect_caller_registers(wsc, b);
    EXPECT_EQ(wsc.ram[0xD524], 0x00);
    EXPECT_EQ(wsc.ram[0xD525], 0x90);
    EXPECT_EQ(wsc.ram[0xD52F], p.width);
    EXPECT_EQ(wsc.ram[0xD52A] | wsc.ram[0xD52B] << 8, sw::picture_words(p.record));
    EXPECT_EQ(wsc.ram[0xD528] | wsc.ram[0xD529] << 8, sw::picture_palettes(p.record));
    EXPECT_EQ(wsc.ram[0xDC18], 0);
    EXPECT_EQ(wsc.ram[0xDC19], 29);
    EXPECT_EQ(wsc.in8(0x06), 0);
    // The picture's two palettes in slots 12 and 13.
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(wsc.ram[0xC580 + 2 * i] | wsc.ram[0xC581 + 2 * i] << 8,
                sw::colour(sw::picture_palettes(p.record) + 2 * i));
    }
  }
}

// A 16 x 16 picture fills entries 0-255, up to the working palettes and no further; a side of 0
// (counted as 256 by the layout) or more than 256 tiles would run over the palettes, the battle
// RAM and the stack: such a block is neither written nor shown, its frames and sounds the same.
TEST(FormationTremble, BlocksUpToTheWorkingPalettes) {
  struct Size {
    std::uint8_t width, height;
    bool laid;
  };
  for (const Size z : {Size{16, 16, true}, Size{0, 8, false}, Size{8, 0, false},
                       Size{32, 16, false}, Size{17, 16, false}}) {
    SCOPED_TRACE(std::to_string(z.width) + " x " + std::to_string(z.height));
    World world({w::row_at(kTremble)}, sw::image());
    ASSERT_TRUE(world.play_with(kTremble, {.groups = 1}, [&z](emu::Wsc& wsc) {
      sw::picture_record(wsc, 0, z.width, z.height);
    }));
    const Recorder& r = world.recorder;
    ASSERT_EQ(r.frames.size(), 121u);
    EXPECT_EQ(sound_frames(r, 0x5C), (std::vector<int>{4, 36, 72}));
    for (const Frame& f : r.frames) ASSERT_EQ(f.port06, 0);
    emu::Wsc& wsc = world.wsc();
    // The picture's palettes go to slots 12-13 (0xC580-0xC5BF); nothing else from 0xC400 moves.
    for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
      if (at >= 0xC580 && at < 0xC5C0) continue;
      ASSERT_EQ(wsc.ram[at], filled(at)) << "RAM " << at;
    }
    if (z.laid) {
      // Entry 255 (row 15, column 15) at the closing's place, one line lower for the tile
      // count's high byte (256 tiles) that AH still holds.
      EXPECT_EQ(wsc.ram[0xC3FE], static_cast<std::uint8_t>(0x7D + 8 * 15));
      EXPECT_EQ(wsc.ram[0xC3FF], static_cast<std::uint8_t>(0x1D + 8 * 15));
    } else {
      for (std::uint16_t at = 0xC000; at < 0xC400; ++at) {
        ASSERT_EQ(wsc.ram[at], filled(at)) << "RAM " << at;
      }
    }
  }
}

// --- Telekinesis and the curse eye ---

TEST(Telekinesis, ShowsFourteenPicturesOverTheTarget) {
  struct Layout {
    std::uint8_t groups, target;
    int shift;
  };
  for (const Layout l : {Layout{3, 2, 64}, Layout{1, 0, 0}, Layout{2, 0, -40}}) {
    SCOPED_TRACE("groups " + std::to_string(l.groups) + " target " + std::to_string(l.target));
    World world({w::row_at(kTelekinesis)}, sw::image());
    const Battle b{.groups = l.groups, .target = l.target, .bx = 0x00FF};
    ASSERT_TRUE(world.play(kTelekinesis, b));
    const Recorder& r = world.recorder;
    ASSERT_EQ(r.frames.size(), 85u);
    const std::vector<Sound> sounds = {{6, 0x31},  {12, 0x5A}, {12, 0x31}, {18, 0x31},
                                       {24, 0x5A}, {24, 0x31}, {30, 0x31}};
    EXPECT_EQ(r.sounds, sounds);
    for (int s = 0; s < 14; ++s) {
      const Frame& f = r.frames[6 * s];
      ASSERT_EQ(f.port06, 100);
      for (const int i : {0, 9, 10, 99}) {
        ASSERT_EQ(f.sprite_word(i),
                  tile_word(0xDC, static_cast<std::uint16_t>(0xC660 + 200 * s + 2 * i)))
            << "step " << s << " sprite " << i;
        ASSERT_EQ(f.x(i), static_cast<std::uint8_t>(0x30 + l.shift + 8 * (i % 10)));
        ASSERT_EQ(f.y(i), 0x10 + 8 * (i / 10));
      }
    }
    EXPECT_EQ(r.frames[84].port06, 0);
    emu::Wsc& wsc = world.wsc();
    expect_caller_registers(wsc, b);
    EXPECT_EQ(wsc.ram[0xDC19], 13);
    EXPECT_EQ(wsc.ram[0xDCFC], 0);
  }
}

TEST(CurseEye, MovesThreeEyesBetweenTheirAnchors) {
  World world({w::row_at(kCurseEye)}, sw::image());
  const Battle b{.groups = 2, .target = 1, .ds = 0x0321};
  ASSERT_TRUE(world.play(kCurseEye, b));
  const Recorder& r = world.recorder;
  ASSERT_EQ(r.frames.size(), 37u);
  EXPECT_EQ(sound_frames(r, 0x42), (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32}));
  for (int s = 0; s < 9; ++s) {
    const Frame& f = r.frames[4 * s];
    ASSERT_EQ(f.port06, 48);
    for (int eye = 0; eye < 3; ++eye) {
      const std::uint8_t entry = sw::eye_entry(s, eye);
      const int anchor = entry == 0xFF ? 4 : entry;
      for (const int k : {0, 3, 12, 15}) {
        const int i = 16 * eye + k;
        SCOPED_TRACE("step " + std::to_string(s) + " sprite " + std::to_string(i));
        // Eye 1 is first drawn at step 1: until then its tiles are the table's old bytes.
        const std::uint16_t word =
            s < 1 && eye == 1
                ? static_cast<std::uint16_t>(filled(0xC000 + 4 * i) | filled(0xC001 + 4 * i) << 8)
                : tile_word(0xDC, static_cast<std::uint16_t>(0xD610 + 32 * eye + 2 * k));
        EXPECT_EQ(f.sprite_word(i), word);
        EXPECT_EQ(f.x(i), static_cast<std::uint8_t>(sw::eye_x(eye, anchor) + 40 + 8 * (k % 4)));
        EXPECT_EQ(f.y(i), sw::eye_y(eye, anchor) + 8 * (k / 4));
      }
    }
  }
  EXPECT_EQ(r.frames[36].port06, 0);
  // The closing's ninth group lands on RAM 0xC200-0xC23F from the bytes at 0x8000:0x4418.
  emu::Wsc& wsc = world.wsc();
  const std::uint8_t y = sw::filler(0x4418);
  const auto x = static_cast<std::uint8_t>(sw::filler(0x4419) + 40);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(wsc.ram[0xC202 + 4 * k], static_cast<std::uint8_t>(y + 8 * (k / 4))) << k;
    EXPECT_EQ(wsc.ram[0xC203 + 4 * k], static_cast<std::uint8_t>(x + 8 * (k % 4))) << k;
    EXPECT_EQ(wsc.ram[0xC200 + 4 * k], filled(0xC200 + 4 * k)) << k;
  }
  expect_caller_registers(wsc, b);
  EXPECT_EQ(wsc.ram[0xDC19], 8);
}

// --- The hypnotic gaze and its portraits part ---

TEST(HypnoticGaze, GazeThenPortraits) {
  struct Layout {
    std::uint8_t groups, target;
    int shift;
  };
  for (const Layout l : {Layout{3, 2, 64}, Layout{1, 0, 0}}) {
    SCOPED_TRACE("groups " + std::to_string(l.groups));
    World world({w::row_at(kGaze), w::row_at(kPortraits)}, sw::image());
    const Battle b{.groups = l.groups, .target = l.target, .item = 104, .ds = 0x0123};
    const auto setup = [](emu::Wsc& wsc) {
      for (int g = 0; g < 3; ++g) sw::picture_record(wsc, g, 4, 4);
      sw::battle_palettes(wsc);
      wsc.ram[0xD70D] = 0x77;
    };
    ASSERT_TRUE(world.play_with(kGaze, b, setup));
    ASSERT_EQ(world.recorder.frames.size(), 59u);
    ASSERT_TRUE(world.play(kPortraits, b, 200, false));
    const Recorder& r = world.recorder;
    ASSERT_EQ(r.frames.size(), 142u);
    ASSERT_EQ(r.starts.size(), 2u);
    EXPECT_EQ(r.starts[0].a, static_cast<int>(kGaze));
    EXPECT_EQ(r.starts[1].a, static_cast<int>(kPortraits));
    ASSERT_EQ(r.ends.size(), 2u);
    EXPECT_EQ(sound_frames(r, 0x59), (std::vector<int>{6, 59 + 6}));

    // Four recolouring frames before the gaze's first picture: no sprite word changed yet, and
    // background palettes 0-3 a level nearer the gaze colours at each.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(r.frames[k].sprite_word(0), filled(0xC000) | filled(0xC001) << 8);
      for (const int i : {0, 17, 63}) {
        const auto start =
            static_cast<std::uint16_t>(filled(0xC400 + 2 * i) | filled(0xC401 + 2 * i) << 8);
        EXPECT_EQ(palette_word(r.frames[k], i),
                  toward(start, sw::colour(sw::kGazeColours + 2 * i), k + 1))
            << "frame " << k << " colour " << i;
      }
    }
    // The gaze's 27 steps of two frames: pattern byte s, anchor pair s, shifted to the target.
    for (int s = 0; s < 27; ++s) {
      const Frame& f = r.frames[4 + 2 * s];
      ASSERT_EQ(f.port06, 16);
      EXPECT_EQ(
          f.sprite_word(5),
          tile_word(0xDB, static_cast<std::uint16_t>(0x2190 + 32 * sw::gaze_pattern(s) + 10)));
      EXPECT_EQ(f.x(5), static_cast<std::uint8_t>(sw::gaze_x(s) + l.shift + 8));
      EXPECT_EQ(f.y(5), sw::gaze_y(s) + 8);
    }
    EXPECT_EQ(r.frames[58].port06, 0);
    EXPECT_EQ(r.frames[58].x(0), static_cast<std::uint8_t>(sw::gaze_x(19) + l.shift));

    // The portraits part: eleven steps of six frames, patterns 1, 0, 1 ...; the target group's
    // portrait palettes (slot 4 + group) tinted during steps 2 and 4, its own during 3 and 5.
    const int group = l.target;
    const auto portrait = [&r, group](int frame) {
      return palette_word(r.frames[frame], 16 * (4 + group) + 1);
    };
    const std::uint16_t tint = sw::colour(sw::kTintBlock + 2);
    const std::uint16_t own = sw::colour(sw::picture_palettes(group) + 2);
    EXPECT_NE(portrait(59 + 6), tint);
    for (int s = 0; s < 11; ++s) {
      const Frame& f = r.frames[59 + 6 * s];
      ASSERT_EQ(f.port06, 100);
      EXPECT_EQ(f.sprite_word(0),
                tile_word(0xDC, static_cast<std::uint16_t>(0xA7D0 + 200 * (s % 2 == 0 ? 1 : 0))));
      EXPECT_EQ(f.x(0), static_cast<std::uint8_t>(0x38 + l.shift));
      EXPECT_EQ(f.y(0), 0x18);
      if (s >= 2 && s <= 5)
        EXPECT_EQ(portrait(59 + 6 * s), s % 2 == 0 ? tint : own) << "step " << s;
    }
    const Frame& closing = r.frames[59 + 66];
    EXPECT_EQ(closing.port06, 0);
    EXPECT_EQ(closing.x(0), static_cast<std::uint8_t>(0x60 + l.shift));
    EXPECT_EQ(closing.y(0), 0x50);

    // Sixteen frames back to the battle's own palettes.
    emu::Wsc& wsc = world.wsc();
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(wsc.ram[0xC400 + 2 * i] | wsc.ram[0xC401 + 2 * i] << 8,
                sw::colour(sw::kBattlePalettes + 2 * i))
          << "colour " << i;
    }
    EXPECT_EQ(wsc.ram[0xDCFC], 0);
    EXPECT_EQ(wsc.ram[0xD70D], l.target);
    EXPECT_EQ(wsc.in8(0xC2), sw::kBattleBank);
    expect_caller_registers(wsc, b);
  }
}

// A callee that comes back in another bank (the game's restart jump; here the frame wait of the
// first step, sending execution to the driver's JMP $ at 0x6000:0xF009) ends either part at the
// next call it checks: no further step drawn, its end told once, and no return to its caller.
TEST(HypnoticGaze, EndsWhenACalleeLeavesAnotherBank) {
  struct Case {
    const char* what;
    std::uint32_t address;
    int leave_at;  // the event 32 whose wait comes back elsewhere
    std::size_t frames;
  };
  // The gaze's first step shows at event 4 (after its four recolouring frames), the portraits'
  // at event 0; each waits out that step's frames, to event 5, and ends at the second step's
  // group call, the first call after the wait that finds CS changed.
  for (const Case& k : {Case{"gaze", kGaze, 4, 6}, Case{"portraits", kPortraits, 0, 6}}) {
    SCOPED_TRACE(k.what);
    World world({w::row_at(k.address)}, sw::image());
    int events = 0;
    const game::hooks::Subscription leave = world.rig.session().registry.subscribe(
        Event::frame_wait, [&](game::Machine& m, const game::hooks::Args& a) {
          if (a.a == 5 && events++ == k.leave_at) m.regs->cs = 0x6000;
        });
    const game::hooks::Subscription land = world.rig.session().registry.subscribe(
        Event::battle_animation_end, [](game::Machine& m, const game::hooks::Args&) {
          if (m.regs->cs == 0x6000) m.regs->ip = 0xF009;
        });
    world.enter(k.address, {.groups = 3, .target = 2, .item = 104, .ds = 0x0123});
    world.rig.run_frames(120);
    const Recorder& r = world.recorder;
    EXPECT_EQ(r.frames.size(), k.frames);
    EXPECT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(world.rig.ram8(kDone), 0) << "no return to the caller";
    EXPECT_EQ(world.wsc().cpu.cs, 0x6000);
    EXPECT_EQ(world.wsc().cpu.ip, 0xF009);
  }
}

}  // namespace
}  // namespace tamrok::test
