#pragma once

// The animation world: a cartridge and a battle in which the effect animations of bank 0x37 run,
// for the tests of every animation family.
//
// The cartridge is the battle world's on top of the effect stand-ins (bank 0x36's battle screen
// routines the effects call, logging into RAM 0xEC0F-0xEC3F; the VBlank handler at
// 0xE000:0x0F00), with the graphics banks 0xD7-0xDF patterned so that each word names its bank
// and offset (`window_word`), the formation palettes at 0x8000:0x44D0, and the sound effects the
// animations play. The battle RAM comes from the battle world's builders. An animation is entered
// by a far call from RAM (`play`), with the VBlank interrupt on, and the recorder keeps what the
// host would see at each frame: ports 0x05/0x06, the shadow sprite table and the palettes at each
// event 32, and event 23's sounds by frame.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/rig/recorded.h"
#include "game/routines/battle/battle_world.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::test::effect_world {

namespace w = battle_world;
using game::hooks::Event;

// --- RAM the world uses ---
inline constexpr std::uint16_t kPortraitLogEnd = 0xEC0F;  // bytes the bank-0x36 stand-ins logged
inline constexpr std::uint16_t kPortraitLog = 0xEC10;
inline constexpr std::uint16_t kCaller = 0xEE00;  // CALL FAR; MOV BYTE [kDone], 1; JMP $
inline constexpr std::uint16_t kDone = 0xEDFF;
inline constexpr std::uint8_t kVectorBase = 0x20;
inline constexpr std::uint16_t kVblankCount = 0xC80C;  // the VBlank handler's frame count
// The battle palettes in bank 0x36 of the stand-ins: word i is 0x0100 + 3i.
inline constexpr std::uint16_t kBattlePalettes = 0xEF00;

// The word at `offset` of graphics bank `bank` (0xD7-0xDF): bank in the top nibble, the word's
// index below, so that every word read shows where it came from.
constexpr std::uint16_t window_word(std::uint8_t bank, std::uint16_t offset) {
  return static_cast<std::uint16_t>(((bank & 0x0F) << 12) | ((offset >> 1) & 0x0FFF));
}
// A tile word as the common frame writes it from that source word.
constexpr std::uint16_t tile_word(std::uint8_t bank, std::uint16_t offset,
                                  std::uint16_t add = 0x0800) {
  return static_cast<std::uint16_t>((window_word(bank, offset) + add) | 0x2000);
}
// The word at 0x8000:`offset`: the formation palettes.
constexpr std::uint16_t formation_word(std::uint16_t offset) {
  return static_cast<std::uint16_t>(0x0A00 + offset);
}

// The fixed ROM tables of the ordnance and the wave cannon (segment 0x8000), with distinct bytes.
inline constexpr std::uint16_t kMissilePathA = 0x39CE;  // points 0-29, {Y, X}
inline constexpr std::uint16_t kMissilePathB = 0x3A1E;  // points 0-27
inline constexpr std::uint16_t kTrailPlaces = 0x3A70;   // entries 0-4, {Y, X}
inline constexpr std::uint16_t kTrailSteps = 0x3A7A;    // 11 rows of 4 frames
inline constexpr std::uint16_t kChargeTable = 0x3AB0;   // 65 records {Y, X, frame}
inline constexpr std::uint16_t kFlashTable = 0x3B73;    // 16 records {Y, X}
constexpr std::uint8_t path_y(bool b, int point) {
  return static_cast<std::uint8_t>(b ? 0x80 + point : 4 * point);
}
// Path A runs near the right edge, so that a shift to the right wraps.
constexpr std::uint8_t path_x(bool b, int point) {
  return static_cast<std::uint8_t>(b ? 0x10 + 3 * point : 0xC0 + point);
}
constexpr std::uint8_t trail_place_y(int entry) {
  return static_cast<std::uint8_t>(10 + 20 * entry);
}
constexpr std::uint8_t trail_place_x(int entry) {
  return static_cast<std::uint8_t>(20 + 40 * entry);
}
// Step 3 sends trail 1 to the spare place, the last step trail 2.
constexpr std::uint8_t trail_frame(int step, int trail) {
  if ((step == 3 && trail == 1) || (step == 10 && trail == 2)) return 0xFF;
  return static_cast<std::uint8_t>((step + 2 * trail) % 6);
}
constexpr std::uint8_t charge_y(int step) {
  return static_cast<std::uint8_t>(step);
}
constexpr std::uint8_t charge_x(int step) {
  return static_cast<std::uint8_t>(2 * step);
}
constexpr std::uint8_t charge_frame(int step) {
  return static_cast<std::uint8_t>(step % 5);
}
constexpr std::uint8_t flash_y(int step) {
  return static_cast<std::uint8_t>(100 - step);
}
constexpr std::uint8_t flash_x(int step) {
  return static_cast<std::uint8_t>(3 * step);
}

