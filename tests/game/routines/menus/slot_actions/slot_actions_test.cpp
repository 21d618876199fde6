// The inventory tab's slot actions: which pairs of rows use, discard, swap or are refused on the
// items and the key items lists, which action each item id runs, the second choice's cursor and
// keys, and the unusable-item box; each case against its stand-in.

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
using item_menu::NativeRun;
using item_menu::press;
using item_menu::presses;
using item_menu::put_items;

constexpr std::uint32_t kSelectClassAction = 0x3420E7;
constexpr std::uint32_t kApplyChoice = 0x342383;
constexpr std::uint32_t kDispatch = 0x3423FD;
constexpr std::uint32_t kUnusable = 0x34281F;

// The selector an action opened, as its Event 19 scope says: {kind, 0, 0} then {0, 0, 0}.
std::string selector(char action) {
  switch (action) {
    case 'r':
      return "{2,0,0}{0,0,0}";
    case 't':
      return "{3,0,0}{0,0,0}";
    case 'm':
      return "{1,0,0}{0,0,0}";
    default:
      return "";
  }
}

// The hooks of a selector left with B at once (and of the unusable-item box).
std::vector<ExpectedHook> selector_hooks(char action) {
  const int kind = action == 'r' ? 2 : action == 't' ? 3 : 1;
  if (action == 'u') {
    return {{HookRecorder::Kind::event, 20, {1, 0, 0}}, {HookRecorder::Kind::event, 20, {0, 0, 0}}};
  }
  if (action == '-') return {};
  return {{HookRecorder::Kind::event, 19, {kind, 0, 0}},
          {HookRecorder::Kind::event, 19, {0, 0, 0}}};
}

const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("slot_actions_standins");
  return assembled;
}

// The slot action routines, `first` first (the one a run calls).
std::vector<game::Routine> slot_rows(std::uint32_t first = kApplyChoice) {
  std::vector<game::Routine> out{menu::row_at(first)};
  for (const std::uint32_t a : {kApplyChoice, kDispatch, kUnusable}) {
    if (a != first) out.push_back(menu::row_at(a));
  }
  return out;
}

// A bag of eight items (ids 0-7 with uses 1-8 less the empty row 6 and the used-up row 7) and
// nine key items (ids 0x20 on, uses 0xFE).
void bag(Wsc& wsc) {
  put_items(wsc, item_menu::kInventory,
            {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {0xFF, 0xFF}, {7, 0}});
  for (int k = 0; k < 9; ++k) {
    put_items(wsc, static_cast<std::uint16_t>(item_menu::kKeyItems + 2 * k),
              {{static_cast<std::uint8_t>(0x20 + k), 0xFE}});
  }
}

std::string records(const NativeRun& run, std::uint16_t base, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i != 0) out += ' ';
    const std::uint8_t id = run.ram(static_cast<std::uint16_t>(base + 2 * i));
    const std::uint8_t uses = run.ram(static_cast<std::uint16_t>(base + 2 * i + 1));
    out += std::to_string(id) + ":" + std::to_string(uses);
  }
  return out;
}

struct PairCase {
  std::string what;
  std::uint8_t list;  // 0xD852
  std::uint8_t first, second;
  bool refused;
  std::string items;      // the bag after, or empty when unchanged
  std::string key_items;  // the key items after, or empty when unchanged
  int targets;            // target selectors opened
};

const char* const kBag = "0:1 1:2 2:3 3:4 4:5 5:6 255:255 7:0";
const char* const kKeyBag = "32:254 33:254 34:254 35:254 36:254 37:254 38:254 39:254 40:254";

