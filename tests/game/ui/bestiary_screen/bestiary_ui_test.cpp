// The host bestiary: the progress-menu event's states, its answers to the game (the history's
// veto, the history list's keys), the history view's ring, numbers and scroll, and the catalogue's
// page marks, unseen forms and grid layout.

#include "game/ui/bestiary_screen/bestiary_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "../inventory/screen_draws.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;

// Runs the host bestiary on a made-up cartridge and RAM and checks its state, its answers to the
// game and its drawing. Book ties these together: events set the page, RAM bytes choose the
// selection, view, catalog_view and grid_layout report what would be shown, and draw is watched
// through a ScreenDraws, which has to exist before draw is called. The list's scroll top is kept
// between calls, so the order of selections matters.
constexpr int kB = 0x08, kUp = 0x10, kDown = 0x40, kA = 0x04;
constexpr int kHistory = 0xC000;  // member 0's history record in RAM

// Every form's record: no abilities, HP `hp`, statistics `stat`.
std::vector<std::uint8_t> bestiary_cartridge(int hp, int stat) {
  test::CartridgeImage rom(0x100000);
  rom.put16(0x4B92D, kHistory);
  // There are 150 forms, each with a 16-bit pointer in the table and a record every 16 bytes; the
  // last record starts at 0xE950, so the pointers do not overflow. HP is stored low byte first at
  // offset 3, the four statistics at offsets 5 to 8.
  for (std::uint32_t t = 0; t < 150; ++t) {
    const auto record = static_cast<std::uint16_t>(0xE000 + 16 * t);
    rom.put16(0x6D1FB + 2 * t, record);
    const auto s = static_cast<std::uint8_t>(stat);
    rom.put(0x60000 + record, {0, 0, 0, static_cast<std::uint8_t>(hp),
                               static_cast<std::uint8_t>(hp >> 8), s, s, s, s, 0, 0});
  }
  return rom.bytes();
}

struct Book {
  ChromeScene s;
  BestiaryUi ui;

  explicit Book(int hp = 50, int stat = 20, bool english = false)
      : s(bestiary_cartridge(hp, stat)) {
    Session::of(*s.wsc).text_table.translated = english ? 1 : 0;
    // 0xFF in a member's byte 10 means no history, and 0xFF in each of the 100 ring slots means
    // empty, so a test begins with nothing recorded.
    for (int m = 0; m < 4; ++m) s.wsc->ram[0xD000 + 31 * m + 10] = 0xFF;
    for (int i = 0; i < 100; ++i) s.wsc->ram[kHistory + 4 + i] = 0xFF;
    ui.install(*s.wsc);
  }
  void emit(int a, int b = 0) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(hooks::Event::progress_menu, m, {a, b, 0});
  }
  int keys(int k) {
    Machine m = Machine::of(*s.wsc);
    return Session::of(*s.wsc).registry.filter(hooks::Value::bestiary_keys, m, k, {});
  }
  bool may_open(bool proposed) {
    Machine m = Machine::of(*s.wsc);
    return Session::of(*s.wsc).registry.should(hooks::VB::monster_history, m, proposed, {});
  }
  // `n` entries, forms 1, 2, ..., after the ring head 10; `total` generations.
  void history(int n, int total) {
    s.wsc->ram[kHistory] = static_cast<std::uint8_t>(total);
    s.wsc->ram[kHistory + 1] = static_cast<std::uint8_t>(total >> 8);
    s.wsc->ram[kHistory + 2] = 10;
    s.wsc->ram[kHistory + 3] = 0;
    for (int i = 0; i < n; ++i) {
      // The first entry goes in slot 11, right after the head, and slots wrap at 100, so entry 89
      // would go to slot 0.
      s.wsc->ram[kHistory + 4 + (11 + i) % 100] = static_cast<std::uint8_t>(1 + i);
    }
  }
  void select(int first, int cursor) {
    s.wsc->ram[0xD853] = static_cast<std::uint8_t>(first);
    s.wsc->ram[0xD854] = static_cast<std::uint8_t>(first >> 8);
    s.wsc->ram[0xD847] = static_cast<std::uint8_t>(cursor);
  }
  void draw() { ui.picture(*s.wsc, emu::kColorPlain, false); }
};

