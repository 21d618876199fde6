// The equipment item menu: which ids of a member's list open which selector (and which the
// inventory would refuse), the second A's check, the second tower key taken off the member, the
// member's refill and its bounds, and the menu's member steps and cursor; each case against its
// stand-in where the host agrees and the key items are not involved.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/slot_actions/item_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;
using HookKind = HookRecorder::Kind;
using item_menu::NativeRun;
using item_menu::press;
using item_menu::presses;
using item_menu::put_items;

constexpr std::uint32_t kRunMenu = 0x342E5B;
constexpr std::uint32_t kSelectAction = 0x343024;
constexpr std::uint32_t kAccept = 0x343126;
constexpr std::uint32_t kDispatch = 0x3431E2;
constexpr std::uint32_t kRefill = 0x34333A;

constexpr std::uint16_t kMemberOneList = 0xD00F + 31;
constexpr std::uint16_t kBagView = 0xD855;

const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("equipment_items_standins");
  return assembled;
}

// The menu's routines and the item use routines, `first` first.
std::vector<game::Routine> rows(std::uint32_t first) {
  std::vector<game::Routine> out{menu::row_at(first)};
  for (const std::uint32_t a : {kRunMenu, kSelectAction, kAccept, kDispatch, kRefill, 0x343286u,
                                0x3433FFu, 0x3434C4u, 0x3434E7u, 0x343586u, 0x34281Fu}) {
    if (a != first) out.push_back(menu::row_at(a));
  }
  return out;
}

// Members 0 (stone: cannot act), 1 and 2; slot 3 empty. Member 1's list: rows 0-7 as given.
void party(Wsc& wsc, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> list = {}) {
  for (int n = 0; n < 4; ++n) {
    const auto base = static_cast<std::uint16_t>(0xD000 + 31 * n);
    for (int i = 0; i < 31; ++i) wsc.ram[base + i] = 0;
    wsc.ram[base] = n == 0 ? 0x02 : n == 3 ? 0xFF : 0;
    wsc.ram[base + 6] = 50;
    wsc.ram[base + 8] = 90;
    for (int i = 0; i < 8; ++i) {
      wsc.ram[base + 15 + 2 * i] = 0xFF;
      wsc.ram[base + 16 + 2 * i] = 0xFF;
    }
  }
  put_items(wsc, kMemberOneList, list);
  put_items(wsc, item_menu::kInventory,
            {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {10, 2}, {0xFF, 0xFF}, {0x85, 1}});
  wsc.ram[0xD853] = 1;
}

struct IdCase {
  std::uint8_t id, uses;
  std::uint8_t second_row;  // the cursor at the second A
  char action;              // 'r' refill, 't' travel, 'm' on a member, 'u' unusable, '-' refused
};

std::string selector(char action) {
  switch (action) {
    case 'r':
      return "{2,1,0}{0,0,0}";
    case 't':
      return "{3,1,0}{0,0,0}";
    case 'm':
      return "{1,1,0}{0,0,0}";
    default:
      return "";
  }
}

