// The field menu's tab drivers: the inventory tab's lists, keys and Event 16, the member tabs'
// scene (Event 17 opened and closed once), member steps and actions, the options tab's rows,
// the progress tab's end on CF, the save tab's refusals with Event 31, and the inventory,
// member and options tabs against their stand-ins.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using field_menu::NativeRun;
using game::hooks::Event;

constexpr std::uint32_t kInventoryTab = 0x341FB7;
// Indexed by kind: 0 is equipment, 1 transfer and 2 formation. The per-kind tables in MemberTabs
// use the same order.
constexpr std::uint32_t kMemberTabs[3] = {0x342D43, 0x343BA7, 0x344AB1};
constexpr std::uint32_t kProgressTab = 0x345139;
constexpr std::uint32_t kSaveTab = 0x345FFD;
constexpr std::uint32_t kOptionsTab = 0x346B29;
// The drawers the tabs call, translated already: installed on both sides.
constexpr std::uint32_t kTabDrawers[] = {0x3428E4, 0x342B08, 0x348262, 0x34453B,
                                         0x344F15, 0x3461C1, 0x347204, 0x3454F0};

// Key n, counted from 0, goes down on frame 3 + 2n and comes up on the next one, so three keys
// fall on frames 3, 5 and 7. The release lets the same key twice in a row count as two presses.
std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> out;
  std::uint64_t frame = 3;
  for (const std::uint16_t k : keys) {
    out.push_back({frame, k});
    out.push_back({frame + 1, 0});
    frame += 2;
  }
  return out;
}

// Puts the tab's own row first and the eight drawers after it. Without the drawers' rows, the tab
// would not run against the translated screens.
std::vector<game::Routine> rows_with_drawers(std::uint32_t address) {
  std::vector<game::Routine> rows{menu::row_at(address)};
  for (const std::uint32_t d : kTabDrawers) rows.push_back(menu::row_at(d));
  return rows;
}

// Comparison counterpart of rows_with_drawers: the same drawers are installed as callees, so a
// difference points at the tab driver itself. The longest script used with it has four keys and
// ends on frame 10, far inside the budget of 200 frames.
DiffCase tab_case(std::uint32_t address, const std::function<void(Wsc&)>& setup,
                  std::vector<KeyStep> keys) {
  DiffCase c = field_menu::frame_case(address, setup, std::move(keys));
  for (const std::uint32_t d : kTabDrawers) c.callees.push_back(menu::row_at(d));
  c.frame_budget = 200;
  return c;
}

struct InventoryCase {
  std::string what;
  std::vector<std::uint16_t> keys;
  // With 0 the tab goes on after the action and needs B to end; with 1 the action itself ends the
  // tab, so those scripts have no closing B.
  std::uint8_t action_exit;  // the exit flag the action leaves
  // Final values of 0xD842, 0xD843 and 0xD852. The two lists keep separate rows; list 0 is the
  // items and 1 the key items.
  std::uint8_t row, key_row, list;
  std::vector<int> states;  // Event 16's `a`, in order, after the opening frame's 1s
  int actions;
};

// Items have rows 0 to 9 and key items rows 0 to 8, each wrapping at the ends. A second right
// stays on the key items. Both last cases press A on a row 8 with exit flag 1, yet the items list
// reports state 0 and no 2, while the key items report 2 and no closing 0.
std::vector<InventoryCase> inventory_cases() {
  return {
      {"B", {Wsc::kKeyB}, 0, 0, 0, 0, {0}, 0},
      {"up from row 0 wraps to 9", {Wsc::kKeyX1, Wsc::kKeyB}, 0, 9, 0, 0, {0}, 0},
      {"left on the items list does nothing", {Wsc::kKeyX4, Wsc::kKeyB}, 0, 0, 0, 0, {0}, 0},
      {"right twice, up: key items wrap to 8",
       {Wsc::kKeyX2, Wsc::kKeyX2, Wsc::kKeyX1, Wsc::kKeyB},
       0,
       0,
       8,
       1,
       {0},
       0},
      {"A on row 0", {Wsc::kKeyA, Wsc::kKeyB}, 0, 0, 0, 0, {2, 0}, 1},
      {"A on the Crystal row closing the menu",
       {Wsc::kKeyX1, Wsc::kKeyX1, Wsc::kKeyA},
       1,
       8,
       0,
       0,
       {0},
       1},
      {"A on the key items' row 8", {Wsc::kKeyX2, Wsc::kKeyX1, Wsc::kKeyA}, 1, 0, 8, 1, {2}, 1},
  };
}

