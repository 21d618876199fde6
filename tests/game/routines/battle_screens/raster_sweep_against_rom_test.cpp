// The battle's raster sweep against its stand-in (or the game's code with TAMROK_TEST_ROM), with
// its line timer's interrupt taken on every line as the handheld takes it: the sweep handler
// (the registered native on both sides) runs on its lines while the sweep fills the transition
// rows, and the VBlank that ends each frame wait comes after it.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/battle_screens/battle_formation_cases.h"

namespace tamrok::test::formation {
namespace {

using game::hooks::Event;

constexpr std::uint32_t kSweep = 0x36C4E0;
constexpr std::uint32_t kFormationSet = 0x362E00;  // load_formation_set, called after the sweep

// The drawn states: each runs some 500 frames with an interrupt on every line on two machines,
// about 90 ms of CPU in the sanitized tests, the dearest state of any random comparison.
constexpr int kDrawnSweepStates = 200;

ExpectedHook sweep_hook(int a, int b) {
  return {HookRecorder::Kind::event, static_cast<int>(Event::battle_raster_effect), {a, b, 0}};
}

// The sweep with its handler live. Its frames: 16 of white-out, one, 39 x 4 + 40 x 2 + 136 of
// the columns, one, 32 and 16 x 4 of the fade back.
DiffCase sweep_case(std::function<void(emu::Wsc&)> setup) {
  DiffCase c = formation_case(kSweep, std::move(setup), true);
  c.callees.push_back(registered_row(kFormationSet));
  c.interrupts_at_lines = true;
  c.frame_budget = 520;
  c.hooks = {sweep_hook(3, 112), sweep_hook(2, 0)};
  return c;
}

// Screen 1's picture rows 0-9 (the part the sweep moves onto screen 0), the working and target
// palettes 0-3 and the transition rows, each word its own.
void distinct_screens(emu::Wsc& wsc, std::uint16_t seed) {
  for (int i = 0; i < 32 * 10; ++i) {
    const auto word = static_cast<std::uint16_t>(seed + 0x0101 * i);
    wsc.ram[0x1800 + 2 * i] = static_cast<std::uint8_t>(word);
    wsc.ram[0x1801 + 2 * i] = static_cast<std::uint8_t>(word >> 8);
    wsc.ram[0x1000 + 2 * i] = static_cast<std::uint8_t>(word >> 3);
  }
  for (int i = 0; i < 64; ++i) {
    wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(seed + 3 * i);
    wsc.ram[0xC600 + i] = static_cast<std::uint8_t>(seed * 5 + 7 * i);
  }
  for (int at = 0xC885; at < 0xC885 + 320; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
}

// Ports 0x00 and 0x01 come back as they were; screen 1's window bit is set either way; the line
// timer's enable bit may be on already; the VBlank's stays on for the waits.
TEST(RasterSweepAgainstRom, DisplayPortsAndEnables) {
  struct Case {
    const char* what;
    std::uint8_t display, backdrop, enables;
  };
  const std::vector<Case> cases = {
      {"window bit clear", 0x07, 0x35, 0x40},
      {"window bit set, timer enabled before", 0x27, 0x00, 0xC0},
      {"every bit", 0xFF, 0xFF, 0x40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = sweep_case([k](emu::Wsc& wsc) {
      distinct_screens(wsc, k.backdrop);
      wsc.out8(0x00, k.display);
      wsc.out8(0x01, k.backdrop);
      wsc.out8(0xB2, k.enables);
      wsc.cpu.ax = 0x1357;
      wsc.cpu.bp = 0x2468;
      wsc.cpu.si = 0x0ACE;
      wsc.cpu.di = 0x0BDF;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn states: the registers, the display ports, the pictures, palettes and rows.
TEST(RasterSweepAgainstRom, DrawnStates) {
  DiffCase c = sweep_case(nullptr);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, kDrawnSweepStates, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    distinct_screens(wsc, d.word());
    wsc.out8(0x00, d.byte());
    wsc.out8(0x01, d.byte());
    wsc.out8(0xB2, d.one_of<std::uint8_t>({0x40, 0xC0}));
  });
}

}  // namespace
}  // namespace tamrok::test::formation
