// The glows over a party member as the host sees them, in the animation world: one table over
// the healing glow (with and without its tint), the protective aura, full healing, status cure
// and shield (lengths, sounds, palettes, tiles, the grid over the member's column), the palette
// phases before and after the steps, and the five placements on every target.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/glow_world.h"
#include "game/routines/effects/spell_effects/placement.h"
#include "game/routines/effects/spell_effects/routines.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;

struct Row {
  const char* name;
  std::uint32_t address;
  std::uint8_t bank;
  std::uint16_t tiles;  // tile 0's source
  int tile_count;
  std::uint8_t palette;     // RAM 0xDC12
  std::uint16_t source;     // what palette 12 is loaded from
  std::uint16_t words;      // slot 0's source at step 0
  std::uint8_t placement;   // RAM 0xDD73
  std::uint16_t tint;       // 0x8000 offset of the tint, 0 when none runs
  int frames;               // events 32
  int vblanks;              // all frames, the silent fade back's with them
  Sound sound;              // events 32 before it, and its id
  std::uint8_t last_step;
  std::uint8_t target;      // RAM 0xDBFF
  std::uint8_t top, left;   // the grid's top-left corner
  int columns, rows;
};

const std::vector<Row>& rows() {
  // clang-format off
  static const std::vector<Row> table = {
      {"healing glow, no tint", 0x376C80, 0xD8, 0xAEE0, 94, 2, 0xADC0, 0xBAA0, 0xFF, 0, 85, 101,
       {18, 0x44}, 13, 2, 0x70, 0x70, 7, 4},
      {"healing glow, tinted", 0x376C80, 0xD8, 0xAEE0, 94, 1, 0xADA0, 0xBAA0, 0x00, 0x4380, 89,
       105, {22, 0x44}, 13, 1, 0x70, 0x38, 7, 4},
      {"protective aura", 0x377140, 0xD8, 0xBEF0, 49, 5, 0xBE50, 0xC510, 0x00, 0, 91, 91,
       {18, 0x5D}, 14, 3, 0x78, 0xAC, 3, 3},
      {"full healing", 0x378270, 0xDE, 0x0140, 136, 9, 0x0120, 0x1240, 0xFF, 0x4610, 89, 105,
       {22, 0x44}, 13, 0, 0x70, 0x00, 7, 4},
      {"status cure", 0x379480, 0xDE, 0xB270, 151, 0, 0xB130, 0xC550, 0xFF, 0x46F0, 89, 105,
       {22, 0x44}, 13, 3, 0x74, 0xA8, 7, 4},
      {"shield", 0x3796C0, 0xDE, 0xCCB0, 101, 4, 0xCBF0, 0xD950, 0x01, 0x47D0, 89, 105,
       {13, 0x9E}, 27, 7, 0x70, 0x00, 7, 4},
  };
  // clang-format on
  return table;
}

std::uint16_t word_at(const std::array<std::uint8_t, 512>& bytes, int index) {
  return static_cast<std::uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}
std::uint16_t palette_word(const Frame& f, int slot, int colour) {
  return word_at(f.palettes, 16 * slot + colour);
}

// The frames from the call to event 13 (the world's count runs on to the caller's return).
struct EndClock {
  explicit EndClock(World& world) : start(world.rig.ram16(kVblankCount)) {
    sub = world.rig.session().registry.subscribe(
        Event::battle_animation_end, [this](game::Machine& m, const game::hooks::Args&) {
          frames = static_cast<std::uint16_t>(m.rd16(0, kVblankCount) - start);
          at = m.rd16(0, kVblankCount);
        });
  }
  std::uint16_t start;
  int frames = -1;
  std::uint16_t at = 0;
  game::hooks::Subscription sub;
};

