// The host field menu: the party-menu event's state machine (nesting, the picked item's screen,
// what a change of screen forgets), the top level's category list under the shell's answers,
// the play time, the formation's marks, a split member's two tabs, the key-item list's scroll
// and the member marks.

#include "game/ui/party_screen/party_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "../inventory/screen_draws.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using Pointers = std::vector<std::array<int, 3>>;

constexpr int kHand = 16;
constexpr int kArrow = 8;

struct Menu {
  ChromeScene s;
  PartyUi ui;

  Menu() {
    for (int m = 0; m < 4; ++m) s.wsc->ram[0xD000 + 31 * m] = 0xFF;
    ui.install(*s.wsc);
  }
  void emit(int a, int b) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(hooks::Event::party_menu, m, {a, b, 0});
  }
  void member(int m, std::uint8_t kind) {
    const int at = 0xD000 + 31 * m;
    s.wsc->ram[at] = 0;
    s.wsc->ram[at + 1] = 0x00;
    s.wsc->ram[at + 2] = 0xFF;
    s.wsc->ram[at + 10] = kind;
    for (int k = 0; k < 4; ++k) s.wsc->ram[at + 11 + k] = static_cast<std::uint8_t>(10 * m + k);
    for (int slot = 0; slot < 8; ++slot) {
      s.wsc->ram[at + 15 + 2 * slot] = 0xFF;
      s.wsc->ram[at + 16 + 2 * slot] = 0xFF;
    }
  }
  std::u32string text(const char* key) { return host_text(*s.wsc, key, U""); }
  // Draws the picture while a ScreenDraws of the caller watches.
  void draw() { ui.picture(*s.wsc, emu::kColorPlain, false); }
};