TEST(AcceptEquipmentItemAction, ChecksTheSecondRowAndRunsTheIdsAction) {
  const IdCase cases[] = {
      {0, 1, 3, 'm'},   {9, 2, 3, 'm'},   {10, 2, 3, 'r'},   {11, 0xFE, 3, 't'},  {12, 1, 3, 'm'},
      {16, 1, 3, 'm'},  {20, 1, 3, 'u'},  {24, 1, 3, 'u'},   {121, 1, 3, 'u'},    {122, 1, 3, 'm'},
      {126, 1, 3, 'u'}, {128, 1, 3, 'm'}, {133, 1, 3, 'm'},  {134, 0xFE, 3, 't'}, {135, 1, 3, 'u'},
      {200, 1, 3, 'u'}, {5, 0, 3, '-'},   {5, 0xFF, 3, '-'}, {5, 1, 4, '-'},
  };
  for (const IdCase& k : cases) {
    const std::string what = "id " + std::to_string(k.id) + ", uses " + std::to_string(k.uses) +
                             ", second row " + std::to_string(k.second_row);
    const auto setup = [&](Wsc& wsc) {
      party(wsc);
      put_items(wsc, kMemberOneList + 2 * 3, {{k.id, k.uses}});
      wsc.ram[game::kFirstChoice] = 3;
      wsc.ram[game::kRowCursor] = k.second_row;
    };
    const std::vector<KeyStep> keys = press(4, Wsc::kKeyB);
    NativeRun run(rom(), rows(kAccept), setup, keys);
    ASSERT_TRUE(run.returned()) << what;
    EXPECT_EQ(run.carry(), k.action == '-') << what << ": CF";
    EXPECT_EQ(run.events(game::hooks::Event::item_selector), selector(k.action)) << what;
    EXPECT_EQ(run.events(game::hooks::Event::item_message), k.action == 'u' ? "{1,0,0}{0,0,0}" : "")
        << what << ": the unusable-item box";
    DiffCase c = item_menu::frame_case(rom(), kAccept, setup, keys);
    c.natives = rows(kAccept);
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    if (k.action == 'u') {
      c.hooks = {{HookKind::event, 20, {1, 0, 0}}, {HookKind::event, 20, {0, 0, 0}}};
    } else if (k.action != '-') {
      const int kind = k.action == 'r' ? 2 : k.action == 't' ? 3 : 1;
      c.hooks = {{HookKind::event, 19, {kind, 1, 0}}, {HookKind::event, 19, {0, 0, 0}}};
    }
    SCOPED_TRACE(what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DispatchEquipmentItemAction, TheSecondTowerKeyLeavesTheMemberThroughAScratchPair) {
  // At the key's spot of the tower: the key goes in, then its record is rebuilt, replaced by
  // the empty pair written over 0xD855-0xD856 (the bag view, a quirk the game has) and emptied.
  const auto setup = [](Wsc& wsc) {
    party(wsc, {{0, 1}, {1, 1}, {2, 1}, {18, 0xFE}});
    wsc.ram[0xD0DC] = 0x4F;  // the map
    wsc.ram[0xD0DD] = 0x14;  // x and y; the stand-in's facing offsets are -1, -1
    wsc.ram[0xD0DE] = 0x18;
    wsc.ram[0xC810] = 0;
    wsc.ram[kBagView] = 1;
    wsc.cpu.si = kMemberOneList + 2 * 3;
  };
  NativeRun run(rom(), rows(kDispatch), setup, press(4, Wsc::kKeyB));
  ASSERT_TRUE(run.returned());
  EXPECT_EQ(run.ram16(kMemberOneList + 6), 0xFFFF) << "the key's record";
  EXPECT_EQ(run.ram16(kBagView), 0xFFFF) << "the scratch pair over the bag view";
  EXPECT_EQ(run.cpu().cs, 0x4000);
}

TEST(DispatchEquipmentItemAction, ARefusedSecondTowerKeyStays) {
  const auto setup = [](Wsc& wsc) {
    party(wsc, {{0, 1}, {1, 1}, {2, 1}, {18, 0xFE}});
    wsc.ram[0xD0DC] = 0x10;  // elsewhere
    wsc.ram[kBagView] = 1;
    wsc.cpu.si = kMemberOneList + 2 * 3;
  };
  NativeRun run(rom(), rows(kDispatch), setup, press(4, Wsc::kKeyB));
  ASSERT_TRUE(run.returned());
  EXPECT_EQ(run.ram(kMemberOneList + 6), 18);
  EXPECT_EQ(run.ram(kMemberOneList + 7), 0xFE);
  EXPECT_EQ(run.ram(kBagView), 1);
}

// The other key items with field bodies from a member's list run their own body, each on a field
// where only that body succeeds (the key spot for the third tower key, found among the key
// items; both progression items there; map 0xC4 for the special item): any other body, or the
// unusable-item box, leaves the key items and the event queue alone. Checked natively, as no
// stand-in runs these bodies from the menu.
TEST(DispatchEquipmentItemAction, KeyItemsWithFieldBodiesRunTheirOwn) {
  struct Case {
    std::uint8_t id, map;
    std::uint16_t own;  // the member's record afterwards
    std::string keys;   // key items 1 and 2 afterwards
    std::string event;  // 0xC825-0xC827 afterwards
    std::string place;  // map, x, y afterwards
  };
  const Case cases[] = {
      {19, 0x4F, 0xFFFF, "21:1 22:1", "0 0 0", "79 20 24"},
      // The member's own item is found before the key items' one of the same id.
      {21, 0x4F, 0xFFFF, "21:1 255:255", "1 2 19", "79 20 24"},
      {22, 0x4F, 0xFFFF, "255:255 22:1", "1 2 19", "79 20 24"},
      {23, 0xC4, 0x0117, "21:1 22:1", "1 9 17", "196 4 8"},
  };
  for (const Case& k : cases) {
    const std::string what = "id " + std::to_string(k.id);
    const auto setup = [&](Wsc& wsc) {
      party(wsc, {{0, 1}, {1, 1}, {2, 1}, {k.id, 1}});
      // The third tower key among the key items only for the other ids' runs: its own is the
      // member's.
      put_items(wsc, item_menu::kKeyItems,
                {{static_cast<std::uint8_t>(k.id == 19 ? 0x30 : 19), 1}, {21, 1}, {22, 1}});
      wsc.ram[0xD0DC] = k.map;
      wsc.ram[0xD0DD] = 0x14;  // the stand-in's facing offsets are -1, -1: the key spot ahead
      wsc.ram[0xD0DE] = 0x18;
      wsc.ram[0xC810] = 0;
      for (std::uint16_t a = 0xC825; a <= 0xC827; ++a) wsc.ram[a] = 0;
      for (std::uint16_t a = 0xD0A6; a < 0xD0AE; ++a) wsc.ram[a] = 0;
      wsc.cpu.si = kMemberOneList + 2 * 3;
    };
    NativeRun run(rom(), rows(kDispatch), setup, press(4, Wsc::kKeyB));
    ASSERT_TRUE(run.returned()) << what;
    std::string keys;
    for (std::uint16_t i = 1; i < 3; ++i) {
      const auto at = static_cast<std::uint16_t>(item_menu::kKeyItems + 2 * i);
      keys +=
          (i == 1 ? "" : " ") + std::to_string(run.ram(at)) + ":" + std::to_string(run.ram(at + 1));
    }
    const auto bytes = [&](std::initializer_list<std::uint16_t> at) {
      std::string out;
      for (const std::uint16_t a : at) out += (out.empty() ? "" : " ") + std::to_string(run.ram(a));
      return out;
    };
    EXPECT_EQ(run.ram16(kMemberOneList + 6), k.own) << what << ": the member's record";
    EXPECT_EQ(keys, k.keys) << what << ": key items 1 and 2";
    EXPECT_EQ(bytes({0xC825, 0xC826, 0xC827}), k.event)
        << what << ": the event pending, number, argument";
    EXPECT_EQ(bytes({0xD0DC, 0xD0DD, 0xD0DE}), k.place) << what << ": the map and place";
  }
}

struct RefillCase {
  std::string what;
  std::uint8_t list;    // 0xD852: 0 the member's list, 1 the bag
  std::uint8_t cursor;  // the target row
  std::uint8_t refill_uses;
  bool count = true;  // the host's answer to VB 0
  bool refused;
  std::uint8_t target_uses;     // after
  std::uint16_t refill_after;   // the refill record after (id | uses << 8)
  std::uint8_t row_3_uses = 1;  // the member's item 4 on row 3
};

std::vector<RefillCase> refill_cases() {
  return {
      {"member's potion refilled", 0, 2, 2, true, false, 3 + 3 % 5, 10 | 1 << 8},
      {"bag row 2 refilled, then a key", 1, 2, 2, true, false, 3 + 2 % 5, 10 | 1 << 8},
      {"the last use goes", 0, 2, 1, true, false, 3 + 3 % 5, 0xFFFF},
      {"uses 0xFE are counted down", 0, 2, 0xFE, true, false, 3 + 3 % 5, 10 | 0xFD << 8},
      {"the refill item itself refused", 0, 5, 2, true, true, 2, 10 | 2 << 8},
      {"another refill item refused", 0, 4, 2, true, true, 2, 10 | 2 << 8},
      {"an item from 0x80 refused", 0, 6, 2, true, true, 1, 10 | 2 << 8},
      {"an empty row refused", 0, 7, 2, true, true, 0xFF, 10 | 2 << 8},
      {"an item whose uses are not counted refused", 0, 3, 2, true, true, 0xFF, 10 | 2 << 8, 0xFF},
      {"the bag's 0x85 refused too", 1, 7, 2, true, true, 1, 10 | 2 << 8},
      {"declined count: the refill keeps its use", 0, 2, 2, false, false, 3 + 3 % 5, 10 | 2 << 8},
  };
}

void refill_state(Wsc& wsc, const RefillCase& k) {
  party(wsc, {{0, 1}, {1, 1}, {3, 1}, {4, k.row_3_uses}, {10, 2}, {10, k.refill_uses}, {0x85, 1}});
  wsc.ram[game::kFirstChoice] = 5;
  wsc.ram[0xD852] = k.list;
  wsc.ram[k.list == 0 ? game::kRowCursor : game::kSecondCursor] = k.cursor;
}

TEST(RefillSelectedEquipmentItem, GivesFullUsesUnderTheMembersRules) {
  for (const RefillCase& k : refill_cases()) {
    const auto answer = [&](NativeRun& run) {
      run.subscriptions.push_back(run.rig.session().registry.subscribe(
          game::hooks::VB::consume_item_use,
          [&](game::Machine&, bool, const game::hooks::Args&) { return k.count; }));
    };
    const std::vector<KeyStep> keys = press(5, Wsc::kKeyA);
    NativeRun run(
        rom(), rows(kRefill), [&](Wsc& wsc) { refill_state(wsc, k); }, keys, answer);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.carry(), k.refused) << k.what << ": CF";
    const std::uint16_t target =
        k.list == 0 ? kMemberOneList + 2 * k.cursor : item_menu::kInventory + 2 * k.cursor;
    EXPECT_EQ(run.ram(target + 1), k.target_uses) << k.what << ": the target's uses";
    EXPECT_EQ(run.ram16(kMemberOneList + 10), k.refill_after) << k.what << ": the refill item";
    EXPECT_EQ(run.frames >= 5, k.list == 1 && !k.refused) << k.what << ": key wait";
    if (!k.count) continue;  // the stand-in never asks the host
    DiffCase c = item_menu::frame_case(
        rom(), kRefill, [&](Wsc& wsc) { refill_state(wsc, k); }, keys);
    c.natives = rows(kRefill);
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    if (!k.refused) c.hooks = {{HookKind::veto, 0, {2, -1, 10}}};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct MenuCase {
  std::string what;
  std::uint8_t member;  // 0xD853 at the start
  std::vector<KeyStep> keys;
  std::uint8_t member_after;
  std::uint8_t cursor;    // 0xD842 after
  int uses;               // item effects applied
  bool member_3 = false;  // member 3 in the party (absent otherwise)
};

std::vector<MenuCase> menu_cases() {
  return {
      {"B leaves", 1, press(3, Wsc::kKeyB), 1, 0, 0},
      {"Y2 from the last member wraps past the stone member 0 to 1", 2,
       presses({{3, Wsc::kKeyY2}, {6, Wsc::kKeyB}}), 1, 0, 0},
      {"Y4 from member 1 steps back over 0 to 2", 1, presses({{3, Wsc::kKeyY4}, {6, Wsc::kKeyB}}),
       2, 0, 0},
      {"Y4 from member 0 wraps to member 3", 0, presses({{3, Wsc::kKeyY4}, {6, Wsc::kKeyB}}), 3, 0,
       0, true},
      {"Y2 and Y4 together: next", 1, presses({{3, Wsc::kKeyY2 | Wsc::kKeyY4}, {6, Wsc::kKeyB}}), 2,
       0, 0},
      {"up from row 0 wraps to 7", 1, presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyB}}), 1, 7, 0},
      {"a used-up row: A, A, the menu redrawn, B", 1,
       presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyA}, {9, Wsc::kKeyA}, {12, Wsc::kKeyB}}), 1, 1, 0},
      {"a second A on row 0 uses the potion on member 1", 1,
       presses({{3, Wsc::kKeyA},
                {6, Wsc::kKeyA},
                {9, Wsc::kKeyX3},
                {12, Wsc::kKeyA},
                {15, Wsc::kKeyB},
                {18, Wsc::kKeyB}}),
       1, 0, 1},
      {"B at the second choice goes back", 1,
       presses({{3, Wsc::kKeyA}, {6, Wsc::kKeyB}, {9, Wsc::kKeyB}}), 1, 0, 0},
  };
}

