// The commands and drawers that run no frame, against their stand-ins from drawn states: every
// event code and argument of the sound requests and the vehicle relocation, the fixed place, and
// the discard screen's page and cursor over drawn buffers and positions.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/scripts/field_events/field_events_world.h"

namespace tamrok::test {
namespace {

void draw_record(Draw& d, emu::Wsc& wsc) {
  d.registers(wsc);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  wsc.ram[0xC826] = d.byte();
  wsc.ram[0xC827] = d.byte();
  wsc.ram[0xD0D6] = d.byte(0, 3);
  for (std::uint16_t b = 0; b < 12; ++b) wsc.ram[0xD0AF + b] = d.byte();
  for (std::uint16_t b = 0; b < 4; ++b) wsc.ram[0xD4AB + b] = d.byte();
  wsc.ram[0xC820] = d.byte();
  wsc.ram[0xC821] = d.byte();
}

void draw_list(Draw& d, emu::Wsc& wsc) {
  d.registers(wsc);
  for (std::uint16_t b = 0; b < 64; ++b) {
    wsc.ram[0xDCFE + b] = d.chance(1, 6) ? 0xFF : d.byte(0x20, 0x7F);
  }
  for (std::uint16_t b = 0; b < 8; ++b) wsc.ram[0xDCFE + 8 * b + d.byte(0, 7)] = 0xFF;
  for (std::uint16_t k = 0; k < 8; ++k) {
    field_events::put16(wsc, static_cast<std::uint16_t>(0xDD3E + 2 * k), d.word());
  }
  field_events::put16(wsc, 0xC818, d.one_of<std::uint16_t>({0, 1, 2, d.byte()}));
  field_events::put16(wsc, 0xC81A, d.one_of<std::uint16_t>({0, 1, 4, 5}));
  wsc.ram[0xC80F] = d.byte(0, 40);
}

TEST(FieldEventsAgainstRom, DrawnStates) {
  const std::uint32_t records[] = {field_events::kSound, field_events::kRelocate,
                                   field_events::kFixedPlace};
  for (const std::uint32_t address : records) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = field_events::field_case(address, 1, 0, 0);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_record);
  }
  for (const std::uint32_t address : {field_events::kPage, field_events::kCursor}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = field_events::field_case(address, 1, 0, 0);
    c.frame_waits = false;
    c.interrupts_at_frames = false;
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_list);
  }
}

}  // namespace
}  // namespace tamrok::test
