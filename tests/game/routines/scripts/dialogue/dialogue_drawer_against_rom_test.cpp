// The dialogue's drawer and key wait against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), run frame by frame with scripted keys: the typing delay at speed 4 and 10,
// cut short by A, or skipped by fast text; a glyph while the window is closed; 0x0C's glyph 0;
// line breaks with and without the scroll; the page clear; and the key wait that only A ends.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/scripts/dialogue/dialogue_cases.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

using dialogue::dialogue_case;
using dialogue::put16;
using field_map::row_at;
using game::hooks::Event;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;

ExpectedHook dialogue_hook(int a, int b, int c) {
  return {HookRecorder::Kind::event, static_cast<int>(Event::field_dialogue), {a, b, c}};
}

// The character the host types for `glyph`, as the session on either side gives it.
int character_of(std::uint8_t glyph) {
  GameRig rig(dialogue::standin_rom());
  return static_cast<int>(rig.session().dialogue_character(glyph));
}

// The window's text rows hold a pattern, VBlank runs the stand-in's counting handler, and the
// field routines, the library's drawing and the keypad read are the translated ones on both sides.
DiffCase window_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = dialogue_case(address, [setup = std::move(setup)](emu::Wsc& wsc) {
    for (std::uint16_t at = 0x2380; at < 0x2440; at += 2) {
      put16(wsc, at, static_cast<std::uint16_t>(0x1F00 | (at >> 1 & 0xFF)));
    }
    wsc.ram[0xD52B] = 1;
    wsc.ram[0xC82B] = 0;
    wsc.ram[0xD0E6] = 4;
    put16(wsc, 0xDD28, 0x0390);
    route_vblank_interrupt(wsc, 0x3E0F00, 0x20);  // the frame handler at E000:0F00
    wsc.cpu.flags |= emu::V30MZ::kIF;
    if (setup) setup(wsc);
  });
  c.callees = {row_at(0x3505A6), row_at(0x34005C), row_at(0x3402BC), row_at(0x34028E),
               row_at(0x340815)};
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 120;
  return c;
}

TEST(DialogueDrawerAgainstRom, GlyphsLinesAndPages) {
  struct Case {
    std::string what;
    std::uint16_t token;
    std::uint8_t speed = 4;
    std::uint8_t fast = 0;
    std::uint8_t window = 1;
    std::uint16_t cursor = 0x0390;
    std::vector<KeyStep> keys = {};
  };
  const Case cases[] = {
      {"glyph at speed 4: five passes", 0x0021},
      {"glyph at speed 4, A in the third pass", 0x0021, 4, 0, 1, 0x0390, {{5, kA}, {6, 0}}},
      {"glyph at speed 4, B does not cut it short", 0x0021, 4, 0, 1, 0x0390, {{3, kB}, {4, 0}}},
      {"glyph at speed 10: one pass, then fast", 0x0021, 10},
      {"glyph at speed 0: one pass", 0x00DF, 0},
      {"glyph with fast text: no frame", 0x0021, 4, 7},
      {"glyph with the window closed: the delay only", 0x0021, 4, 0, 0},
      {"0x0C places glyph 0", 0x0C00, 4, 1},
      {"0x0D from row 14", 0x0D00, 4, 0, 1, 0x0390},
      {"0x0A from row 15", 0x0A00, 4, 0, 1, 0x03F4},
      {"0x0D from row 16 scrolls", 0x0D00, 4, 0, 1, 0x0410},
      {"0x0A at the window's last cell scrolls", 0x0A00, 4, 0, 1, 0x043E},
      {"0x0E clears the page", 0x0E00, 4, 1, 1, 0x0410},
  };
  for (const Case& k : cases) {
    DiffCase c = window_case(0x35459C, [k](emu::Wsc& wsc) {
      wsc.cpu.ax = k.token;
      wsc.ram[0xD0E6] = k.speed;
      wsc.ram[0xC82B] = k.fast;
      wsc.ram[0xD52B] = k.window;
      put16(wsc, 0xDD28, k.cursor);
    });
    c.keys = k.keys;
    if (k.token > 0xFF) c.hooks.push_back(dialogue_hook(2, k.token >> 8, 0));
    const bool glyph = (k.token >> 8) == 0 || (k.token >> 8) == 0x0C;
    if (glyph && k.window != 0) {
      c.hooks.push_back(dialogue_hook(2, 0, character_of(static_cast<std::uint8_t>(k.token))));
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DialogueKeyWaitAgainstRom, OnlyAEndsIt) {
  struct Case {
    std::string what;
    std::uint16_t counter;  // RAM 0xC80C: bit 5 picks the prompt's tiles
    std::vector<KeyStep> keys;
  };
  const Case cases[] = {
      {"A at frame 4", 0x0000, {{4, kA}, {5, 0}}},
      {"B, start and the pad first, A at frame 20 after the prompt changed", 0x001C,
       {{3, kB}, {4, 0}, {8, 0x0002}, {9, 0}, {12, 0x0100}, {13, 0}, {20, kA}, {21, 0}}},
      {"A held from the start counts once it is new", 0x0020, {{0, kA}, {30, 0}, {35, kA}}},
  };
  for (const Case& k : cases) {
    DiffCase c = window_case(0x3549B1, [k](emu::Wsc& wsc) {
      put16(wsc, 0xC80C, k.counter);
      wsc.ram[0xC82B] = 1;
    });
    c.keys = k.keys;
    c.hooks = {dialogue_hook(3, 1, 0), dialogue_hook(3, 0, 0)};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The reader's tokens that pass frames: each script sits at kAt with one frame open on it; the
// key wait, the pause and the people's rebuild are the translated ones on both sides.
TEST(DialogueTokenReaderAgainstRom, TokensThatWaitForFrames) {
  constexpr std::uint16_t kAt = 0xC100;
  struct Case {
    std::string what;
    std::vector<std::uint8_t> script;
    std::vector<KeyStep> keys = {};
  };
  // The 256-frame pause (0x16 0x00) and the window's opening (0x14) are shown in the scenarios:
  // over longer runs the host's per-frame hooks interleave differently with the field frame's
  // on the two sides, and the window's opening pushes its registers inside one native step.
  const Case cases[] = {
      {"0x13 waits for A, reads on", {0x13, 0x13, 0x41},
       {{4, kB}, {5, 0}, {9, kA}, {10, 0}, {14, kA}, {15, 0}}},
      {"0x16 0x01 pauses one frame", {0x16, 0x01, 0x43}},
      {"0x16 0x05 then the end", {0x16, 0x05, 0x00}},
      {"0x16 0x20 pauses 32 frames", {0x16, 0x20, 0x42}},
      {"0x1A rebuilds the people, reads on", {0x1A, 0x45}},
  };
  for (const Case& k : cases) {
    std::vector<std::uint8_t> rom = dialogue::standin_rom();
    for (std::size_t i = 0; i < k.script.size(); ++i) rom[0x350000 + kAt + i] = k.script[i];
    DiffCase c = window_case(0x354685, [](emu::Wsc& wsc) { dialogue::open_frame(wsc, kAt); });
    c.rom = case_cartridge(rom);
    c.keys = k.keys;
    c.callees.insert(c.callees.end(), {row_at(0x3549B1), row_at(0x35059D), row_at(0x3525FE)});
    c.frame_budget = 300;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
