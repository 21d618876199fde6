// The host item dialogs: the crystal chooser over the item tab's list, the target screen and its
// messages, a stat-increase message without a dialog, the refill list's scrolling, the gear
// screens' lists, the travel floor's arrows, and the end of every dialog with a new generation.

#include "game/ui/inventory/item_dialog_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "screen_draws.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using Pointers = std::vector<std::array<int, 3>>;

// Opens and closes the item dialogs with session events, sets the bytes they read in the machine's
// RAM, and then checks both the computed view and the recorded drawing. A selector or message
// event says what to show, while an earlier tab or party menu event decides which screen it lies
// over. Lists scroll when view or picture runs, so some tests call view just to move them. The
// watch on icon reads captures nothing and collects into this one static list, which must
// therefore be cleared before use.
std::vector<std::uint16_t>& icon_reads() {
  static std::vector<std::uint16_t> reads;
  return reads;
}

// The item tab is installed before the dialogs, which receive its address and take the list under
// the crystal chooser from it. The scene is declared first, so it is built before both and
// destroyed after them.
struct Dialog {
  ChromeScene s;
  InventoryUi inventory;
  ItemDialogUi ui;

  Dialog() {
    inventory.install(*s.wsc);
    ui.install(*s.wsc, &inventory);
  }
  void emit(hooks::Event event, hooks::Args args) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(event, m, args);
  }
  void ram(int address, int value) { s.wsc->ram[address] = static_cast<std::uint8_t>(value); }
  // Clears the recorder first, so that it holds exactly one picture. The caller creates it
  // beforehand, because the picture reaches it without being given it.
  ScreenDraws& draw(ScreenDraws& draws) {
    draws.clear();
    ui.picture(*s.wsc, emu::kColorPlain, false);
    return draws;
  }
};

TEST(ItemDialogUi, CrystalChooserShowsItsIconsOverTheListSnapshot) {
  Dialog d;
  d.emit(hooks::Event::inventory_tab, {1, 0, 0});
  d.ram(0xD842, 9);
  // Called for its effect: cursor 9 scrolls the list to top 2. Row 8 is still visible with that
  // top, so the next change of cursor doesn't scroll it back.
  d.inventory.view(*d.s.wsc);
  d.ram(0xD842, 8);  // the crystals row, with the list scrolled to its end
  d.ram(0xD0AB, 0x32);
  d.ram(0xD840, 1);
  // The tab closes before the chooser opens, so the list behind it has to come from the snapshot,
  // with top and cursor as they were.
  d.emit(hooks::Event::inventory_tab, {0, 0, 0});
  d.emit(hooks::Event::item_selector, {5, 0, 0});
  ASSERT_TRUE(d.ui.active());
  EXPECT_EQ(d.ui.snapshot.top, 2);
  EXPECT_EQ(d.ui.snapshot.cursor, 8);

  Session::of(*d.s.wsc).machine_hooks.read_watch = [](std::uint16_t segment, std::uint16_t offset) {
    // Item descriptions are read through the same segment: only the icon words count.
    if (segment == 0x9000 && offset >= 0x3F46 && offset < 0x3F66) icon_reads().push_back(offset);
  };
  icon_reads().clear();
  ScreenDraws draws;
  d.draw(draws);
  // Switched off before view is called, so that only the reads made by the picture are compared.
  Session::of(*d.s.wsc).machine_hooks.read_watch = nullptr;

  const ItemDialogUi::View v = d.ui.view(*d.s.wsc);
  EXPECT_EQ(v.crystals, 3);
  EXPECT_EQ(v.crystal_y, 71);
  EXPECT_TRUE(draws.has(test::kWindowDraw, 88, 71));
  // Icons 0, 1 and 3 at grid places 0, 1 and 2: four words each, read in order.
  std::vector<std::uint16_t> expected;
  // Eight bytes per icon: icon 3 starts at 0x3F46 + 24 = 0x3F5E. Icon 2 must not be read at all.
  for (const int icon : {0, 1, 3}) {
    for (int b = 0; b < 8; ++b)
      expected.push_back(static_cast<std::uint16_t>(0x3F46 + 8 * icon + b));
  }
  EXPECT_EQ(icon_reads(), expected);
  // Two columns 32 pixels apart and rows 24 apart; the third crystal begins the second row.
  for (const auto& at : {std::array<int, 2>{110, 79}, {142, 79}, {110, 103}}) {
    EXPECT_TRUE(draws.has(test::kTileDraw, at[0], at[1])) << at[0] << "," << at[1];
  }
  EXPECT_FALSE(draws.has(test::kTileDraw, 142, 103)) << "no fourth crystal";
  // The list has no cursor of its own: the hand on crystal 1 is the only pointer.
  EXPECT_EQ(draws.pointers(), (Pointers{{124, 79, 16}}));
}