inline void write_fixed_tables(std::vector<std::uint8_t>& bytes) {
  const auto at = [&bytes](int offset) -> std::uint8_t& { return bytes[0x380000 + offset]; };
  for (int p = 0; p < 30; ++p) {
    at(kMissilePathA + 2 * p) = path_y(false, p);
    at(kMissilePathA + 2 * p + 1) = path_x(false, p);
  }
  for (int p = 0; p < 28; ++p) {
    at(kMissilePathB + 2 * p) = path_y(true, p);
    at(kMissilePathB + 2 * p + 1) = path_x(true, p);
  }
  for (int e = 0; e < 5; ++e) {
    at(kTrailPlaces + 2 * e) = trail_place_y(e);
    at(kTrailPlaces + 2 * e + 1) = trail_place_x(e);
  }
  for (int s = 0; s < 11; ++s) {
    for (int t = 0; t < 4; ++t) at(kTrailSteps + 4 * s + t) = trail_frame(s, t);
  }
  for (int s = 0; s < 65; ++s) {
    at(kChargeTable + 3 * s) = charge_y(s);
    at(kChargeTable + 3 * s + 1) = charge_x(s);
    at(kChargeTable + 3 * s + 2) = charge_frame(s);
  }
  for (int s = 0; s < 16; ++s) {
    at(kFlashTable + 2 * s) = flash_y(s);
    at(kFlashTable + 2 * s + 1) = flash_x(s);
  }
}

// A monster with a small picture of its own, and that picture's map in segment 0xE000.
inline constexpr std::uint8_t kPictureMonster = 10;
inline constexpr std::uint16_t kPictureMap = 0x6000;

// Formation set 0, as the battle screens' set loader finds it.
inline constexpr std::uint8_t kSetBank = 0xD9;
inline constexpr std::uint16_t kSetTiles = 0x2000;
inline constexpr std::uint16_t kSetPalettes = 0x3000;
inline constexpr std::uint16_t kSetMap = 0x3400;
inline constexpr std::uint16_t kSetTileCount = 8;

// The formation's palette block and the three tint blocks, in segment 0xE000.
inline constexpr std::uint16_t kTintBlocks[4] = {0xB818, 0xBC20, 0xBE80, 0xBD60};

