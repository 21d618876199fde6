// The host character creation: the creation key filter and its detail panel, the type list's
// scroll and arrow, the panel across the name entry, the palette fade; and the name entry's
// pages, key filter, picked values and count text.

#include "game/ui/creation_screen/creation_ui.h"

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

constexpr int kStart = 0x02, kA = 0x04, kB = 0x08, kUp = 0x10, kRight = 0x20, kDown = 0x40,
              kLeft = 0x80, kY1 = 0x100, kY2 = 0x200, kY4 = 0x800;
constexpr std::uint32_t kGrid = 0x4C703;
constexpr std::uint32_t kPointers = 0x6D1FB;
constexpr std::uint32_t kRecords = 0x6E000;
constexpr int kFirstType = 10;

// Set 0 holds types 10-17; type 10 + c has c entries (type 15: five), HP 100 + c.
std::vector<std::uint8_t> creation_cartridge() {
  test::CartridgeImage rom(0x100000);
  for (int c = 0; c < 8; ++c) {
    const int id = kFirstType + c;
    rom.put(kGrid + static_cast<std::uint32_t>(c), {static_cast<std::uint8_t>(id)});
    const auto record = static_cast<std::uint16_t>(0xE000 + 32 * id);
    rom.put16(kPointers + 2 * static_cast<std::uint32_t>(id), record);
    const auto hp = static_cast<std::uint8_t>(100 + c);
    rom.put(
        kRecords + 32 * static_cast<std::uint32_t>(id),
        {0x40, 0, static_cast<std::uint8_t>(c), hp, 0, 7, 8, 9, 150, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  }
  // Entries 1-8 are items of five uses.
  for (std::uint32_t id = 1; id <= 8; ++id) rom.put(0x943E0 + 8 * id + 3, {5});
  return rom.bytes();
}

struct Creation {
  ChromeScene s{creation_cartridge()};
  CreationUi ui;

  Creation() {
    // The scroll arrow's tile (0x1F0): its top row in colour 12, the rest blank.
    for (int i = 0; i < 4; ++i) s.wsc->ram[0x7E00 + i] = 0xCC;
    // The title's text through the text table.
    TextTable& table = Session::of(*s.wsc).text_table;
    table.key_offsets.assign(kTextKeys.size(), -1);
    table.blob = {0x00, 0xFF};
    table.key_offsets[text_keys::draw_creation_type_screen_1] = 0;
    ui.install(*s.wsc);
  }
  void emit(hooks::Event e, int a) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(e, m, {a, 0, 0});
  }
  int filter(hooks::Value v, int keys) {
    Machine m = Machine::of(*s.wsc);
    return Session::of(*s.wsc).registry.filter(v, m, keys, {});
  }
  void cursor(int column) { s.wsc->ram[0xD841] = static_cast<std::uint8_t>(column); }
};

TEST(CreationUi, ReadsTheSetsTypes) {
  Creation c;
  c.emit(hooks::Event::new_game_menu, 1);
  const CreationUi::TypesView v = c.ui.types(*c.s.wsc);
  for (int k = 0; k < 8; ++k) {
    const CreationUi::Type& t = v.types[static_cast<std::size_t>(k)];
    EXPECT_EQ(t.id, kFirstType + k);
    EXPECT_EQ(t.hp, 100 + k);
    EXPECT_EQ(t.entry_count, k);
    EXPECT_EQ(t.stats, (std::array<int, 4>{7, 8, 9, 99}));  // 150 shows as 99
    EXPECT_TRUE(t.first_four_abilities);
    EXPECT_FALSE(t.all_abilities);
    EXPECT_EQ(t.entries[0].id, 1);
  }
}

TEST(CreationUi, KeyFilterOpensMovesAndClosesThePanel) {
  struct Step {
    int keys;
    int seen;
    bool open;
    int entry;
  };
  struct Case {
    const char* what;
    int column;  // type 10 + column has `column` entries
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"right alone opens, left closes", 5, {{kRight, 0, true, 0}, {kLeft, 0, false, 0}}},
      {"right with up is the game's", 5, {{kRight | kUp, kRight | kUp, false, 0}}},
      {"left with down moves the entry",
       5,
       {{kRight, 0, true, 0}, {kLeft | kDown | kY1 | kStart, kY1 | kStart, true, 1}}},
      {"entries wrap",
       5,
       {{kRight, 0, true, 0},
        {kUp, 0, true, 4},
        {kDown, 0, true, 0},
        {kUp | kY2, kY2, true, 4},
        {kDown, 0, true, 0}}},
      {"A still chooses", 5, {{kRight, 0, true, 0}, {kA | kDown, kA, true, 0}}},
      {"B closes", 5, {{kRight, 0, true, 0}, {kB | kA, 0, false, 0}}},
      {"no entries: the entry stays", 0, {{kRight, 0, true, 0}, {kDown, 0, true, 0}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Creation c;
    c.emit(hooks::Event::new_game_menu, 1);
    c.cursor(cs.column);
    for (const Step& st : cs.steps) {
      SCOPED_TRACE(st.keys);
      EXPECT_EQ(c.filter(hooks::Value::new_game_keys, st.keys), st.seen);
      EXPECT_EQ(c.ui.details_open, st.open);
      EXPECT_EQ(c.ui.detail_entry, st.entry);
    }
  }
  // Sets above 5 and the closed screen leave the keys alone.
  Creation c;
  EXPECT_EQ(c.filter(hooks::Value::new_game_keys, kRight), kRight);
  c.emit(hooks::Event::new_game_menu, 1);
  c.s.wsc->ram[0xD853] = 6;
  EXPECT_EQ(c.filter(hooks::Value::new_game_keys, kRight), kRight);
  // Below the Enhanced level the game's own screen shows: Right is the game's, no panel opens.
  c.s.wsc->ram[0xD853] = 0;
  c.ui.steering = false;
  EXPECT_EQ(c.filter(hooks::Value::new_game_keys, kRight), kRight);
  EXPECT_FALSE(c.ui.details_open);
}

TEST(CreationUi, ListScrollsWithTheCursorAndShowsTheArrow) {
  Creation c;
  c.emit(hooks::Event::new_game_menu, 1);
  struct Step {
    int column;
    int first;
    std::uint16_t arrow;
  };
  for (const Step& st : {Step{7, 1, 0x1FF0}, Step{1, 1, 0x1FF0}, Step{0, 0, 0x9FF0}}) {
    SCOPED_TRACE(st.column);
    c.cursor(st.column);
    ScreenDraws draws;
    c.ui.picture(*c.s.wsc, emu::kColorPlain, false);
    EXPECT_EQ(c.ui.first_row, st.first);
    // The preview shows the type under the cursor: HP 100 + column, right-aligned to x 171.
    bool hp = false;
    for (const auto& d : draws.of(test::kTextDraw)) {
      if (d.y == 68 && d.text == test::u32(std::to_string(100 + st.column)) &&
          d.x + Chrome::text_width(d.text) == 171) {
        hp = true;
      }
    }
    EXPECT_TRUE(hp);
    EXPECT_EQ(draws.pointers(),
              (std::vector<std::array<int, 3>>{{6, 24 + 16 * (st.column - st.first), 8}}));
    // The arrow tile inks only its top row: unflipped it shows at y 134, flipped at y 141.
    const auto picture = c.ui.picture(*c.s.wsc, emu::kColorPlain, false);
    const std::uint32_t ink = ChromeScene::plain(test::kPalette15[12]);
    const bool up = st.arrow == 0x1FF0;
    EXPECT_EQ(picture[ChromeScene::at(104, 134)] == ink, up);
    EXPECT_EQ(picture[ChromeScene::at(104, 141)] == ink, !up);
  }
}

TEST(CreationUi, PanelSurvivesTheNameEntryOnly) {
  Creation c;
  c.emit(hooks::Event::new_game_menu, 1);
  c.cursor(5);
  c.filter(hooks::Value::new_game_keys, kRight);
  c.filter(hooks::Value::new_game_keys, kDown);
  // A chooses: the game hides the creation screen, runs the name entry and shows it again.
  c.emit(hooks::Event::new_game_menu, 0);
  c.emit(hooks::Event::name_entry, 1);
  EXPECT_EQ(c.ui.mode, CreationUi::kNaming);
  c.emit(hooks::Event::name_entry, 0);
  c.emit(hooks::Event::new_game_menu, 1);
  EXPECT_EQ(c.ui.mode, CreationUi::kTypes);
  EXPECT_TRUE(c.ui.details_open);
  EXPECT_EQ(c.ui.detail_entry, 1);
  // The screen closes and opens afresh.
  c.emit(hooks::Event::new_game_menu, 0);
  EXPECT_EQ(c.ui.mode, CreationUi::kInactive);
  c.emit(hooks::Event::new_game_menu, 1);
  EXPECT_FALSE(c.ui.details_open);
  EXPECT_EQ(c.ui.detail_entry, 0);
  // A new generation forgets everything.
  c.filter(hooks::Value::new_game_keys, kRight);
  Session::of(*c.s.wsc).generation += 1;
  c.ui.frame(*c.s.wsc);
  EXPECT_EQ(c.ui.mode, CreationUi::kInactive);
  EXPECT_FALSE(c.ui.details_open);
}

TEST(CreationUi, PanelListsEntriesWithTheDetailLine) {
  Creation c;
  c.emit(hooks::Event::new_game_menu, 1);
  c.cursor(5);
  c.filter(hooks::Value::new_game_keys, kRight);
  c.filter(hooks::Value::new_game_keys, kUp);
  ScreenDraws draws;
  c.ui.picture(*c.s.wsc, emu::kColorPlain, false);
  EXPECT_TRUE(c.ui.line.valid());
  // Entry 4 (the last of five) under the cursor, centred on an 8-pixel line.
  EXPECT_EQ(draws.pointers(), (std::vector<std::array<int, 3>>{{66, 26 + 48 + 1, 8}}));
  EXPECT_TRUE(draws.has(test::kWindowDraw, 60, 16));
  EXPECT_FALSE(draws.has(test::kWindowDraw, 117, 16));
}

TEST(CreationUi, FadeFollowsPaletteFifteen) {
  struct Case {
    const char* what;
    std::uint16_t shown, target;
    int fade;
  };
  const Case cases[] = {
      {"faded in", 0x8AF, 0x8AF, 0},
      {"on the way", 0x325, 0x8AF, 10},
      {"one channel above", 0x0B0, 0x8AF, 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    test::CartridgeImage rom(0x100000);
    for (int i = 0; i < 16; ++i) rom.put16(0x90000 + 2 * static_cast<std::uint32_t>(i), cs.target);
    ChromeScene s(rom.bytes());
    CreationUi ui;
    ui.install(*s.wsc);
    for (int i = 0; i < 16; ++i) {
      s.wsc->ram[0xFFE0 + 2 * i] = static_cast<std::uint8_t>(cs.shown);
      s.wsc->ram[0xFFE1 + 2 * i] = static_cast<std::uint8_t>(cs.shown >> 8);
    }
    EXPECT_EQ(ui.types(*s.wsc).fade, cs.fade);
  }
}

// ---- The name entry ----

constexpr std::uint8_t kBlank = 0xD9;

// The three sheets through the text table: capitals, digits and punctuation; `hiragana` usable
// bytes; no katakana.
void sheets(ChromeScene& s, int hiragana, bool english) {
  TextTable& table = Session::of(*s.wsc).text_table;
  std::vector<std::uint8_t> blob(272, 0xFF);
  for (int i = 0; i < 36; ++i)
    blob[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA1 + i);
  const std::uint8_t marks[] = {0xC6, 0xC7, 0xC8, 0xC9, 0xCB, 0xCC, 0xD3, 0xD4, kBlank};
  for (std::size_t i = 0; i < std::size(marks); ++i) blob[36 + i] = marks[i];
  for (int i = 0; i < hiragana; ++i)
    blob[static_cast<std::size_t>(90 + i)] = static_cast<std::uint8_t>(i);
  blob[179] = kBlank;
  blob[269] = kBlank;
  blob[270] = 0x00;  // the creation title
  table.blob = blob;
  table.key_offsets[text_keys::draw_creation_type_screen_1] = 270;
  table.key_offsets[text_keys::name_entry_sheet_0] = 0;
  table.key_offsets[text_keys::name_entry_sheet_1] = 90;
  table.key_offsets[text_keys::name_entry_sheet_2] = 180;
  table.translated = english ? 1 : 0;
}

struct Naming : Creation {
  explicit Naming(bool english, int hiragana = 51) {
    sheets(s, hiragana, english);
    emit(hooks::Event::new_game_menu, 1);
    emit(hooks::Event::new_game_menu, 0);
    emit(hooks::Event::name_entry, 1);
  }
  int keys(int k) { return filter(hooks::Value::name_entry_keys, k); }
  int picked(int game) { return filter(hooks::Value::name_entry_value, game); }
  // The host cursor onto the Latin page's row r, column c.
  void at(int r, int c) {
    ui.page = static_cast<int>(ui.page_list.size()) - 1;
    ui.row = r;
    ui.column = c;
  }
};

TEST(NameEntry, PagesFromTheSheets) {
  struct Case {
    const char* what;
    bool english;
    int hiragana;
    std::vector<std::array<int, 3>> pages;  // kind, number, keys
  };
  const Case cases[] = {
      {"English: the Latin page only", true, 51, {{0, 0, 78}}},
      {"51 usable bytes: two hiragana pages",
       false,
       51,
       {{1, 0, 50}, {1, 1, 1}, {2, 0, 0}, {0, 0, 78}}},
      {"no usable bytes: one empty page", false, 0, {{1, 0, 0}, {2, 0, 0}, {0, 0, 78}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Naming n(cs.english, cs.hiragana);
    std::vector<std::array<int, 3>> got;
    for (const auto& p : n.ui.page_list) {
      int keys = 0;
      for (const auto& r : p.rows) keys += static_cast<int>(r.size());
      got.push_back({p.kind, p.number, keys});
    }
    EXPECT_EQ(got, cs.pages);
    EXPECT_EQ(n.ui.blank_byte, kBlank);
  }
}

TEST(NameEntry, EnglishKeepsItsOnePage) {
  Naming n(true);
  n.keys(kY2);
  EXPECT_EQ(n.ui.page, 0);
  n.keys(kY4);
  EXPECT_EQ(n.ui.page, 0);
  // Space in English carries the host's space above the blank byte.
  n.ui.row = 7;
  n.ui.button = CreationUi::kSpace;
  EXPECT_EQ(n.keys(kA), kA);
  EXPECT_EQ(n.picked(0x33), kBlank + (0x20 << 8));
}

TEST(NameEntry, PickedCharactersAndSubstitutes) {
  struct Case {
    int row, column;
    int value;  // byte + 256 × host character
  };
  const Case cases[] = {
      {0, 0, 0xA1},                 // "A" has its own byte
      {2, 0, 0xA1 + 256 * 'a'},     // "a" goes as "A" and stays "a"
      {5, 9, 0xC7 + 256 * ')'},     // ")" as U+300D
      {5, 0, 0xC9 + 256 * '.'},     // "." as U+3002
      {5, 2, 0xCB},                 // "!" is the game's own (full-width) mark
      {5, 4, kBlank + 256 * '\''},  // "'" as U+3000
      {6, 2, 0xCD},                 // a raw glyph
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(testing::Message() << cs.row << "," << cs.column);
    Naming n(false);
    n.at(cs.row, cs.column);
    EXPECT_EQ(n.keys(kA), kA);
    EXPECT_EQ(n.picked(0x10), cs.value);
    EXPECT_EQ(n.picked(0x10), 0x10) << "the host's choice is used once";
  }
}

TEST(NameEntry, ButtonsBecomeTheGamesKeys) {
  Naming n(false);
  n.at(7, 0);
  n.ui.button = CreationUi::kDelete;
  EXPECT_EQ(n.keys(kA | kY1), 0) << "nothing typed: Delete gives no key";
  n.s.wsc->ram[0xD855] = 1;
  EXPECT_EQ(n.keys(kA | kY1), kB | kY1);
  n.ui.button = CreationUi::kDone;
  EXPECT_EQ(n.keys(kA | kRight), kStart | kRight);
  EXPECT_EQ(n.keys(kB), kB);
  // Below the Enhanced level the game's own grid shows: its keys and picks are the game's.
  n.ui.steering = false;
  EXPECT_EQ(n.keys(kA | kRight), kA | kRight);
  n.at(2, 0);
  EXPECT_EQ(n.keys(kA), kA);
  EXPECT_EQ(n.picked(0x10), 0x10);
}

TEST(NameEntry, CursorMovesBetweenRowsAndButtons) {
  Naming n(false);
  n.at(6, 3);
  n.keys(kDown);
  EXPECT_EQ(n.ui.row, 7);
  EXPECT_EQ(n.ui.button, CreationUi::kDelete);
  n.keys(kLeft);
  EXPECT_EQ(n.ui.button, CreationUi::kSpace);
  n.keys(kUp);
  EXPECT_EQ(n.ui.row, 6);
  EXPECT_EQ(n.ui.column, 0);
  n.keys(kLeft);
  EXPECT_EQ(n.ui.column, 5) << "columns wrap within the row";
  n.keys(kLeft);
  n.keys(kUp);
  EXPECT_EQ(n.ui.row, 5);
  n.at(0, 0);
  n.keys(kUp);
  EXPECT_EQ(n.ui.button, CreationUi::kSpace) << "x 14 is nearest Space";
  n.at(0, 12);
  n.keys(kUp);
  EXPECT_EQ(n.ui.button, CreationUi::kDone) << "x 206 is nearest Done";
  n.keys(kDown);
  EXPECT_EQ(n.ui.row, 0);
  EXPECT_EQ(n.ui.column, 9) << "(165 − 14) ÷ 16 rounds to 9";
  n.keys(kY2);
  EXPECT_EQ(n.ui.page, 0) << "pages wrap";
}

TEST(NameEntry, CountTextFollowsTheDraftOrTheGame) {
  for (bool host_names : {true, false}) {
    SCOPED_TRACE(host_names);
    Naming n(false);
    Session& session = Session::of(*n.s.wsc);
    session.player_names.in_use = host_names ? 1 : 0;
    session.player_names.pending = {PlayerNames::entry(0xA1, U'a'), PlayerNames::entry(0xA2, 0),
                                    PlayerNames::entry(0xA3, 0)};
    n.s.wsc->ram[0xD855] = 9;
    n.s.wsc->ram[0xD856] = 0x00;
    n.s.wsc->ram[0xD857] = 0x01;
    n.s.wsc->ram[0xD858] = 0x00;
    n.s.wsc->ram[0xD859] = 0x01;
    const CreationUi::NameView v = n.ui.name(*n.s.wsc);
    EXPECT_EQ(v.length, host_names ? 3 : 4);
    ScreenDraws draws;
    n.ui.picture(*n.s.wsc, emu::kColorPlain, false);
    const auto count = draws.text(host_names ? U"3/8" : U"4/8");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->x + Chrome::text_width(count->text), 217);
    EXPECT_EQ(draws.text_at(85, 5)->text,
              host_names ? session.player_names.draft_text() : U"あいあい");
  }
}

}  // namespace
}  // namespace tamrok::game
