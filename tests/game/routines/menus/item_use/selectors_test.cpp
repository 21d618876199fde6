// The refill and travel selectors: the floor cursor's bounds, the travel's exit flag and
// refusal, the refill of an inventory item, the member variant's list ownership and its
// cancelling sound; each case against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/item_use/item_use_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;
using HookKind = HookRecorder::Kind;
using item_menu::NativeRun;
using item_menu::press;
using item_menu::presses;
using item_menu::put_items;
using namespace item_use;

constexpr std::uint16_t kTravelMode = 0xD0D6;  // nonzero: the travel item is refused

struct FloorCase {
  std::string what;
  bool member_list;
  std::uint8_t start;
  std::vector<KeyStep> keys;
  std::uint8_t floor;  // 0xD84B after
  bool travelled;      // A: the exit flag set, the travel refused by the field
};

std::vector<FloorCase> floor_cases() {
  return {
      {"up three times from 3 stops at 5", false, 3,
       presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyX1}, {9, Wsc::kKeyX1}, {12, Wsc::kKeyB}}), 5, false},
      {"down from 2 gives 1", false, 2, presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyB}}), 1, false},
      {"down from 1 stays 1", true, 1, presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyB}}), 1, false},
      {"down from 0 wraps to 0xFF", false, 0, presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyB}}), 0xFF,
       false},
      {"up and down together go up", false, 3,
       presses({{3, Wsc::kKeyX1 | Wsc::kKeyX3}, {6, Wsc::kKeyB}}), 4, false},
      // The field refuses the travel here, and its box waits for a new key.
      {"A travels from the inventory", false, 3, presses({{3, Wsc::kKeyA}, {9, Wsc::kKeyA}}), 0,
       true},
      {"A travels from a member's list", true, 4, presses({{3, Wsc::kKeyA}, {9, Wsc::kKeyA}}), 0,
       true},
  };
}

void floor_state(Wsc& wsc, const FloorCase& k) {
  party(wsc);
  put_items(wsc, 0xD00F + 31 + 2 * 3, {{11, 0xFE}});
  wsc.ram[0xD0DA] = 5;
  wsc.ram[0xD0DB] = k.start;
  wsc.ram[kTravelMode] = 1;
  wsc.ram[game::kRowCursor] = 5;
  wsc.ram[game::kFirstChoice] = 3;
  wsc.ram[0xD853] = 1;
}

std::uint32_t floor_routine(const FloorCase& k) {
  return k.member_list ? kSelectEquipmentDestination : kSelectInventoryDestination;
}