inline const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("effect_standins"));
    for (const std::uint8_t id : {18, 24, 38, 46, 48, 49, 55, 56, 61, 65}) c.sound_effect(id);
    for (const std::uint8_t id : {33, 40, 47, 50, 51, 52, 54, 58, 72, 73, 77, 151, 159}) {
      c.sound_effect(id);
    }
    // The innate magic's.
    for (const std::uint8_t id : {0x4A, 0x50, 0x51, 0x52, 0x53, 0x55, 0x59}) {
      c.sound_effect(id);
    }
    for (const std::uint8_t id : {53, 87, 150}) c.sound_effect(id);
    // The spell, ability and status animations'.
    for (const std::uint8_t id : {0x3F, 0x40, 0x42, 0x45, 0x46, 0x47, 0x4E, 0x5B, 0x5C, 0x95}) {
      c.sound_effect(id);
    }
    // The glows over a party member's and the defense increase's.
    for (const std::uint8_t id : {0x29, 0x44, 0x5D, 0x9E}) c.sound_effect(id);
    // The riddle's and the song's.
    for (const std::uint8_t id : {0x3C, 0x3D, 0x3E, 0x74}) c.sound_effect(id);
    // The nuclear bomb's.
    c.sound_effect(0x25);
    // Telekinesis's.
    for (const std::uint8_t id : {0x31, 0x5A}) c.sound_effect(id);
    std::vector<std::uint8_t> bytes = c.bytes();
    for (int bank = 0xD7; bank <= 0xDF; ++bank) {
      const std::size_t base = static_cast<std::size_t>(bank & 0x3F) << 16;
      for (std::uint32_t at = 0; at < 0x10000; at += 2) {
        const std::uint16_t word =
            window_word(static_cast<std::uint8_t>(bank), static_cast<std::uint16_t>(at));
        bytes[base + at] = static_cast<std::uint8_t>(word);
        bytes[base + at + 1] = static_cast<std::uint8_t>(word >> 8);
      }
    }
    for (std::uint16_t at = 0x44D0; at < 0x44D0 + 128; at = static_cast<std::uint16_t>(at + 2)) {
      const std::uint16_t word = formation_word(at);
      bytes[0x380000 + at] = static_cast<std::uint8_t>(word);
      bytes[0x380000 + at + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    // Segment 0xE000: the group pictures' palettes and the formation's tint blocks, in distinct
    // bytes, for the tints and the palette restores of the battle screens.
    for (std::uint32_t at = 0x4000; at < 0x4400; ++at) {
      bytes[0x3E0000 + at] = static_cast<std::uint8_t>(at * 5 + (at >> 8));
    }
    for (const std::uint16_t block : kTintBlocks) {
      for (std::uint32_t i = 0; i < 64; ++i) {
        bytes[0x3E0000 + block + i] = static_cast<std::uint8_t>(block / 16 + i * 3);
      }
    }
    // Picture 1 (Table 6 names it for monster kPictureMonster): 3 x 2 cells, one palette, two
    // tiles, its map words distinct.
    bytes[0x397878 + 2 * kPictureMonster] = 1;
    bytes[0x397878 + 2 * kPictureMonster + 1] = 0;
    const std::uint16_t picture[3] = {0x5000, 0x4000, kPictureMap};
    for (int i = 0; i < 3; ++i) {
      bytes[0x3E0000 + 6 + 2 * i] = static_cast<std::uint8_t>(picture[i]);
      bytes[0x3E0000 + 7 + 2 * i] = static_cast<std::uint8_t>(picture[i] >> 8);
    }
    bytes[0x3E0000 + 0xD8 + 2] = 2;
    bytes[0x3E0000 + 0xD8 + 3] = 0;
    bytes[0x3E0000 + 0x120 + 2] = 3;
    bytes[0x3E0000 + 0x120 + 3] = 2;
    bytes[0x3E0000 + 0x168 + 1] = 1;
    for (std::uint32_t i = 0; i < 12; ++i) bytes[0x3E0000 + kPictureMap + i] = 0x30 + i;
    // The formation sets' directory behind port 0xC2 = 0xD0 (the image masks it to 0x100000):
    // set 0 in the patterned bank 0xD9, its tiles, palettes and map at kSetTiles, kSetPalettes
    // and kSetMap, kSetTileCount tiles.
    bytes[0x100000] = kSetBank;
    const std::uint16_t entry[4] = {kSetTiles, kSetPalettes, kSetMap, kSetTileCount};
    for (int i = 0; i < 3; ++i) {
      bytes[0x100000 + 47 + 2 * i] = static_cast<std::uint8_t>(entry[i]);
      bytes[0x100000 + 48 + 2 * i] = static_cast<std::uint8_t>(entry[i] >> 8);
    }
    bytes[0x100000 + 329] = static_cast<std::uint8_t>(kSetTileCount);
    bytes[0x100000 + 330] = static_cast<std::uint8_t>(kSetTileCount >> 8);
    write_fixed_tables(bytes);
    return bytes;
  }();
  return image;
}

