// The raster transitions and the group dissolve against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), frame by frame with interrupts taken only as a frame begins; and with the
// game's line handlers live, through a recorder that notes the ports each handler leaves on its
// line: the sweep's rows as it goes, the shutter's offsets doubling line by line, the wave fade's
// palette steps, and the dissolve's masked steps with the host's dissolve hook.

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/battle_screens/battle_formation_cases.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::test::formation {
namespace {

using game::hooks::Event;

constexpr std::uint32_t kSweep = 0x36C4E0;
constexpr std::uint32_t kShutter = 0x36C6D1;
constexpr std::uint32_t kWaveFade = 0x364C4F;
constexpr std::uint32_t kDissolve = 0x36CD6C;

ExpectedHook raster_hook(int a, int b) {
  return {HookRecorder::Kind::event, static_cast<int>(Event::battle_raster_effect), {a, b, 0}};
}

// The sweep is compared in raster_sweep_against_rom_test.cpp, with its line interrupts taken on
// their lines: its line timer fires on every line, so the one interrupt let in as a frame begins
// is always the timer's and the VBlank that ends a frame wait never comes.
TEST(RasterAgainstRom, Transitions) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint64_t frames;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      {"shutter", kShutter, 260, {raster_hook(2, 0)}},
      {"wave fade", kWaveFade, 300, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = formation_case(
        k.address,
        [](emu::Wsc& wsc) {
          wsc.out8(0x00, 0x07);
          wsc.out8(0x01, 0x35);
          for (int at = 0xC885; at < 0xC885 + 320; ++at) wsc.ram[at] = 0x5A;
        },
        true);
    c.frame_budget = k.frames;
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(RasterAgainstRom, Dissolve) {
  struct Case {
    const char* what;
    std::uint8_t group;
    std::uint16_t tiles;
  };
  const std::vector<Case> cases = {
      // Few tiles: the stand-in's byte loops must finish inside the frame they start in.
      {"group 0", 0, 3},
      {"group 1", 1, 2},
      {"group 2", 2, 1},
      {"group 2, no tiles: one step", 2, 0},
      {"group 2, 0x101 tiles copies one", 2, 0x101},
      {"group 3: nothing", 3, 12},
      {"group 0xFF: nothing", 0xFF, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = formation_case(
        kDissolve,
        [k](emu::Wsc& wsc) {
          const int g = k.group > 2 ? 2 : k.group;
          wsc.ram[0xD506 + 12 * g] = static_cast<std::uint8_t>(k.tiles);
          wsc.ram[0xD507 + 12 * g] = static_cast<std::uint8_t>(k.tiles >> 8);
          wsc.cpu.ax = static_cast<std::uint16_t>(0x2200 | k.group);
        },
        true);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// --- With the line handlers live ---

// The ports a line handler left on its line: screen 0's X, screen 1's X, the window's edges.
struct LinePorts {
  std::uint8_t x0 = 0xEE, x1 = 0xEE, left = 0xEE, right = 0xEE;
};
using FramePorts = std::array<LinePorts, 80>;
std::vector<FramePorts>* g_lines = nullptr;

template <void (*Handler)(game::Machine&)>
void recording_handler(game::Machine& m) {
  const std::uint8_t line = m.in8(0x02);
  Handler(m);
  const std::size_t frame = m.rd16(0, 0xC80C);
  if (g_lines->size() <= frame) g_lines->resize(frame + 1);
  if (line < 80) (*g_lines)[frame][line] = {m.in8(0x10), m.in8(0x12), m.in8(0x08), m.in8(0x0A)};
}

// The frame waits of the routine under test, counted as each far call of wait_vblank begins:
// with the line timer on every line the machine may take a VBlank late, the waits stay exact.
int g_waits = 0;
void counting_wait(game::Machine& m) {
  ++g_waits;
  game::wait_vblank(m);
}

struct DissolveStep {
  int group, step;
  std::uint64_t frame;
};
std::vector<DissolveStep>* g_dissolve = nullptr;

void record_dissolve(game::Machine& m, int group, int step) {
  g_dissolve->push_back({group, step, m.rd16(0, 0xC80C)});
}

// The formation world with the library's waits, the sound driver and the routine under test
// installed, the recording line handlers at the handlers' addresses, and the game's interrupt
// base; the routine far-called from RAM and run to its return.
struct RasterRig {
  GameRig rig;
  std::vector<FramePorts> lines;
  std::vector<DissolveStep> steps;

  explicit RasterRig(std::uint32_t address,
                     const std::vector<std::uint8_t>& image = formation_rom())
      : rig(image) {
    g_lines = &lines;
    g_dissolve = &steps;
    game::Routine wait = w::row_at(0x340009);
    wait.name = "counting_wait";
    wait.native = counting_wait;
    rig.install({w::row_at(0x340000), wait, w::row_at(0x340051), w::row_at(0x3DD434),
                 w::row_at(address),
                 game::Routine{"recording_sweep_handler", 0x36C681, 0,
                               recording_handler<game::irq_battle_raster_sweep>, 0, 0, 0, 1, 0},
                 game::Routine{"recording_shutter_handler", 0x36C7C2, 0,
                               recording_handler<game::irq_battle_raster_shutter>, 0, 0, 0, 1, 0},
                 game::Routine{"recording_wave_handler", 0x364CBC, 0,
                               recording_handler<game::irq_battle_raster_wave>, 0, 0, 0, 1, 0}});
    formation_state(rig.wsc());
    route_vblank_interrupt(rig.wsc(), w::kIrqVblank, kInterruptBase);
  }
  ~RasterRig() {
    g_lines = nullptr;
    g_dissolve = nullptr;
  }

  // Far-calls 0x6000:`address` and runs it to its return; the frames it waited.
  int run(std::uint32_t address, int budget) {
    start(address);
    EXPECT_TRUE(rig.run_until([this] { return rig.ram8(w::kDriverDone) == 1; }, budget,
                              "the transition's return"));
    return g_waits;
  }
  void start(std::uint32_t address) {
    emu::Wsc& wsc = rig.wsc();
    frame::start_battle_far_call(wsc, static_cast<std::uint16_t>(address));
    wsc.cpu.set_flag(emu::V30MZ::kIF, true);
    g_waits = 0;
  }

  // The first frame whose line `line` shows screen 0 (or, `screen1`, screen 1) at X = `x`.
  const FramePorts* first_frame(int line, std::uint8_t x, bool screen1 = false) const {
    for (const FramePorts& f : lines) {
      if ((screen1 ? f[line].x1 : f[line].x0) == x) return &f;
    }
    return nullptr;
  }
};

TEST(Raster, SweepRowsLineByLine) {
  RasterRig r(kSweep);
  HookRecorder recorder(r.rig.session());
  EXPECT_EQ(r.run(kSweep, 600), 486);
  const auto events = recorder.events(Event::battle_raster_effect);
  ASSERT_EQ(events.size(), 2u) << recorder.describe();
  EXPECT_EQ(events[0].args.a, 3);
  EXPECT_EQ(events[0].args.b, 112);
  EXPECT_EQ(events[1].args.a, 2);
  // After the first column only line 0 has moved, by 2, both screens apart.
  const FramePorts* first = r.first_frame(0, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ((*first)[0].x1, 0xFE);
  EXPECT_EQ((*first)[0].left, 2);
  EXPECT_EQ((*first)[0].right, 0xDF);
  EXPECT_EQ((*first)[1].x0, 0);
  // After the 39th column: line 0 at 78 and line 38 at 2, line 39 still at rest.
  const FramePorts* fast = r.first_frame(0, 78);
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ((*fast)[38].x0, 2);
  EXPECT_EQ((*fast)[39].x0, 0);
  bool all_at_end = false;
  for (const FramePorts& f : r.lines) {
    bool at_end = true;
    for (int line = 0; line < 80; ++line) {
      if (f[line].x0 == 0xEE) continue;  // a frame the handler did not see whole
      if (line < 78) {
        ASSERT_LE(f[line].x0, 112) << "line " << line;
        at_end = at_end && f[line].x0 == 112;
      } else {
        // Lines 78 and 79 always get the full window and the rest scroll.
        EXPECT_EQ(f[line].x0, 8) << "line " << line;
        EXPECT_EQ(f[line].left, 0);
        EXPECT_EQ(f[line].right, 223);
      }
    }
    all_at_end = all_at_end || (at_end && f[77].x0 == 112);
  }
  EXPECT_TRUE(all_at_end);
  EXPECT_EQ(r.rig.wsc().in8(0xB2), 0x40);
}

TEST(Raster, ShutterOffsetsDoubleLineByLine) {
  RasterRig r(kShutter);
  EXPECT_EQ(r.run(kShutter, 300), 194);
  struct Case {
    int line;
    std::vector<std::uint8_t> offsets;  // screen 1's X in the order the line shows them
  };
  const std::vector<Case> cases = {
      // Line 0 moves at the first step, before the first frame its handler sees.
      {0, {1, 2, 4, 8, 16, 32, 64, 128, 152}},
      {39, {0, 1, 2, 4, 8, 16, 32, 64, 128, 152}},
      {40, {0, 0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x70}},
      {77, {0, 0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x70}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("line " + std::to_string(k.line));
    std::vector<std::uint8_t> seen;
    for (const FramePorts& f : r.lines) {
      const std::uint8_t x = f[k.line].x1;
      if (x != 0xEE && (seen.empty() || seen.back() != x)) seen.push_back(x);
    }
    EXPECT_EQ(seen, k.offsets);
  }
  // The top half's right edge closes in as it slides; the bottom's left edge follows.
  const FramePorts* closed = r.first_frame(0, 152, true);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ((*closed)[0].right, 223 - 152);
  EXPECT_EQ((*closed)[0].left, 0);
  for (const FramePorts& f : r.lines) {
    for (int line = 78; line < 80; ++line) {
      if (f[line].x1 == 0xEE) continue;
      EXPECT_EQ(f[line].x1, 0);
      EXPECT_EQ(f[line].left, 0);
      EXPECT_EQ(f[line].right, 223);
    }
  }
  EXPECT_EQ(r.rig.wsc().in8(0xB2), 0x40);
}

// A transition cancelled while it waits runs none of its remaining steps: its line interrupt
// stays enabled with its vector, as the cartridge leaves them.
TEST(Raster, CancelledTransitionLeavesItsInterruptEnabled) {
  struct Case {
    const char* what;
    std::uint32_t address;
    std::uint8_t bit;
    std::uint16_t vector, handler;
  };
  const std::vector<Case> cases = {
      {"sweep", kSweep, 0x80, 0x009C, 0xC681},
      {"shutter", kShutter, 0x10, 0x0090, 0xC7C2},
      {"wave fade", kWaveFade, 0x10, 0x0090, 0x4CBC},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RasterRig r(k.address);
    r.start(k.address);
    r.rig.run_frames(40);
    r.rig.session().new_generation();
    r.rig.run_frames(2);
    EXPECT_EQ(r.rig.ram8(w::kDriverDone), 0);
    EXPECT_EQ(r.rig.wsc().in8(0xB2) & k.bit, k.bit);
    EXPECT_EQ(r.rig.ram16(k.vector), k.handler);
    EXPECT_EQ(r.rig.ram16(static_cast<std::uint16_t>(k.vector + 2)), 0x6000);
  }
}

TEST(Raster, WaveFadeStepsThePalettesEverySixteenthFrame) {
  RasterRig r(kWaveFade);
  emu::Wsc& wsc = r.rig.wsc();
  for (int i = 0; i < 256; ++i) {
    wsc.ram[0xC400 + 2 * i] = 0xFF;
    wsc.ram[0xC401 + 2 * i] = 0x0F;
    wsc.ram[0xC600 + 2 * i] = 0;
    wsc.ram[0xC601 + 2 * i] = 0;
  }
  wsc.out8(0xB2, 0x50);
  EXPECT_EQ(r.run(kWaveFade, 300), 256);
  // 16 steps of one level: palettes 0-14 from 15 to 0 (the last step finds them there),
  // palette 15 untouched.
  EXPECT_EQ(r.rig.ram16(0xC400), 0);
  EXPECT_EQ(r.rig.ram16(0xC400 + 32 * 14 + 30), 0);
  EXPECT_EQ(r.rig.ram16(0xC400 + 32 * 15), 0x0FFF);
  EXPECT_EQ(wsc.in8(0xB2) & 0x10, 0);
  EXPECT_EQ(wsc.in8(0xB2) & 0x40, 0x40);
  EXPECT_GE(r.lines.size(), 200u);  // the wave handler ran on the frames' lines
}

TEST(Raster, DissolveStepsUntilTheMasksClearEveryByte) {
  RasterRig r(kDissolve);
  r.rig.wsc().cpu.ax = 1;
  game::Machine m = r.rig.machine();
  ASSERT_NE(m.hooks, nullptr);
  m.hooks->enemy_dissolve_hook = record_dissolve;
  // The masks 0x77, 0x33, 0x11, 0x00 clear every byte at the fourth step.
  EXPECT_EQ(r.run(kDissolve, 60), 20);
  ASSERT_EQ(r.steps.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.steps[i].group, 1);
    EXPECT_EQ(r.steps[i].step, i);
    if (i > 0) EXPECT_EQ(r.steps[i].frame - r.steps[i - 1].frame, 5u);
  }
  for (int i = 0; i < 32 * 30; ++i) {
    ASSERT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0x4000 + 32 * 808 + i)), 0) << i;
  }
  EXPECT_EQ(r.rig.ram8(0xEC79), 4);
  m.hooks->enemy_dissolve_hook = nullptr;
}

// Masks that together keep a bit would dissolve for ever: the dissolve ends after its 256th
// step, when its step byte has been through every mask of the table.
TEST(Raster, DissolveWhoseMasksKeepABitEndsAfterEveryMask) {
  std::vector<std::uint8_t> image = formation_rom();
  for (int i = 0; i < 256; ++i)
    image[kPictures + 0xBC18 + i] = static_cast<std::uint8_t>(0x80 | ((i * 37) & 0x7F));
  RasterRig r(kDissolve, image);
  r.rig.wsc().cpu.ax = 1;
  game::Machine m = r.rig.machine();
  ASSERT_NE(m.hooks, nullptr);
  m.hooks->enemy_dissolve_hook = record_dissolve;
  EXPECT_EQ(r.run(kDissolve, 1400), 5 * 256);
  ASSERT_EQ(r.steps.size(), 256u);
  EXPECT_EQ(r.steps.back().step, 255);
  EXPECT_EQ(r.rig.ram8(0xEC79), 0) << "the step byte back at the table's first mask";
  EXPECT_NE(r.rig.ram8(0xEC78), 0) << "bits were left";
  m.hooks->enemy_dissolve_hook = nullptr;
}

}  // namespace
}  // namespace tamrok::test::formation