TEST(ApplyInventorySlotChoice, UsesDiscardsSwapsOrRefusesByThePair) {
  const PairCase cases[] = {
      {"row 3 twice uses it", 0, 3, 3, false, "", "", 1},
      {"Trash then row 5 discards it", 0, 9, 5, false, "0:1 1:2 2:3 3:4 4:5 255:255 255:255 7:0",
       "", 0},
      {"row 5 then Trash discards it", 0, 5, 9, false, "0:1 1:2 2:3 3:4 4:5 255:255 255:255 7:0",
       "", 0},
      {"a used-up item can be discarded", 0, 7, 9, false, "0:1 1:2 2:3 3:4 4:5 5:6 255:255 255:255",
       "", 0},
      {"Trash twice is refused", 0, 9, 9, true, "", "", 0},
      {"Crystal then Trash is refused", 0, 8, 9, true, "", "", 0},
      {"Trash then Crystal is refused", 0, 9, 8, true, "", "", 0},
      {"row 2 then Crystal is refused", 0, 2, 8, true, "", "", 0},
      {"Crystal then row 2 is refused", 0, 8, 2, true, "", "", 0},
      {"rows 1 and 6 swap, the empty row too", 0, 1, 6, false,
       "0:1 255:255 2:3 3:4 4:5 5:6 1:2 7:0", "", 0},
      {"a used-up row cannot be used", 0, 7, 7, true, "", "", 0},
      {"an empty row cannot be used", 0, 6, 6, true, "", "", 0},
      {"key items: row 8 swaps like any row", 1, 8, 2, false, "",
       "32:254 33:254 40:254 35:254 36:254 37:254 38:254 39:254 34:254", 0},
      {"key items: rows 0 and 1 swap", 1, 0, 1, false, "",
       "33:254 32:254 34:254 35:254 36:254 37:254 38:254 39:254 40:254", 0},
  };
  for (const PairCase& k : cases) {
    const auto setup = [&](Wsc& wsc) {
      bag(wsc);
      wsc.ram[0xD852] = k.list;
      wsc.ram[game::kFirstChoice] = k.first;
      wsc.ram[k.list == 0 ? game::kRowCursor : game::kSecondCursor] = k.second;
    };
    // A selector opened is left with B.
    NativeRun run(rom(), slot_rows(), setup, press(4, Wsc::kKeyB));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.carry(), k.refused) << k.what << ": CF";
    EXPECT_EQ(records(run, item_menu::kInventory, 8), k.items.empty() ? kBag : k.items)
        << k.what << ": the bag";
    EXPECT_EQ(records(run, item_menu::kKeyItems, 9), k.key_items.empty() ? kKeyBag : k.key_items)
        << k.what << ": the key items";
    EXPECT_EQ(run.events(game::hooks::Event::item_selector), selector(k.targets != 0 ? 'm' : '-'))
        << k.what << ": target selector";
    DiffCase c = item_menu::frame_case(rom(), kApplyChoice, setup, press(4, Wsc::kKeyB));
    c.natives = slot_rows();
    c.hooks = selector_hooks(k.targets != 0 ? 'm' : '-');
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct IdCase {
  std::uint8_t id;
  std::uint8_t uses;
  char action;  // 'r' refill, 't' travel, 'm' on a member, 'u' unusable, '-' refused
};

TEST(DispatchInventoryItemAction, EachIdRunsItsAction) {
  const IdCase cases[] = {
      {0, 1, 'm'},    {9, 3, 'm'},       {10, 2, 'r'},   {11, 1, 't'},   {12, 5, 'm'},
      {16, 1, 'm'},   {20, 1, 'u'},      {24, 1, 'u'},   {121, 1, 'u'},  {122, 1, 'm'},
      {125, 1, 'm'},  {126, 1, 'u'},     {0x80, 1, 'u'}, {5, 0xFE, 'm'}, {5, 0, '-'},
      {5, 0xFF, '-'}, {0xFF, 0xFF, '-'},
  };
  for (const IdCase& k : cases) {
    const std::string what = "id " + std::to_string(k.id) + ", uses " + std::to_string(k.uses);
    const auto setup = [&](Wsc& wsc) {
      bag(wsc);
      put_items(wsc, item_menu::kInventory + 2 * 4, {{k.id, k.uses}});
      wsc.cpu.ax = 0x7704;  // AL the row
      wsc.cpu.si = item_menu::kInventory;
    };
    // The box waits for a new key; a selector is left with B.
    const std::vector<KeyStep> keys = press(4, Wsc::kKeyB);
    NativeRun run(rom(), slot_rows(kDispatch), setup, keys);
    ASSERT_TRUE(run.returned()) << what;
    EXPECT_EQ(run.carry(), k.action == '-') << what << ": CF";
    EXPECT_EQ(run.cpu().si, item_menu::kInventory + 2 * 4) << what << ": SI the record";
    EXPECT_EQ(run.events(game::hooks::Event::item_selector), selector(k.action))
        << what << ": the selector opened";
    EXPECT_EQ(run.events(game::hooks::Event::item_message), k.action == 'u' ? "{1,0,0}{0,0,0}" : "")
        << what << ": the unusable-item box";
    DiffCase c = item_menu::frame_case(rom(), kDispatch, setup, keys);
    c.natives = slot_rows(kDispatch);
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    c.hooks = selector_hooks(k.action);
    SCOPED_TRACE(what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(DispatchInventoryItemAction, KeyItemsRunTheirBodiesInBank35) {
  // The first tower key with no key in the party: its body refuses with the unusable-item box,
  // run from bank 0x35, and the menu's CS is back afterwards.
  const auto setup = [](Wsc& wsc) {
    bag(wsc);
    put_items(wsc, item_menu::kInventory + 2 * 2, {{17, 0xFE}});
    wsc.cpu.ax = 2;
    wsc.cpu.si = item_menu::kInventory;
  };
  NativeRun run(rom(), slot_rows(kDispatch), setup, press(4, Wsc::kKeyA));
  ASSERT_TRUE(run.returned());
  EXPECT_FALSE(run.carry());
  EXPECT_EQ(run.cpu().cs, 0x4000);
  EXPECT_EQ(run.events(game::hooks::Event::item_selector), "");
  EXPECT_EQ(records(run, item_menu::kInventory, 3), "0:1 1:2 17:254");
}

// Each key item with a field body runs its own: row 4 holds the item and the field is set so
// that only that body succeeds (the key spot of map 0x4F for the third tower key, both
// progression items for either half, map 0xC4 for the special item); any other body, or the
// unusable-item box, refuses and leaves the item and the event queue alone. No stand-in runs
// these bodies from the menu, so this is checked natively.
TEST(DispatchInventoryItemAction, KeyItemsWithFieldBodiesRunTheirOwn) {
  struct Case {
    std::uint8_t id, map;
    std::string row4;   // the record in row 4 afterwards
    std::string event;  // 0xC825-0xC827 afterwards
    std::string place;  // map, x, y afterwards
  };
  const Case cases[] = {
      {19, 0x4F, "255:255", "0 0 0", "79 19 24"},
      {21, 0x4F, "255:255", "1 2 19", "79 19 24"},
      {22, 0x4F, "255:255", "1 2 19", "79 19 24"},
      {23, 0xC4, "23:1", "1 9 17", "196 4 8"},
  };
  for (const Case& k : cases) {
    const std::string what = "id " + std::to_string(k.id);
    const auto setup = [&](Wsc& wsc) {
      bag(wsc);
      put_items(wsc, item_menu::kInventory + 2 * 4, {{k.id, 1}});
      // The other progression item among the key items.
      put_items(wsc, item_menu::kKeyItems + 2 * 6, {{k.id == 22 ? 21 : 22, 1}});
      wsc.ram[0xD0DC] = k.map;
      wsc.ram[0xD0DD] = 0x13;
      wsc.ram[0xD0DE] = 0x18;
      wsc.ram[0xC810] = 0;
      wsc.rom[0x35BA86] = 0x00;  // facing up looks at (x, y - 1): the key spot (0x13, 0x17)
      wsc.rom[0x35BA87] = 0xFF;
      for (std::uint16_t a = 0xC825; a <= 0xC827; ++a) wsc.ram[a] = 0;
      for (std::uint16_t a = 0xD0A6; a < 0xD0AE; ++a) wsc.ram[a] = 0;
      wsc.cpu.ax = 4;
      wsc.cpu.si = item_menu::kInventory;
    };
    NativeRun run(rom(), slot_rows(kDispatch), setup, press(4, Wsc::kKeyB));
    ASSERT_TRUE(run.returned()) << what;
    EXPECT_EQ(records(run, item_menu::kInventory + 2 * 4, 1), k.row4) << what << ": row 4";
    const auto bytes = [&](std::initializer_list<std::uint16_t> at) {
      std::string out;
      for (const std::uint16_t a : at) out += (out.empty() ? "" : " ") + std::to_string(run.ram(a));
      return out;
    };
    EXPECT_EQ(bytes({0xC825, 0xC826, 0xC827}), k.event)
        << what << ": the event pending, number, argument";
    EXPECT_EQ(bytes({0xD0DC, 0xD0DD, 0xD0DE}), k.place) << what << ": the map and place";
  }
}

TEST(WaitUnusableItemMessage, ShowsTheLineUntilANewKeyAndKeepsEveryRegister) {
  const auto setup = [](Wsc& wsc) { wsc.cpu.ax = 0; };
  NativeRun run(rom(), {menu::row_at(kUnusable)}, setup, press(6, Wsc::kKeyB));
  ASSERT_TRUE(run.returned());
  EXPECT_GE(run.frames, 6) << "the box waits for the key of frame 6";
  EXPECT_EQ(run.cpu().bx, 0x5152);
  EXPECT_EQ(run.cpu().cx, 0x7777);
  EXPECT_EQ(run.cpu().dx, 0x0708);
  EXPECT_EQ(run.cpu().si, 0x4010);
  EXPECT_EQ(run.cpu().di, 0x4321);
  EXPECT_EQ(run.cpu().ds, 0);
  EXPECT_EQ(run.events(game::hooks::Event::item_message), "{1,0,0}{0,0,0}");
  // The window stays on map 0; the text row on map 1 is cleared.
  EXPECT_NE(run.ram16(0x1000 + 14 * 64 + 9 * 2), 0);
  EXPECT_EQ(run.ram16(0x1800 + 14 * 64 + 10 * 2), 0x01FF);
  DiffCase c = item_menu::frame_case(rom(), kUnusable, setup, press(6, Wsc::kKeyB));
  c.hooks = {{HookRecorder::Kind::event, 20, {1, 0, 0}},
             {HookRecorder::Kind::event, 20, {0, 0, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

struct SecondChoiceCase {
  std::string what;
  std::uint8_t list;
  std::uint8_t row;
  std::vector<KeyStep> keys;
  std::uint8_t cursor;          // the list's cursor after
  std::string bag;              // after, or empty when unchanged
  int ax;                       // AX after: the last sound, or -1 where the action leaves its own
  std::string selector_events;  // Event 19
  int accepted;                 // Event 16 {0,0,0} fired
};

std::vector<SecondChoiceCase> second_choice_cases() {
  return {
      {"B cancels", 0, 2, press(3, Wsc::kKeyB), 2, "", 148, "", 0},
      {"down then A swaps rows 2 and 3", 0, 2, presses({{3, Wsc::kKeyX3}, {6, Wsc::kKeyA}}), 3,
       "0:1 1:2 3:4 2:3 4:5 5:6 255:255 7:0", -1, "", 1},
      {"up from row 0 wraps to Trash, A discards row 0", 0, 0,
       presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyA}}), 9, "255:255 1:2 2:3 3:4 4:5 5:6 255:255 7:0",
       -1, "", 1},
      {"up and down together move down", 0, 4,
       presses({{3, Wsc::kKeyX1 | Wsc::kKeyX3}, {6, Wsc::kKeyB}}), 5, "", 148, "", 0},
      {"key items: up from 0 wraps to row 8", 1, 0, presses({{3, Wsc::kKeyX1}, {6, Wsc::kKeyB}}), 8,
       "", 148, "", 0},
      {"the Crystal row opens the crystal chooser", 0, 8, press(3, Wsc::kKeyB), 8, "", 148,
       "{5,0,0}{0,0,0}", 0},
  };
}

void second_choice_state(Wsc& wsc, const SecondChoiceCase& k) {
  bag(wsc);
  wsc.ram[0xD852] = k.list;
  wsc.ram[k.list == 0 ? game::kRowCursor : game::kSecondCursor] = k.row;
  wsc.cpu.si = k.list == 0 ? game::kRowCursor : game::kSecondCursor;
}

TEST(SelectClassAction, TakesTheSecondRowAndActsOnThePair) {
  for (const SecondChoiceCase& k : second_choice_cases()) {
    std::vector<game::Routine> rows = slot_rows();
    rows.insert(rows.begin(), menu::row_at(kSelectClassAction));
    NativeRun run(
        rom(), rows, [&](Wsc& wsc) { second_choice_state(wsc, k); }, k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    // The crystal chooser keeps its own cursor in the first choice's byte, from 0.
    EXPECT_EQ(run.ram(game::kFirstChoice), k.selector_events.empty() ? k.row : 0)
        << k.what << ": first choice";
    EXPECT_EQ(run.ram(k.list == 0 ? game::kRowCursor : game::kSecondCursor), k.cursor)
        << k.what << ": cursor";
    EXPECT_EQ(records(run, item_menu::kInventory, 8), k.bag.empty() ? kBag : k.bag) << k.what;
    if (k.ax >= 0) {
      EXPECT_EQ(run.cpu().ax, k.ax) << k.what << ": AX the last sound";
    }
    EXPECT_EQ(run.events(game::hooks::Event::item_selector), k.selector_events) << k.what;
    EXPECT_EQ(run.hooks.count(game::hooks::Event::inventory_tab), k.accepted) << k.what;
    EXPECT_EQ(run.ram(0xC000 + 4 * 4 + 3), 224) << k.what << ": the secondary cursor hidden";
  }
}

TEST(SelectClassActionAgainstRom, StandInCases) {
  for (const SecondChoiceCase& k : second_choice_cases()) {
    DiffCase c = item_menu::frame_case(
        rom(), kSelectClassAction, [&](Wsc& wsc) { second_choice_state(wsc, k); }, k.keys);
    const std::vector<game::Routine> more = slot_rows();
    c.natives.insert(c.natives.end(), more.begin(), more.end());
    if (k.accepted != 0) c.hooks = {{HookRecorder::Kind::event, 16, {0, 0, 0}}};
    if (!k.selector_events.empty()) {
      c.hooks = {{HookRecorder::Kind::event, 19, {5, 0, 0}},
                 {HookRecorder::Kind::event, 19, {0, 0, 0}}};
    }
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
