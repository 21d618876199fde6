// The use of an item on a party member: the count taken (or declined by the host), spent items
// removed or kept by list and id, the key wait and the end of the selection, the refused effect;
// and the target selector around it. Each case against its stand-in where the host agrees.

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

// One use of an item on a party member: the item's row before the use, the two answers that steer
// it, and the state expected afterwards. after_id and after_uses are the two bytes of the same
// row, and 0xFF in both means the row was emptied.
struct UseCase {
  std::string what;
  bool member_list;  // the equipment variant (member 1's list)
  std::uint8_t id, uses;
  bool no_effect;     // the effect refuses this member
  bool count = true;  // the host's answer to VB 0
  std::uint8_t after_id, after_uses;
  // The routine returns only after a new key.
  bool waits;
  bool ends;  // CF
};

// The ids sit on both sides of the removal rules. At the last use, id 2 leaves the inventory,
// while 0x85 stays there with 0 uses. In a member's list 0x85 stays too but ends the selection,
// and 251 (0xFB, one above 0xFA) is removed. Id 13 ends the selection on a declined count although
// 3 uses remain.
std::vector<UseCase> use_cases() {
  return {
      {"a last use removes the item and ends", false, 2, 1, false, true, 0xFF, 0xFF, true, true},
      {"a use is counted", false, 2, 3, false, true, 2, 2, false, false},
      {"uses 0xFE are never counted", false, 5, 0xFE, false, true, 5, 0xFE, false, false},
      {"an inventory item from 0x80 stays at 0 uses", false, 0x85, 1, false, true, 0x85, 0, true,
       false},
      {"a member's item 0x80-0xFA stays at 0 uses, the selection ends", true, 0x85, 1, false, true,
       0x85, 0, true, true},
      {"a member's item above 250 goes", true, 251, 1, false, true, 0xFF, 0xFF, true, true},
      {"a member's potion goes", true, 3, 1, false, true, 0xFF, 0xFF, true, true},
      {"a member's item counted", true, 3, 4, false, true, 3, 3, false, false},
      {"no effect: nothing counted, the selection stays", false, 2, 1, true, true, 2, 1, false,
       false},
      {"declined count: the uses stay", false, 2, 1, false, false, 2, 1, false, false},
      {"declined count of ids 12-16 ends the selection", false, 13, 3, false, false, 13, 3, true,
       true},
      {"declined count on a member's item", true, 3, 1, false, false, 3, 1, false, false},
  };
}

// Puts the item in row 3 of the list under test, with member 3 as the target and member 1 as the
// owner of the member list. party() has to run first, since it rewrites both lists and would wipe
// the row.
void use_state(Wsc& wsc, const UseCase& k) {
  party(wsc);
  const std::uint16_t list = k.member_list ? 0xD00F + 31 : item_menu::kInventory;
  put_items(wsc, static_cast<std::uint16_t>(list + 2 * 3), {{k.id, k.uses}});
  wsc.ram[game::kFirstChoice] = 3;
  wsc.ram[0xD844] = 3;
  wsc.ram[0xD853] = 1;
  wsc.ram[item_menu::kNoEffect] = k.no_effect ? 1 : 0;
}

