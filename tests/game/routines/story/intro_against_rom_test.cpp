// The story intro's frame waits with their skip, the background scroll step, the field frames and
// the fades, and the scene loaders and strip, against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), each entered at its ROM address from a near call.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/random_states.h"
#include "game/routines/story/intro_world.h"

namespace tamrok::test {
namespace {

using intro_world::intro_case;

void put16(emu::Wsc& wsc, std::uint16_t at, std::uint16_t v) {
  wsc.ram[at] = static_cast<std::uint8_t>(v);
  wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
}

// Registers whose values differ, working palettes in the middle of a fade, the targets apart.
void busy_registers(emu::Wsc& wsc) {
  // CX and the flags are left out on purpose: a test that needs a count, a marker or DF writes it
  // after this call.
  wsc.cpu.ax = 0x1357;
  wsc.cpu.bx = 0x2468;
  wsc.cpu.dx = 0x4444;
  wsc.cpu.si = 0x5555;
  wsc.cpu.di = 0x6666;
  wsc.cpu.bp = 0x7777;
  for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
    // Gives 0x20 at 0xC400 and 0x27 at 0xC401. The product alone would repeat every 256 bytes; the
    // shifted term adds 8 from one such page to the next, so equal offsets in two pages differ.
    wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + (at >> 5));
  }
}

constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kX = emu::Wsc::kKeyX1 | emu::Wsc::kKeyX3;
constexpr std::uint16_t kY = emu::Wsc::kKeyY2 | emu::Wsc::kKeyY4;