TEST(ItemDestinationSelector, KeepsTheFloorWithinTheTowerAndTravelsOnA) {
  for (const FloorCase& k : floor_cases()) {
    std::vector<game::Routine> natives = rows(floor_routine(k));
    natives.push_back(menu::row_at(kTravelItem));
    NativeRun run(
        rom(), natives, [&](Wsc& wsc) { floor_state(wsc, k); }, k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD84B), k.floor) << k.what << ": floor";
    // The field refuses the travel here: it clears the floor and the exit flag the use set, and
    // its box (Event 20 open, then closed on the new key) shows the refusal.
    EXPECT_EQ(run.events(game::hooks::Event::item_message),
              k.travelled ? std::string("{1,0,0}{0,0,0}") : std::string())
        << k.what << ": travel refused";
    EXPECT_EQ(run.events(game::hooks::Event::item_selector),
              std::string("{3,") + (k.member_list ? "1" : "0") + ",0}{0,0,0}")
        << k.what;
    EXPECT_EQ(run.rig.ram16(0x1800 + 8 * 64 + 8 * 2), 0x01FF) << k.what << ": box cleared";
    DiffCase c = item_menu::frame_case(
        rom(), floor_routine(k), [&](Wsc& wsc) { floor_state(wsc, k); }, k.keys);
    c.natives = rows(floor_routine(k));
    c.callees.push_back(menu::row_at(kTravelItem));
    c.hooks = {{HookKind::event, 19, {3, k.member_list ? 1 : 0, 0}},
               {HookKind::event, 19, {0, 0, 0}}};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(UseDestination, SetsTheExitFlagAndPointsAtTheTravelItem) {
  // Travel mode off: the field counts the use and starts the warp; the record it was given
  // shows which row the use named.
  for (const bool member_list : {false, true}) {
    const std::uint32_t routine = member_list ? kUseEquipmentDestination : kUseInventoryDestination;
    std::vector<game::Routine> natives = rows(routine);
    NativeRun run(
        rom(), natives,
        [&](Wsc& wsc) {
          party(wsc);
          put_items(wsc, 0xD00F + 31 + 2 * 3, {{11, 0xFE}});
          put_items(wsc, item_menu::kInventory + 2 * 5, {{11, 0xFE}});
          wsc.ram[game::kRowCursor] = 5;
          wsc.ram[game::kFirstChoice] = 3;
          wsc.ram[0xD853] = 1;
          wsc.ram[kTravelMode] = 1;
        },
        press(6, Wsc::kKeyA));  // the refusal box waits for a new key
    ASSERT_TRUE(run.returned()) << member_list;
    EXPECT_EQ(run.cpu().si, member_list ? 0xD00F + 31 + 6 : item_menu::kInventory + 10)
        << member_list;
    EXPECT_EQ(run.cpu().cs, 0x4000) << member_list;
    EXPECT_TRUE(run.carry()) << member_list << ": refused in travel mode";
  }
}

struct RefillCase {
  std::string what;
  bool member_list;
  std::vector<KeyStep> keys;
  std::uint8_t uses_of_row_2;  // after
  std::uint8_t refill_uses;    // the refill item's (row 5 of the list) after
  int ax;                      // the cancelling sound, or -1 after A (the refill's AX)
};

std::vector<RefillCase> refill_cases() {
  return {
      {"B cancels with 148", false, press(3, Wsc::kKeyB), 3, 2, 148},
      {"a member's list cancels with 146", true, press(3, Wsc::kKeyB), 3, 2, 146},
      {"down twice, A refills row 2", false,
       presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyX3}, {9, Wsc::kKeyA}}), 5, 1, -1},
      {"up twice from 0 reaches the empty row 6, A refuses it", false,
       presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyX1}, {9, Wsc::kKeyA}}), 3, 2, -1},
      {"a member's refill item refills bag row 2, then a key", true,
       presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyX3}, {9, Wsc::kKeyA}, {12, Wsc::kKeyB}}), 5, 1, -1},
  };
}

void refill_state(Wsc& wsc) {
  party(wsc);
  put_items(wsc, 0xD00F + 31 + 2 * 5, {{10, 2}});  // member 1's refill item
  wsc.ram[0xD853] = 1;
  wsc.ram[game::kFirstChoice] = 5;  // the refill item (id 10, 2 uses)
  wsc.ram[game::kRowCursor] = 0;
  wsc.ram[game::kSecondCursor] = 0;
}

TEST(ItemRefillSelector, RefillsThePickedItemOrLeavesBySound) {
  for (const RefillCase& k : refill_cases()) {
    const std::uint32_t routine = k.member_list ? kSelectEquipmentRefill : kSelectInventoryRefill;
    NativeRun run(rom(), rows(routine), refill_state, k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(item_menu::kInventory + 5), k.uses_of_row_2) << k.what << ": row 2";
    const std::uint16_t refill = k.member_list ? 0xD00F + 31 + 10 : item_menu::kInventory + 10;
    EXPECT_EQ(run.ram(refill + 1), k.refill_uses) << k.what << ": refill item";
    EXPECT_EQ(run.ram(0xD852), 0) << k.what << ": the list given back";
    if (k.ax >= 0) {
      EXPECT_EQ(run.cpu().ax, k.ax) << k.what << ": the last sound";
    }
    DiffCase c = item_menu::frame_case(rom(), routine, refill_state, k.keys);
    c.natives = rows(routine);
    c.hooks = {{HookKind::event, 19, {2, k.member_list ? 1 : 0, 0}}};
    if (k.member_list && k.refill_uses != 2) c.hooks.push_back({HookKind::veto, 0, {2, -1, 10}});
    c.hooks.push_back({HookKind::event, 19, {0, 0, 0}});
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
