// The travel uses entered at their own ROM addresses against the stand-in: the record each hands
// the travel item of bank 0x35 (the inventory's row 0 and 7, every member's first and last row),
// with the field's travel mode on (the item refused, its box waiting for a key) and off; then
// from drawn states. The travel item runs as its registered native on both sides.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/item_use/item_use_cases.h"
#include "game/routines/menus/slot_actions/item_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using item_menu::press;
using item_menu::put_items;
using namespace item_use;

constexpr std::uint16_t kTravelMode = 0xD0D6;  // nonzero: the travel item is refused

DiffCase use_case(std::uint32_t routine, std::function<void(Wsc&)> setup) {
  // The refusal box waits for a new key: A in frame 6.
  DiffCase c = item_menu::frame_case(rom(), routine, std::move(setup), press(6, Wsc::kKeyA));
  c.callees.push_back(menu::row_at(kTravelItem));
  return c;
}

// Every list distinct: the inventory's ids 11, 0x30.., each member's 11 in one row and others
// apart.
void travel_lists(Wsc& wsc) {
  party(wsc);
  for (int i = 0; i < 8; ++i) {
    put_items(wsc, static_cast<std::uint16_t>(item_menu::kInventory + 2 * i),
              {{static_cast<std::uint8_t>(i == 0 || i == 7 ? 11 : 0x30 + i),
                static_cast<std::uint8_t>(0xF0 + i)}});
  }
  for (int m = 0; m < 4; ++m) {
    for (int i = 0; i < 8; ++i) {
      put_items(wsc, static_cast<std::uint16_t>(0xD00F + 31 * m + 2 * i),
                {{static_cast<std::uint8_t>(i == 0 || i == 7 ? 134 : 0x40 + 8 * m + i),
                  static_cast<std::uint8_t>(0xE0 + 8 * m + i)}});
    }
  }
}

struct UseCase {
  std::string what;
  std::uint32_t routine;
  std::uint8_t member, row;  // 0xD853; 0xD842 (inventory) or 0xD840 (a member's list)
  std::uint8_t travel_mode;
};

TEST(UseDestinationAgainstRom, EachListsFirstAndLastRow) {
  std::vector<UseCase> cases;
  for (const std::uint8_t mode : {0, 1}) {
    for (const std::uint8_t row : {0, 7}) {
      cases.push_back({"inventory row " + std::to_string(row) + ", travel mode " +
                           std::to_string(mode),
                       kUseInventoryDestination, 1, row, mode});
      for (const std::uint8_t member : {0, 3}) {
        cases.push_back({"member " + std::to_string(member) + " row " + std::to_string(row) +
                             ", travel mode " + std::to_string(mode),
                         kUseEquipmentDestination, member, row, mode});
      }
    }
  }
  for (const UseCase& k : cases) {
    DiffCase c = use_case(k.routine, [&k](Wsc& wsc) {
      travel_lists(wsc);
      wsc.ram[0xD853] = k.member;
      // The other list's cursor elsewhere, so that reading the wrong one shows.
      wsc.ram[game::kRowCursor] = k.routine == kUseInventoryDestination ? k.row : 3;
      wsc.ram[game::kFirstChoice] = k.routine == kUseEquipmentDestination ? k.row : 4;
      wsc.ram[kTravelMode] = k.travel_mode;
      wsc.ram[0xD84A] = 0;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(UseDestinationAgainstRom, DrawnStates) {
  for (const std::uint32_t routine : {kUseInventoryDestination, kUseEquipmentDestination}) {
    DiffCase c = use_case(routine, travel_lists);
    SCOPED_TRACE(c.name);
    const auto draw = [](Draw& d, Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
      wsc.ram[0xD853] = d.byte(0, 3);
      wsc.ram[game::kRowCursor] = d.byte(0, 7);
      wsc.ram[game::kFirstChoice] = d.byte(0, 7);
      wsc.ram[kTravelMode] = d.chance(1, 2) ? 1 : 0;
      wsc.ram[0xD84A] = d.byte();
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
