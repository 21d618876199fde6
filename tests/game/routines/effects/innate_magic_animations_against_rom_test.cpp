// The innate magic's screen-wide animations whole against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), in the animation world with tables of their own in bank 0x38: the flare, the
// whirlpool's two parts, the tornado, the sandtrap and the acid rain's two parts. The system
// library, the sound driver and the battle screens' routines they call serve both sides; their
// grid routines run as each side has them, so a grid routine's fault shows here as well. Every
// flag is compared.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/effect_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace w = battle_world;
using Kind = HookRecorder::Kind;

constexpr std::uint32_t kFlare = 0x373B50;
constexpr std::uint32_t kWhirlpoolSprites = 0x374140;
constexpr std::uint32_t kWhirlpoolBackground = 0x374300;
constexpr std::uint32_t kTornado = 0x374410;
constexpr std::uint32_t kSandtrap = 0x3745B0;
constexpr std::uint32_t kDroplets = 0x3747D0;
constexpr std::uint32_t kSplash = 0x374980;

// The drawn states of the dearest animations, in the sanitized tests: a flare state costs about
// 40 ms of CPU, a tornado state 35 ms, a sandtrap state 33 ms; the other screen-wide animations
// 20 to 25 ms. Each draws 200, as every random comparison does.
constexpr int kFlareStates = 200;
constexpr int kTornadoStates = 200;
constexpr int kSandtrapStates = 200;

std::uint8_t& table_byte(emu::Wsc& wsc, std::uint16_t offset) {
  return wsc.rom[wsc.rom_offset_of(0x80000u + offset)];
}
void put_table(emu::Wsc& wsc, std::uint16_t at, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    table_byte(wsc, static_cast<std::uint16_t>(at + i)) = bytes[i];
  }
}

// --- The flare's particles ---

struct Particle {
  std::uint8_t start, column, y, x, landing;
};
using Particles = std::array<Particle, 8>;

void put_particles(emu::Wsc& wsc, const Particles& p) {
  for (std::uint16_t i = 0; i < 8; ++i) {
    table_byte(wsc, 0x3C20 + i) = p[i].start;
    table_byte(wsc, 0x3C28 + i) = p[i].column;
    table_byte(wsc, 0x3C30 + 2 * i) = p[i].y;
    table_byte(wsc, 0x3C31 + 2 * i) = p[i].x;
    table_byte(wsc, 0x3C40 + i) = p[i].landing;
  }
  // The tint: a colour of its own for every word, so that each level the palettes move shows.
  for (std::uint16_t i = 0; i < 64; ++i) {
    const auto colour = static_cast<std::uint16_t>((i * 0x0193 + 0x0A5F) & 0x0FFF);
    table_byte(wsc, 0x3C48 + 2 * i) = static_cast<std::uint8_t>(colour);
    table_byte(wsc, 0x3C49 + 2 * i) = static_cast<std::uint8_t>(colour >> 8);
  }
}

// The working palettes 0-3 away from the tint and from the battle palettes alike.
void background_palettes(emu::Wsc& wsc) {
  for (std::uint16_t at = 0xC400; at < 0xC480; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 11 + 3);
  }
}

// The flare's events 32 are its own frames, every frame but the three of each screen shake: one
// shake for each frame a particle's small grid showed, as its state and counter tell at the end.
std::vector<ExpectedHook> flare_hooks(const emu::Wsc& rom_after, const Battle& b) {
  int shakes = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t state = rom_after.ram[0xDD10 + i];
    if (state == 0xFF) shakes += 8;
    if (state == 4) shakes += rom_after.ram[0xDD18 + i];
  }
  const int vblanks = rom_after.ram[kVblankCount] | rom_after.ram[kVblankCount + 1] << 8;
  return animation_hooks(kFlare, b, vblanks - 3 * shakes);
}

// --- The columns', the background's and the acid rain's tables ---

struct Tables {
  std::vector<std::uint8_t> whirlpool_x0 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFE, 0xFF};
  std::vector<std::uint8_t> whirlpool_x1 = {100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 250};
  std::vector<std::uint8_t> background = {};  // 30 picture numbers; empty: (7 s) mod 30
  std::vector<std::uint8_t> tornado_x0 = {10, 0, 0xFF, 13, 14};
  std::vector<std::uint8_t> tornado_x1 = {90, 91, 92, 93, 0xF9};
  std::vector<std::uint8_t> sandtrap_x = {20, 0xF0, 40, 5, 60};
  // Every arrangement at every point: 3 and above as 0, the sequence's last step 2.
  std::vector<std::uint8_t> droplet_sequence = {0, 1, 2, 3, 0xFF, 1, 2, 0, 4,
                                                2, 0, 1, 2, 0x80, 1, 0, 2};
  std::vector<std::uint8_t> arrangements = {0,  10, 0,  40, 0,  70, 0,  100,    // 0
                                            8,  20, 8,  50, 8,  80, 8,  110,    // 1
                                            16, 30, 16, 60, 16, 90, 17, 0xF8};  // 2
  std::vector<std::uint8_t> splash_points = {88, 8, 144, 3};
  // The first step with no picture; no picture at the last; pictures beyond the table's reach.
  std::vector<std::uint8_t> splash_sequence = {0xFF, 1,    2,    0xFF, 3,  4,  5,   6,
                                               7,    0,    0xFF, 0xFE, 9,  10, 11,  12,
                                               13,   0x80, 15,   16,   17, 18, 0xFF};
};