TEST(ItemDialogUi, TargetScreenShowsItsMessageUntilTheScopeCloses) {
  Dialog d;
  // The members' records are 31 bytes apart from 0xD000; this clears the first byte of each of the
  // four.
  for (int m = 0; m < 4; ++m) d.ram(0xD000 + 31 * m, 0);
  d.ram(0xD844, 7);  // clamped to member 3
  d.emit(hooks::Event::item_selector, {1, 0, 0});
  EXPECT_EQ(d.ui.origin, ItemDialogUi::kFromInventory);
  ScreenDraws draws;
  d.draw(draws);
  // One window per member, 25 pixels apart from y 16, so member 3 is at 16 + 75 = 91.
  for (const int y : {16, 41, 66, 91}) EXPECT_TRUE(draws.has(test::kWindowDraw, 0, y)) << y;
  EXPECT_EQ(draws.pointers(), (Pointers{{4, 91 + 4, 16}})) << "the hand on the clamped target";
  EXPECT_TRUE(draws.has(test::kWindowDraw, 0, 116));

  d.emit(hooks::Event::item_message, {1, 0, 0});
  d.draw(draws);
  const auto message = draws.text_at(5, 120);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, key_text(*d.s.wsc, 22));

  // Closing the selector also drops the message, without a message event of its own.
  d.emit(hooks::Event::item_selector, {0, 0, 0});
  EXPECT_EQ(d.ui.kind, 0);
  EXPECT_EQ(d.ui.message, 0);
  EXPECT_FALSE(d.ui.active());
  d.draw(draws);
  EXPECT_TRUE(draws.draws.empty());
}

TEST(ItemDialogUi, StatMessageWithoutADialogShowsThreeRowsAndItsAmount) {
  Dialog d;
  TextTable& table = Session::of(*d.s.wsc).text_table;
  // Every key starts without an offset; then keys 164 and 162 get offsets 2 and 4 into the small
  // blob. The host strings are stored by those same offsets, so the two messages have known
  // templates.
  table.key_offsets.assign(kTextKeys.size(), -1);
  table.blob.assign(8, 0xFF);
  table.key_offsets[164] = 2;
  table.key_offsets[162] = 4;
  table.host_strings[2] = U"HP+{amount}";
  table.host_strings[4] = U"STR+{amount}";
  d.ram(0xD852, 0);
  d.ram(0xD842, 5);

  d.emit(hooks::Event::item_message, {3, 164, 7});
  EXPECT_FALSE(d.ui.active()) << "no origin: nothing to show it over";
  // The message sent earlier was kept: opening the tab gives it a screen to lie over, and it
  // becomes active without being sent again.
  d.emit(hooks::Event::inventory_tab, {1, 0, 0});
  ASSERT_TRUE(d.ui.active());
  struct Case {
    int key, amount;
    std::u32string text;
  };
  // The amount is capped according to the key: 1234 becomes 999 for key 164 but 99 for key 162.
  const Case cases[] = {{164, 7, U"HP+7"}, {164, 1234, U"HP+999"}, {162, 1234, U"STR+99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    d.emit(hooks::Event::item_message, {3, c.key, c.amount});
    const ItemDialogUi::View v = d.ui.view(*d.s.wsc);
    EXPECT_EQ(v.message_text, c.text);
    EXPECT_EQ(v.row_count, 3);
    // Three rows are shown around the cursor, so top is 5 - 1 = 4 and the pointer is on the second
    // visible row, at y 39.
    EXPECT_EQ(v.top, 4) << "the cursor row in the middle";
    ScreenDraws draws;
    d.draw(draws);
    EXPECT_TRUE(draws.has(test::kWindowDraw, 0, 60));
    const auto message = draws.text_at(5, 70);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->text, c.text);
    EXPECT_EQ(draws.pointers(), (Pointers{{6, 26 + 12 + 1, 8}}));
  }
  // Message 0 ends the display although the tab under it is still open.
  d.emit(hooks::Event::item_message, {0, 0, 0});
  EXPECT_FALSE(d.ui.active());
}