TEST(GlowAnimations, ShowTheirStepsAndPhases) {
  for (const Row& p : rows()) {
    SCOPED_TRACE(p.name);
    const Battle b{.palette = p.palette, .item = 61, .placement = p.placement, .ds = 0x0123};
    World world({w::row_at(p.address)}, glow_world::image());
    std::vector<std::uint16_t> tile0;  // tile 0's first word at each event 32
    const game::hooks::Subscription sub = world.rig.session().registry.subscribe(
        Event::frame_wait, [&tile0](game::Machine& m, const game::hooks::Args&) {
          tile0.push_back(m.rd16(0, 0x4000));
        });
    const EndClock end(world);
    ASSERT_TRUE(world.play_with(p.address, b, [&p](emu::Wsc& wsc) {
      wsc.ram[0xDBFF] = p.target;
      glow_world::battle_palettes(wsc);
    }));
    const Recorder& r = world.recorder;
    emu::Wsc& wsc = world.wsc();
    EXPECT_EQ(end.frames, p.vblanks);
    ASSERT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.starts[0].a, static_cast<int>(p.address));
    EXPECT_EQ(r.starts[0].b, p.palette);
    EXPECT_EQ(r.starts[0].c, 61);
    ASSERT_EQ(r.ends.size(), 1u);
    ASSERT_EQ(static_cast<int>(r.frames.size()), p.frames);
    EXPECT_EQ(r.sounds, std::vector<Sound>{p.sound});

    // The tint: four frames before the tiles load, background palettes 0-6 a level nearer the
    // tint each, palette 7 and up untouched.
    const int tint_frames = p.tint != 0 ? 4 : 0;
    for (int k = 0; k < tint_frames; ++k) {
      const Frame& f = r.frames[static_cast<std::size_t>(k)];
      for (const int slot : {0, 3, 6}) {
        for (const int colour : {0, 7, 15}) {
          const auto at = static_cast<std::uint16_t>(0xC400 + 32 * slot + 2 * colour);
          const auto before = static_cast<std::uint16_t>(filled(at) | filled(at + 1) << 8);
          EXPECT_EQ(palette_word(f, slot, colour),
                    toward(before, glow_world::tint_word(p.tint, 16 * slot + colour), k + 1))
              << "frame " << k << ", palette " << slot << ", colour " << colour;
        }
      }
      EXPECT_EQ(palette_word(f, 7, 0), filled(0xC4E0) | filled(0xC4E1) << 8);
    }
    // The tiles load after the tint.
    ASSERT_EQ(tile0.size(), r.frames.size());
    for (int k = 0; k < p.frames; ++k) {
      EXPECT_EQ(tile0[static_cast<std::size_t>(k)] == window_word(p.bank, p.tiles),
                k >= tint_frames)
          << "event 32 number " << k;
    }

    const int sprites = p.columns * p.rows;
    const int last_slot = sprites - 1;
    const Frame& first = r.frames[static_cast<std::size_t>(tint_frames)];
    EXPECT_EQ(palette_word(first, 12, 0), window_word(p.bank, p.source));
    EXPECT_EQ(palette_word(first, 12, 15), window_word(p.bank, p.source + 30));
    EXPECT_EQ(first.sprite_word(0), tile_word(p.bank, p.words));
    EXPECT_EQ(first.sprite_word(last_slot),
              tile_word(p.bank, static_cast<std::uint16_t>(p.words + 2 * last_slot)));
    EXPECT_EQ(first.x(0), p.left);
    EXPECT_EQ(first.y(0), p.top);
    EXPECT_EQ(first.x(last_slot), p.left + 8 * (p.columns - 1));
    EXPECT_EQ(first.y(last_slot), p.top + 8 * (p.rows - 1));
    EXPECT_EQ(first.y(sprites), filled(static_cast<std::uint16_t>(0xC002 + 4 * sprites)));
    for (std::size_t f = tint_frames; f + 1 < r.frames.size(); ++f) {
      EXPECT_EQ(r.frames[f].port06, sprites) << "event 32 number " << f;
    }
    const Frame& last_step = r.frames[r.frames.size() - 2];
    const Frame& closing = r.frames.back();
    EXPECT_EQ(last_step.sprite_word(0),
              tile_word(p.bank, static_cast<std::uint16_t>(p.words + 2 * sprites * p.last_step)));
    EXPECT_EQ(closing.sprites, last_step.sprites) << "the take-away writes through the ROM";
    EXPECT_EQ(closing.port06, 0);
    EXPECT_EQ(world.rig.ram16(static_cast<std::uint16_t>(0x4000 + 32 * (p.tile_count - 1))),
              window_word(p.bank, static_cast<std::uint16_t>(p.tiles + 32 * (p.tile_count - 1))));

    // After: the background palettes back toward the battle's (the target set holds them) by
    // up to 8 levels and port 0xC2 on the battle's bank; the aura puts nothing back.
    const bool returns = p.address != 0x377140;
    for (const int slot : {0, 2, 4, 6}) {
      for (const int colour : {0, 9, 15}) {
        const auto at = static_cast<std::uint16_t>(0xC400 + 32 * slot + 2 * colour);
        const std::uint16_t now = world.rig.ram16(at);
        const std::uint16_t target = world.rig.ram16(static_cast<std::uint16_t>(at + 0x200));
        const std::uint16_t was = palette_word(closing, slot, colour);
        EXPECT_EQ(now, returns ? toward(was, target, 8) : was)
            << "palette " << slot << ", colour " << colour;
      }
    }
    if (returns) {
      EXPECT_EQ(world.rig.ram16(0xC600), window_word(glow_world::kBattleBank,
                                                     glow_world::kBattlePalettes));
    }
    EXPECT_EQ(wsc.ports[0xC2], returns ? glow_world::kBattleBank : p.bank);
    EXPECT_EQ(wsc.in8(0x06), 0);
    EXPECT_EQ(wsc.ram[0xDC18], 0);
    EXPECT_EQ(wsc.ram[0xDC19], p.last_step);
    expect_caller_registers(wsc, b);
  }
}

