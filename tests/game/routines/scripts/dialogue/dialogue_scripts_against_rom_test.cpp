// The dialogue's two entries, a whole script at a time, against their stand-ins (or the game's
// code with TAMROK_TEST_ROM): the interpreter's first-token rule for the text cursor, empty and
// nested scripts, and the window that the script may close itself before the key wait.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/scripts/dialogue/dialogue_cases.h"

namespace tamrok::test {
namespace {

using dialogue::dialogue_case;
using dialogue::put16;
using dialogue::put_script;
using field_map::row_at;

constexpr std::uint32_t kShow = 0x35453F;
constexpr std::uint32_t kInterpret = 0x354568;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;

struct Script {
  std::string what;
  std::vector<std::uint8_t> bytes;
  std::uint8_t depth = 0;  // frames already open below the script's
};

// Script 3 placed, the window open at a cursor no script starts from, fast text so that typing
// passes no frame, and VBlank through the stand-in's counting handler. The reader, drawer, key
// wait, window and field routines are the translated ones on both sides.
DiffCase script_case(std::uint32_t address, const Script& s) {
  std::vector<std::uint8_t> rom = dialogue::standin_rom();
  put_script(rom, 2, 0xC200, {0x5A, 0x00});
  put_script(rom, 3, 0xC100, {});
  for (std::size_t i = 0; i < s.bytes.size(); ++i) rom[0x350000u + 0xC100 + i] = s.bytes[i];
  DiffCase c = dialogue_case(
      address,
      [s](emu::Wsc& wsc) {
        wsc.cpu.ax = 0xAB03;
        wsc.ram[0xC82A] = s.depth;
        for (int i = 0; i < 8 * 4; ++i) wsc.ram[0xC82C + i] = static_cast<std::uint8_t>(0x90 + i);
        wsc.ram[0xD52B] = 1;
        wsc.ram[0xC82B] = 1;
        wsc.ram[0xD0E6] = 4;
        wsc.ram[0xD0E3] = 1;
        put16(wsc, 0xDD28, 0x03A2);
        route_vblank_interrupt(wsc, 0x3E0F00, 0x20);  // the frame handler at E000:0F00
        wsc.cpu.flags |= emu::V30MZ::kIF;
      },
      rom);
  c.callees = {row_at(0x354685), row_at(0x35459C), row_at(0x3549B1), row_at(0x3505A6),
               row_at(0x34005C), row_at(0x3402BC), row_at(0x34028E), row_at(0x340815),
               row_at(0x3500AB), row_at(0x35013B), row_at(0x3580FA)};
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 120;
  c.keys = {{6, kA}, {7, 0}};
  return c;
}

// The cursor goes to row 14, column 3 unless the first token is 0x0C; an empty script or one
// of an unassigned byte draws nothing; the frame below the script's is left as it was.
TEST(DialogueScriptsAgainstRom, InterpreterFromTheFirstTokenToTheEnd) {
  const Script scripts[] = {
      {"two glyphs", {0x41, 0x42, 0x00}},
      {"0x0C first keeps the cursor", {0x0C, 0x41, 0x00}},
      {"0x0D first moves the cursor", {0x0D, 0x41, 0x04}},
      {"empty", {0x00}},
      {"an unassigned byte ends it", {0x1F, 0x41}},
      {"a name and a line break", {0x19, 0x07, 0x0A, 0x43, 0x00}, 2},
      {"a jump to script 2", {0x41, 0x12, 0x00, 0x02}, 1},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(script_case(kInterpret, s));
  }
}

// The window opens, the script runs, A ends the key wait and the window closes; a script that
// removes the window itself (0x15) skips the wait.
TEST(DialogueScriptsAgainstRom, ShownScriptsWaitForAUnlessTheWindowIsGone) {
  const Script scripts[] = {
      {"a glyph, then the wait", {0x41, 0x00}},
      {"empty: the window and the wait", {0x00}},
      {"the window removed by the script", {0x41, 0x15, 0x00}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(script_case(kShow, s));
  }
}

}  // namespace
}  // namespace tamrok::test
