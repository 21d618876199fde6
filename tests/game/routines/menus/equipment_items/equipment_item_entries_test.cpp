// The equipment item menu's second A and its dispatch entered at their own ROM addresses against
// the stand-in: the dispatch of every id at the edges of its ranges (the key items' bodies of bank
// 0x35 are left out: their recorder stands in for code the natives run), the second choice under
// B and A on each list's first and last row, then both from drawn states. The selectors, the
// check and the unusable-item box run as their registered natives on both sides, so each
// comparison is of the routine alone.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/slot_actions/item_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using HookKind = HookRecorder::Kind;
using item_menu::press;
using item_menu::presses;
using item_menu::put_items;

constexpr std::uint32_t kSelectAction = 0x343024;
constexpr std::uint32_t kDispatch = 0x3431E2;

constexpr std::uint16_t kMemberLists = 0xD00F;

const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("equipment_items_standins");
  return assembled;
}

// The menu's routines but the one entered, installed on both sides.
DiffCase entry_case(std::uint32_t address, std::function<void(Wsc&)> setup,
                    std::vector<KeyStep> keys) {
  DiffCase c = item_menu::frame_case(rom(), address, std::move(setup), std::move(keys));
  for (const std::uint32_t a : {0x343126u, kDispatch, 0x343286u, 0x34333Au, 0x3433FFu, 0x3434C4u,
                                0x3434E7u, 0x343586u, 0x34281Fu}) {
    if (a != address) c.callees.push_back(menu::row_at(a));
  }
  return c;
}

// Members 0-3 present; every list's records differ from every other's.
void party(Wsc& wsc) {
  for (int n = 0; n < 4; ++n) {
    const auto base = static_cast<std::uint16_t>(0xD000 + 31 * n);
    for (int i = 0; i < 31; ++i) wsc.ram[base + i] = 0;
    wsc.ram[base + 6] = static_cast<std::uint8_t>(40 + n);
    wsc.ram[base + 8] = 90;
    for (int i = 0; i < 8; ++i) {
      put_items(wsc, static_cast<std::uint16_t>(kMemberLists + 31 * n + 2 * i),
                {{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(1 + n + i)}});
    }
  }
  put_items(wsc, item_menu::kInventory,
            {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {10, 2}, {0xFF, 0xFF}, {0x85, 1}});
  wsc.ram[0xD853] = 1;
}

// Each range the dispatch tells apart, at its edges; 17-23 are the key items' bodies.
const std::uint8_t kEdgeIds[] = {0,   9,   10,  11,  12,  16,  24,  121, 122, 125,
                                 126, 127, 128, 133, 134, 135, 200, 254, 255};