TEST(ItemDialogUi, RefillListScrollsSevenRowsAndMarksTheItem) {
  Dialog d;
  d.ram(0xD852, 0);
  d.ram(0xD840, 2);
  d.ram(0xD842, 7);
  d.emit(hooks::Event::item_selector, {2, 0, 0});
  const ItemDialogUi::View v = d.ui.view(*d.s.wsc);
  EXPECT_EQ(v.row_count, 7);
  // Seven rows fit, so cursor 7 gives top 7 - 6 = 1. The marked item 2 is then on visible row 1
  // and the cursor on visible row 6, the last one.
  EXPECT_EQ(v.top, 1);
  EXPECT_EQ(v.marked, 2);
  ScreenDraws draws;
  d.draw(draws);
  std::vector<std::array<int, 2>> markers;
  for (const auto& m : draws.of(test::kMarkerDraw)) markers.push_back({m.x, m.y});
  EXPECT_EQ(markers, (std::vector<std::array<int, 2>>{{100, 20}})) << "above only";
  EXPECT_EQ(draws.pointers(), (Pointers{{6, 26 + 12 * 1 + 1, 8}, {6, 26 + 12 * 6 + 1, 8}}));
  const auto hint = draws.text_at(5, 118);
  ASSERT_TRUE(hint.has_value());
  // The button tokens are drawn as icons: the record keeps their names without the braces.
  std::u32string expected = host_text(*d.s.wsc, "ui_item_refill_hint", U"");
  std::erase_if(expected, [](char32_t c) { return c == U'{' || c == U'}'; });
  EXPECT_EQ(hint->text, expected);

  d.ram(0xD842, 0);
  // This view scrolls the list back to the top, which is the starting point for the next check.
  EXPECT_EQ(d.ui.view(*d.s.wsc).top, 0);
  d.ram(0xD842, 3);
  EXPECT_EQ(d.ui.view(*d.s.wsc).top, 0) << "scrolling keeps the top while the cursor shows";
}