TEST(BestiaryUi, EventSetsTheStateAndOnlyTheListKeepsItsTop) {
  Book b;
  b.emit(9, 1);
  // The state is held within 0 to 6, so 9 gives 6 and -3 gives 0.
  EXPECT_EQ(b.ui.state, 6);
  b.emit(-3, -1);
  EXPECT_EQ(b.ui.state, 0);
  b.ui.top = 5;
  b.emit(2);
  EXPECT_EQ(b.ui.top, 5);
  b.emit(1);
  EXPECT_EQ(b.ui.top, 0);
  b.ui.top = 5;
  // A new generation makes the next frame close the screen and forget the scroll; top was set to 5
  // so that the reset shows.
  Session::of(*b.s.wsc).generation += 1;
  b.ui.frame(*b.s.wsc);
  EXPECT_EQ(b.ui.state, 0);
  EXPECT_EQ(b.ui.top, 0);
}

TEST(BestiaryUi, HistoryOpensOnlyForAMemberWithOne) {
  struct Case {
    std::array<std::uint8_t, 4> kinds;
    bool allowed;
  };
  // One member with bit 0x40 set is enough, but 0xFF counts as no history although it has that
  // bit. The answer is the same whatever the game proposed.
  const Case cases[] = {{{0xFF, 0x40, 0x00, 0x00}, true},
                        {{0xFF, 0xFF, 0xFF, 0xFF}, false},
                        {{0x3F, 0xBF, 0x00, 0x00}, false},
                        {{0x00, 0x00, 0x00, 0x43}, true}};
  for (const Case& c : cases) {
    Book b;
    for (int m = 0; m < 4; ++m)
      b.s.wsc->ram[0xD000 + 31 * m + 10] = c.kinds[static_cast<std::size_t>(m)];
    EXPECT_EQ(b.may_open(true), c.allowed);
    EXPECT_EQ(b.may_open(false), c.allowed);
  }
}

TEST(BestiaryUi, EmptyRingShowsNothingAndStopsDown) {
  Book b;
  b.history(0, 0);
  b.emit(2);
  const BestiaryUi::View v = b.ui.view(*b.s.wsc);
  EXPECT_EQ(v.count, 0);
  for (const auto& row : v.rows) EXPECT_EQ(row.number, -1);
  ScreenDraws draws;
  b.draw();
  EXPECT_TRUE(draws.pointers().empty());
  EXPECT_FALSE(draws.has(test::kTileDraw, 212, 42));
  EXPECT_FALSE(draws.has(test::kTileDraw, 212, 134));
  EXPECT_EQ(b.keys(kDown | kA | 0x100), kA | 0x100);
  EXPECT_EQ(b.keys(kDown | kUp), kDown | kUp) << "up with down is the game's";
  b.emit(1);
  EXPECT_EQ(b.keys(kDown), kDown) << "only the list is stopped";
}

TEST(BestiaryUi, HistoryNumbersCountDownFromTheTotal) {
  struct Case {
    int entries, total;
    std::vector<int> numbers;  // rows 0-6; -1 empty
  };
  // Numbers go down by one per row and are capped at 9999. With a total of 1 the rows read 1, 0
  // and then fall below zero, which shows as 9999; with 30000 even the seventh row, 29994, is over
  // the cap.
  const Case cases[] = {{3, 3, {3, 2, 1, -1, -1, -1, -1}},
                        {3, 1, {1, 0, 9999, -1, -1, -1, -1}},
                        {7, 30000, {9999, 9999, 9999, 9999, 9999, 9999, 9999}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Book b;
    b.history(c.entries, c.total);
    b.emit(1);
    const BestiaryUi::View v = b.ui.view(*b.s.wsc);
    EXPECT_EQ(v.count, c.entries);
    std::vector<int> numbers;
    for (const auto& row : v.rows) numbers.push_back(row.number);
    EXPECT_EQ(numbers, c.numbers);
    Machine m = Machine::of(*b.s.wsc);
    EXPECT_EQ(v.rows[0].name, type_name(m, 1)) << "the entry after the head comes first";
    EXPECT_EQ(v.selected, -1);
  }
}

TEST(BestiaryUi, ListScrollsWithTheSelection) {
  Book b;
  b.history(20, 20);
  b.emit(2);
  struct Step {
    int first, cursor;
    int top;
    bool more_above, more_below;
  };
  // Seven rows fit, and top moves only as far as needed: entry 10 needs top 10 - 6 = 4, entry 5 is
  // already in view, 3 and 0 pull the top up, and 19 gives 13, the end of the 20 entries. Each
  // step starts from the top the one before left.
  const Step steps[] = {{0, 10, 4, true, true},
                        {0, 5, 4, true, true},
                        {0, 3, 3, true, true},
                        {0, 0, 0, false, true},
                        {13, 6, 13, true, false}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.first + st.cursor);
    b.select(st.first, st.cursor);
    ScreenDraws draws;
    b.draw();
    EXPECT_EQ(b.ui.top, st.top);
    EXPECT_EQ(draws.has(test::kTileDraw, 212, 42), st.more_above);
    EXPECT_EQ(draws.has(test::kTileDraw, 212, 134), st.more_below);
    EXPECT_EQ(draws.pointers(),
              (std::vector<std::array<int, 3>>{{6, 46 + 12 * (st.first + st.cursor - st.top), 8}}));
  }
  // Down passes until the last entry is selected.
  b.select(0, 18);
  EXPECT_EQ(b.keys(kDown), kDown);
  b.select(0, 19);
  // With B held as well, down is let through even on the last entry.
  EXPECT_EQ(b.keys(kDown | kB), kDown | kB);
  EXPECT_EQ(b.keys(kDown), 0);
  // However far the game's rows go, the top stays within the ring.
  b.select(300, 0);
  // Called for its effect on top alone. The bound is the ring of 100 less 7 rows, 93, not the 20
  // entries in it.
  b.ui.view(*b.s.wsc);
  EXPECT_EQ(b.ui.top, 93);
}