TEST(DispatchEquipmentItemActionAgainstRom, EveryRangeAtItsEdges) {
  for (const std::uint8_t id : kEdgeIds) {
    for (const std::uint8_t row : {0, 7}) {
      DiffCase c = entry_case(
          kDispatch,
          [id, row](Wsc& wsc) {
            party(wsc);
            const auto record = static_cast<std::uint16_t>(kMemberLists + 31 + 2 * row);
            put_items(wsc, record, {{id, 3}});
            wsc.ram[game::kFirstChoice] = row;
            wsc.cpu.si = record;
          },
          // Every selector and the unusable-item box leave on B.
          presses({{4, Wsc::kKeyB}, {8, Wsc::kKeyB}}));
      SCOPED_TRACE("id " + std::to_string(id) + " in row " + std::to_string(row) + " (stand-in)");
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

TEST(DispatchEquipmentItemActionAgainstRom, DrawnRecords) {
  DiffCase c = entry_case(kDispatch, party, presses({{4, Wsc::kKeyB}, {8, Wsc::kKeyB}}));
  const auto draw = [](Draw& d, Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    std::uint8_t id = d.chance(1, 2) ? d.one_of<std::uint8_t>({0, 9, 10, 11, 12, 16, 24, 121, 122,
                                                               125, 126, 128, 133, 134, 135})
                                     : d.byte();
    if (id >= 17 && id <= 23) id = static_cast<std::uint8_t>(id + 7);
    const std::uint8_t member = d.byte(0, 3), row = d.byte(0, 7);
    wsc.ram[0xD853] = member;
    wsc.ram[game::kFirstChoice] = row;
    wsc.ram[game::kRowCursor] = row;
    const auto record = static_cast<std::uint16_t>(kMemberLists + 31 * member + 2 * row);
    put_items(wsc, record, {{id, d.byte(1, 0xFE)}});
    wsc.cpu.si = record;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

// The second choice: entered with DS:SI on the cursor of the list the first row was picked in.
struct SelectCase {
  std::string what;
  std::uint8_t list;  // 0xD852
  std::uint8_t row;   // the cursor of that list
  std::vector<KeyStep> keys;
  bool accepted;  // A pressed: Event 17 {0,2,0}
};

std::vector<SelectCase> select_cases() {
  const std::vector<KeyStep> b = press(4, Wsc::kKeyB);
  const std::vector<KeyStep> a = presses({{4, Wsc::kKeyA}, {8, Wsc::kKeyB}, {12, Wsc::kKeyB}});
  // Keys other than A and B wait; the cursor stays.
  const std::vector<KeyStep> moves =
      presses({{4, Wsc::kKeyX3}, {6, Wsc::kKeyX1}, {8, Wsc::kKeyY2}, {10, Wsc::kKeyA},
               {14, Wsc::kKeyB}, {18, Wsc::kKeyB}});
  return {
      {"slot row 0, B", 0, 0, b, false},     {"slot row 7, B", 0, 7, b, false},
      {"slot row 0, A", 0, 0, a, true},      {"slot row 7, A", 0, 7, a, true},
      {"bag row 0, A", 1, 0, a, true},       {"bag row 7, A", 1, 7, a, true},
      {"bag row 8, A", 1, 8, a, true},       {"slot row 2, moves wait", 0, 2, moves, true},
      {"bag row 3, moves wait", 1, 3, moves, true},
  };
}

std::vector<ExpectedHook> select_hooks(bool accepted) {
  std::vector<ExpectedHook> hooks = {{HookKind::event, 17, {9, 0, 0}}};
  if (accepted) hooks.push_back({HookKind::event, 17, {0, 2, 0}});
  return hooks;
}

TEST(SelectEquipmentItemActionAgainstRom, BAndAOnEachListsEdges) {
  for (const SelectCase& k : select_cases()) {
    DiffCase c = entry_case(
        kSelectAction,
        [&k](Wsc& wsc) {
          party(wsc);
          wsc.ram[0xD852] = k.list;
          wsc.ram[game::kRowCursor] = k.list == 0 ? k.row : 5;
          wsc.ram[game::kSecondCursor] = k.list == 0 ? 5 : k.row;
          wsc.ram[0xD854] = 0xFF;
          wsc.cpu.si = k.list == 0 ? game::kRowCursor : game::kSecondCursor;
        },
        k.keys);
    c.hooks = select_hooks(k.accepted);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SelectEquipmentItemActionAgainstRom, DrawnLists) {
  DiffCase c = entry_case(kSelectAction, party,
                          presses({{4, Wsc::kKeyA}, {8, Wsc::kKeyB}, {12, Wsc::kKeyB}}));
  c.hooks = select_hooks(true);
  const auto draw = [](Draw& d, Wsc& wsc) {
    const std::uint8_t member = d.byte(0, 3);
    wsc.ram[0xD853] = member;
    const std::vector<std::uint8_t> ids = d.distinct_bytes(8, 0, 16);
    for (int i = 0; i < 8; ++i) {
      put_items(wsc, static_cast<std::uint16_t>(kMemberLists + 31 * member + 2 * i),
                {{ids[i], d.one_of<std::uint8_t>({0, 1, 2, 0xFE, 0xFF})}});
    }
    const std::uint8_t list = d.byte(0, 1);
    wsc.ram[0xD852] = list;
    wsc.ram[game::kRowCursor] = d.byte(0, 7);
    wsc.ram[game::kSecondCursor] = d.byte(0, 7);
    wsc.cpu.si = list == 0 ? game::kRowCursor : game::kSecondCursor;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