void inventory_state(Wsc& wsc, const InventoryCase& k) {
  // The flag that the recorded action hands back to the tab.
  wsc.ram[0xC931] = k.action_exit;
  wsc.ram[0xD852] = 1;  // left over: the tab opens on the items list
}

TEST(InventoryTab, ListsKeysAndEvent16) {
  for (const InventoryCase& k : inventory_cases()) {
    NativeRun run(
        rows_with_drawers(kInventoryTab), [&](Wsc& wsc) { inventory_state(wsc, k); },
        presses(k.keys));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD842), k.row) << k.what << ": items row";
    EXPECT_EQ(run.ram(0xD843), k.key_row) << k.what << ": key items row";
    EXPECT_EQ(run.ram(0xD852), k.list) << k.what << ": list";
    EXPECT_EQ(run.ram(0xC930), k.actions) << k.what << ": actions run";
    std::vector<int> states;
    for (const auto& e : run.hooks.events(Event::inventory_tab)) {
      // State 1 is dropped from the comparison, so the number of times it is announced is not
      // checked; the order of the other states is.
      if (e.args.a != 1) states.push_back(e.args.a);
    }
    EXPECT_EQ(states, k.states) << k.what << ": " << run.hooks.describe();
  }
}

TEST(InventoryTabAgainstRom, StandInCases) {
  for (const InventoryCase& k : inventory_cases()) {
    DiffCase c = tab_case(
        kInventoryTab, [&](Wsc& wsc) { inventory_state(wsc, k); }, presses(k.keys));
    SCOPED_TRACE(k.what + " (stand-in)");
    // The hooks are left out of this comparison; the order of Event 16's states is checked by the
    // native test above.
    field_menu::expect_same_but_hooks(c);
  }
}

struct MemberCase {
  std::string what;
  std::vector<std::uint16_t> keys;
  // Same meaning as in InventoryCase: 1 makes the action end the tab without a B.
  std::uint8_t action_exit;
  std::uint8_t cursor;  // the member row at the end
  int steps;            // member handlers run
  int actions;
};

// There are four member rows, 0 to 3. Down, down, up moves the cursor 0, 1, 2, 1 and runs three
// steps. Up from 0 goes to 3 in one step, and the A that follows runs the action that ends the
// tab.
std::vector<MemberCase> member_cases() {
  return {
      {"B", {Wsc::kKeyB}, 0, 0, 0, 0},
      {"down, down, up, B", {Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX1, Wsc::kKeyB}, 0, 1, 3, 0},
      {"up from 0 wraps to 3, A closing the menu", {Wsc::kKeyX1, Wsc::kKeyA}, 1, 3, 1, 1},
      {"A, back, B", {Wsc::kKeyA, Wsc::kKeyB}, 0, 0, 0, 1},
  };
}

void member_state(Wsc& wsc, const MemberCase& k) {
  wsc.ram[0xC931] = k.action_exit;
  field_menu::prepared_menu(wsc);
}

