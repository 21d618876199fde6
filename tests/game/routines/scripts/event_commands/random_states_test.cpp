// The event commands against their stand-ins from drawn states: people in use, empty or left
// alone at random, every event code and argument, every pose and sprite byte, the effect kinds
// that return at once, and the extended table's nibbles whose commands run no frame.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/scripts/event_commands/event_world.h"

namespace tamrok::test {
namespace {

// People 0-14 in use, empty, or left alone by scripts, standing at distinct cells.
void draw_people(Draw& d, emu::Wsc& wsc) {
  for (int n = 0; n < 15; ++n) {
    const auto cell = static_cast<std::uint8_t>(2 + n);
    event_world::place_npc(wsc, n, cell, static_cast<std::uint8_t>(3 + n % 4), d.byte(0, 0x3F),
                           d.chance(1, 4) ? 0x08 : d.byte(0, 0x07));
    if (d.chance(1, 3)) wsc.ram[0xD5AE + 20 * n] = 0xFF;
  }
  // Record 15, which no script names (15 is the player), still walks a cell: a person's move
  // waits for it first.
  event_world::place_npc(wsc, 15, 9, 9, 0x8F);
  event_world::put16(wsc, 0xD5AE + 15 * 20 + 12, 2);
  wsc.ram[0xD5AE + 15 * 20 + 14] = 1;
}

void draw_field(Draw& d, emu::Wsc& wsc) {
  d.registers(wsc);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  wsc.ram[0xC810] = d.byte(0, 3);
  wsc.ram[0xC811] = d.byte();
  wsc.ram[0xD521] = d.byte();
  wsc.ram[0xD528] = d.byte();
  event_world::put16(wsc, 0xD515, d.word());
  event_world::put16(wsc, 0xD5A1, d.word());
  wsc.ram[0xD0E6] = d.byte();
  draw_people(d, wsc);
}

TEST(EventCommandsAgainstRom, DrawnStates) {
  {
    SCOPED_TRACE("event_move_or_turn_character: turns and one-cell walks of anyone");
    DiffCase c = event_world::field_case(0x3585CC, {});
    c.frame_budget = 200;
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      draw_field(d, wsc);
      wsc.ram[0xC826] = d.byte();
      wsc.ram[0xC827] =
          static_cast<std::uint8_t>(d.byte(0, 3) << 6 | d.one_of({0, 0, 1}) | (d.byte(0, 3) << 4));
    });
  }
  {
    SCOPED_TRACE("event_apply_screen_effect: the kinds that run no frame");
    DiffCase c = event_world::field_case(0x35870D, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      draw_field(d, wsc);
      wsc.ram[0xC827] = d.one_of<std::uint8_t>({2, 3, 4, 5, 7, d.byte(7, 0xFF)});
    });
  }
  const std::uint32_t quick[] = {0x3588C1, 0x358902, 0x358872, 0x358877,
                                 0x35886C, 0x358882, 0x358895};
  for (const std::uint32_t address : quick) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = event_world::field_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_field);
  }
  {
    SCOPED_TRACE("event_dispatch_extended_command: the nibbles whose commands run no frame");
    DiffCase c = event_world::field_case(0x3587F2, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      draw_field(d, wsc);
      const std::uint8_t nibble = d.one_of<std::uint8_t>({2, 3, 4, 6, 7, 8, 9, 11, 14, 15});
      wsc.ram[0xC826] = static_cast<std::uint8_t>(nibble << 4 | d.byte(0, 15));
      wsc.ram[0xC827] = d.byte();
    });
  }
}

}  // namespace
}  // namespace tamrok::test
