// The prologue against its stand-in (tests/cartridges/routines/story/title_standins.asm): the
// uncovering and the hold cut short by new presses of A at their first and later steps, a held A
// that is no new press, other keys that change nothing; then states drawn with their own keys.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/random_states.h"
#include "game/routines/story/title_world.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kPrologue = 0x3C440E;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;

// Drawn states of each press script's random comparison: in the sanitized test build a state
// costs about 50, 32 and 14 ms of CPU by how late its presses come.
constexpr int kDrawnStates[] = {200, 200, 200};

// Every phase's Event 33, whatever the keys cut short.
std::vector<ExpectedHook> prologue_hooks() {
  const auto scene = [](int a, int b = 0) {
    return ExpectedHook{HookRecorder::Kind::event, 33, {a, b, 0}};
  };
  std::vector<ExpectedHook> hooks = {scene(6)};
  for (int s = 0; s < 16; ++s) hooks.push_back(scene(10, s));
  hooks.push_back(scene(7));
  hooks.push_back(scene(8));
  hooks.push_back(scene(9));
  for (int s = 15; s >= 0; --s) hooks.push_back(scene(10, s));
  hooks.push_back(scene(0));
  return hooks;
}

DiffCase prologue_case(std::vector<KeyStep> keys, std::uint64_t frames) {
  DiffCase c = title_world::title_case(kPrologue, [](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x1357;
    wsc.cpu.bx = 0x2468;
    wsc.cpu.cx = 0x3333;
    wsc.cpu.dx = 0x4444;
    wsc.cpu.si = 0x5555;
    wsc.cpu.di = 0x6666;
    wsc.cpu.bp = 0x7777;
    wsc.cpu.es = 0x0456;
    for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
      wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + (at >> 5));
    }
  });
  c.callees.push_back(registered_row(0x3402BC));  // fill_screen_rect
  c.callees.push_back(registered_row(0x34059F));  // fill_palette
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.keys = std::move(keys);
  c.frame_budget = frames;
  c.hooks = prologue_hooks();
  return c;
}

// The fade-in takes frames 1-64; the uncovering reads the keys every fourth frame from 69.
TEST(PrologueAgainstRom, NewPressesOfACutItShort) {
  struct Case {
    std::string what;
    std::vector<KeyStep> keys;
    std::uint64_t frames;
  };
  const Case cases[] = {
      {"A at the first uncovering step, again in the hold",
       {{66, kA}, {72, 0}, {80, kA}, {82, 0}},
       260},
      {"A held from the start: one new press, the hold runs out", {{0, kA}}, 520},
      {"A late in the uncovering, B and Start in the hold, A again",
       {{200, kA}, {204, kB | kStart}, {230, 0}, {240, kA}},
       420},
      {"the uncovering runs out, A in the hold", {{660, kA}, {661, 0}}, 800},
      {"A only just before the uncovering",
       {{60, kA}, {64, 0}, {100, kA}, {104, 0}, {110, kA}},
       300},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(prologue_case(k.keys, k.frames));
  }
}

// Drawn registers, flags and palettes, each state with its own two presses of A.
TEST(PrologueAgainstRom, RandomStatesAndPresses) {
  std::mt19937 presses(0x440E);
  for (int state = 0; state < static_cast<int>(std::size(kDrawnStates)); ++state) {
    const std::uint64_t first = std::uniform_int_distribution<std::uint64_t>(60, 300)(presses);
    const std::uint64_t second =
        first + std::uniform_int_distribution<std::uint64_t>(2, 20)(presses);
    DiffCase c = prologue_case({{first, kA}, {first + 1, 0}, {second, kA}, {second + 1, 0}}, 700);
    SCOPED_TRACE("presses at frames " + std::to_string(first) + " and " + std::to_string(second));
    const DiffResult result = run_random_differential(
        c, kDrawnStates[state],
        [](Draw& d, emu::Wsc& wsc) {
          d.registers(wsc);
          if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kDF;
          for (std::uint16_t at = 0xC400; at < 0xC800; ++at) wsc.ram[at] = d.byte();
          wsc.out8(0x0B, d.byte());
        },
        0x440E + static_cast<std::uint64_t>(state));
    EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  }
}

}  // namespace
}  // namespace tamrok::test
