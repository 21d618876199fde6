// The story intro's five scenes, its painted panels and its closing scene against their
// stand-ins (tests/cartridges/routines/story/intro_standins.asm), each entered at its ROM address
// from a near call: played whole; skipped late (in the field part, or in the closing wait) with
// Start and the direction flag set; then from drawn states, each skipped with B at a drawn frame.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/random_states.h"
#include "game/routines/story/intro_world.h"

namespace tamrok::test {
namespace {

using intro_world::intro_case;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;

constexpr int kSceneEvent = 33;
constexpr int kStripEvent = 34;
constexpr int kClosingEvent = 36;

ExpectedHook event(int number, int a, int b = 0, int c = 0) {
  return {HookRecorder::Kind::event, number, {a, b, c}};
}

// The captions of the fixture's records (0x3C46C0 on, intro_world.h): width in cells (four steps
// each) and the frames a step waits.
struct Caption {
  int width;
  int delay;
};
constexpr Caption kCaptions[] = {{0, 0}, {14, 2}, {2, 2}, {1, 2}, {1, 2},
                                 {2, 2}, {1, 2},  {1, 2}, {1, 4}};

void add_caption(std::vector<ExpectedHook>& hooks, int number) {
  const int steps = kCaptions[number].width * 4;
  hooks.push_back(event(kSceneEvent, 3, number, kCaptions[number].delay * steps));
  for (int s = 1; s <= steps; ++s) hooks.push_back(event(kStripEvent, number, s, steps));
}

// Drawn states a scene's random comparison runs, 200 each; what a state costs in CPU of the
// sanitized test build is beside each.
constexpr int kFieldSceneStates = 200;  // 29-47 ms a state: the field set-up and its frames
constexpr int kClosingStates = 200;     // 22 ms a state
constexpr int kPlainStates = 200;       // scene 5 and the panels: 12-20 ms a state

struct Scene {
  std::string name;
  std::uint32_t address;
  std::vector<int> captions;
  bool field;          // Event 33 {4} once its field is set up
  std::uint64_t late;  // a frame past its last hook, before its end
  std::uint64_t frames;
  int states;  // drawn states of its random comparison
};

const Scene kScenes[] = {
    {"scene 1", 0x3C3E6E, {1}, true, 450, 620, kFieldSceneStates},
    {"scene 2", 0x3C3F63, {2}, true, 300, 700, kFieldSceneStates},
    {"scene 3", 0x3C418F, {3}, true, 330, 620, kFieldSceneStates},
    {"scene 4", 0x3C4279, {4, 5}, true, 330, 520, kFieldSceneStates},
    {"scene 5", 0x3C4331, {6, 7}, false, 140, 280, kPlainStates},
    {"panels", 0x3C474A, {}, false, 40, 1000, kPlainStates},
    {"closing scene", 0x3C43AE, {8}, false, 300, 420, kClosingStates},
};

// The cartridge's code clears the caption tiles word by word before a scene's first wait, which
// takes the interpreter past a frame's end where the native's flat cost does not: the two sides
// meet that first wait a frame apart, and a skip within the scene's first fade finds them at
// different counts of its wait. From the captions on they are at the same frame again, so the
// skips below come after the first fade (the panels' in their first panel).
// The hooks of the whole scene, or of a skip before its first caption.
std::vector<ExpectedHook> scene_hooks(const Scene& s, bool whole) {
  std::vector<ExpectedHook> hooks;
  const bool closing = s.address == 0x3C43AE;
  hooks.push_back(event(kSceneEvent, s.address == 0x3C474A ? 5 : 1));
  if (closing) hooks.push_back(event(kClosingEvent, 1));
  if (whole) {
    for (const int c : s.captions) add_caption(hooks, c);
    if (s.field) hooks.push_back(event(kSceneEvent, 4));
  }
  if (closing) hooks.push_back(event(kClosingEvent, 0));
  return hooks;
}

// Registers and working palettes whose values differ, the background's counter mid-way.
void busy(emu::Wsc& wsc) {
  wsc.cpu.ax = 0x1357;
  wsc.cpu.bx = 0x2468;
  wsc.cpu.cx = 0x3333;
  wsc.cpu.dx = 0x4444;
  wsc.cpu.si = 0x5555;
  wsc.cpu.di = 0x6666;
  wsc.cpu.bp = 0x7777;
  for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + (at >> 5));
  }
  wsc.ram[0xC80C] = 0x03;
  wsc.out8(0x10, 0x41);
  // From the VBlank's line, so that a whole frame lies before the scene's first wait.
  wsc.line = emu::Wsc::kVblankLine;
}

