// The opening and the title screen against their stand-ins
// (tests/cartridges/routines/story/title_screen_standins.asm, laid over the intro's stand-ins,
// whose scenes the title screen plays): the opening whole, with keys that change nothing; the
// title screen skipped at its first frame with each kind of scene word (the closing sequence's
// music fade is asked for by a zero word alone) and skipped later, in the first scene's field
// and in the second scene's captions.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/random_states.h"
#include "game/routines/story/intro_world.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kTitleScreen = 0x3C3CC0;
constexpr std::uint32_t kOpening = 0x3C3D92;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;
constexpr std::uint16_t kX = emu::Wsc::kKeyX1 | emu::Wsc::kKeyX3;

// The intro's image with the title screen, its closing sequence and the opening over it.
const std::vector<std::uint8_t>& title_image() {
  static const std::vector<std::uint8_t> rom = [] {
    std::vector<std::uint8_t> bytes = intro_world::image_bytes();
    const std::vector<std::uint8_t> overlay = load_cartridge("title_screen_standins");
    for (const auto& [begin, end] : {std::pair<std::size_t, std::size_t>{0x3C3CC0, 0x3C3E6E},
                                     std::pair<std::size_t, std::size_t>{0x3C7000, 0x3C8000}}) {
      std::copy(overlay.begin() + static_cast<std::ptrdiff_t>(begin),
                overlay.begin() + static_cast<std::ptrdiff_t>(end),
                bytes.begin() + static_cast<std::ptrdiff_t>(begin));
    }
    return case_cartridge(std::move(bytes));
  }();
  return rom;
}

ExpectedHook scene_event(int a, int b = 0, int c = 0) {
  return {HookRecorder::Kind::event, 33, {a, b, c}};
}

// Caption `number` of width `width` cells, a step every two frames.
void add_caption(std::vector<ExpectedHook>& hooks, int number, int width) {
  const int steps = width * 4;
  hooks.push_back(scene_event(3, number, 2 * steps));
  for (int s = 1; s <= steps; ++s) {
    hooks.push_back({HookRecorder::Kind::event, 34, {number, s, steps}});
  }
}

void busy(emu::Wsc& wsc) {
  intro_world::mark_registers(wsc.cpu);
  wsc.cpu.ds = 0x0123;
  wsc.cpu.es = 0x0456;
  for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + (at >> 5));
  }
  wsc.ram[0xC820] = 0x11;
  wsc.ram[0xC822] = 0x22;
  wsc.ram[0xC813] = 1;
  wsc.line = emu::Wsc::kVblankLine;  // the first scene's set-up fits in the frame
}

DiffCase title_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = intro_world::intro_case(address, [setup = std::move(setup)](emu::Wsc& wsc) {
    busy(wsc);
    if (setup) setup(wsc);
  });
  c.rom = title_image();
  for (const std::uint32_t callee :
       {0x340000u, 0x3402BCu, 0x34059Fu, 0x350000u, 0x3503FEu, 0x3507FDu, 0x351963u, 0x3519D2u,
        0x3524E5u, 0x3525FEu, 0x357E1Eu, 0x3DD0DBu, 0x3DD36Fu,
        // the intro's picture loaders: interpreted, their copies take a frame's cycles
        0x3C4700u, 0x3C47C2u, 0x3C480Bu, 0x3C483Eu}) {
    c.callees.push_back(registered_row(callee));
  }
  return c;
}

TEST(OpeningAgainstRom, WholeWithKeysThatChangeNothing) {
  struct Case {
    std::string what;
    std::vector<KeyStep> keys;
    bool direction_set;
  };
  const Case cases[] = {
      {"no keys", {}, false},
      {"A and B held, X from frame 70", {{0, kA | kB}, {70, kX}}, false},
      {"Start at the fade-out, DF set", {{150, kStart}}, true},
  };
  for (const Case& k : cases) {
    DiffCase c = title_case(kOpening, [k](emu::Wsc& wsc) {
      if (k.direction_set) wsc.cpu.flags |= emu::V30MZ::kDF;
    });
    c.keys = k.keys;
    c.frame_budget = 300;
    c.hooks = {scene_event(2), scene_event(0)};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(TitleScreenAgainstRom, SkippedAtOnceAndLater) {
  struct Case {
    std::string what;
    std::uint16_t scene_word;  // word 0xC81A on entry
    std::vector<KeyStep> keys;
    int scenes_seen;  // 0: skipped in the first scene's first frame
  };
  const Case cases[] = {
      {"A at the first frame, scene word 0: the music fades", 0x0000, {{0, kA}}, 0},
      {"A at the first frame, scene word 1", 0x0001, {{0, kA}}, 0},
      {"Start at the first frame, scene word 0x0100", 0x0100, {{0, kStart}}, 0},
      {"B at the first frame, scene word 0xFFFF, DF set", 0xFFFF, {{0, kB}}, 0},
      {"B in the first scene's field", 0x0003, {{450, kB}}, 1},
      {"A in the second scene's captions", 0x0000, {{700, kA}}, 2},
  };
  for (const Case& k : cases) {
    DiffCase c = title_case(kTitleScreen, [k](emu::Wsc& wsc) {
      wsc.ram[0xC81A] = static_cast<std::uint8_t>(k.scene_word);
      wsc.ram[0xC81B] = static_cast<std::uint8_t>(k.scene_word >> 8);
      if (k.scene_word == 0xFFFF) wsc.cpu.flags |= emu::V30MZ::kDF;
    });
    c.keys = k.keys;
    c.frame_budget = 800;
    c.hooks = {scene_event(1), scene_event(1)};
    if (k.scenes_seen >= 1) {
      add_caption(c.hooks, 1, 14);
      c.hooks.push_back(scene_event(4));
    }
    if (k.scenes_seen >= 2) {
      c.hooks.push_back(scene_event(1));
      add_caption(c.hooks, 2, 2);
    }
    c.hooks.push_back(scene_event(0));
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