TEST(PartyUi, EventNestsAndKeepsThePickedItemsScreen) {
  constexpr int kShow = 0, kEnter = 1, kLeave = -1, kSuspend = 2;
  struct Step {
    int a, b;
    int state;
    bool line_kept;  // the detail line and the saved first rows survive this step
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"3 shows 9, then back to 3",
       {{3, kShow, 3, false}, {9, kShow, 9, true}, {3, kShow, 3, true}}},
      {"leaving into 9 from 3",
       {{9, kShow, 9, false}, {0, kEnter, 9, true}, {3, kShow, 3, true}, {0, kLeave, 9, true}}},
      {"3 to 5 forgets", {{3, kShow, 3, false}, {5, kShow, 5, false}}},
      {"9 to 2 forgets", {{3, kShow, 3, false}, {9, kShow, 9, true}, {2, kShow, 2, false}}},
      {"leave on an empty stack", {{4, kShow, 4, false}, {0, kLeave, 0, false}}},
      {"suspend and enter nest",
       {{2, kShow, 2, false},
        {0, kSuspend, 0, true},
        {0, kEnter, 0, true},
        {7, kShow, 7, false},
        {0, kLeave, 2, false}}},
      {"out of range", {{40, kShow, 10, false}, {-5, kShow, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu;
    menu.member(0, 0x03);
    for (const Step& st : c.steps) {
      SCOPED_TRACE(testing::Message() << "a " << st.a << " b " << st.b);
      menu.ui.saved_first = {1, 2};
      menu.ui.line.update(5, 1, U"x", U"y", 212);
      menu.emit(st.a, st.b);
      EXPECT_EQ(menu.ui.state, st.state);
      if (st.line_kept) {
        EXPECT_EQ(menu.ui.saved_first, (std::array<int, 2>{1, 2}));
        EXPECT_TRUE(menu.ui.line.valid());
      } else if (st.b == kShow || st.b == kLeave) {
        EXPECT_EQ(menu.ui.saved_first, (std::array<int, 2>{0, 0}));
        EXPECT_FALSE(menu.ui.line.valid());
      }
    }
  }
}

TEST(PartyUi, NewGenerationClosesTheMenu) {
  Menu menu;
  menu.emit(2, 0);
  menu.emit(0, 1);
  Session::of(*menu.s.wsc).generation += 1;
  menu.ui.frame(*menu.s.wsc);
  EXPECT_EQ(menu.ui.state, 0);
  EXPECT_TRUE(menu.ui.stack.empty());
}

TEST(PartyUi, CategoryListFollowsTheShellsAnswers) {
  struct Case {
    int answer;
    bool config;
    std::vector<const char*> entries;
    int spacing;
  };
  const Case cases[] = {
      {5,
       true,
       {"ui_party_items", "ui_party_status", "ui_party_equip", "ui_party_order",
        "ui_party_bestiary", "ui_party_config", "ui_party_options", "ui_party_save",
        "ui_party_load"},
       10},
      {-1,
       true,
       {"ui_party_items", "ui_party_status", "ui_party_equip", "ui_party_order",
        "ui_party_bestiary", "ui_party_config", "ui_party_save"},
       12},
      {1,
       true,
       {"ui_party_items", "ui_party_status", "ui_party_equip", "ui_party_order",
        "ui_party_bestiary", "ui_party_config", "ui_party_options", "ui_party_save"},
       11},
      {1,
       false,
       {"ui_party_items", "ui_party_status", "ui_party_equip", "ui_party_order",
        "ui_party_bestiary", "ui_party_options", "ui_party_save"},
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Menu menu;
    auto& registry = Session::of(*menu.s.wsc).registry;
    auto filter = registry.subscribe(hooks::Value::party_menu_extra_entries,
                                     [&](Machine&, int, const hooks::Args&) { return c.answer; });
    auto veto = registry.subscribe(hooks::VB::party_menu_extra_category,
                                   [&](Machine&, bool, const hooks::Args&) { return c.config; });
    menu.s.wsc->ram[0xD841] = 40;  // beyond the list: the hand stays on the last entry
    menu.emit(1, 0);
    ScreenDraws draws;
    menu.draw();
    for (std::size_t n = 0; n < c.entries.size(); ++n) {
      SCOPED_TRACE(c.entries[n]);
      EXPECT_TRUE(draws.has(test::kTextDraw, 171, 22 + c.spacing * static_cast<int>(n)));
      EXPECT_TRUE(draws.text(menu.text(c.entries[n])).has_value());
    }
    EXPECT_FALSE(
        draws.has(test::kTextDraw, 171, 22 + c.spacing * static_cast<int>(c.entries.size())));
    const int last = static_cast<int>(c.entries.size()) - 1;
    EXPECT_EQ(draws.pointers(), (Pointers{{155, 24 + c.spacing * last, kHand}}));
  }
}

TEST(PartyUi, PlayTimeAndFloors) {
  struct Case {
    std::uint32_t frames;
    const char32_t* shown;
  };
  const Case cases[] = {{27'000'000, U" 99:59"},
                        {4'500, U" 0:01"},
                        {4'499, U" 0:00"},
                        {0xFFFFFFFF, U" 99:59"},
                        {4'500 * 61, U" 1:01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Menu menu;
    for (int i = 0; i < 4; ++i) {
      menu.s.wsc->ram[0xD0DF + i] = static_cast<std::uint8_t>(c.frames >> (8 * i));
    }
    menu.s.wsc->ram[0xD0DB] = 7;
    menu.s.wsc->ram[0xD0DA] = 12;
    menu.emit(1, 0);
    ScreenDraws draws;
    menu.draw();
    const auto time = draws.text(menu.text("ui_party_time") + c.shown);
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->x + Chrome::text_width(time->text), 218);
    EXPECT_EQ(time->y, 5);
    EXPECT_EQ(draws.text_at(5, 120)->text, host_text(*menu.s.wsc, "ui_party_current_floor", U"7F"));
    EXPECT_EQ(draws.text_at(5, 132)->text,
              host_text(*menu.s.wsc, "ui_party_highest_floor", U"12F"));
  }
}

TEST(PartyUi, FormationMarksCursorAndSource) {
  // Rows at y 16, 41, 66, 91: the hand at the row's top + 4 for a sprite without ink, the
  // selection cursor of a picked row one row below the row's top + 3 centred on 7 rows.
  struct Case {
    const char* what;
    int state, cursor, source;
    Pointers pointers;
  };
  const Case cases[] = {
      {"choosing, cursor byte 7", 7, 7, 0, {{6, 94, kArrow}}},
      {"placing from row 0 onto row 3", 8, 7, 0, {{6, 19, kArrow}, {4, 95, kHand}}},
      {"swap done, source byte 9 on the cursor row", 10, 3, 9, {{4, 95, kHand}}},
      {"placing from row 3 onto row 1", 8, 1, 5, {{4, 45, kHand}, {6, 94, kArrow}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu;
    for (int m = 0; m < 4; ++m) menu.member(m, 0x03);
    menu.s.wsc->ram[0xD842] = static_cast<std::uint8_t>(c.cursor);
    menu.s.wsc->ram[0xD840] = static_cast<std::uint8_t>(c.source);
    menu.emit(c.state, 0);
    ScreenDraws draws;
    menu.draw();
    EXPECT_EQ(draws.pointers(), c.pointers);
    // The stat pane shows the cursor's member (row 3 for a cursor byte beyond it).
    const int shown = std::min(c.cursor, 3);
    const auto str = draws.text_at(169, 38);
    ASSERT_TRUE(str.has_value());
    bool value_seen = false;
    for (const auto& d : draws.of(test::kTextDraw)) {
      if (d.y == 38 && d.text == test::u32(std::to_string(10 * shown)) &&
          d.x + Chrome::text_width(d.text) == 219) {
        value_seen = true;
      }
    }
    EXPECT_TRUE(value_seen);
  }
}

TEST(PartyUi, SplitMemberShowsAbilitiesOrGearUnderTwoTabs) {
  struct Case {
    int cursor;
    bool abilities;
    int start;
    int tab_label_y;
  };
  for (const Case& c : {Case{2, true, 0, 36}, Case{5, false, 4, 36}}) {
    SCOPED_TRACE(c.cursor);
    Menu menu;
    menu.member(0, 0x23);
    menu.member(1, 0x03);
    const int at = 0xD000 + 15;
    for (int slot = 0; slot < 8; ++slot) {
      menu.s.wsc->ram[at + 2 * slot] = static_cast<std::uint8_t>(slot + 1);
      menu.s.wsc->ram[at + 2 * slot + 1] = 3;
    }
    menu.s.wsc->ram[0xD842] = static_cast<std::uint8_t>(c.cursor);
    menu.emit(3, 0);
    const PartyUi::View v = menu.ui.view(*menu.s.wsc);
    EXPECT_TRUE(v.split);
    EXPECT_EQ(v.abilities, c.abilities);
    EXPECT_EQ(v.start, c.start);
    EXPECT_EQ(v.count, 4);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(v.rows[static_cast<std::size_t>(j)].id, c.start + j + 1);
    EXPECT_EQ(v.selected.id, c.cursor + 1);

    ScreenDraws draws;
    menu.draw();
    const auto gear = draws.text(menu.text("ui_party_gear"));
    const auto abilities = draws.text(menu.text("ui_party_abilities"));
    ASSERT_TRUE(gear && abilities);
    EXPECT_EQ(gear->y, c.tab_label_y);  // only inside the tab: the heading stays empty
    EXPECT_EQ(abilities->y, c.tab_label_y);
    // The list cursor on row cursor − start, lines from y 29 + 26 every 11.
    const Pointers p = draws.pointers();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], (std::array<int, 3>{64, 55 + 11 * (c.cursor - c.start) + 1, kArrow}));
  }
}

TEST(PartyUi, KeyItemListScrollsAndMarks) {
  Menu menu;
  menu.member(0, 0x03);
  menu.s.wsc->ram[0xD852] = 1;
  menu.s.wsc->ram[0xD855] = 1;
  menu.s.wsc->ram[0xD843] = 8;
  menu.emit(5, 0);
  EXPECT_EQ(menu.ui.saved_first[1], 0);
  const PartyUi::View v = menu.ui.view(*menu.s.wsc);
  EXPECT_TRUE(v.inventory && v.key_items);
  EXPECT_EQ(v.row, 8);
  EXPECT_EQ(v.first, 3);
  EXPECT_EQ(menu.ui.saved_first[1], 3);
  // Moving up to row 4 keeps the list; row 2 scrolls back to it.
  menu.s.wsc->ram[0xD843] = 4;
  EXPECT_EQ(menu.ui.view(*menu.s.wsc).first, 3);
  menu.s.wsc->ram[0xD843] = 2;
  EXPECT_EQ(menu.ui.view(*menu.s.wsc).first, 2);
  menu.s.wsc->ram[0xD843] = 8;
  ScreenDraws draws;
  menu.draw();
  std::vector<std::array<int, 2>> marks;
  for (const auto& d : draws.of(test::kMarkerDraw)) marks.push_back({d.x, d.y});
  // A single member: no member marks; the list's first row 3 of 9 rows: only the mark above
  // the first line (y 25 + 26).
  EXPECT_EQ(marks, (std::vector<std::array<int, 2>>{{212, 51 - 6}}));
}

TEST(PartyUi, MemberMarksNeedTwoMembers) {
  for (int members : {1, 2}) {
    SCOPED_TRACE(members);
    Menu menu;
    for (int m = 0; m < members; ++m) menu.member(m, 0x03);
    menu.emit(2, 0);
    ScreenDraws draws;
    menu.draw();
    EXPECT_EQ(draws.has(test::kMarkerDraw, 26, 28), members == 2);
    EXPECT_EQ(draws.has(test::kMarkerDraw, 26, 119), members == 2);
    // The member view's row is current: the hand, no list cursor.
    EXPECT_EQ(draws.pointers().size(), 1u);
  }
}

TEST(PartyUi, TransferDestinationShowsTheHandAndTheSource) {
  Menu menu;
  menu.member(0, 0x03);
  menu.member(1, 0x03);
  const int at = 0xD000 + 15;
  menu.s.wsc->ram[at] = 5;  // slot 0 holds an item, the rest are empty
  menu.s.wsc->ram[at + 1] = 2;
  menu.s.wsc->ram[0xD840] = 0;  // picked from row 0
  menu.s.wsc->ram[0xD852] = 0;
  menu.s.wsc->ram[0xD854] = 0;  // of this very list
  menu.s.wsc->ram[0xD842] = 3;
  menu.emit(6, 0);
  ScreenDraws draws;
  menu.draw();
  // Hand on row 3, the source's cursor on row 0; no member marks while the hand is out.
  EXPECT_EQ(draws.pointers(), (Pointers{{64, 32 + 33 + 2, kHand}, {64, 32 + 1, kArrow}}));
  EXPECT_FALSE(draws.has(test::kMarkerDraw, 26, 28));
}

}  // namespace
}  // namespace tamrok::game