// The byte `prepare` leaves at RAM `at` of the sprite table and palettes (0xC000-0xC7FF).
constexpr std::uint8_t filled(std::uint16_t at) {
  return static_cast<std::uint8_t>(at * 7 + (at >> 8));
}

// `colour` moved toward `target` by at most `steps` levels in each of its three channels, as the
// system library's palette step moves it `steps` times (the top four bits cleared).
inline std::uint16_t toward(std::uint16_t colour, std::uint16_t target, int steps) {
  unsigned result = 0;
  for (const int shift : {0, 4, 8}) {
    const int v = colour >> shift & 0x0F;
    const int t = target >> shift & 0x0F;
    result |= static_cast<unsigned>(v + std::clamp(t - v, -steps, steps)) << shift;
  }
  return static_cast<std::uint16_t>(result);
}

// What an animation reads besides its graphics.
struct Battle {
  std::uint8_t groups = 1;     // RAM 0xD6D4
  std::uint8_t target = 0;     // RAM 0xDC00
  std::uint8_t palette = 0;    // RAM 0xDC12
  std::uint8_t item = 58;      // RAM 0xDBFC
  std::uint8_t placement = 0;  // RAM 0xDD73
  std::uint8_t member = 0;     // RAM 0xD713
  std::uint16_t ds = 0;
  std::uint16_t bx = 0x5678;
  std::uint8_t counter = 0x77;  // RAM 0xDC18, which the animations clear first
  std::uint8_t step = 0x66;     // RAM 0xDC19
};

// The registers a caller leaves before the call: distinct, so that a lost one shows.
inline void caller_registers(emu::Wsc& wsc, const Battle& b) {
  wsc.cpu.ax = 0x1234;
  wsc.cpu.bx = b.bx;
  wsc.cpu.cx = 0x9ABC;
  wsc.cpu.dx = 0xDEF0;
  wsc.cpu.si = 0x1111;
  wsc.cpu.di = 0x2222;
  wsc.cpu.bp = 0x3333;
  wsc.cpu.es = 0x0040;
  wsc.cpu.ds = b.ds;
}

// What the caller finds after an animation's normal end: its registers as `caller_registers`
// left them, and the far call's frame popped.
inline void expect_caller_registers(const emu::Wsc& wsc, const Battle& b) {
  const emu::V30MZ& cpu = wsc.cpu;
  EXPECT_EQ(cpu.ax, 0x1234);
  EXPECT_EQ(cpu.bx, b.bx);
  EXPECT_EQ(cpu.cx, 0x9ABC);
  EXPECT_EQ(cpu.dx, 0xDEF0);
  EXPECT_EQ(cpu.si, 0x1111);
  EXPECT_EQ(cpu.di, 0x2222);
  EXPECT_EQ(cpu.bp, 0x3333);
  EXPECT_EQ(cpu.es, 0x0040);
  EXPECT_EQ(cpu.ds, b.ds);
  EXPECT_EQ(cpu.ss, 0);
  EXPECT_EQ(cpu.sp, 0x2000);
}