TEST(IntroAgainstRom, WaitsAndTheirSkip) {
  struct Case {
    std::string what;
    std::uint32_t address;
    // The number of frames for the counted waits; 0x3333 is filler for the entries that run a
    // single frame.
    std::uint16_t cx;
    std::uint16_t counter;  // word 0xC80C at the start
    std::vector<KeyStep> keys;
  };
  const Case cases[] = {
      {"one frame", 0x3C489A, 0x3333, 7, {}},
      {"one frame, X and Y held", 0x3C489A, 0x3333, 7, {{0, kX | kY}}},
      {"one frame, Start held", 0x3C489A, 0x3333, 7, {{0, kStart}}},
      {"3 frames", 0x3C48AF, 3, 0, {}},
      {"3 frames, B from the second", 0x3C48AF, 3, 0, {{2, kB}}},
      {"1 frame", 0x3C48AF, 1, 5, {}},
      {"scrolling, 8 from counter 3", 0x3C48B8, 8, 3, {}},
      {"scrolling, 5 from counter 0x1FF", 0x3C48B8, 5, 0x1FF, {}},
      {"scrolling, A held", 0x3C48B8, 8, 3, {{0, kA}}},
      {"field frames, 2", 0x3C494A, 2, 0, {}},
      {"field frame", 0x3C4923, 0x3333, 0, {}},
      {"field frame, A held", 0x3C4923, 0x3333, 0, {{0, kA}}},
  };
  for (const Case& k : cases) {
    DiffCase c = intro_case(k.address, [k](emu::Wsc& wsc) {
      busy_registers(wsc);
      wsc.cpu.cx = k.cx;
      // The scrolling wait depends on multiples of four here: eight frames from 3 pass 4 and 8,
      // and five frames from 0x1FF carry into the high byte at 0x200.
      put16(wsc, 0xC80C, k.counter);
      wsc.out8(0x10, 0x41);
    });
    c.keys = k.keys;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(IntroAgainstRom, BackgroundScrollStep) {
  // 0, 4 and 0x12FC are multiples of four, on which the background moves; 1, 3 and 0xFF02 are not.
  // The port starts at 0xFF, so a move by one also wraps it to 0.
  for (const std::uint16_t counter : {0x0000, 0x0001, 0x0003, 0x0004, 0x12FC, 0xFF02}) {
    DiffCase c = intro_case(0x3C473B, [counter](emu::Wsc& wsc) {
      busy_registers(wsc);
      put16(wsc, 0xC80C, counter);
      wsc.out8(0x10, 0xFF);
    });
    // intro_case turns frame waits on, but this step does its work without waiting for a frame.
    c.frame_waits = false;
    SCOPED_TRACE("counter " + std::to_string(counter) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(IntroAgainstRom, Fades) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::vector<KeyStep> keys;
  };
  // The keyed cases strike inside a fade, at frame 30 of 64 and at frame 9 of 32, so the palettes
  // are compared partly faded.
  const Case cases[] = {
      {"fade_scrolling_intro_in", 0x3C499B, {}},
      {"fade_scrolling_intro_to_target", 0x3C49C2, {}},
      {"darken_intro_scene", 0x3C49E9, {}},
      {"brighten_intro_scene", 0x3C4A10, {}},
      {"brighten_scrolling_intro_scene", 0x3C4A37, {}},
      {"brighten_scrolling_intro_scene, B at frame 30", 0x3C4A37, {{30, kB}}},
      {"fade_intro_field_to_target", 0x3C48C4, {}},
      {"brighten_intro_field", 0x3C48FC, {}},
      {"brighten_intro_field, Start at frame 9", 0x3C48FC, {{9, kStart}}},
  };
  for (const Case& k : cases) {
    DiffCase c = intro_case(k.address, [](emu::Wsc& wsc) {
      busy_registers(wsc);
      wsc.cpu.cx = 0x3333;
      wsc.out8(0x10, 0x20);
    });
    c.keys = k.keys;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(IntroAgainstRom, SceneLoadersAndStrip) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t scene, row, cx;
    std::uint8_t scroll_y;  // port 0x11
    bool direction_set;
  };
  // Bit 0 of CX chooses where the tiles go: 2 is even, 3 and 0xFFFF are odd. The map rows in the
  // strip labels are only text for the trace; the comparison itself decides whether the strip
  // landed correctly.
  const Case cases[] = {
      {"background", 0x3C4700, 0, 0, 0x3333, 0, true},
      {"tiles of scene 0, CX even: to tile 0", 0x3C483E, 0, 0, 0x0002, 0, false},
      {"tiles of scene 1, CX odd: to tile 512", 0x3C483E, 1, 0, 0x0003, 0, false},
      {"tiles of scene 3, CX 0xFFFF", 0x3C483E, 3, 0, 0xFFFF, 0, false},
      {"map of scene 2", 0x3C480B, 2, 0, 0x3333, 0, false},
      {"strip: row 1 with the view at 0: map row 31", 0x3C47C2, 2, 1, 0x3333, 0, false},
      {"strip: row 18 with the view at 8: map row 0", 0x3C47C2, 1, 18, 0x3333, 8, false},
      {"strip: row 0 wraps to 255, view at 7", 0x3C47C2, 3, 0, 0x3333, 7, false},
      {"strip: row 9, view at 0x9F", 0x3C47C2, 0, 9, 0x3333, 0x9F, false},
  };
  for (const Case& k : cases) {
    DiffCase c = intro_case(k.address, [k](emu::Wsc& wsc) {
      busy_registers(wsc);
      wsc.cpu.cx = k.cx;
      put16(wsc, 0xC81A, k.scene);
      put16(wsc, 0xC81C, k.row);
      wsc.out8(0x11, k.scroll_y);
      // OR keeps the interrupt flag that intro_state set. With DF set, string instructions step
      // downward, so this case depends on the loader clearing the flag before it copies.
      if (k.direction_set) wsc.cpu.flags |= emu::V30MZ::kDF;
    });
    c.frame_waits = false;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(IntroAgainstRom, CaptionStrips) {
  struct Case {
    std::string what;
    std::uint32_t address;
    // Records are 8 bytes apart from 0x46C0, so caption 5 is at 0x46C0 + 4 * 8 = 0x46E0. The
    // position holds the row in its high byte and the column in its low one: 0x0802 is row 8,
    // column 2.
    std::uint16_t record, position;
    // The delay goes with the entry address: 0x3C4578 waits 2 frames a step, 0x3C461C waits 4.
    int caption, width, delay;
    std::vector<KeyStep> keys;
  };
  const Case cases[] = {
      {"caption 2, two cells", 0x3C4578, 0x46C8, 0x0802, 2, 2, 2, {}},
      {"caption 3, two rows, slow", 0x3C461C, 0x46D0, 0x0A01, 3, 1, 4, {}},
      {"caption 5, A at its third step", 0x3C4578, 0x46E0, 0x0704, 5, 2, 2, {{5, kA}}},
  };
  for (const Case& k : cases) {
    DiffCase c = intro_case(k.address, [k](emu::Wsc& wsc) {
      busy_registers(wsc);
      wsc.cpu.bp = k.record;
      wsc.cpu.bx = k.position;
    });
    c.keys = k.keys;
    const int steps = k.width * 4;
    // The start event tells the whole length in frames, even when a key cuts the strip short:
    // caption 2 has 2 * 4 = 8 steps of 2 frames, so 16.
    c.hooks.push_back({HookRecorder::Kind::event, 33, {3, k.caption, k.delay * steps}});
    // Any case with keys is taken to end in its third step. With 2 frames a step, frame 5 falls
    // there; another key frame or delay needs another number here.
    const int shown = k.keys.empty() ? steps : 3;
    for (int s = 1; s <= shown; ++s) {
      c.hooks.push_back({HookRecorder::Kind::event, 34, {k.caption, s, steps}});
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Every state builds both machines on the 4 MiB fixture; the three drawers share a count the
// tile loader, the dearest of them, fits.
TEST(IntroAgainstRom, RandomStates) {
  const auto registers = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kDF;
  };
  DiffCase scroll = intro_case(0x3C473B);
  scroll.frame_waits = false;
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(scroll, 200, [&](Draw& d, emu::Wsc& wsc) {
    registers(d, wsc);
    put16(wsc, 0xC80C, d.word());
    wsc.out8(0x10, d.byte());
  });
  for (const std::uint32_t address : {0x3C47C2u, 0x3C480Bu, 0x3C483Eu}) {
    DiffCase c = intro_case(address);
    c.frame_waits = false;
    SCOPED_TRACE(c.name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [&](Draw& d, emu::Wsc& wsc) {
      registers(d, wsc);
      put16(wsc, 0xC81A, d.word(0, 3));
      // The rows lie around both ends of the screen, and 0x100 has a zero low byte. The plain
      // d.word() is drawn on every state, chosen or not, so each state uses up that draw.
      put16(wsc, 0xC81C, d.one_of<std::uint16_t>({0, 1, 2, 17, 18, 19, 0x100, d.word()}));
      wsc.out8(0x11, d.byte());
    });
  }
  DiffCase waits = intro_case(0x3C48B8);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(waits, 200, [&](Draw& d, emu::Wsc& wsc) {
    registers(d, wsc);
    // The wait ends only as the VBlank interrupt counts frames, so interrupts must be on whatever
    // the drawn state left in the flags.
    wsc.cpu.flags |= emu::V30MZ::kIF;
    // Never 0, and at most 6, which keeps each state far below the budget of 400 frames.
    wsc.cpu.cx = d.word(1, 6);
    put16(wsc, 0xC80C, d.word());
    wsc.out8(0x10, d.byte());
  });
}

}  // namespace
}  // namespace tamrok::test
