// Map changes and vehicles: each command against its stand-in (or the game's code with
// TAMROK_TEST_ROM) on the field world, and where they leave the party: the destination record
// chosen by the event code's bit 0, the go-back after two changes, a vehicle relocated, boarded
// and left, and the sprite palettes equal to their targets afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/scripts/field_events/field_events_world.h"

namespace tamrok::test {
namespace {

using field_events::field_case;

// The field world's destination d: {map, x, y, facing}.
std::vector<std::uint8_t> destination(std::size_t d) {
  constexpr std::uint8_t kMaps[] = {1, 0x55, 24, 200, 5};
  return {kMaps[d % 5], static_cast<std::uint8_t>(2 + d % 13),
          static_cast<std::uint8_t>(3 + d % 11), static_cast<std::uint8_t>(d % 4)};
}

// A saved place, three parked vehicles, sprite palettes that differ from their targets, and
// person 2 standing where the event names it (RAM 0xD5A1).
std::function<void(emu::Wsc&)> travel(std::uint8_t vehicle, bool event_npc = true) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[0xD0D7] = 5;
    wsc.ram[0xD0D8] = 4;
    wsc.ram[0xD0D9] = 6;
    for (std::uint16_t b = 0; b < 12; ++b)
      wsc.ram[0xD0AF + b] = static_cast<std::uint8_t>(0x60 + b);
    wsc.ram[0xD0D6] = vehicle;
    wsc.ram[0xC810] = 3;  // facing right
    for (std::uint16_t at = 0xC500; at < 0xC600; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
    for (std::uint16_t at = 0xC700; at < 0xC800; ++at) {
      wsc.ram[at] = static_cast<std::uint8_t>(at * 3 + 1);
    }
    const std::uint16_t npc = 0xD5AE + 20 * 2;
    wsc.ram[npc] = 0x01;
    field_events::put16(wsc, 0xD5A1, event_npc ? npc : 0);
  };
}

// The same, with the player on map 5 at (x, 7) facing down: (17, 7) has an open cell below,
// (12, 7) has none around it.
std::function<void(emu::Wsc&)> standing_at(std::uint8_t x, std::uint8_t vehicle) {
  return [=](emu::Wsc& wsc) {
    travel(vehicle)(wsc);
    wsc.ram[0xD0DD] = x;
    wsc.ram[0xD0DE] = 7;
    wsc.ram[0xC810] = 0;
  };
}

TEST(MapAndVehiclesAgainstRom, EachCommand) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t code, argument;
    std::function<void(emu::Wsc&)> setup;
  };
  const Case cases[] = {
      {"change map: bit 0 set, record 0x10", field_events::kChangeMap, 0x05, 0x10, travel(0)},
      {"change map: bit 0 clear, record 0x110", field_events::kChangeMap, 0xF4, 0x10, travel(0)},
      {"change map: bit 0 set, record 0xFF, no go-back", field_events::kChangeMap, 0x05, 0xFF,
       travel(0)},
      {"change map: record 4, map 5 loaded", field_events::kChangeMap, 0x05, 0x04, travel(0)},
      {"change map: go back", field_events::kChangeMap, 0x04, 0xFF, travel(0)},
      {"relocate vehicle 2 to record 0x53", field_events::kRelocate, 0x38, 0x80, travel(1)},
      {"relocate vehicle 3 to record 0x50", field_events::kRelocate, 0x08, 0xC0, travel(3)},
      {"relocate vehicle 1 to record 0x5F", field_events::kRelocate, 0xF8, 0x7F, travel(0)},
      {"relocate vehicle 0: RAM 0xD4AB", field_events::kRelocate, 0x18, 0x3F, travel(2)},
      {"board vehicle 3 from its person", field_events::kBoard, 0x09, 0xC0, travel(0)},
      {"board vehicle 2, no person named", field_events::kBoard, 0x09, 0x80, travel(0, false)},
      {"board while in vehicle 1: nothing", field_events::kBoard, 0x09, 0xC0, travel(1)},
      {"leave vehicle 3 at (17, 7)", field_events::kBoard, 0x09, 0x00, standing_at(17, 3)},
      {"leave vehicle 1 at (12, 7): no open cell, nothing", field_events::kBoard, 0x09, 0x00,
       standing_at(12, 1)},
      {"board vehicle 1 at (17, 7)", field_events::kBoard, 0x09, 0x40, standing_at(17, 0)},
      {"leave on foot: nothing", field_events::kBoard, 0x09, 0x00, travel(0)},
      {"fixed place of vehicle 2", field_events::kFixedPlace, 0x0C, 0x00, travel(0)},
  };
  for (const Case& k : cases) {
    DiffCase c = field_case(k.address, 1, k.code, k.argument, k.setup);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Puts the player on map 5 at the first cell from (x, y) on, along the row, with a way whose
// cell in front can be entered (the field's own test says so); that cell's column, or 0.
std::uint8_t stand_before_an_open_cell(field_events::Field& f, std::uint8_t x, std::uint8_t y) {
  f.w.rig.set_ram8(0xD0DC, 5);
  f.w.rig.set_ram8(0xD0DE, y);
  for (; x < 0x30; ++x) {
    f.w.rig.set_ram8(0xD0DD, x);
    for (std::uint8_t facing = 0; facing < 4; ++facing) {
      f.w.rig.set_ram8(0xC810, facing);
      if (!f.call_near(0x0729, 2)) return 0;
      if ((f.wsc().cpu.flags & emu::V30MZ::kZF) != 0) return x;
    }
  }
  return 0;
}

std::vector<std::uint8_t> place(GameRig& rig) {
  return {rig.ram8(0xD0DC), rig.ram8(0xD0DD), rig.ram8(0xD0DE), rig.ram8(0xC810)};
}

TEST(MapAndVehicles, ChangesOfMapByCodeBitZero) {
  struct Case {
    std::uint8_t code, argument;
    std::size_t record;
  };
  for (const Case& k : {Case{0x05, 0x10, 0x10}, Case{0x04, 0x10, 0x110}, Case{0x15, 0xFF, 0xFF}}) {
    SCOPED_TRACE(k.record);
    field_events::Field f;
    travel(0)(f.wsc());
    ASSERT_TRUE(f.dispatch(1, k.code, k.argument, 600));
    EXPECT_EQ(place(f.w.rig), destination(k.record));
    EXPECT_EQ(f.w.rig.ram8(0xD0D7), 5) << "the place left is saved";
    EXPECT_EQ(f.w.rig.ram8(0xD0D8), 3);
    EXPECT_EQ(f.w.rig.ram8(0xD0D9), 2);
  }
}

TEST(MapAndVehicles, TwoChangesThenAGoBack) {
  field_events::Field f;
  travel(0)(f.wsc());
  ASSERT_TRUE(f.dispatch(1, 0x05, 0x04, 600));  // to map 5 at record 4's place
  ASSERT_TRUE(f.dispatch(1, 0x05, 0x07, 600));  // on to record 7
  const std::vector<std::uint8_t> second = destination(4);
  ASSERT_TRUE(f.dispatch(1, 0x04, 0xFF, 600));
  EXPECT_EQ(f.w.rig.ram8(0xD0DC), second[0]);
  EXPECT_EQ(f.w.rig.ram8(0xD0DD), second[1]);
  EXPECT_EQ(f.w.rig.ram8(0xD0DE), second[2]);
  EXPECT_EQ(f.w.rig.ram8(0xC810), destination(7)[3]) << "the facing is not changed going back";
}

TEST(MapAndVehicles, RelocateBoardAndLeave) {
  field_events::Field f;
  travel(2)(f.wsc());
  ASSERT_TRUE(f.dispatch(1, 0x38, 0x80, 5));
  const std::vector<std::uint8_t> record = destination(0x53);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(f.w.rig.ram8(0xD0B3 + b), record[b]) << b;
  EXPECT_EQ(f.w.rig.ram8(0xD0D6), 0);

  field_events::put16(f.wsc(), 0xD5A1, 0xD5AE + 20 * 2);  // the vehicle's person
  ASSERT_TRUE(f.dispatch(1, 0x09, 0xC0, 200));
  EXPECT_EQ(f.w.rig.ram8(0xD0D6), 3);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(f.w.rig.ram8(0xD0B7 + b), 0) << b;
  EXPECT_EQ(f.w.rig.ram8(0xD5AE + 20 * 2), 0xFF) << "the vehicle's person emptied";
  for (std::uint16_t at = 0; at < 0x100; ++at) {
    ASSERT_EQ(f.w.rig.ram8(0xC500 + at), f.w.rig.ram8(0xC700 + at)) << "boarded, byte " << at;
  }

  for (std::uint16_t at = 0xC500; at < 0xC600; ++at) f.w.rig.set_ram8(at, 0x11);
  const std::uint8_t x = stand_before_an_open_cell(f, 12, 7);
  ASSERT_NE(x, 0);
  ASSERT_TRUE(f.dispatch(1, 0x09, 0x00, 200));
  EXPECT_EQ(f.w.rig.ram8(0xD0D6), 0);
  const std::uint8_t parked[] = {5, x, 7, 0};
  for (int b = 0; b < 4; ++b) EXPECT_EQ(f.w.rig.ram8(0xD0B7 + b), parked[b]) << b;
  for (std::uint16_t at = 0; at < 0x100; ++at) {
    ASSERT_EQ(f.w.rig.ram8(0xC500 + at), f.w.rig.ram8(0xC700 + at)) << "left, byte " << at;
  }
}

}  // namespace
}  // namespace tamrok::test