std::vector<std::array<int, 2>> marks(const ScreenDraws& draws) {
  std::vector<std::array<int, 2>> out;
  for (const auto& d : draws.of(test::kMarkerDraw)) out.push_back({d.x, d.y});
  return out;
}

TEST(BestiaryUi, CataloguePageMarks) {
  using Marks = std::vector<std::array<int, 2>>;
  // A mark at y 19 means pages above, one at 135 pages below. Page 9 is treated as the last, 4,
  // and its label reads 5/5.
  const std::pair<int, Marks> cases[] = {
      {0, {{212, 135}}}, {2, {{212, 19}, {212, 135}}}, {4, {{212, 19}}}, {9, {{212, 19}}}};
  for (const auto& [page, expected] : cases) {
    SCOPED_TRACE(page);
    Book b;
    b.s.wsc->ram[0xD852] = static_cast<std::uint8_t>(page);
    b.emit(4);
    ScreenDraws draws;
    b.draw();
    EXPECT_EQ(marks(draws), expected);
    const auto label = draws.text(test::u32(std::to_string(std::min(page, 4) + 1) + "/5"));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->x + Chrome::text_width(label->text), 128);
  }
}

TEST(BestiaryUi, UnseenFormShowsOnlyItsQuestionMarks) {
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    Book b;
    b.s.wsc->ram[0xD852] = 1;  // page 1, row 2, column 3: form 30 + 12 + 3 = 45
    b.s.wsc->ram[0xD844] = 2;
    b.s.wsc->ram[0xD843] = 3;
    // Seen forms are bits, highest first: form 45 is byte 5, mask 0x80 >> 5 = 0x04.
    if (seen) b.s.wsc->ram[0xD0EC + 45 / 8] = static_cast<std::uint8_t>(0x80 >> (45 % 8));
    b.emit(5);
    const BestiaryUi::CatalogView v = b.ui.catalog_view(*b.s.wsc);
    EXPECT_EQ(v.form, 45);
    EXPECT_EQ(v.seen, seen);
    // The view carries the HP even for an unseen form; leaving it out is up to the drawing,
    // checked below.
    EXPECT_EQ(v.hp, 50);
    // The hint line's text as the toolkit reports it (its button tokens laid out).
    const auto hint_as_drawn = [&](const char* key) {
      ScreenDraws one;
      Chrome chrome = b.s.chrome();
      chrome.text(host_text(*b.s.wsc, key, U""), 5, 132);
      return one.text_at(5, 132)->text;
    };
    const std::u32string expected_hint =
        hint_as_drawn(seen ? "ui_bestiary_hint" : "ui_bestiary_back");
    ScreenDraws draws;
    b.draw();
    const std::u32string unseen = host_text(*b.s.wsc, "ui_bestiary_unseen", U"");
    EXPECT_EQ(draws.text(unseen).has_value(), !seen);
    ASSERT_TRUE(draws.text_at(5, 132).has_value());
    EXPECT_EQ(draws.text_at(5, 132)->text, expected_hint);
    EXPECT_EQ(draws.text(U"50").has_value(), seen) << "statistics only for a seen form";
    int questions = 0;
    for (const auto& d : draws.of(test::kTextDraw)) questions += d.text == U"?" ? 1 : 0;
    EXPECT_EQ(questions, seen ? 29 : 30);
    const BestiaryUi::GridLayout g = b.ui.grid_layout(*b.s.wsc, 1);
    const int x = g.panel_width + 13 + (g.spacing + 16) * 3;
    const int y = g.row_y[2];
    EXPECT_EQ(draws.pointers(),
              (std::vector<std::array<int, 3>>{seen ? std::array<int, 3>{x - 9, y + 5, 8}
                                                    : std::array<int, 3>{x - 4, y + 4, 8}}));
  }
}