// The battle: groups and target, the effect bytes, the sprite table, palettes and anchor filled
// with distinct bytes, the counters off their start, the VBlank interrupt on.
inline void prepare(emu::Wsc& wsc, const Battle& b) {
  w::empty_battle(wsc, 0, 4);
  wsc.ram[0xD6D4] = b.groups;
  wsc.ram[0xDC00] = b.target;
  wsc.ram[0xDC12] = b.palette;
  wsc.ram[0xDBFC] = b.item;
  wsc.ram[0xDD73] = b.placement;
  wsc.ram[0xD713] = b.member;
  for (std::uint16_t at = 0xC000; at < 0xC800; ++at) wsc.ram[at] = filled(at);
  for (std::uint16_t at = 0xDCBB; at <= 0xDCBF; ++at) wsc.ram[at] = 0x5A;
  wsc.ram[0xDC18] = b.counter;
  wsc.ram[0xDC19] = b.step;
  for (std::uint16_t at = kPortraitLogEnd; at < kPortraitLog + 0x30; ++at) wsc.ram[at] = 0;
  // The battle palettes the palette loads of bank 0x36 read: bank 0x36 at 0x2000:kBattlePalettes.
  wsc.ram[0xD553] = static_cast<std::uint8_t>(kBattlePalettes);
  wsc.ram[0xD554] = static_cast<std::uint8_t>(kBattlePalettes >> 8);
  wsc.ram[0xD559] = 0x36;
  wsc.out8(0x05, 0x11);
  wsc.out8(0x06, 0x22);
  wsc.out8(0xB0, kVectorBase);
  wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
  // Nothing pending, and the call made as a frame's first line begins: the cartridge's set-up
  // and the native's end before the vertical blank alike, so their first waits end together.
  wsc.out8(0xB6, 0xFF);
  wsc.line = 0;
  wsc.line_cycles = 0;
  const std::uint16_t vector = (kVectorBase + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = 0x00;
  wsc.ram[vector + 1] = 0x0F;
  wsc.ram[vector + 2] = 0x00;
  wsc.ram[vector + 3] = 0xE0;
  wsc.cpu.flags |= emu::V30MZ::kIF;
  caller_registers(wsc, b);
}

// Group g's picture record (RAM 0xD500 + 12 g): its palettes at 0xE000:0x4000 + 0x100 g, variant
// g, 1 + g % 2 palettes; and distinct words at those palettes and at the formation's tint blocks.
inline void portrait_records(emu::Wsc& wsc) {
  for (int g = 0; g < 3; ++g) {
    const int r = 0xD500 + 12 * g;
    wsc.ram[r + 2] = 0x00;
    wsc.ram[r + 3] = static_cast<std::uint8_t>(0x40 + g);
    wsc.ram[r + 8] = static_cast<std::uint8_t>(g);
    wsc.ram[r + 11] = static_cast<std::uint8_t>(1 + g % 2);
  }
}
// What the host sees at one event 32.
struct Frame {
  std::uint8_t port05, port06;
  std::array<std::uint8_t, 512> sprites;
  std::array<std::uint8_t, 512> palettes;  // working palettes at 0xC400
  std::uint16_t sprite_word(int slot) const {
    return static_cast<std::uint16_t>(sprites[4 * slot] | sprites[4 * slot + 1] << 8);
  }
  std::uint8_t y(int slot) const { return sprites[4 * slot + 2]; }
  std::uint8_t x(int slot) const { return sprites[4 * slot + 3]; }
};

struct Sound {
  int frame;  // events 32 before it
  int id;
  bool operator==(const Sound&) const = default;
};

// Records events 12, 13, 32 and 23 of one session.
class Recorder {
 public:
  explicit Recorder(game::Session& session) {
    subs_.push_back(session.registry.subscribe(
        Event::battle_animation_start,
        [this](game::Machine&, const game::hooks::Args& a) { starts.push_back(a); }));
    subs_.push_back(session.registry.subscribe(
        Event::battle_animation_end,
        [this](game::Machine&, const game::hooks::Args& a) { ends.push_back(a); }));
    subs_.push_back(session.registry.subscribe(
        Event::frame_wait, [this](game::Machine& m, const game::hooks::Args& a) {
          if (a.a != 5) return;
          Frame f{};
          f.port05 = m.in8(0x05);
          f.port06 = m.in8(0x06);
          for (int i = 0; i < 512; ++i) {
            f.sprites[i] = m.rd8(0, static_cast<std::uint16_t>(0xC000 + i));
            f.palettes[i] = m.rd8(0, static_cast<std::uint16_t>(0xC400 + i));
          }
          frames.push_back(f);
        }));
    subs_.push_back(session.registry.subscribe(
        Event::sound_dispatch, [this](game::Machine&, const game::hooks::Args& a) {
          sounds.push_back({static_cast<int>(frames.size()), a.a});
        }));
  }

  Recorded<game::hooks::Args> starts{"animation start (event 12)"};
  Recorded<game::hooks::Args> ends{"animation end (event 13)"};
  Recorded<Frame> frames{"frame (event 32)"};
  Recorded<Sound> sounds{"sound (event 23)"};

 private:
  std::vector<game::hooks::Subscription> subs_;
};

// A rig on the world's cartridge with `rows` installed (the animation's row, from the registry)
// and the system library's frame wait.
struct World {
  GameRig rig;
  Recorder recorder;
  explicit World(std::vector<game::Routine> rows) : World(std::move(rows), rom()) {}
  // The same on another image of the world's cartridge (with tables of its own in bank 0x38).
  World(std::vector<game::Routine> rows, const std::vector<std::uint8_t>& image)
      : rig(image), recorder(rig.session()) {
    rows.push_back(w::row_at(0x340009));
    rig.install(rows);
  }
  emu::Wsc& wsc() { return rig.wsc(); }

  // Far-calls the animation at `address` from RAM, with the battle `b` (or, with `fresh` false,
  // only its placement byte and registers, on what an earlier call left), and runs to its return.
  ::testing::AssertionResult play(std::uint32_t address, const Battle& b, int frame_budget = 200,
                                  bool fresh = true) {
    enter(address, b, fresh);
    return finish(frame_budget);
  }
  // The same with `more` written over the battle before the call.
  ::testing::AssertionResult play_with(std::uint32_t address, const Battle& b,
                                       const std::function<void(emu::Wsc&)>& more,
                                       int frame_budget = 200) {
    enter(address, b);
    more(rig.wsc());
    return finish(frame_budget);
  }
  // Runs the call entered to its return.
  ::testing::AssertionResult finish(int frame_budget) {
    const std::uint16_t start = rig.ram16(kVblankCount);
    ::testing::AssertionResult done = rig.run_until([this] { return rig.ram8(kDone) == 1; },
                                                    frame_budget, "the animation's return");
    vblanks = static_cast<std::uint16_t>(rig.ram16(kVblankCount) - start);
    return done;
  }
  // The frames the last `play` waited, its own and its callees'.
  int vblanks = 0;

  // The call set up, not run.
  void enter(std::uint32_t address, const Battle& b, bool fresh = true) {
    emu::Wsc& wsc = rig.wsc();
    rig.start_at(0x0000, kCaller);
    if (fresh) {
      prepare(wsc, b);
    } else {
      wsc.ram[0xDD73] = b.placement;
      caller_registers(wsc, b);
      wsc.cpu.flags |= emu::V30MZ::kIF;
    }
    const auto offset = static_cast<std::uint16_t>(address);
    const std::uint8_t code[] = {0x9A,                                    // CALL FAR
                                 static_cast<std::uint8_t>(offset),       //
                                 static_cast<std::uint8_t>(offset >> 8),  //
                                 0x00,
                                 0x70,  // 0x7000
                                 0x36,
                                 0xC6,
                                 0x06,
                                 0xFF,
                                 0xED,
                                 0x01,  // MOV BYTE [SS:kDone], 1
                                 0xEB,
                                 0xFE};  // JMP $
    for (std::size_t i = 0; i < sizeof code; ++i) wsc.ram[kCaller + i] = code[i];
    wsc.ram[kDone] = 0;
  }
};

// The VBlank count at each event 32 of one session.
class FrameClock {
 public:
  explicit FrameClock(World& world) {
    sub_ = world.rig.session().registry.subscribe(
        Event::frame_wait, [this, &world](game::Machine&, const game::hooks::Args& a) {
          if (a.a == 5) at.push_back(world.rig.ram16(kVblankCount));
        });
  }
  // Frames between event `k` and the one before it.
  int gap(std::size_t k) const { return at[k] - at[k - 1]; }
  std::vector<int> at;

 private:
  game::hooks::Subscription sub_;
};

}  // namespace tamrok::test::effect_world