// Every step frame announced; the return's sixteen frames come after the closing frame's, none
// announced.
TEST(GlowAnimations, FadeBackIsSilent) {
  World world({w::row_at(0x379480)}, glow_world::image());
  FrameClock clock(world);
  const EndClock end(world);
  ASSERT_TRUE(world.play_with(0x379480, {}, glow_world::battle_palettes));
  ASSERT_EQ(clock.at.size(), 89u);
  for (std::size_t e = 1; e < clock.at.size(); ++e) EXPECT_EQ(clock.gap(e), 1) << e;
  EXPECT_EQ(static_cast<std::uint16_t>(end.at - clock.at.back()), 1 + 16);
}

// --- Placements ---

struct Place {
  std::uint32_t address;
  std::uint8_t top;
  std::uint8_t left[4];  // targets 0 (and every other), 1, 2, 3
  int columns, rows;
};
constexpr Place kPlaces[] = {
    {0x376DFD, 0x70, {0x00, 0x38, 0x70, 0xA8}, 7, 4},
    {0x3783E5, 0x70, {0x00, 0x38, 0x70, 0xA8}, 7, 4},
    {0x379835, 0x70, {0x00, 0x38, 0x70, 0xA8}, 7, 4},
    {0x3795F5, 0x74, {0x00, 0x38, 0x70, 0xA8}, 7, 4},
    {0x377239, 0x78, {0x04, 0x3C, 0x74, 0xAC}, 3, 3},
};

TEST(GlowPlacements, OverTheTargetsColumn) {
  for (const Place& k : kPlaces) {
    const game::Routine row = w::row_at(k.address);
    SCOPED_TRACE(row.name);
    Placement p;
    const int last = k.columns * k.rows - 1;
    for (const std::uint8_t target : {0, 1, 2, 3, 4, 5, 30, 0xFF}) {
      SCOPED_TRACE("target " + std::to_string(target));
      p.rig.set_ram8(0xDBFF, target);
      p.m.regs->bx = 0x12FE;  // only BL 0xFF takes the grid away
      p.m.regs->si = 0x4321;
      p.near_call(row.native);
      const std::uint8_t left = k.left[target <= 3 ? target : 0];
      EXPECT_EQ(p.x(0), left);
      EXPECT_EQ(p.y(0), k.top);
      EXPECT_EQ(p.x(k.columns), left);
      EXPECT_EQ(p.y(k.columns), k.top + 8);
      EXPECT_EQ(p.x(last), left + 8 * (k.columns - 1));
      EXPECT_EQ(p.y(last), k.top + 8 * (k.rows - 1));
      EXPECT_TRUE(p.untouched(last + 1));
      EXPECT_EQ(p.rig.ram8(0xDCBB), k.top + 8 * (k.rows - 1));
      EXPECT_EQ(p.rig.ram8(0xDCBC), left);
      EXPECT_EQ(p.rig.ram8(0xDCBD), left + 8 * (k.columns - 1));
      EXPECT_EQ(p.rig.ram8(0xDCBE), k.columns);
      EXPECT_EQ(p.m.regs->cx, k.rows << 8 | k.columns);
      EXPECT_EQ(p.m.al(), target);
      EXPECT_EQ(p.m.regs->bx, 0x12FE);
      EXPECT_EQ(p.m.regs->si, 0x4321);
    }

    // Taken away through the ROM window, as the animations do: nothing changes.
    p.m.regs->bx = 0x00FF;
    p.m.regs->dx = 0x0800;
    p.m.regs->ds = 0x2000;
    p.near_call(row.native);
    EXPECT_EQ(p.y(0), k.top);
    EXPECT_EQ(p.rig.ram8(0xDCBB), 0x90);
    EXPECT_EQ(p.rig.ram8(0xDCBC), 0);
    EXPECT_EQ(p.rig.ram8(0xDCBD), 0);
    EXPECT_EQ(p.rig.ram8(0xDCBE), k.columns);
    // Through RAM: each row's first sprite below the screen, the others at DX.
    p.m.regs->ds = 0;
    p.near_call(row.native);
    for (int r = 0; r < k.rows; ++r) {
      EXPECT_EQ(p.y(r * k.columns), 0x90) << "row " << r;
      EXPECT_EQ(p.x(r * k.columns), 0) << "row " << r;
      EXPECT_EQ(p.y(r * k.columns + 1), 0x00) << "row " << r;
      EXPECT_EQ(p.x(r * k.columns + 1), 0x08) << "row " << r;
    }
    EXPECT_TRUE(p.untouched(last + 1));
  }
}

}  // namespace
}  // namespace tamrok::test