void menu_state(Wsc& wsc, const MenuCase& k) {
  party(wsc, {{2, 3}, {4, 0}});
  wsc.ram[0xD853] = k.member;
  if (k.member_3) wsc.ram[0xD000 + 31 * 3] = 0;
  wsc.ram[0xD852] = 1;  // left over: the menu clears it
}

TEST(RunEquipmentItemMenu, StepsMembersMovesAndUsesItems) {
  for (const MenuCase& k : menu_cases()) {
    NativeRun run(
        rom(), rows(kRunMenu), [&](Wsc& wsc) { menu_state(wsc, k); }, k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD853), k.member_after) << k.what << ": member";
    EXPECT_EQ(run.ram(game::kRowCursor), k.cursor) << k.what << ": cursor";
    EXPECT_EQ(run.ram(item_menu::kHandlerCalls), k.uses) << k.what << ": uses";
    const auto scene = run.hooks.events(game::hooks::Event::party_menu);
    ASSERT_FALSE(scene.empty()) << k.what;
    EXPECT_EQ(scene.front().args.b, 1) << k.what << ": the scene opens";
    EXPECT_EQ(scene.back().args.b, -1) << k.what << ": the scene closes";
    EXPECT_EQ(run.ram(0xD852), 0) << k.what;
  }
}

TEST(RunEquipmentItemMenuAgainstRom, StandInCases) {
  for (const MenuCase& k : menu_cases()) {
    DiffCase c = item_menu::frame_case(
        rom(), kRunMenu, [&](Wsc& wsc) { menu_state(wsc, k); }, k.keys);
    c.natives = rows(kRunMenu);
    SCOPED_TRACE(k.what + " (stand-in)");
    // The scene's per-frame updates make the hooks; the test above checks them.
    field_menu::expect_same_but_hooks(c);
  }
}

}  // namespace
}  // namespace tamrok::test