// Runs every member case on all three tabs. They share the stepping and the scene's opening and
// closing, and differ in the cursor's address, the state announced each frame and the event before
// an action.
TEST(MemberTabs, SceneStepsAndActions) {
  // Handler index expected after a single up step, per kind. The recorder holds the index plus 1,
  // so kind 1 expects 4 and a zero means that no handler ran.
  constexpr std::uint8_t kNextHandler[3] = {1, 3, 1};
  // Equipment and transfer keep the member row at 0xD853; formation keeps it at 0xD842.
  constexpr std::uint16_t kCursor[3] = {0xD853, 0xD853, 0xD842};
  constexpr int kFrameState[3] = {2, 4, 7};
  for (int kind = 0; kind < 3; ++kind) {
    for (const MemberCase& k : member_cases()) {
      const std::string what = "kind " + std::to_string(kind) + ": " + k.what;
      NativeRun run(
          rows_with_drawers(kMemberTabs[kind]), [&](Wsc& wsc) { member_state(wsc, k); },
          presses(k.keys));
      ASSERT_TRUE(run.returned()) << what;
      EXPECT_EQ(run.ram(kCursor[kind]), k.cursor) << what << ": member row";
      EXPECT_EQ(run.ram(0xC935), k.steps) << what << ": member steps";
      EXPECT_EQ(run.ram(0xC933), k.actions) << what << ": actions";
      if (k.actions != 0) EXPECT_EQ(run.ram(0xC932), kind + 1) << what << ": the action";
      // This script ends with an up step after two downs, so just the fact that a handler ran is
      // checked here; the exact one is checked for the single up step below.
      if (k.steps != 0 && k.keys.front() == Wsc::kKeyX3) {
        EXPECT_NE(run.ram(0xC934), 0) << what;
      }
      if (k.keys.front() == Wsc::kKeyX1) {
        EXPECT_EQ(run.ram(0xC934), kNextHandler[kind] + 1) << what << ": the previous member";
      }
      const auto events = run.hooks.events(Event::party_menu);
      ASSERT_FALSE(events.empty()) << what;
      EXPECT_EQ(events.front().args.b, 1) << what << ": opened";
      int closes = 0, tabs = 0, frames = 0;
      for (const auto& e : events) {
        // The event's b tells the phases apart: 1 opens, -1 closes, 2 comes before an action, and
        // 0 with the tab's own state is the ordinary frame.
        closes += e.args.b == -1;
        tabs += e.args.b == 2;
        frames += e.args.b == 0 && e.args.a == kFrameState[kind];
      }
      EXPECT_EQ(closes, 1) << what << ": closed once";
      // Together with the count of one, this also rules out any event after the scene has closed,
      // including when an action ends the tab.
      EXPECT_EQ(events.back().args.b, -1) << what << ": closed last";
      // Formation runs its action without the {0, 2, 0} event, so for kind 2 none is expected even
      // when an action ran.
      EXPECT_EQ(tabs, kind == 2 ? 0 : k.actions) << what << ": {0, 2, 0} before an action";
      EXPECT_GE(frames, 2) << what << ": the tab's state each frame";
    }
  }
}

TEST(MemberTabsAgainstRom, StandInCases) {
  for (int kind = 0; kind < 3; ++kind) {
    for (const MemberCase& k : member_cases()) {
      DiffCase c = tab_case(
          kMemberTabs[kind], [&](Wsc& wsc) { member_state(wsc, k); }, presses(k.keys));
      SCOPED_TRACE("kind " + std::to_string(kind) + ": " + k.what + " (stand-in)");
      field_menu::expect_same_but_hooks(c);
    }
  }
}

struct OptionsCase {
  std::string what;
  std::vector<std::uint16_t> keys;
  std::uint8_t row;
  int menus;
  // Row of the last option menu run; it is not looked at when menus is 0.
  std::uint8_t last_menu;
};

// Up from row 0 lands on 5, so the tab has six rows. After a menu returns, the tab stays on the
// same row: pressing A twice opens row 0's menu twice.
std::vector<OptionsCase> options_cases() {
  return {
      {"B", {Wsc::kKeyB}, 0, 0, 0},
      {"up wraps to row 5", {Wsc::kKeyX1, Wsc::kKeyB}, 5, 0, 0},
      {"down twice, A: row 2's menu, B",
       {Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyA, Wsc::kKeyB},
       2,
       1,
       2},
      {"A twice", {Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyB}, 0, 2, 0},
  };
}

TEST(OptionsTab, RowsOpenTheirMenus) {
  for (const OptionsCase& k : options_cases()) {
    NativeRun run(rows_with_drawers(kOptionsTab), {}, presses(k.keys));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD842), k.row) << k.what;
    EXPECT_EQ(run.ram(0xC93D), k.menus) << k.what << ": option menus run";
    if (k.menus != 0) EXPECT_EQ(run.ram(0xC93C), k.last_menu) << k.what;
    // The screen is drawn once on entry and again after each menu, so the case with two presses of
    // A expects three drawings.
    EXPECT_EQ(run.ram(0xC93B), 1 + k.menus) << k.what << ": the options screen drawn";
    for (const Event e :
         {Event::inventory_tab, Event::party_menu, Event::progress_menu, Event::save_menu}) {
      EXPECT_EQ(run.hooks.count(e), 0) << k.what << ": the options tab fires no menu events";
    }
  }
}