void put_tables(emu::Wsc& wsc, const Tables& t) {
  put_table(wsc, 0x3D4F, t.whirlpool_x0);
  put_table(wsc, 0x3D30, t.whirlpool_x1);
  for (std::uint16_t s = 0; s < 30; ++s) {
    table_byte(wsc, 0x3D70 + s) =
        t.background.empty() ? static_cast<std::uint8_t>((s * 7) % 30) : t.background[s];
  }
  put_table(wsc, 0x3E2F, t.tornado_x0);
  put_table(wsc, 0x3E10, t.tornado_x1);
  put_table(wsc, 0x3E50, t.sandtrap_x);
  put_table(wsc, 0x3E70, t.droplet_sequence);
  put_table(wsc, 0x3E82, t.arrangements);
  put_table(wsc, 0x3EA0, t.splash_points);
  put_table(wsc, 0x3EA4, t.splash_sequence);
}

// A case of the animation at `address` in the battle `b`, the tables written by `tables` into the
// case's own cartridge, the VBlank count from 0, with the battle screens' shakes, palette loads
// and background routines and the library's map drawing serving both sides.
DiffCase innate_animation(std::uint32_t address, const Battle& b,
                          std::function<void(emu::Wsc&)> tables) {
  DiffCase c = effect_case(address, b, [tables = std::move(tables)](emu::Wsc& wsc) {
    tables(wsc);
    background_palettes(wsc);
    // The flare's step work after each wait runs for more than the vertical blank's lines on
    // the interpreter and takes no time natively, so the host's line-0 work (and its per-frame
    // hook) would fall before a step's sound on one side and after it on the other. The host's
    // presentation is no part of the animation: it is left out on both sides.
    wsc.line0_callback = nullptr;
    wsc.ram[kVblankCount] = 0;
    wsc.ram[kVblankCount + 1] = 0;
  });
  for (const std::uint32_t at : {0x340369u, 0x36368Fu, 0x364AD4u, 0x364BC8u, 0x36548Cu, 0x36C877u})
    c.callees.push_back(w::row_at(at));
  c.setup_writes_cartridge = true;
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 400;
  return c;
}

DiffCase fixed_frames(std::uint32_t address, const Battle& b, int frames, const Tables& t) {
  DiffCase c = innate_animation(address, b, [t](emu::Wsc& wsc) { put_tables(wsc, t); });
  c.hooks = animation_hooks(address, b, frames);
  return c;
}

DiffCase flare_case(const Battle& b, const Particles& p) {
  DiffCase c = innate_animation(kFlare, b, [p](emu::Wsc& wsc) { put_particles(wsc, p); });
  c.hooks_after = [b](const emu::Wsc& rom_after) { return flare_hooks(rom_after, b); };
  return c;
}

// Particle 0 starts at the first step; its counter reaches 4 in its burst and in its column, which
// begins so late that the counter never reaches 5 there (a step waits one frame at 4 only);
// particle 1 starts at the last step and particle 2 one past it; particle 3 never meets its
// landing Y and falls, wrapping, to the end; particle 4's small-grid step has passed when it
// bursts; particle 5 bursts at X 8 and Y 4 (its corners wrap); particles 6 and 7 stand as
// columns, the last at the last step but one.
constexpr Particles kEdges = {{{0, 70, 40, 40, 64},
                               {74, 0, 30, 60, 38},
                               {75, 1, 40, 80, 64},
                               {5, 10, 1, 100, 4},
                               {2, 1, 40, 120, 56},
                               {4, 24, 0xF8, 8, 4},
                               {6, 30, 40, 0xF4, 48},
                               {8, 73, 40, 50, 64}}};
// Every particle bursts and stands as a column: the fifth burst takes large grid 0 again and the
// sixth column small grid 0; their grids overlap in the same steps.
constexpr Particles kCrowd = {{{0, 12, 40, 40, 56},
                               {1, 13, 40, 60, 56},
                               {2, 14, 40, 80, 56},
                               {3, 15, 40, 100, 56},
                               {4, 16, 40, 120, 56},
                               {5, 17, 40, 140, 56},
                               {6, 18, 40, 160, 56},
                               {7, 30, 40, 180, 56}}};

