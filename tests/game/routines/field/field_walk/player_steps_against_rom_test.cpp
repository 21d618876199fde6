// The held direction keys, the step attempt (edges, a bump, the terrain and the travel mode's mask,
// an allowed step with its scroll prepared), the scroll's preparation (each strip, the dash and
// what holds it back), a person's queued event (all but the talk, which waits a frame), and, frame
// by frame, the end of a move and the scripted steps, against their stand-ins (or the game's code
// with TAMROK_TEST_ROM).

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

// Loaded once, on the first call, and shared by the tests below through the returned reference.
const std::vector<std::uint8_t>& field_loop_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_loop_standins");
  return assembled;
}

// Stores a word low byte first. The cast wraps the second address within 64 KiB, so a word at
// 0xFFFF puts its high byte at 0x0000.
void put16(emu::Wsc& wsc, std::uint16_t at, std::uint16_t v) {
  wsc.ram[at] = static_cast<std::uint8_t>(v);
  wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
}

// Gives each register its own value, so that one clobbered or swapped shows in the comparison. BX
// is left out because the tests set it themselves, as a direction or as another marker; a test
// that needs its own AX, CX or DX must assign it after this call.
void registers(emu::Wsc& wsc) {
  wsc.cpu.ax = 0x1111;
  wsc.cpu.cx = 0x3333;
  wsc.cpu.dx = 0x4444;
  wsc.cpu.si = 0x5555;
  wsc.cpu.di = 0x6666;
  wsc.cpu.bp = 0x7777;
}