TEST(BestiaryUi, WideLabelsNarrowTheColumns) {
  struct Case {
    int hp, stat;
    bool english;
  };
  for (const Case& c :
       {Case{5, 5, false}, Case{9999, 99, true}, Case{60000, 250, true}, Case{999, 9, false}}) {
    SCOPED_TRACE(c.hp);
    Book b(c.hp, c.stat, c.english);
    // Numbers are measured as a run of 8s of the same length, so the layout depends on the digit
    // count, not on the digits.
    const auto width = [&](const char* key, int n) {
      return Chrome::text_width(host_text(*b.s.wsc, key, U"")) +
             Chrome::text_width(std::u32string(std::to_string(n).size(), U'8'));
    };
    // Both values are capped before measuring, so 60000 and 250 take the room of 9999 and 99.
    int l = width("ui_bestiary_hp", std::min(c.hp, 9999));
    for (const char* key : {"ui_party_str", "ui_party_def", "ui_party_agi", "ui_party_mag"}) {
      l = std::max(l, width(key, std::min(c.stat, 99)));
    }
    const int spacing = l <= 38 ? 3 : l < 44 ? 2 : l < 49 ? 1 : 0;
    b.emit(4);
    const BestiaryUi::GridLayout g = b.ui.grid_layout(*b.s.wsc, 0);
    EXPECT_EQ(g.spacing, spacing);
    // Each pixel of spacing takes five from the panel. Columns start at panel_width + 13 and are
    // spacing + 16 apart, so with spacing 3 the sixth is at 96 + 13 + 5 * 19 = 204, and with
    // spacing 0 at 111 + 13 + 5 * 16 = 204 too.
    EXPECT_EQ(g.panel_width, 111 - 5 * spacing);
    ScreenDraws draws;
    b.draw();
    // Every row's last column lands at x 204 (its "?" four pixels right of it).
    for (int r = 0; r < 5; ++r) {
      EXPECT_TRUE(draws.has(test::kTextDraw, 208, g.row_y[static_cast<std::size_t>(r)] + 4)) << r;
    }
    EXPECT_TRUE(draws.has(test::kWindowDraw, g.panel_width, 16));
  }
}

TEST(BestiaryUi, FamilyLabelsSitOnTheirInk) {
  // Family 0's label is one game glyph whose tile inks (colour 2) rows 2-4 only; family 1's
  // label has no ink at all.
  Book b;
  TextTable& table = Session::of(*b.s.wsc).text_table;
  table.host_texts["ui_bestiary_family_0"] = std::u32string(1, char32_t{0xE000 + 0x40});
  table.host_texts["ui_bestiary_family_1"] = U" ";
  for (int r = 0; r < 8; ++r) {
    // Each tile row is 4 bytes, two pixels to a byte: 0x21 has one pixel of colour 2, 0x11 none.
    b.s.wsc->ram[0x6000 + 32 * 0x40 + 4 * r] = r >= 2 && r <= 4 ? 0x21 : 0x11;
  }
  const BestiaryUi::GridLayout g = b.ui.grid_layout(*b.s.wsc, 0);
  // The label's ink ends at 18 + 4 = 22, and the row starts right under it at 23. The label
  // without ink still takes up room, from 39 to 46.
  EXPECT_EQ(g.label_y[0], 18);
  EXPECT_EQ(g.row_y[0], 23);
  EXPECT_EQ(g.label_y[1], 39);
  EXPECT_EQ(g.row_y[1], 46);
}

}  // namespace
}  // namespace tamrok::game