TEST(OptionsTabAgainstRom, StandInCases) {
  for (const OptionsCase& k : options_cases()) {
    DiffCase c = tab_case(kOptionsTab, {}, presses(k.keys));
    SCOPED_TRACE(k.what + " (stand-in)");
    // Unlike the inventory and member tabs, this one is compared hooks included; the expected hook
    // list stays empty, in line with the event check above.
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(ProgressTab, RunsRowsUntilOneReturnsCarry) {
  struct Case {
    std::string what;
    std::vector<std::uint16_t> keys;
    std::uint8_t carry_bits;  // bit r: row r's handler returns CF = 1
    // Counts every handler run, both those that return CF = 0 and the one that ends the tab.
    int handlers;
    std::uint8_t list;  // 0xD852
  };
  // In the third case bit 1 alone is set: A on row 0 returns CF = 0 and the tab goes on, right
  // moves to row 1, and A there returns CF = 1 and ends it after two handlers, with no B. The list
  // has pages 0 to 4, so Y4 from 0 gives 4 and five presses of Y2 give 0 again.
  const Case cases[] = {
      {"B", {Wsc::kKeyB}, 0, 0, 0},
      {"A on row 0 returning CF = 1 ends", {Wsc::kKeyA}, 1, 1, 0},
      {"A on row 0 (CF = 0), right, A on row 1 (CF = 1)",
       {Wsc::kKeyA, Wsc::kKeyX2, Wsc::kKeyA},
       2,
       2,
       0},
      {"Y4 wraps the list to 4, then B", {Wsc::kKeyY4, Wsc::kKeyB}, 0, 0, 4},
      {"Y2 five times comes back to 0",
       {Wsc::kKeyY2, Wsc::kKeyY2, Wsc::kKeyY2, Wsc::kKeyY2, Wsc::kKeyY2, Wsc::kKeyB},
       0,
       0,
       0},
  };
  for (const Case& k : cases) {
    NativeRun run(
        rows_with_drawers(kProgressTab), [&](Wsc& wsc) { wsc.ram[0xC942] = k.carry_bits; },
        presses(k.keys));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xC941), k.handlers) << k.what << ": handlers run";
    EXPECT_EQ(run.ram(0xD852), k.list) << k.what << ": the list";
    const auto events = run.hooks.events(Event::progress_menu);
    ASSERT_FALSE(events.empty()) << k.what;
    EXPECT_EQ(events.front().args.a, 4) << k.what;
    EXPECT_EQ(events.front().args.b, 1) << k.what;
    // The closing event must come last whether the tab ended on B or on a handler's CF = 1.
    EXPECT_EQ(events.back().args.b, -1) << k.what << ": closed";
  }
}