TEST(ItemDialogUi, GearScreenListsReadTheMembersSlotsOrTheBag) {
  struct Case {
    const char* what;
    int kind, message, side, bag_kind, from_bag;
    int tab, count, cursor, marked, first_id;
    bool key_items;
  };
  // Member 1's slots hold items 40-47, the bag items 20-27, the key items 10-18; the first
  // list's cursor is 4, the second's 5, the item being used is at index 3.
  const Case cases[] = {
      {"message over the member's slots", 0, 2, 0, 0, 0, 0, 8, 4, -1, 43, false},
      {"message over the key items", 0, 2, 1, 1, 0, 1, 9, 5, -1, 14, true},
      {"message over the bag", 0, 2, 1, 0, 0, 1, 8, 5, -1, 24, false},
      {"refill from the bag", 2, 0, 1, 0, 1, 1, 8, 5, 3, 20, false},
      {"refill from the member", 2, 0, 0, 0, 0, 1, 8, 5, -1, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog d;
    for (int i = 0; i < 8; ++i) {
      // Member 1's record starts at 0xD000 + 31 and its slots at byte 15 of it, two bytes each
      // with the id first.
      d.ram(0xD000 + 31 + 15 + 2 * i, 40 + i);
      d.ram(0xD07C + 2 * i, 20 + i);
    }
    // The key items follow the bag directly: eight pairs from 0xD07C end at 0xD08C.
    for (int i = 0; i < 9; ++i) d.ram(0xD08C + 2 * i, 10 + i);
    // Selects member 1, the only one whose slots are filled here.
    d.ram(0xD853, 1);
    d.ram(0xD842, 4);
    d.ram(0xD843, 5);
    d.ram(0xD840, 3);
    d.ram(0xD852, c.side);
    d.ram(0xD855, c.bag_kind);
    d.ram(0xD854, c.from_bag);
    // The party menu event comes first, so that the dialog or message after it is shown over the
    // gear screen. Each case then sends just one of the two.
    d.emit(hooks::Event::party_menu, {3, 0, 0});
    if (c.kind != 0) d.emit(hooks::Event::item_selector, {c.kind, 1, 0});
    if (c.message != 0) d.emit(hooks::Event::item_message, {c.message, 0, 0});
    ASSERT_TRUE(d.ui.active());
    const ItemDialogUi::View v = d.ui.view(*d.s.wsc);
    EXPECT_TRUE(v.gear);
    EXPECT_EQ(v.tab, c.tab);
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(v.cursor, c.cursor);
    EXPECT_EQ(v.marked, c.marked);
    EXPECT_EQ(v.key_items, c.key_items);
    EXPECT_EQ(v.rows[0].id, c.first_id);
    ScreenDraws draws;
    d.draw(draws);
    const std::u32string gear = host_text(*d.s.wsc, "ui_party_gear", U"");
    const auto label = draws.text(gear);
    ASSERT_TRUE(label.has_value());
    // Centred in a width of 112 pixels.
    EXPECT_EQ(label->x, (112 - Chrome::text_width(gear)) / 2);
    EXPECT_EQ(label->y, 7);
  }
}

TEST(ItemDialogUi, TravelFloorArrowsShowWhereTheFloorCanMove) {
  struct Case {
    int floor, top_floor;
    bool up, down;
  };
  // Up shows while the floor is below the top floor, and down while it is above 1: floor 2 of 5
  // has both arrows, floor 1 of 1 has neither.
  const Case cases[] = {
      {1, 1, false, false}, {2, 5, true, true}, {5, 5, false, true}, {1, 3, true, false}};
  for (const Case& c : cases) {
    // Puts both numbers in the trace, so floor 2 of 5 reads 25.
    SCOPED_TRACE(c.floor * 10 + c.top_floor);
    Dialog d;
    d.ram(0xD84B, c.floor);
    d.ram(0xD0DA, c.top_floor);
    d.emit(hooks::Event::item_selector, {3, 0, 0});
    ScreenDraws draws;
    d.draw(draws);
    EXPECT_EQ(draws.has(test::kTileDraw, 6, 85), c.up);
    EXPECT_EQ(draws.has(test::kTileDraw, 6, 97), c.down);
    const std::string floor = std::to_string(c.floor);
    const auto label = draws.text(host_text(*d.s.wsc, "ui_item_floor", test::u32(floor)));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->x, 17);
    EXPECT_EQ(label->y, 93);
  }
}

TEST(ItemDialogUi, NewGenerationEndsEveryDialog) {
  Dialog d;
  d.emit(hooks::Event::party_menu, {5, 0, 0});
  d.emit(hooks::Event::item_message, {2, 0, 0});
  EXPECT_EQ(d.ui.origin, ItemDialogUi::kFromGear);
  EXPECT_TRUE(d.ui.active());
  d.emit(hooks::Event::party_menu, {0, 0, 0});
  EXPECT_TRUE(d.ui.active()) << "state 0 changes nothing";
  // A selector event with 2 as its second argument moves the origin away from the gear screen and
  // clears the message that was still showing.
  d.emit(hooks::Event::item_selector, {4, 2, 0});
  EXPECT_EQ(d.ui.origin, ItemDialogUi::kFromElsewhere);
  EXPECT_EQ(d.ui.message, 0);
  Session::of(*d.s.wsc).new_generation();
  // The dialogs end in this frame call, once it finds the generation changed; the origin is
  // cleared too, so a later message has no old screen to lie over.
  d.ui.frame(*d.s.wsc);
  EXPECT_FALSE(d.ui.active());
  EXPECT_EQ(d.ui.origin, 0);
}

}  // namespace
}  // namespace tamrok::game