TEST(UseItemOnActor, CountsRemovesAndEndsByListAndId) {
  for (const UseCase& k : use_cases()) {
    const std::uint32_t routine = k.member_list ? kUseEquipmentItem : kUseInventoryItem;
    // Stands in for the host: the subscription answers the count question with the case's value,
    // and run holds it. The lambdas refer to k, which outlives the run within the loop body.
    const auto answer = [&](NativeRun& run) {
      run.subscriptions.push_back(run.rig.session().registry.subscribe(
          game::hooks::VB::consume_item_use,
          [&](game::Machine&, bool, const game::hooks::Args&) { return k.count; }));
    };
    // The only key comes in frame 8, so the frame count tells a use that waited (8 or more) from
    // one that returned by itself.
    NativeRun run(
        rom(), rows(routine), [&](Wsc& wsc) { use_state(wsc, k); }, press(8, Wsc::kKeyA), answer);
    ASSERT_TRUE(run.returned()) << k.what;
    // Row 3 at two bytes a row is offset 6: the id there, the uses in the byte after it.
    const std::uint16_t record = k.member_list ? 0xD00F + 31 + 6 : item_menu::kInventory + 6;
    EXPECT_EQ(run.ram(record), k.after_id) << k.what << ": id";
    EXPECT_EQ(run.ram(record + 1), k.after_uses) << k.what << ": uses";
    EXPECT_EQ(run.cpu().si, record) << k.what << ": SI the record";
    EXPECT_EQ(run.carry(), k.ends) << k.what << ": CF";
    EXPECT_EQ(run.frames >= 8, k.waits) << k.what << ": key wait (" << run.frames << " frames)";
    // The handler is called once even when it reports no effect; the refusal shows in the
    // uncounted uses, not in a missing call.
    EXPECT_EQ(run.ram(item_menu::kHandlerCalls), 1) << k.what << ": effect applied";
    EXPECT_EQ(run.events(game::hooks::Event::audio_context), "{2,0,0}{0,0,0}") << k.what;
    EXPECT_EQ(run.events(game::hooks::Event::item_message), "{0,0,0}") << k.what;
    if (!k.count) continue;  // the stand-in never asks the host
    DiffCase c = item_menu::frame_case(
        rom(), routine, [&](Wsc& wsc) { use_state(wsc, k); }, press(8, Wsc::kKeyA));
    c.natives = rows(routine);
    // CF stays out of the undefined set because it is the routine's result: set when the selection
    // ends.
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    c.hooks = {{HookKind::event, 20, {0, 0, 0}}, {HookKind::event, 25, {2, 0, 0}}};
    // The host is asked between the two audio events, and only when there is something to count: a
    // refused effect or uses of 0xFE skip the question.
    if (!k.no_effect && k.uses != 0xFE) c.hooks.push_back({HookKind::veto, 0, {1, -1, k.id}});
    c.hooks.push_back({HookKind::event, 25, {0, 0, 0}});
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// With 0xD852 set the routine returns with CF clear before reaching the effect. Row 1 holds id 1
// with 2 uses, and its uses byte at offset 3 must still read 2.
TEST(UseItemOnActor, DoesNothingWhileTheRefillSelectorOwnsTheList) {
  NativeRun run(rom(), rows(kUseInventoryItem), [](Wsc& wsc) {
    party(wsc);
    wsc.ram[0xD852] = 1;
    wsc.ram[game::kFirstChoice] = 1;
  });
  ASSERT_TRUE(run.returned());
  EXPECT_FALSE(run.carry());
  EXPECT_EQ(run.ram(item_menu::kHandlerCalls), 0);
  EXPECT_EQ(run.ram(item_menu::kInventory + 3), 2);
}

// One run of the target selector from member 0: the keys pressed, then where the cursor rests, how
// often the effect ran and what AX holds on return.
struct TargetCase {
  std::string what;
  bool member_list;
  std::uint8_t uses;
  std::vector<KeyStep> keys;
  std::uint8_t target;  // 0xD844 after
  int uses_applied;     // effect handler calls
  std::uint16_t ax;
};

// Slot 2 is empty, so down twice from 0 goes 0, 1, 3, and up twice goes 0, 3, 1. AX is 148 when B
// leaves the selector. With a single use, A in frame 3 spends the item, B in frame 7 only answers
// the key wait, and AX is 8.
std::vector<TargetCase> target_cases() {
  return {
      {"B leaves", false, 3, press(3, Wsc::kKeyB), 0, 0, 148},
      {"down skips the empty slot 2", false, 3,
       presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyX3}, {9, Wsc::kKeyB}}), 3, 0, 148},
      {"up from 0 wraps to 3", false, 3, presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyB}}), 3, 0, 148},
      {"up from 3 skips slot 2 back to 1", false, 3,
       presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyX1}, {9, Wsc::kKeyB}}), 1, 0, 148},
      {"two uses, then B", false, 3, presses({{3, Wsc::kKeyA}, {6, Wsc::kKeyA}, {9, Wsc::kKeyB}}),
       0, 2, 148},
      {"the last use ends it after a key", false, 1, presses({{3, Wsc::kKeyA}, {7, Wsc::kKeyB}}), 0,
       1, 8},
      {"a member's list: two uses, then B", true, 3,
       presses({{3, Wsc::kKeyA}, {6, Wsc::kKeyA}, {9, Wsc::kKeyB}}), 0, 2, 148},
  };
}

void target_state(Wsc& wsc, const TargetCase& k) {
  party(wsc);
  const std::uint16_t list = k.member_list ? 0xD00F + 31 : item_menu::kInventory;
  put_items(wsc, static_cast<std::uint16_t>(list + 2 * 3), {{2, k.uses}});
  wsc.ram[game::kFirstChoice] = 3;
  wsc.ram[0xD844] = 0;
  wsc.ram[0xD853] = 1;
}

TEST(ItemTargetSelector, WalksTheMembersAndUsesUntilTheItemIsGone) {
  for (const TargetCase& k : target_cases()) {
    const std::uint32_t routine = k.member_list ? kSelectEquipmentTarget : kSelectInventoryTarget;
    NativeRun run(
        rom(), rows(routine), [&](Wsc& wsc) { target_state(wsc, k); }, k.keys);
    // A run that never returned has no final registers to check, and ASSERT leaves the whole test,
    // so later cases are not run either.
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD844), k.target) << k.what << ": target";
    EXPECT_EQ(run.ram(item_menu::kHandlerCalls), k.uses_applied) << k.what << ": uses";
    EXPECT_EQ(run.cpu().ax, k.ax) << k.what << ": AX";
    // The selector reports itself open with {1, list, 0}, where list is 1 for a member's list, and
    // closed with zeros on every way out.
    EXPECT_EQ(run.events(game::hooks::Event::item_selector),
              std::string("{1,") + (k.member_list ? "1" : "0") + ",0}{0,0,0}")
        << k.what;
  }
}

TEST(ItemTargetSelectorAgainstRom, StandInCases) {
  for (const TargetCase& k : target_cases()) {
    const std::uint32_t routine = k.member_list ? kSelectEquipmentTarget : kSelectInventoryTarget;
    DiffCase c = item_menu::frame_case(
        rom(), routine, [&](Wsc& wsc) { target_state(wsc, k); }, k.keys);
    c.natives = rows(routine);
    c.hooks = {{HookKind::event, 19, {1, k.member_list ? 1 : 0, 0}}};
    // Each use adds the same four hooks in this order. Every one asks the host, because the item
    // is id 2 with a countable number of uses and the effect is not refused; two uses thus give
    // ten hooks with the selector's opening and closing events.
    for (int i = 0; i < k.uses_applied; ++i) {
      c.hooks.push_back({HookKind::event, 20, {0, 0, 0}});
      c.hooks.push_back({HookKind::event, 25, {2, 0, 0}});
      c.hooks.push_back({HookKind::veto, 0, {1, -1, 2}});
      c.hooks.push_back({HookKind::event, 25, {0, 0, 0}});
    }
    c.hooks.push_back({HookKind::event, 19, {0, 0, 0}});
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