// The screens the formation and progress tabs draw through `tab_call`: each body runs directly
// when the texts its native needs are known, and the cartridge's code (the stand-in's counters
// at 0x344F46 and 0x345577) runs otherwise; the race grid (0x345CA5) shows no text and always
// runs its body. The sprite table is filled with 0x55 so that the bodies' sprites show.
TEST(TabScreens, RunTheirBodiesWhenTheirTextsAreKnownAndTheCartridgesCodeOtherwise) {
  // Counters raised by the cartridge's side of each screen. A zero together with a changed sprite
  // entry shows that the translated body ran in its place.
  constexpr std::uint16_t kReviewCalls = 0xC936;
  constexpr std::uint16_t kRaceScreenCalls = 0xC93E;
  constexpr std::uint16_t kRaceGridCalls = 0xC93F;
  // Sprite entries take four bytes, so entry 24 lies at 0xC060 and entry 4 at 0xC010.
  constexpr std::uint16_t kReviewCursorSprite = 0xC000 + 4 * 24;
  constexpr std::uint16_t kRaceCursorSprite = 0xC000 + 4 * 4;
  struct Case {
    std::string what;
    std::uint32_t tab;
    std::vector<std::uint16_t> keys;
    bool texts;
    int review_calls, race_screen_calls, race_grid_calls;
    std::uint16_t sprite;  // an entry only the body writes
  };
  // Each screen appears twice, with its texts known and unknown, and exactly one of the counter
  // and the sprite must change in each run. The grid's counter stays 0 in all four cases, as that
  // screen does not depend on texts.
  const Case cases[] = {
      {"formation, summaries known",
       kMemberTabs[2],
       {Wsc::kKeyB},
       true,
       0,
       0,
       0,
       kReviewCursorSprite},
      {"formation, summaries unknown",
       kMemberTabs[2],
       {Wsc::kKeyB},
       false,
       1,
       0,
       0,
       kReviewCursorSprite},
      {"progress, Y2, creation texts known",
       kProgressTab,
       {Wsc::kKeyY2, Wsc::kKeyB},
       true,
       0,
       0,
       0,
       kRaceCursorSprite},
      {"progress, Y2, creation texts unknown",
       kProgressTab,
       {Wsc::kKeyY2, Wsc::kKeyB},
       false,
       0,
       1,
       0,
       kRaceCursorSprite},
  };
  for (const Case& k : cases) {
    NativeRun run(
        rows_with_drawers(k.tab),
        [&](Wsc& wsc) {
          field_menu::prepared_menu(wsc);
          // Fills 0x200 bytes, which is 128 entries of four bytes.
          for (int i = 0; i < 0x200; ++i) wsc.ram[0xC000 + i] = 0x55;
          // Stops after the common state, so the two runs of a pair differ in nothing but the
          // loaded texts.
          if (!k.texts) return;
          for (const game::TextKey key :
               {game::text_keys::draw_member_summary_1, game::text_keys::draw_member_summary_2,
                game::text_keys::draw_member_summary_3}) {
            menu::load_key_text(wsc, key, static_cast<std::uint16_t>(0xF000 + 8 * (key & 7)),
                                {0x31, 0xFF});
          }
          // Loads the 26 keys from 65 to 90 as one-character texts, four bytes apart: key 65 is
          // 0x40 at 0xF100 and key 90 is 0x59 at 0xF164. This range lies above the summaries'
          // texts, which start between 0xF000 and 0xF038.
          for (int key = 65; key <= 90; ++key) {
            menu::load_key_text(wsc, static_cast<game::TextKey>(key),
                                static_cast<std::uint16_t>(0xF100 + 4 * (key - 65)),
                                {static_cast<std::uint8_t>(0x40 + key - 65), 0xFF});
          }
        },
        presses(k.keys));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(kReviewCalls), k.review_calls) << k.what << ": the cartridge's review";
    EXPECT_EQ(run.ram(kRaceScreenCalls), k.race_screen_calls)
        << k.what << ": the cartridge's race screen";
    EXPECT_EQ(run.ram(kRaceGridCalls), k.race_grid_calls) << k.what << ": the cartridge's grid";
    // Checks both directions: the entry must change when the texts are known and must still hold
    // the fill when they are not.
    EXPECT_EQ(run.rig.ram16(k.sprite) != 0x5555, k.texts)
        << k.what << ": sprite word 0x" << std::hex << run.rig.ram16(k.sprite);
  }
}

// Every text known: two letters each.
void load_every_text(Wsc& wsc) {
  const game::TextTable& table = game::Session::of(wsc).text_table;
  for (std::size_t key = 0; key < game::kTextKeyCount; ++key) {
    // A non-negative offset marks a text that is already loaded, and it is kept. The size is
    // compared first because indexing a table that is not yet filled would read outside it.
    if (table.key_offsets.size() == game::kTextKeyCount && table.key_offsets[key] >= 0) continue;
    // Texts lie four bytes apart, room for the two letters and the ending 0xFF. Key 33, for
    // instance, goes to 0x9084 and starts with 0x41, since 33 % 32 is 1.
    menu::load_key_text(wsc, static_cast<game::TextKey>(key),
                        static_cast<std::uint16_t>(0x9000 + 4 * key),
                        {static_cast<std::uint8_t>(0x40 + key % 32), 0x41, 0xFF});
  }
}