TEST(PlayerStepsAgainstRom, AttemptPlayerStep) {
  struct Case {
    std::string what;
    std::uint8_t x, y, direction, travel_mode;
    std::uint16_t flags;
    bool person;
  };
  // Directions are 0 up, 1 right, 2 down and 3 left. The two rows with flag word 0x0002 and 0x2002
  // differ only in bit 13, so they isolate its effect on the travel mode's mask.
  const Case cases[] = {
      {"left at x = 0", 0, 5, 3, 0, 0x0000, false},
      {"down at y = 63", 5, 63, 2, 0, 0x0000, false},
      {"a person: a bump", 5, 5, 1, 0, 0x0000, true},
      {"bit 14", 5, 5, 1, 0, 0x4000, false},
      {"masked terrain in travel mode 1", 5, 5, 0, 1, 0x0002, false},
      {"bit 13 lifts the mask", 5, 5, 0, 1, 0x2002, false},
      {"unmasked terrain in travel mode 2", 5, 5, 2, 2, 0x0001, false},
      {"a step right on foot", 5, 5, 1, 0, 0x0000, false},
      {"a step up in travel mode 3", 5, 5, 0, 3, 0x0000, false},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        0x350676,
        [k](emu::Wsc& wsc) {
          registers(wsc);
          wsc.cpu.bx = k.direction;
          put16(wsc, 0xD53B, k.flags);
          // The 16 people records are 20 bytes each, from 0xD5AE. A first byte of 0xFF marks a
          // slot as empty, so nobody stands in the way unless a row adds a person.
          for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
          if (k.person) {
            // A person in cell (6, 5), just right of the player at (5, 5), given in both
            // coordinate pairs. Byte 15 is the event and byte 16 its argument. Byte 17 has bit 6
            // clear, so the bump is only counted, and byte 18, the bump count, starts at 0xFF to
            // make it wrap to 0.
            const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5, 0, 0, 0,    0,
                                             0,    0, 0, 0, 0, 3, 4, 0, 0xFF, 0};
            for (int b = 0; b < 20; ++b) wsc.ram[0xD5AE + b] = record[b];
          }
          wsc.ram[0xD0DD] = k.x;
          wsc.ram[0xD0DE] = k.y;
          wsc.ram[0xD0D6] = k.travel_mode;
          put16(wsc, 0xD511, 0x0008);
        },
        field_loop_rom());
    // The last of these, 0x350863, is the scroll preparation that has its own test below; an
    // allowed step goes through it.
    c.callees = {field_map::row_at(0x351A41), field_map::row_at(0x35293D),
                 field_map::row_at(0x350863)};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(PlayerStepsAgainstRom, ProcessFieldDirection) {
  struct Case {
    std::string what;
    std::uint16_t keys;
  };
  // The paired keys chain into one priority order: X1 (0x10) beats X3 (0x40), X3 beats X4 (0x80),
  // and X4 beats X2 (0x20). X2, the lowest, is therefore tried alone.
  const Case cases[] = {
      {"no direction: standing", 0x0000},
      {"no direction, A held", 0x0004},
      {"X1 over X3", 0x0050},
      {"X3 over X4", 0x00C0},
      {"X4 over X2", 0x00A0},
      {"X2 alone", 0x0020},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        0x35062F,
        [k](emu::Wsc& wsc) {
          registers(wsc);
          // Replaces the AX that registers() has just set, so it has to come after that call.
          wsc.cpu.ax = 0xABCD;
          wsc.cpu.bx = 0x2222;
          for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
          // Cell (5, 5) is away from every edge, so with the people slots empty a held direction
          // is not refused for the map's border or for a person.
          wsc.ram[0xD0DD] = 5;
          wsc.ram[0xD0DE] = 5;
          wsc.ram[0xD528] = 3;
          put16(wsc, 0xC800, k.keys);
          put16(wsc, 0xD511, 0x0008);
        },
        field_loop_rom());
    c.callees = {field_map::row_at(0x351A41), field_map::row_at(0x35293D),
                 field_map::row_at(0x350863)};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(PlayerStepsAgainstRom, PreparePlayerScroll) {
  struct Case {
    std::string what;
    std::uint16_t step;
    std::uint8_t options, travel_mode, event_running;
    std::uint16_t keys;
    bool asked;                // VB 6 is asked
    std::uint16_t scroll = 0x3828;  // x, then y: the strip's screen cell follows their nibbles
  };
  // The step holds x in its low byte and y in its high byte, both signed: 0x00FF is (-1, 0) and
  // 0xFF00 is (0, -1). Option bit 0 enables the dash and bit 2 makes it need B (key bit 0x08). The
  // hook is expected even where B or the travel mode then prevents the dash, but not while an
  // event runs.
  const Case cases[] = {
      {"left: a column of 11", 0x00FF, 0, 0, 0, 0, false},
      {"right", 0x0001, 0, 0, 0, 0, false},
      {"down: a row of 16", 0x0100, 0, 0, 0, 0, false},
      {"up", 0xFF00, 0, 0, 0, 0, false},
      {"no step: nothing drawn", 0x0000, 0, 0, 0, 0, false},
      {"a dash on foot", 0x0001, 0x01, 0, 0, 0, true},
      {"B held holds the dash back", 0x0001, 0x01, 0, 0, 0x08, true},
      {"dash while B held", 0x0001, 0x05, 0, 0, 0x08, true},
      {"in travel mode 3", 0x0100, 0x01, 3, 0, 0, true},
      {"while an event runs", 0x0100, 0x01, 0, 1, 0, false},
      // The scroll's y on a 16-pixel boundary and a pixel above one, where a strip's row is off
      // by a screen cell when its subtraction is off by one.
      {"right, y on a boundary", 0x0001, 0, 0, 0, 0, false, 0x4028},
      {"left, y on a boundary", 0x00FF, 0, 0, 0, 0, false, 0x4028},
      {"down, y on a boundary", 0x0100, 0, 0, 0, 0, false, 0x4028},
      {"down, y a pixel above a boundary", 0x0100, 0, 0, 0, 0, false, 0x4F28},
      {"up, y a pixel above a boundary", 0xFF00, 0, 0, 0, 0, false, 0x4F28},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        0x350863,
        [k](emu::Wsc& wsc) {
          registers(wsc);
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = k.step;
          wsc.ram[0xD0DD] = 20;
          wsc.ram[0xD0DE] = 30;
          put16(wsc, 0xD511, k.scroll);
          wsc.ram[0xD0E7] = k.options;
          wsc.ram[0xD0D6] = k.travel_mode;
          wsc.ram[0xD52C] = k.event_running;
          // The map's permission to dash, set for every row so that the options, keys, mode and
          // event decide the outcome.
          wsc.ram[0xD59C] = 1;
          put16(wsc, 0xC800, k.keys);
          // Since 11 is odd, 256 consecutive bytes hold every value once, so neighbouring source
          // bytes differ and a strip read from a shifted place does not match.
          for (std::uint16_t at = 0; at < 0x1900; ++at) {
            wsc.sram[at] = static_cast<std::uint8_t>(at * 11);
          }
        },
        field_loop_rom());
    c.callees = {field_map::row_at(0x351893)};
    // The travel mode is the hook's first argument. Rows that do not ask leave the list of
    // expected hooks empty.
    if (k.asked) {
      c.hooks = {{HookRecorder::Kind::veto,
                  static_cast<int>(game::hooks::VB::player_scroll),
                  {k.travel_mode, 0, 0}}};
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(PlayerStepsAgainstRom, QueueMatchedNpcInteraction) {
  struct Case {
    std::string what;
    std::uint8_t travel_mode;
    std::uint16_t found;
    std::uint8_t state, event;
  };
  // Each of the first three rows breaks one condition while keeping a complete record in place, so
  // the refusal cannot come from missing data. State 0x81 is 0x01 with bit 7, the mark of a move
  // under way. 0x10 is the smallest event that is not a talk.
  const Case cases[] = {
      {"riding in travel mode 3", 3, 0xD5AE, 0x01, 0x23},
      {"nobody found", 0, 0x0000, 0x01, 0x23},
      {"a person in the middle of a move", 0, 0xD5AE, 0x81, 0x23},
      {"event 0x23: queued with 0x13 pending", 0, 0xD5AE, 0x01, 0x23},
      {"event 0x10: queued, not pending", 0, 0xD5AE, 0x01, 0x10},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        0x3507A4,
        [k](emu::Wsc& wsc) {
          registers(wsc);
          wsc.cpu.bx = 0x2222;
          // Holds the address of the matched record, here the first slot, or 0 when nobody was
          // found.
          put16(wsc, 0xD5A1, k.found);
          wsc.ram[0xD0D6] = k.travel_mode;
          const std::uint8_t record[20] = {k.state, 0, 6, 5, 6, 5,       0,    0, 0, 0,
                                           0,       0, 0, 0, 0, k.event, 0x42, 0, 7, 0};
          for (int b = 0; b < 20; ++b) wsc.ram[0xD5AE + b] = record[b];
        },
        field_loop_rom());
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// People around the player in random slots: each record's state, place and event drawn. Their
// events queue without a talk and a bump asks for no interaction: both would wait a frame.
void random_people(Draw& d, emu::Wsc& wsc, std::uint8_t x, std::uint8_t y) {
  for (int i = 0; i < 16; ++i) {
    const int at = 0xD5AE + 20 * i;
    // The whole record is random first; the fields that must stay within limits are overwritten
    // afterwards, so this loop has to come before them.
    for (int b = 0; b < 20; ++b) wsc.ram[at + b] = d.byte();
    wsc.ram[at] = d.chance(1, 3) ? d.one_of<std::uint8_t>({0x01, 0x41, 0x81}) : 0xFF;
    // An offset of -1, 0 or 1 puts the person in the 3 by 3 block around (x, y), the player's own
    // cell included. Both coordinate pairs get the same cell. At x = 0 the cast turns -1 into
    // 0xFF, a column off the map.
    wsc.ram[at + 2] = wsc.ram[at + 4] = static_cast<std::uint8_t>(x + d.byte(0, 2) - 1);
    wsc.ram[at + 3] = wsc.ram[at + 5] = static_cast<std::uint8_t>(y + d.byte(0, 2) - 1);
    wsc.ram[at + 15] = d.byte(0x10, 0xFF);
    // Clears bit 6, the flag that makes a bumped person act, and keeps the other random bits: 0xFF
    // becomes 0xBF.
    wsc.ram[at + 17] &= 0xBF;
  }
}

// Steps from any cell of the grid and its edges, in every direction and travel mode, over
// terrain of four kinds and among people; and a person's queued event from any record.
TEST(PlayerStepsAgainstRom, RandomStepsAndPeople) {
  const auto step = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // Half the draws come from the border cells and their neighbours, since a uniform draw over 64
    // columns would seldom reach an edge.
    const std::uint8_t x = d.chance(1, 2) ? d.one_of<std::uint8_t>({0, 1, 62, 63}) : d.byte(0, 63);
    const std::uint8_t y = d.chance(1, 2) ? d.one_of<std::uint8_t>({0, 1, 62, 63}) : d.byte(0, 63);
    wsc.ram[0xD0DD] = x;
    wsc.ram[0xD0DE] = y;
    wsc.cpu.bx = d.byte(0, 3);
    wsc.ram[0xD0D6] = d.byte(0, 3);
    // Each cell's attribute, 0 to 3, selects one of the four flag words written next: attribute 3
    // uses the word at 0xD53B + 6 = 0xD541.
    for (int cell = 0; cell < 64 * 64; ++cell) wsc.sram[0x2100 + cell] = d.byte(0, 3);
    for (int a = 0; a < 4; ++a) {
      put16(wsc, static_cast<std::uint16_t>(0xD53B + 2 * a),
            d.one_of<std::uint16_t>({0x0000, 0x0001, 0x0002, 0x2002, 0x4000, d.word()}));
    }
    random_people(d, wsc, x, y);
    put16(wsc, 0xD511, 0x0008);
  };
  DiffCase attempt = field_map::field_case(0x350676, nullptr, field_loop_rom());
  attempt.callees = {field_map::row_at(0x351A41), field_map::row_at(0x35293D),
                     field_map::row_at(0x350863)};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(attempt, 200, step);

  const auto found = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    random_people(d, wsc, 6, 5);
    wsc.ram[0xD0D6] = d.byte(0, 3);
    // One draw in five finds nobody. The others name any of the 16 slots, the last at 0xD5AE + 300
    // = 0xD6DA, so an empty slot can be named as well.
    put16(wsc, 0xD5A1,
          d.chance(1, 5) ? 0 : static_cast<std::uint16_t>(0xD5AE + 20 * d.byte(0, 15)));
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(field_map::field_case(0x3507A4, nullptr, field_loop_rom()),
                                     200, found);
}

// A move's scroll and its end, the scroll alone, and the two scripted steps: one field frame per
// pass, with the VBlank interrupt on and the display uploaded while each frame waits.
TEST(PlayerStepsAgainstRom, MovesFrameByFrame) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t step;
    std::uint8_t shift, facing;
    int frames;
    std::uint16_t dx = 0x4444;  // animate_player_scroll: DL, DH pixels a frame
  };
  // The frame count is how long the scroll takes to return to its alignment within a 16-pixel
  // cell: 16 frames at one pixel, 8 at two. At 0x44 pixels, which is 4 modulo 16, it takes 4
  // frames. With nothing to move, one frame still passes.
  const Case cases[] = {
      {"finish_player_move without a step: one idle frame", 0x350904, 0, 0, 1, 1},
      {"finish_player_move right, walking", 0x350904, 0x0001, 0, 1, 16},
      {"finish_player_move down, dashing", 0x350904, 0x0100, 1, 1, 8},
      {"force_player_step up", 0x3507FD, 0, 0, 0, 16},
      {"move_player_forward, its table's down", 0x350830, 0, 0, 1, 16},
      {"animate_player_scroll left, a pixel a frame", 0x350941, 0, 0, 1, 16, 0x00FF},
      {"animate_player_scroll down, two pixels a frame", 0x350941, 0, 0, 1, 8, 0x0200},
      {"animate_player_scroll aligned: one pass all the same", 0x350941, 0, 0, 1, 1, 0x0000},
      {"animate_player_scroll diagonally, 0x44 a frame", 0x350941, 0, 0, 1, 4, 0x4444},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [k](emu::Wsc& wsc) {
          registers(wsc);
          wsc.cpu.bx = 0x2222;
          // Overrides the DX from registers(); rows that do not give one keep the same 0x4444
          // through the member's default.
          wsc.cpu.dx = k.dx;
          for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
          wsc.ram[0xD0DD] = 5;
          wsc.ram[0xD0DE] = 5;
          wsc.ram[0xC810] = k.facing;
          put16(wsc, 0xD515, k.step);
          wsc.ram[0xD517] = k.shift;
          wsc.ram[0xD529] = 1;
          // Both scroll words start with x at 8 and y at 0, the values the field reset also
          // presets.
          put16(wsc, 0xD511, 0x0008);
          put16(wsc, 0xD513, 0x0008);
          field_map::route_field_vblank(wsc);
          // IF has to be set or the VBlank interrupt routed just above would stay masked.
          wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
        },
        field_loop_rom());
    c.callees = {field_map::row_at(0x34005C), field_map::row_at(0x340009),
                 field_map::row_at(0x34078A), field_map::row_at(0x3501C4),
                 field_map::row_at(0x35297E), field_map::row_at(0x350163),
                 field_map::row_at(0x350863)};
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    // Well above the longest row's 16 frames, so the budget does not cut a correct run short.
    c.frame_budget = 60;
    // One frame_wait event is expected for each frame, so the length of this list is what pins
    // down how many passes the routine makes.
    for (int i = 0; i < k.frames; ++i) {
      c.hooks.push_back(
          {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::frame_wait), {2, 0, 0}});
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