TEST(InnateMagicAnimationsAgainstRom, Flare) {
  struct Case {
    const char* what;
    Particles particles;
    Battle battle;
  };
  const std::vector<Case> cases = {
      {"at the edges", kEdges, {.palette = 0, .item = 61, .ds = 0x0123, .bx = 0x00FF}},
      {"every particle to its column", kCrowd, {.palette = 3, .item = 70, .ds = 0x2000}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(flare_case(k.battle, k.particles));
  }
}

TEST(InnateMagicAnimationsAgainstRom, FlareRandomly) {
  DiffCase c = flare_case({.palette = 1, .item = 61}, kEdges);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, kFlareStates, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.ds = d.word();
    wsc.cpu.es = d.word();
    Particles p{};
    for (Particle& q : p) {
      q.start = d.one_of<std::uint8_t>({0, 1, d.byte(2, 60), 73, 74, 75});
      q.column = d.byte(0, 76);
      q.y = d.byte();
      q.x = d.byte();
      // Mostly a landing the falling flare meets, 1-6 steps down; else any Y.
      q.landing = d.chance(3, 4) ? static_cast<std::uint8_t>(q.y + 8 * d.in(1, 6)) : d.byte();
    }
    put_particles(wsc, p);
  });
}

// The columns, the background, the tornado, the sandtrap and the acid rain over the tables
// above: X bytes at 0, 0xF0-0xFF (the layout wraps), the droplet arrangement bytes 0-3, 4, 0x80
// and 0xFF, the splash's missing pictures at the first and last steps.
TEST(InnateMagicAnimationsAgainstRom, ScreenWideAnimations) {
  struct Case {
    const char* what;
    std::uint32_t address;
    int frames;  // events 32
    Battle battle;
  };
  const std::vector<Case> cases = {
      {"whirlpool sprites", kWhirlpoolSprites, 67, {.palette = 0, .item = 64, .ds = 0x0123}},
      {"whirlpool background",
       kWhirlpoolBackground,
       91,
       {.groups = 2, .palette = 0, .item = 64, .bx = 0x00FF}},
      {"tornado", kTornado, 26, {.palette = 1, .item = 65, .ds = 0x2000}},
      {"sandtrap, one group", kSandtrap, 26, {.groups = 1, .palette = 4, .item = 66}},
      {"sandtrap, two groups, target 0", kSandtrap, 26, {.groups = 2, .target = 0, .item = 66}},
      {"sandtrap, three groups, target 2", kSandtrap, 26, {.groups = 3, .target = 2, .item = 66}},
      {"acid rain droplets", kDroplets, 86, {.palette = 0, .item = 67, .ds = 0x0040}},
      {"acid rain splash", kSplash, 93, {.palette = 0, .item = 67, .bx = 0x1234}},
  };
  const Tables t;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(fixed_frames(k.address, k.battle, k.frames, t));
  }
}

// Each from random registers and segments, groups and target, and tables drawn afresh: X bytes
// anywhere, picture numbers of the background in and past its 30, arrangement and splash bytes
// over their edges.
TEST(InnateMagicAnimationsAgainstRom, ScreenWideAnimationsRandomly) {
  struct Case {
    std::uint32_t address;
    int frames;
    int states;
  };
  for (const Case& k : {Case{kWhirlpoolSprites, 67, 200}, Case{kWhirlpoolBackground, 91, 200},
                        Case{kTornado, 26, kTornadoStates}, Case{kSandtrap, 26, kSandtrapStates},
                        Case{kDroplets, 86, 200}, Case{kSplash, 93, 200}}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(k.address));
    const Battle b{.palette = 2, .item = 68};
    DiffCase c = innate_animation(k.address, b, [](emu::Wsc&) {});
    c.hooks = animation_hooks(k.address, b, k.frames);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, k.states, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.word();
      wsc.cpu.es = d.word();
      wsc.ram[0xD6D4] = d.byte(0, 4);
      wsc.ram[0xDC00] = d.byte(0, 3);
      Tables t;
      const auto bytes = [&d](std::size_t n, std::uint8_t low, std::uint8_t high) {
        std::vector<std::uint8_t> v(n);
        for (std::uint8_t& b : v) b = d.byte(low, high);
        return v;
      };
      t.whirlpool_x0 = d.distinct_bytes(11);
      t.whirlpool_x1 = d.distinct_bytes(11);
      t.background = bytes(30, 0, 40);
      t.tornado_x0 = d.distinct_bytes(5);
      t.tornado_x1 = d.distinct_bytes(5);
      t.sandtrap_x = d.distinct_bytes(5);
      t.droplet_sequence = bytes(17, 0, 4);
      t.arrangements = d.distinct_bytes(24);
      t.splash_points = d.distinct_bytes(4);
      t.splash_sequence = bytes(23, 0, 30);
      for (std::uint8_t& s : t.splash_sequence) {
        if (d.chance(1, 4)) s = 0xFF;
      }
      put_tables(wsc, t);
    });
  }
}

}  // namespace
}  // namespace tamrok::test