// The actions the inventory, equipment and transfer tabs open with A: with every text known the
// bodies run (the stand-in's recorders at 0x3420E7, 0x342E5B and 0x343CBE are never reached).
// Each shows its own state in the tab's event and holds the first B for itself, so only the
// second B (frame 20) leaves the tab.
TEST(TabActions, RunTheirBodiesWhenTheirTextsAreKnown) {
  struct Case {
    std::string what;
    std::uint32_t tab;
    Event event;
    int body_state;  // the event's `a` while the body runs
  };
  const Case cases[] = {
      {"inventory: the slot action", kInventoryTab, Event::inventory_tab, 2},
      {"equipment: the item menu", kMemberTabs[0], Event::party_menu, 3},
      {"transfer: the transfer panel", kMemberTabs[1], Event::party_menu, 5},
  };
  for (const Case& k : cases) {
    // The prepared state comes first, so load_every_text fills in just the texts that are still
    // unknown.
    NativeRun run(rows_with_drawers(k.tab),
                  [&](Wsc& wsc) {
                    field_menu::prepared_menu(wsc);
                    load_every_text(wsc);
                  },
                  {{3, Wsc::kKeyA}, {4, 0}, {10, Wsc::kKeyB}, {11, 0}, {20, Wsc::kKeyB}, {21, 0}});
    ASSERT_TRUE(run.returned()) << k.what << "\n" << run.hooks.describe();
    // Both action counters must stay 0 in every case, so an action sent to the wrong tab's
    // recorder fails too.
    EXPECT_EQ(run.ram(0xC930), 0) << k.what << ": the cartridge's slot action ran";
    EXPECT_EQ(run.ram(0xC933), 0) << k.what << ": the cartridge's member action ran";
    const auto events = run.hooks.events(k.event);
    ASSERT_FALSE(events.empty()) << k.what;
    const bool body_seen = std::any_of(events.begin(), events.end(), [&](const auto& e) {
      // The first B goes down on frame 10, so the body's state has to show before it; a later
      // match would not prove that A on frame 3 opened the body.
      return e.args.a == k.body_state && e.frame < 10;
    });
    EXPECT_TRUE(body_seen) << k.what << ": the body's state\n" << run.hooks.describe();
    EXPECT_GE(events.back().frame, 20u) << k.what << ": the first B left the tab, not the body";
  }
}

// In all cases the last slot is 1, so the tab opens on row 1. Two downs go to 2 and then wrap to
// 0.
TEST(SaveTab, OpensOnTheLastSlotAndRefusesABrokenSlot) {
  struct Case {
    std::string what;
    std::vector<std::uint16_t> keys;
    std::uint16_t keep_mask;  // slots whose files failed to read (the host store on when set)
    std::uint8_t row;
    int confirms;
    int refusals;  // Event 31 {7, 0, 0}
    // Counts the keys before the closing B. A refused A is still announced, so the last case
    // expects one key event and one refusal but no confirmation.
    int key_events;
  };
  const Case cases[] = {
      {"B on the last slot", {Wsc::kKeyB}, 0, 1, 0, 0, 0},
      {"A saves to the last slot", {Wsc::kKeyA, Wsc::kKeyB}, 0, 1, 1, 0, 1},
      {"down wraps from 2 to 0", {Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyB}, 0, 0, 0, 0, 2},
      {"Start only: the event, nothing else", {Wsc::kKeyStart, Wsc::kKeyB}, 0, 1, 0, 0, 1},
      {"A on a slot whose file failed to read", {Wsc::kKeyA, Wsc::kKeyB}, 0x0002, 1, 0, 1, 1},
  };
  for (const Case& k : cases) {
    NativeRun run(
        rows_with_drawers(kSaveTab),
        [&](Wsc& wsc) {
          wsc.ram[0xC937] = 1;
          game::SaveSlots& slots = game::Session::of(wsc).save_slots;
          // Bit r stands for slot r: 0x0002 marks slot 1, the one the tab opens on, so A there is
          // refused without moving first.
          slots.keep_mask = k.keep_mask;
          // The store is switched on just for the case with a failed slot; the other cases run
          // without it.
          slots.host_store = k.keep_mask != 0;
        },
        presses(k.keys));
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(0xD842), k.row) << k.what << ": row";
    EXPECT_EQ(run.ram(0xC938), k.confirms) << k.what << ": confirmations";
    int refusals = 0, key_events = 0;
    const auto events = run.hooks.events(Event::save_menu);
    for (const auto& e : events) {
      refusals += e.args.a == 7;
      // The opening event also has a = 2, so b = 0 is needed to leave it out of the count.
      key_events += e.args.a == 2 && e.args.b == 0;
    }
    EXPECT_EQ(refusals, k.refusals) << k.what << ": " << run.hooks.describe();
    EXPECT_EQ(key_events, k.key_events) << k.what << ": Event 31 {2, 0, 0} per key";
    ASSERT_FALSE(events.empty()) << k.what;
    EXPECT_EQ(events.front().args.b, 1) << k.what;
    EXPECT_EQ(events.back().args.b, -1) << k.what;
  }
}

}  // namespace
}  // namespace tamrok::test
