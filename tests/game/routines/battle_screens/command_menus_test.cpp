// The battle menu dispatcher and the command, target and strategy input, as the host and the
// battle engine see them: the redraw event, the frame the top menu waits, the default target
// group, the road through the menu states with the order entries and the back stack, the steps
// back, the cursor wraps, the refused choices, confused members and the sounds.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/command_menus_cases.h"

namespace tamrok::test::commands {
namespace {

using game::hooks::Event;

// --- The dispatcher ---

TEST(BattleMenuDispatcher, ReportsTheEntryStateOnceBeforeDrawing) {
  // States 3 and 7 are not in the list. A fresh world per state keeps one drawing's leftovers out
  // of the next.
  for (const std::uint8_t state : {0, 1, 2, 4, 5, 6, 8, 9}) {
    SCOPED_TRACE(int{state});
    CommandWorld c;
    c.member(0, 0, {slot(kAllyItem, 3)});
    c.set(0xD6E2, state);
    // The drawing sets 0xDC61 to 1, so a start value of 2 lets the watcher tell a call made before
    // the drawing from one made after it. The list holding a single 2 then proves both the order
    // and the count.
    c.set(0xDC61, 2);
    std::vector<int> entry_seen;
    auto watch = c.world.rig.session().registry.subscribe(
        Event::battle_menu, [&entry_seen](game::Machine& m, const game::hooks::Args&) {
          entry_seen.push_back(m.rd8(0, 0xDC61));  // set to 1 once the drawing starts
        });
    ASSERT_TRUE(c.call(kDispatcher));
    EXPECT_EQ(c.redraws(), std::vector<int>{state});
    EXPECT_EQ(entry_seen, std::vector<int>{2});
    EXPECT_EQ(c.ram(0xDC61), 1);
  }
}

// The depth of the back stack, 0xD70B, starts at 3 and has to come back as 0. Sprites 0 and 3 are
// checked 8 pixels apart in both directions, (32, 88) and (40, 96), which pins the cursor's
// position by two of its sprites.
TEST(BattleMenuDispatcher, TopMenuWaitsAFrameAndEmptiesTheBackStack) {
  CommandWorld c;
  c.set(0xD6E2, 0);
  c.set(0xD70B, 3);
  ASSERT_TRUE(c.call(kDispatcher));
  EXPECT_EQ(w::ram16(c.wsc(), w::kFrames), 1);
  EXPECT_EQ(c.ram(0xD70B), 0);
  EXPECT_EQ(c.sprite_y(0), 88);
  EXPECT_EQ(c.sprite_x(0), 32);
  EXPECT_EQ(c.sprite_y(3), 96);
  EXPECT_EQ(c.sprite_x(3), 40);
  // The item list serves as the contrast: state 1 draws without waiting a frame.
  CommandWorld item_list;
  item_list.set(0xD6E2, 1);
  item_list.member(0, 0, {slot(kAllyItem, 3)});
  ASSERT_TRUE(item_list.call(kDispatcher));
  EXPECT_EQ(w::ram16(item_list.wsc(), w::kFrames), 0);
}

TEST(BattleMenuDispatcher, ItemListOfAMemberWithNothingToUse) {
  for (const bool usable : {false, true}) {
    SCOPED_TRACE(usable);
    CommandWorld c;
    // The item is the same in both runs and just its uses differ, so a count of 0 alone has to
    // make the list unusable.
    c.member(0, 0, {usable ? slot(kAllyItem, 3) : slot(kAllyItem, 0)});
    c.set(0xD6E2, 1);
    // 144 marks the first sprite's Y as untouched. If it is still there after the call, no command
    // cursor was drawn.
    c.set(0xC002, 144);
    ASSERT_TRUE(c.call(kDispatcher));
    const std::uint8_t ch = row_key_char(0x115);
    // Comparing with `!usable` checks both directions: the message has to appear when nothing can
    // be used and stay away when something can.
    EXPECT_EQ(c.cell(1, 1) == (0x1F00 | ch), !usable);
    EXPECT_EQ(c.sprite_y(0) != 144, usable);  // the command cursor
  }
}

TEST(BattleMenuDispatcher, EnemyTargetStartsOnAGroupWithEnemiesLeft) {
  struct Case {
    std::uint8_t groups, first, second, third, want;
  };
  // The columns are the number of groups, the enemies left in groups 0 to 2, and the expected
  // group. The first group with enemies wins, so 0/4/1 gives 1. With none left, the last group is
  // taken, so 3 groups of 0/0/0 give 2. A group count of 4 gives 0 although group 2 still has 3
  // enemies.
  const std::vector<Case> cases = {
      {3, 2, 4, 1, 0}, {3, 0, 4, 1, 1}, {3, 0, 0, 1, 2}, {3, 0, 0, 0, 2},
      {2, 0, 3, 0, 1}, {2, 5, 0, 0, 0}, {1, 0, 0, 0, 0}, {4, 0, 0, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int{k.groups} << " groups " << int{k.first} << "/"
                                    << int{k.second} << "/" << int{k.third});
    CommandWorld c;
    c.member(0, 0);
    c.member(1, 0, {slot(kEnemyItem, 3)});
    // The cursors lie one byte per member from 0xDC66, so with member 1 acting the result belongs
    // at 0xDC67. The 0x77 placed in member 0's byte shows up a write that ignores the member.
    c.set(0xD6E1, 1);
    c.set(0xD6E2, 2);
    c.set(0xDC66, 0x77);
    c.set(0xD6D4, k.groups);
    w::put_group(c.wsc(), 0, 5, k.first);
    w::put_group(c.wsc(), 1, 6, k.second);
    w::put_group(c.wsc(), 2, 7, k.third);
    ASSERT_TRUE(c.call(kDispatcher));
    EXPECT_EQ(c.ram(0xDC67), k.want);
    EXPECT_EQ(c.ram(0xDC66), 0x77);  // member 0's cursor is not touched
  }
}

TEST(BattleMenuDispatcher, StateNineDrawsAsStateEight) {
  std::vector<std::uint8_t> pictures[2];
  for (int i = 0; i < 2; ++i) {
    CommandWorld c;
    c.member(0, 0, {slot(kAllyItem, 3)});
    c.set(0xD6E2, static_cast<std::uint8_t>(8 + i));
    ASSERT_TRUE(c.call(kDispatcher));
    // The copy stops just before 0xD6E2 because that byte holds the state itself, 8 or 9, and
    // would make equal pictures differ.
    pictures[i].assign(c.wsc().ram.begin(), c.wsc().ram.begin() + 0xD6E2);
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
  // State 5 has to give a different picture. Without this check, a dispatcher that drew nothing
  // for states 8 and 9 would pass the comparison as well.
  CommandWorld round;
  round.member(0, 0, {slot(kAllyItem, 3)});
  round.set(0xD6E2, 5);
  ASSERT_TRUE(round.call(kDispatcher));
  EXPECT_FALSE(std::equal(pictures[0].begin(), pictures[0].end(), round.wsc().ram.begin()));
}

TEST(BattleMenuDispatcher, ReopenStartsTheRound) {
  CommandWorld c;
  // Seeding the bytes with 7 makes the zeros checked below proof of a write, not of memory that
  // was clear from the start.
  for (const std::uint16_t at : {0xDC5F, 0xDC60, 0xDC5E, 0xD60E, 0xDCC2}) c.set(at, 7);
  c.set(0xD6E2, 1);
  ASSERT_TRUE(c.call(kReopen));
  EXPECT_EQ(c.ram(0xD6E2), 5);
  for (const std::uint16_t at : {0xDC5F, 0xDC60, 0xDC5E, 0xD60E, 0xDCC2}) EXPECT_EQ(c.ram(at), 0);
  // The redraw event carries the new state 5, so the state is changed before the dispatcher
  // reports it; the list state 1 set above does not appear.
  EXPECT_EQ(c.redraws(), std::vector<int>{5});
}

// --- The input ---

// Members 0-2 able to choose (an ally item, an enemy item, an item without a target), member 3's
// slot empty.
void three_members(CommandWorld& c) {
  c.member(0, 0, {slot(kAllyItem, 3)});
  c.member(1, 0, {slot(kEnemyItem, 3)});
  // The status 0x04 does not keep a member from choosing, unlike 0x01, 0x40, 0x80 and 0xFF in the
  // tests below.
  c.member(2, 0x04, {slot(kNoTargetItem, 3)});
  c.set(0xD6D4, 2);
  // Group 0 is left without enemies so that the default target has to move on to group 1.
  w::put_group(c.wsc(), 0, 5, 0);
  w::put_group(c.wsc(), 1, 6, 2);
  c.set(0xD6E1, 0);
  c.set(0xD6E2, 0);
  c.set(0xDC61, 1);
}

// One pass through the whole choice: each press is checked for the state and the acting member it
// leads to, and the bytes left behind are checked at the end. The expected lists further down
// depend on this exact sequence, so a changed step changes them too.
TEST(BattleCommandInput, EveryMemberChoosesThroughTheStates) {
  CommandWorld c;
  three_members(c);
  struct Step {
    std::uint16_t keys;
    std::uint8_t state, member;
  };
  const std::vector<Step> road = {
      {kA, 1, 0},   // fight
      {kA, 4, 0},   // the ally item
      {kX2, 4, 0},  // on member 1
      {kA, 1, 1},   //
      {kA, 2, 1},   // the enemy item: on group 1, the first with enemies
      {kA, 1, 2},   //
      {kA, 5, 2},   // the item without a target; member 3 cannot choose
  };
  for (const Step& s : road) {
    ASSERT_TRUE(c.press(s.keys));
    EXPECT_EQ(c.ram(0xD6E2), s.state);
    EXPECT_EQ(c.ram(0xD6E1), s.member);
  }
  // An order entry is 4 bytes long, with 0xFF in its first byte and the member in its last. Member
  // 3 gets one as well, although it cannot choose.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.ram(static_cast<std::uint16_t>(0xDB76 + 4 * k)), 0xFF);
    EXPECT_EQ(c.ram(static_cast<std::uint16_t>(0xDB79 + 4 * k)), k);
  }
  EXPECT_EQ(c.ram(0xDCBC), 3);
  // A target is stored as the member's number for allies and as 4 plus the group for enemies, so
  // group 1 becomes 5. 0xFF stands for an item without a target.
  EXPECT_EQ((std::vector<int>{c.ram(0xDC20), c.ram(0xDC21), c.ram(0xDC22)}),
            (std::vector<int>{1, 5, 0xFF}));
  // The modes go with those targets: 1 for an ally, 0x80 for an enemy and 0x40 for no target.
  EXPECT_EQ((std::vector<int>{c.ram(0xDC6A), c.ram(0xDC6B), c.ram(0xDC6C)}),
            (std::vector<int>{1, 0x80, 0x40}));
  EXPECT_EQ(c.ram(0xDC68), 0xFF);
  // 0 marks a member that has chosen and 0xFE one that could not. A member passing for lack of a
  // usable item gets 0xFF, as a later test shows.
  EXPECT_EQ((std::vector<int>{c.ram(0xDD66), c.ram(0xDD67), c.ram(0xDD68), c.ram(0xDD69)}),
            (std::vector<int>{0, 0, 0, 0xFE}));
  // The stack holds the states that were left by a choice, oldest first. Member 2's item needs no
  // target and ends the input, and its list state is not pushed, so the stack ends with 2.
  EXPECT_EQ(c.back_stack(), (std::vector<std::uint8_t>{0, 1, 4, 1, 2}));
  // 147 is the sound of an accepted choice and 146 that of a cursor move. The redraws count one
  // less because moving the cursor changes no state.
  EXPECT_EQ(c.sounds(), (std::vector<int>{147, 147, 146, 147, 147, 147, 147}));
  EXPECT_EQ(c.redraws(), (std::vector<int>{1, 4, 1, 2, 1, 5}));
}

TEST(BattleCommandInput, TopMenuEntriesAndNobodyToChoose) {
  {
    CommandWorld c;
    three_members(c);
    ASSERT_TRUE(c.press(kX3));
    EXPECT_EQ(c.ram(0xDC61), 2);
    EXPECT_EQ(c.sprite_y(0), 96);
    ASSERT_TRUE(c.press(kX1));
    EXPECT_EQ(c.ram(0xDC61), 1);
    EXPECT_EQ(c.sprite_y(0), 88);
    // B has nothing to step back to here: the cursor stays, and the four sounds checked below
    // belong to the other four presses.
    ASSERT_TRUE(c.press(kB));
    EXPECT_EQ(c.ram(0xDC61), 1);
    ASSERT_TRUE(c.press(kX3));
    ASSERT_TRUE(c.press(kA));
    EXPECT_EQ(c.ram(0xD6E2), 6);  // the escape attempt
    EXPECT_EQ(c.back_stack(), std::vector<std::uint8_t>{0});
    EXPECT_EQ(c.sounds(), (std::vector<int>{146, 146, 146, 147}));
  }
  {
    CommandWorld c;
    three_members(c);
    // None of these statuses allows a choice, so A on the fight entry runs past all four members
    // straight to state 5, which is reported twice on this road.
    for (int k = 0; k < 4; ++k) c.member(k, k == 0 ? 0x01 : 0x80);
    ASSERT_TRUE(c.press(kA));
    EXPECT_EQ(c.ram(0xD6E2), 5);
    EXPECT_EQ(c.redraws(), (std::vector<int>{5, 5}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c.ram(static_cast<std::uint16_t>(0xDD66 + k)), 0xFE);
  }
}

TEST(BattleCommandInput, BackStepsThroughEveryLevel) {
  CommandWorld c;
  c.member(0, 0, {slot(kEnemyItem, 3)});
  c.member(1, 0x40, {slot(kAllyItem, 3)});  // asleep
  c.member(2, 0, {slot(kAllyItem, 3)});
  c.member(3, 0xFF);
  c.set(0xD6D4, 1);
  w::put_group(c.wsc(), 0, 5, 2);
  c.set(0xD6E1, 0);
  // The three presses choose fight, the enemy item and group 0. Member 1 is asleep, so the next
  // list is member 2's, with three states on the back stack.
  for (const std::uint16_t keys : {kA, kA, kA}) ASSERT_TRUE(c.press(keys));
  ASSERT_EQ(c.ram(0xD6E2), 1);
  ASSERT_EQ(c.ram(0xD6E1), 2);
  // Clearing the recorder here limits the sounds and redraws checked below to the steps back.
  c.recorder.clear();
  struct Back {
    std::uint8_t state, member, depth;
  };
  // From member 2's list past sleeping member 1 to member 0's group, its list, the top menu.
  const std::vector<Back> backs = {{2, 0, 2}, {1, 0, 1}, {0, 0, 0}};
  for (const Back& b : backs) {
    ASSERT_TRUE(c.press(kB));
    EXPECT_EQ(c.ram(0xD6E2), b.state);
    EXPECT_EQ(c.ram(0xD6E1), b.member);
    EXPECT_EQ(c.ram(0xD70B), b.depth);
  }
  EXPECT_EQ(c.sounds(), (std::vector<int>{148, 148, 148}));
  // The list input redraws once more after its step back.
  EXPECT_EQ(c.redraws(), (std::vector<int>{2, 2, 1, 0, 0}));
}

TEST(BattleTargetInput, ListCursorScrollsAndWraps) {
  struct Case {
    std::uint16_t keys;
    std::uint8_t row, scroll, want_row, want_scroll;
  };
  // The list shows three rows of eight slots, and the chosen slot is row plus scroll. Up from slot
  // 0 wraps to row 2, scroll 5, which is slot 7, and down from there returns to 0. The list
  // scrolls when the cursor is already on the edge row; otherwise the row moves, so 0,4 becomes
  // 1,4.
  const std::vector<Case> cases = {
      {kX1, 0, 0, 2, 5}, {kX3, 2, 5, 0, 0}, {kX1, 1, 0, 0, 0},
      {kX1, 0, 3, 0, 2}, {kX3, 2, 2, 2, 3}, {kX3, 0, 4, 1, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.keys << " at " << int{k.row} << "," << int{k.scroll});
    CommandWorld c;
    c.member(0, 0, {slot(kAllyItem, 3)});
    c.set(0xD6E2, 1);
    c.set(0xDC62, k.row);
    c.set(0xDC6E, k.scroll);
    ASSERT_TRUE(c.press(k.keys));
    EXPECT_EQ(c.ram(0xDC62), k.want_row);
    EXPECT_EQ(c.ram(0xDC6E), k.want_scroll);
    EXPECT_EQ(c.sounds(), std::vector<int>{146});
  }
  // With no items the cursor does not wrap, and the press makes no sound.
  CommandWorld empty;
  empty.member(0, 0);
  empty.set(0xD6E2, 1);
  ASSERT_TRUE(empty.press(kX1));
  EXPECT_EQ(empty.ram(0xDC62), 0);
  EXPECT_TRUE(empty.sounds().empty());
}

TEST(BattleTargetInput, ChoicesByItem) {
  struct Case {
    const char* what;
    std::uint16_t item;
    std::uint8_t state, mode, target;
    std::vector<int> sounds;
    bool refusal_text = false;
  };
  // A refused item leaves mode and target at their 0x55 markers and plays sound 42. An enemy item
  // has its mode written at once, while an ally item's mode waits until the target is confirmed.
  // Items without a target write both and finish the member's turn to choose.
  const std::vector<Case> cases = {
      {"empty slot", slot(0xFF, 0xFF), 1, 0x55, 0x55, {42}},
      {"used up", slot(kAllyItem, 0), 1, 0x55, 0x55, {42}},
      {"item 254 with 254 uses", slot(254, 254), 1, 0x55, 0x55, {42}},
      {"not for battle", slot(kFieldOnlyItem, 3), 1, 0x55, 0x55, {42}, true},
      {"ally", slot(kAllyItem, 254), 4, 0x55, 0x55, {147}},
      {"enemy", slot(kEnemyItem, 3), 2, 0x80, 0x55, {147}},
      {"enemy through the AI bit", slot(kAiEnemyItem, 3), 2, 0x20, 0x55, {147}},
      {"AI bit without target bit 7", slot(kAiNoTargetItem, 3), 1, 0x40, 0xFF, {147}},
      {"no target", slot(kNoTargetItem, 3), 1, 0x40, 0xFF, {147}},
      {"item 0xAB", slot(kTargetlessItem, 3), 1, 0x40, 0xFF, {147}},
      {"item 0xF2", slot(kOwnModeItem, 3), 1, 2, 0xFF, {147}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CommandWorld c;
    // Member 0 chooses from its slot 1; member 1 chooses next.
    c.member(0, 0, {slot(kAllyItem, 3), k.item});
    c.member(1, 0, {slot(kAllyItem, 3)});
    c.member(2, 0xFF);
    c.member(3, 0xFF);
    c.set(0xD6E2, 1);
    c.set(0xDC62, 1);
    c.set(0xDC6A, 0x55);
    c.set(0xDC20, 0x55);
    c.wsc().cpu.dx = 0x4321;
    ASSERT_TRUE(c.press(kA));
    // State 1 can mean a refusal or the next member's list, so the acting member is what tells the
    // two apart.
    EXPECT_EQ(c.ram(0xD6E1), k.target == 0xFF ? 1 : 0);
    EXPECT_EQ(c.ram(0xD6E2), k.state);
    EXPECT_EQ(c.ram(0xDC6A), k.mode);
    EXPECT_EQ(c.ram(0xDC20), k.target);
    EXPECT_EQ(c.sounds(), k.sounds);
    EXPECT_EQ(c.cell(1, 1) == (0x1F00 | row_key_char(0x113)), k.refusal_text);
  }
}

// A on a list without a usable item is accepted, not refused: the member is marked 0xFF, still
// gets an order entry, and the input moves on. As the others cannot choose, it ends in state 5.
TEST(BattleTargetInput, AMemberWithNothingToUsePasses) {
  CommandWorld c;
  c.member(0, 0, {slot(kAllyItem, 0)});
  c.member(1, 0xFF);
  c.member(2, 0xFF);
  c.member(3, 0xFF);
  c.set(0xD6E2, 1);
  ASSERT_TRUE(c.press(kA));
  EXPECT_EQ(c.ram(0xDD66), 0xFF);
  EXPECT_EQ(c.ram(0xDB76), 0xFF);
  EXPECT_EQ(c.ram(0xDB79), 0);
  EXPECT_EQ(c.ram(0xD6E2), 5);
  EXPECT_EQ(c.sounds(), std::vector<int>{147});
}

TEST(BattleStrategyInput, GroupCursorPassesEmptyGroups) {
  struct Case {
    std::uint8_t groups, first, second, third, from;
    std::uint16_t keys;
    std::uint8_t want;
  };
  // The cursor skips empty groups and wraps at both ends: with 5/0/3, right from group 0 lands on
  // 2, and right again returns to 0. When no other group has enemies it stays put, and with 0/0/0
  // the search still has to end, leaving the cursor at 1.
  const std::vector<Case> cases = {
      {3, 5, 0, 3, 0, kX2, 2}, {3, 5, 0, 3, 2, kX4, 0}, {3, 5, 0, 3, 2, kX2, 0},
      {3, 5, 4, 3, 0, kX4, 2}, {2, 0, 4, 0, 1, kX2, 1}, {2, 0, 4, 0, 1, kX4, 1},
      {2, 3, 4, 0, 1, kX2, 0}, {1, 3, 0, 0, 0, kX2, 0}, {3, 0, 0, 0, 1, kX2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << int{k.groups} << " groups from " << int{k.from} << " keys " << k.keys);
    CommandWorld c;
    c.member(0, 0, {slot(kEnemyItem, 3)});
    c.set(0xD6E2, 2);
    c.set(0xD6D4, k.groups);
    w::put_group(c.wsc(), 0, 5, k.first);
    w::put_group(c.wsc(), 1, 6, k.second);
    w::put_group(c.wsc(), 2, 7, k.third);
    c.set(0xDC66, k.from);
    // AX has to survive the key handling, so it is loaded with a value that the handler is
    // unlikely to produce by chance.
    constexpr std::uint16_t ax = 0x7A7B;
    c.wsc().cpu.ax = ax;
    ASSERT_TRUE(c.press(k.keys));
    EXPECT_EQ(c.ram(0xDC66), k.want);
    EXPECT_EQ(c.wsc().cpu.ax, ax);
  }
  CommandWorld chosen;
  chosen.member(0, 0, {slot(kEnemyItem, 3)});
  chosen.member(1, 0xFF);
  chosen.member(2, 0xFF);
  chosen.member(3, 0xFF);
  chosen.set(0xD6E2, 2);
  chosen.set(0xDC66, 2);
  // Group 2 is stored as target 4 + 2 = 6. The other members cannot choose, so the input is over.
  ASSERT_TRUE(chosen.press(kA));
  EXPECT_EQ(chosen.ram(0xDC20), 6);
  EXPECT_EQ(chosen.ram(0xD6E2), 5);
}

TEST(AllyTargetInput, CursorVisitsKnockedOutMembersButARefusesThem) {
  CommandWorld c;
  c.member(0, 0, {slot(kAllyItem, 3)});
  c.member(1, 0x01);  // knocked out
  c.member(2, 0x02);
  c.member(3, 0xFF);
  c.set(0xD6E2, 4);
  c.set(0xDC66, 0);
  // The moves continue from one another, starting at member 0. They pass the knocked-out member,
  // the one with status 0x02 and the empty slot, and wrap from 3 to 0 and back.
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> moves = {{kX2, 1}, {kX2, 2}, {kX2, 3},
                                                                     {kX2, 0}, {kX4, 3}, {kX4, 2}};
  for (const auto& [keys, want] : moves) {
    ASSERT_TRUE(c.press(keys));
    EXPECT_EQ(c.ram(0xDC66), want);
  }
  // A refusal keeps state 4, so the next cursor can be set directly without reopening the menu.
  for (const std::uint8_t refused : {3, 2, 1}) {
    c.set(0xDC66, refused);
    ASSERT_TRUE(c.press(kA));
    EXPECT_EQ(c.ram(0xD6E2), 4);
  }
  // Member 0 may choose itself. The mode 1 is written at this point, together with the target.
  c.set(0xDC66, 0);
  ASSERT_TRUE(c.press(kA));
  EXPECT_EQ(c.ram(0xDC20), 0);
  EXPECT_EQ(c.ram(0xDC6A), 1);
  EXPECT_EQ(c.ram(0xD6E2), 5);
  EXPECT_EQ(c.sounds(), (std::vector<int>{146, 146, 146, 146, 146, 146, 42, 42, 42, 147}));
}

TEST(BattleCommandInput, ConfusedMembersActAtRandom) {
  struct Case {
    const char* what;
    std::uint16_t item;
    std::uint8_t flags, mode, cursor;
  };
  // Flag 0 means the drawn item can be used and 0xFE that it cannot, in which case mode and cursor
  // keep their 0x55 markers. Two items differ from a choice by hand: 254 uses are turned down
  // here, and item 0xAB gets mode 0x80 instead of 0x40.
  const std::vector<Case> cases = {
      {"an enemy item", slot(kEnemyItem, 3), 0, 0x80, 0x55},
      {"an AI enemy item", slot(kAiEnemyItem, 3), 0, 0x20, 0x55},
      {"an ally item", slot(kAllyItem, 3), 0, 1, 0x55},
      {"item 0xF2", slot(kOwnModeItem, 3), 0, 2, 0xFF},
      {"item 0xAB keeps its enemy bits", slot(kTargetlessItem, 3), 0, 0x80, 0x55},
      {"unlimited uses", slot(kAllyItem, 254), 0xFE, 0x55, 0x55},
      {"used up", slot(kAllyItem, 0), 0xFE, 0x55, 0x55},
      {"not for battle", slot(kFieldOnlyItem, 3), 0xFE, 0x55, 0x55},
  };
  // The first byte leads to target 6 and the second to slot 5, which is why the item under test
  // goes into `slots[5]`.
  const std::vector<std::uint8_t> randoms = {random_byte_for(0, 8, 6), random_byte_for(0, 7, 5)};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CommandWorld c(randoms);
    std::vector<std::uint16_t> slots(8, slot(kAllyItem, 3));
    slots[5] = k.item;
    c.member(0, 0x20, slots);
    c.member(1, 0);
    c.member(2, 0xFF);
    c.member(3, 0xFF);
    c.set(0xDC6A, 0x55);
    c.set(0xDC66, 0x55);
    c.set(0xDC6E, 7);
    // The acting member starts as 1, yet member 0's bytes are checked below, so the walk over the
    // party has to begin again at member 0.
    c.set(0xD6E1, 1);
    ASSERT_TRUE(c.press(kA));
    EXPECT_EQ(c.ram(0xDD66), k.flags);
    EXPECT_EQ(c.ram(0xDC20), 6);
    EXPECT_EQ(c.ram(0xDC62), 5);
    // The row becomes the slot number itself, 5, beyond the three visible rows, so the old scroll
    // of 7 has to be cleared for row plus scroll to name the right slot.
    EXPECT_EQ(c.ram(0xDC6E), 0);
    EXPECT_EQ(c.ram(0xDC6A), k.mode);
    EXPECT_EQ(c.ram(0xDC66), k.cursor);
    EXPECT_EQ(c.ram(0xDCBC), 1);
    EXPECT_EQ(c.ram(0xD6E2), 1);
  }
}

}  // namespace
}  // namespace tamrok::test::commands