DiffCase scene_case(const Scene& s, std::vector<KeyStep> keys, bool whole) {
  DiffCase c = intro_case(s.address, busy);
  c.callees.push_back(registered_row(0x3402BC));  // fill_screen_rect
  c.callees.push_back(registered_row(0x34059F));  // fill_palette
  for (const std::uint32_t field :
       {0x3503FEu, 0x3507FDu, 0x351963u, 0x3519D2u, 0x3524E5u, 0x3525FEu, 0x357E1Eu}) {
    c.callees.push_back(registered_row(field));
  }
  c.callees.push_back(registered_row(0x3DD0DB));  // sound_channel_reset
  // The background and the panels' loaders copy whole pictures: interpreted, the copy takes a
  // frame's cycles, and the comparison would count that frame against the scene.
  for (const std::uint32_t loader : {0x3C4700u, 0x3C47C2u, 0x3C480Bu, 0x3C483Eu}) {
    c.callees.push_back(registered_row(loader));
  }
  c.keys = std::move(keys);
  c.frame_budget = s.frames + 50;
  c.hooks = scene_hooks(s, whole);
  return c;
}

TEST(IntroScenesAgainstRom, WholeAndSkipped) {
  for (const Scene& s : kScenes) {
    SCOPED_TRACE(s.name + ", whole (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(scene_case(s, {}, true));
  }
  SCOPED_TRACE("panels, A in the first panel (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(scene_case(kScenes[5], {{60, kA}}, false));
}

// The direction flag set on entry: the caption tiles are cleared downward from 0x8000, and the
// background's loader leaves it clear.
TEST(IntroScenesAgainstRom, DirectionFlagSet) {
  for (const Scene& s : {kScenes[0], kScenes[4], kScenes[6]}) {
    DiffCase c = scene_case(s, {{s.late, kStart}}, true);
    c.setup = [setup = c.setup](emu::Wsc& wsc) {
      setup(wsc);
      wsc.cpu.flags |= emu::V30MZ::kDF;
    };
    SCOPED_TRACE(s.name + ", DF set (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn registers, flags, working palettes, frame counter and background scroll, each state
// skipped with B at a drawn frame past the scene's last hook (in the field part, the last
// caption's wait, the closing wait).
TEST(IntroScenesAgainstRom, RandomStates) {
  std::mt19937 frames(0x3E6E);
  for (const Scene& s : kScenes) {
    const std::uint64_t skip = s.late + frames() % 20;
    DiffCase c = scene_case(s, {{skip, kB}}, true);
    SCOPED_TRACE(s.name + ", B at frame " + std::to_string(skip));
    const DiffResult result = run_random_differential(
        c, s.states,
        [](Draw& d, emu::Wsc& wsc) {
          d.registers(wsc);
          if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kDF;
          for (std::uint16_t at = 0xC400; at < 0xC800; ++at) wsc.ram[at] = d.byte();
          const std::uint16_t counter = d.word();
          wsc.ram[0xC80C] = static_cast<std::uint8_t>(counter);
          wsc.ram[0xC80D] = static_cast<std::uint8_t>(counter >> 8);
          wsc.out8(0x10, d.byte());
        },
        s.address);
    EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  }
}

}  // namespace
}  // namespace tamrok::test
