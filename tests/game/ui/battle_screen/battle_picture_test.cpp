// The battle screen's picture: which layout draws, where its windows, texts, cursors and
// figures stand, the message rows of the battle log and the prompts' line breaking.

#include <gtest/gtest.h>

#include <array>

#include "game/text/reads/host_text.h"
#include "game/text/wrap.h"
#include "game/ui/battle_screen/battle_rig.h"

namespace tamrok::test {
namespace {

using game::Chrome;

std::u32string word(BattleRig& rig, std::string_view key, std::u32string_view value = U"") {
  return game::host_text(rig.wsc, key, value);
}

TEST(BattlePicture, MessageWindowFollowsTheCommandWindow) {
  struct Case {
    const char* name;
    bool round;
    bool message;
    int y;
  };
  for (const Case& c : std::vector<Case>{{"command window up", false, true, 80},
                                         {"round with a message", true, true, 77},
                                         {"round without one", true, false, 80}}) {
    BattleRig rig;
    rig.actor(0, 10);
    rig.commanding();
    if (c.round) rig.emit(Event::battle_round_start);
    if (c.message) rig.ui.popup_text = U"Hit!";
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    EXPECT_TRUE(draws.window(0, c.y, 224, 40)) << c.name;
    EXPECT_EQ(draws.text(U"Hit!") != nullptr, c.round && c.message) << c.name;
  }
}

TEST(BattlePicture, TargetPlateIsCentredAndClamped) {
  struct Case {
    const char* name;
    int groups, cursor, count;
    std::u32string monster;
    int centre;
  };
  const std::u32string wide(40, U'W');
  for (const Case& c : std::vector<Case>{{"two groups", 2, 1, 3, U"Slime", 152},
                                         {"wider than 208", 1, 0, 1, wide, 112},
                                         {"right edge", 3, 2, 1, std::u32string(12, U'M'), 176}}) {
    SCOPED_TRACE(c.name);
    BattleRig rig;
    std::vector<std::pair<int, int>> groups;
    for (int g = 0; g < c.groups; ++g) groups.push_back({20 + g, g == c.cursor ? c.count : 1});
    rig.groups(groups);
    rig.name(game::NameTable::monsters, 20 + c.cursor, c.monster);
    rig.commanding(2);
    rig.wsc.ram[ram::kTargetCursor] = static_cast<std::uint8_t>(c.cursor);
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    std::u32string label = c.monster;
    if (c.count != 1) label += word(rig, "ui_battle_group_count", U"3");
    const int w = std::min(Chrome::text_width(label), 208);
    const auto plate = std::find_if(draws.all.begin(), draws.all.end(),
                                    [](const Chrome::Draw& d) { return d.kind == 0 && d.y == 62; });
    ASSERT_NE(plate, draws.all.end());
    EXPECT_EQ(plate->width, w + 12);
    EXPECT_GE(plate->x, 2);
    EXPECT_LE(plate->x + plate->width - 1, 221);
    if (plate->x > 2 && plate->x + plate->width - 1 < 221) {
      EXPECT_EQ(plate->x, c.centre - (w + 12) / 2);
    }
    const Chrome::Draw* name = draws.text(label);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, plate->x + 5);
    EXPECT_EQ(name->limit, w + 3);
  }
  // The two clamps are reached: the wide name at the left, the last group at the right.
  BattleRig rig;
  rig.groups({{20, 1}});
  rig.name(game::NameTable::monsters, 20, wide);
  rig.commanding(2);
  Draws draws;
  rig.ui.picture(rig.wsc, emu::kColorPlain, false);
  EXPECT_TRUE(draws.window(2, 62, 220, 16));
}

TEST(BattlePicture, ItemListPreviewAndFigures) {
  BattleRig rig;
  rig.actor(0, 50);
  rig.actor(3, 50);
  for (int s = 0; s < 8; ++s) {
    rig.wsc.ram[0xD728 + 2 * s] = static_cast<std::uint8_t>(100 + s);
    rig.wsc.ram[0xD729 + 2 * s] = static_cast<std::uint8_t>(s == 6 ? 254 : s == 7 ? 0xFF : 9);
    rig.name(game::NameTable::items, 100 + s, U"Item" + std::u32string(1, U'0' + s));
  }
  rig.commanding(1);
  rig.wsc.ram[ram::kItemTop] = 5;
  {
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    for (const auto& row : std::vector<std::pair<char32_t, int>>{{U'5', 84}, {U'6', 93}}) {
      const char32_t slot = row.first;
      const int y = row.second;
      const auto found =
          std::find_if(draws.all.begin(), draws.all.end(), [&](const Chrome::Draw& d) {
            return d.kind == 1 && d.y == y &&
                   d.text.find(std::u32string(U"Item") + slot) != std::u32string::npos;
          });
      EXPECT_NE(found, draws.all.end()) << "slot " << static_cast<char>(slot);
    }
    EXPECT_NE(draws.text(word(rig, "ui_battle_empty_slot")), nullptr);  // slot 7
    EXPECT_EQ(draws.text(word(rig, "ui_battle_no_uses"))->y, 93);       // slot 6
    const auto markers = draws.of(3);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].y, 83);
  }

  // Target selection previews the item on the cursor: slot 6, whose uses never run out.
  rig.groups({{30, 2}});
  rig.name(game::NameTable::monsters, 30, U"Bat");
  rig.ui.set_party_name(0, U"Rex");
  rig.wsc.ram[ram::kMenuState] = 2;
  rig.wsc.ram[ram::kItemCursor] = 1;
  const auto preview = rig.ui.action_preview(rig.wsc);
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->item, 106);
  EXPECT_EQ(preview->target, U"Bat" + word(rig, "ui_battle_group_count", U"2"));
  {
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    const std::u32string uses = word(rig, "ui_battle_no_uses");
    ASSERT_NE(draws.text(uses), nullptr);
    EXPECT_EQ(draws.text(uses)->x, 216 - Chrome::text_width(uses));
    ASSERT_NE(draws.text(U"Rex"), nullptr);
    EXPECT_EQ(draws.text(U"Rex")->name_mark, 1);
    const int a = Chrome::text_width(U"Rex") + 31;
    ASSERT_NE(draws.text(U"\u25B8"), nullptr);
    EXPECT_EQ(draws.text(U"\u25B8")->x, a);
    ASSERT_NE(draws.text(preview->target, 93), nullptr);
    EXPECT_EQ(draws.text(preview->target, 93)->x, a + Chrome::text_width(U"\u25B8") + 3);
    EXPECT_NE(draws.text(preview->target, 66), nullptr);  // and on the plate
  }
  rig.wsc.ram[ram::kItemCursor] = 2;  // the empty pair: no preview
  EXPECT_FALSE(rig.ui.action_preview(rig.wsc).has_value());

  // Figures: a heal of 40 on slot 3, 20 frames old, and a loss on an actor past the records.
  rig.wsc.frame_counter = 100;
  rig.emit(Event::battle_damage_dealt, 3, -40, 0);
  rig.emit(Event::battle_damage_dealt, 31, 7, 0);
  rig.wsc.frame_counter = 120;
  Draws draws;
  rig.scene.picture = rig.ui.picture(rig.wsc, emu::kColorPlain, false);
  const Chrome::Draw* figure = draws.text(U"40");
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->x, 178 - Chrome::text_width(U"40") / 2);
  EXPECT_EQ(figure->y, 104);
  const std::uint32_t heal = rig.scene.chrome().color(Chrome::Ink::heal);
  ASSERT_FALSE(figure->ink_pixels.empty());
  EXPECT_EQ(rig.scene.picture[static_cast<std::size_t>(figure->ink_pixels[0])], heal);
  EXPECT_EQ(draws.text(U"7"), nullptr);
}

TEST(BattlePicture, PromptsAndMenus) {
  // The esper window always ends at y 116: two lines at least, four lines open it at 57.
  std::u32string four_lines = U"Ann's";
  while (game::prompt_lines(four_lines).size() < 4) four_lines += U" ability";
  for (const auto& [text, y] :
       std::vector<std::pair<std::u32string, int>>{{U"Short.", 77}, {four_lines, 57}}) {
    BattleRig rig;
    rig.session.text_table.host_texts["ui_battle_esper_change"] = text;
    rig.commanding();
    rig.session.prompt_active = 1;
    rig.session.prompt_delay = 0;
    rig.session.prompt_choice = 0;
    rig.session.prompt_values = {7, 1, 2};  // a member outside the party: no name, no card
    const int lines = static_cast<int>(game::prompt_lines(text).size());
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    EXPECT_EQ(std::max(lines, 2), (97 - y) / 10);
    EXPECT_TRUE(draws.window(0, y, 224, 117 - y)) << y;
    const auto cursors = draws.of(2);
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0].x, 174);
  }

  BattleRig rig;
  rig.commanding();
  rig.emit(Event::auto_target_menu, 1);
  rig.wsc.ram[0xD843] = 1;
  {
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    ASSERT_EQ(draws.of(2).size(), 1u);
    EXPECT_EQ(draws.of(2)[0].x, 102);
  }
  rig.emit(Event::auto_target_menu, 0);

  // The meat menu: stage 3 shows the centred cursor until a colour picture of stage 2 gave the
  // game's arrow; a Game Boy picture of stage 2 gives none.
  rig.actor(1, 20);
  rig.wsc.ram[ram::kEater] = 1;
  rig.emit(Event::transformation_menu, 3);
  rig.ui.picture(rig.wsc, emu::kColorPlain, false);
  EXPECT_FALSE(rig.ui.arrow_glyph.has_value());
  rig.emit(Event::transformation_menu, 2);
  rig.ui.picture(rig.wsc, emu::kColorPlain, true);
  EXPECT_FALSE(rig.ui.arrow_glyph.has_value());
  {
    Draws draws;
    rig.ui.picture(rig.wsc, emu::kColorPlain, false);
    ASSERT_TRUE(rig.ui.arrow_glyph.has_value());
    ASSERT_EQ(draws.of(2).size(), 1u);
    EXPECT_EQ(draws.of(2)[0].x, 141);
  }
  rig.emit(Event::transformation_menu, 5);  // the chosen member refuses
  rig.emit(Event::transformation_menu, 3);
  EXPECT_EQ(rig.ui.refused_slot, -1);
  rig.emit(Event::transformation_menu, 5);
  Draws draws;
  rig.ui.picture(rig.wsc, emu::kColorPlain, false);
  const std::u32string refused = word(rig, "ui_battle_meat_refused", U"");
  EXPECT_NE(draws.text(game::prompt_lines(refused).front()), nullptr);
}

TEST(BattlePicture, MonsterPreviewComparesTheTwoForms) {
  // Two monster records in the cartridge: the eater's form (1) and the one it would become (2).
  // Zeros elsewhere: the monster pictures it describes are empty, so nothing slow is drawn.
  CartridgeImage rom;
  rom.put(0, std::vector<std::uint8_t>(0x10000, 0));
  rom.put16(0xD1FB + 2 * 1, 0x0100).put16(0xD1FB + 2 * 2, 0x0200);
  rom.put16(0x0103, 30).put(0x0105, {5, 5, 5, 5});
  rom.put16(0x0203, 40).put(0x0205, {5, 3, 5, 5});
  BattleRig r;
  r.wsc.rom = rom.bytes();  // same size: the machine's read pages follow the new image
  r.actor(0, 20, 20, 0, 1);
  r.wsc.ram[0xD0E7] = 0x08;  // the monster preview option
  r.wsc.ram[0xD00A] = 0x40;  // the eater may change form
  r.wsc.ram[ram::kEater] = 0;
  r.wsc.ram[0xD715] = 2;
  r.commanding();
  r.emit(Event::transformation_menu, 3);
  Draws draws;
  r.scene.picture = r.ui.picture(r.wsc, emu::kColorPlain, false);
  Chrome chrome = r.scene.chrome();
  const auto ink_in = [&](const Chrome::Draw& d, Chrome::Ink ink) {
    const std::uint32_t colour = chrome.color(ink);
    for (int y = d.y; y < d.y + d.height; ++y) {
      for (int x = d.x; x < d.x + d.width; ++x) {
        if (r.scene.picture[ChromeScene::at(x, y)] == colour) return true;
      }
    }
    return false;
  };
  struct Figure {
    std::u32string text;
    int x, y;
    Chrome::Ink ink;
  };
  for (const Figure& f : std::vector<Figure>{{U"30", 0, 67, Chrome::Ink::text},
                                             {U"40", 142, 67, Chrome::Ink::better},
                                             {U"3", 142, 85, Chrome::Ink::worse},
                                             {U"5", 142, 76, Chrome::Ink::text}}) {
    const std::string narrow(f.text.begin(), f.text.end());
    const Chrome::Draw* d = nullptr;
    for (const auto& each : draws.all) {
      if (each.kind == 1 && each.text == f.text && each.y == f.y &&
          each.x == f.x + 67 - Chrome::numerals_width(narrow)) {
        d = &each;
      }
    }
    ASSERT_NE(d, nullptr) << narrow << " at y " << f.y;
    EXPECT_TRUE(ink_in(*d, f.ink)) << narrow << " at y " << f.y;
  }
  EXPECT_TRUE(draws.window(0, 0, 82, 112));
  EXPECT_TRUE(draws.window(142, 0, 82, 112));

  // A trend mark beside each figure that differs from the eater's own (the toolkit reports it
  // as a scroll marker), none beside an equal figure nor on the eater's own card.
  std::vector<std::pair<int, int>> marks;
  for (const auto& d : draws.of(3)) marks.emplace_back(d.x, d.y);
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{211, 68}, {211, 86}}));

  // The arrow a colour picture of stage 2 kept is the preview's cursor, on the row of the
  // game's cursor; a solid block of one colour (12, a yellow no window uses) stands in for it so
  // that its every pixel shows.
  std::array<std::uint8_t, 64> block{};
  block.fill(12);
  const std::uint32_t yellow = ChromeScene::window_colour(12);
  for (const auto& [cursor, y] : std::vector<std::pair<int, int>>{{0, 87}, {1, 97}}) {
    r.wsc.ram[0xD714] = static_cast<std::uint8_t>(cursor);
    r.ui.arrow_glyph.reset();
    Draws plain;
    r.scene.picture = r.ui.picture(r.wsc, emu::kColorPlain, false);
    int toolkit_cursors = 0;
    for (const auto& d : plain.of(2)) toolkit_cursors += d.x == 86 ? 1 : 0;
    EXPECT_EQ(toolkit_cursors, 1) << "without a kept arrow the toolkit's cursor stands in";
    r.ui.arrow_glyph = block;
    r.scene.picture = r.ui.picture(r.wsc, emu::kColorPlain, false);
    int block_pixels = 0;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        block_pixels += r.scene.picture[ChromeScene::at(86 + column, y + row)] == yellow ? 1 : 0;
      }
    }
    EXPECT_EQ(block_pixels, 64) << "the kept arrow is not drawn whole at y " << y;
    EXPECT_NE(r.scene.picture[ChromeScene::at(86, y + 8)], yellow) << "cursor " << cursor;
  }
}

// In the Game Boy look the meat menu covers the scenery with its backdrop and draws again, from
// the game's own map, tiles and palette 12, the meat the game dropped on screen 2, wherever the
// scroll puts it in the upper 80 rows.
TEST(BattlePicture, GameBoyMeatMenuRedrawsTheDroppedMeat) {
  struct Case {
    int cell;  // screen 2 map cell, 32 a row
    int scroll_x, scroll_y;
    int x, y;  // where it shows; y past 79 is not drawn
  };
  for (const Case& c : std::vector<Case>{{2 * 32 + 3, 0, 0, 24, 16},
                                         {2 * 32 + 3, 8, 0, 16, 16},
                                         {2 * 32 + 3, 0, 0xF8, 24, 24},
                                         {12 * 32 + 3, 0, 0, 24, 96}}) {
    BattleRig rig;
    rig.commanding();
    rig.emit(Event::transformation_menu, 1);
    rig.wsc.ports[0x07] = 0x30;  // screen 2's map at 0x1800
    rig.wsc.ports[0x12] = static_cast<std::uint8_t>(c.scroll_x);
    rig.wsc.ports[0x13] = static_cast<std::uint8_t>(c.scroll_y);
    for (int i = 0; i < 32; ++i) rig.wsc.ram[0x4000 + 32 * 0xC1 + i] = 0xFF;  // colour 15 whole
    rig.put16(0xFF80 + 2 * 15, 0x0F00);
    const auto drawn = [&](int entry) {
      rig.put16(0x1800 + 2 * c.cell, entry);
      return rig.ui.picture(rig.wsc, emu::kColorPlain, true);
    };
    const auto without = drawn(0x18C1 & ~0x1E00);  // the tile in another palette
    const auto with = drawn(0x18C1);
    const bool shown = c.y < 80;
    int changed = 0;
    for (std::size_t i = 0; i < with.size(); ++i) changed += with[i] != without[i] ? 1 : 0;
    EXPECT_EQ(changed, shown ? 64 : 0) << "cell " << c.cell;
    if (!shown) continue;
    // The 64 changed pixels are the tile's own square, all in the one meat colour.
    const std::uint32_t ink = with[ChromeScene::at(c.x, c.y)];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const std::size_t at = ChromeScene::at(c.x + column, c.y + row);
        EXPECT_TRUE(with[at] == ink && with[at] != without[at])
            << "cell " << c.cell << " pixel " << column << "," << row;
      }
    }
  }
}

TEST(BattlePicture, LogRowsScrollAndKeepThePreviousLine) {
  const std::u32string five =
      U"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq "
      U"rrrr ssss tttt uuuu vvvv wwww xxxx yyyy zzzz aaaa bbbb cccc dddd eeee ffff gggg hhhh "
      U"iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr ssss tttt uuuu vvvv wwww xxxx yyyy";
  std::vector<std::u32string> lines;
  for (const game::WrapLine& row : game::wrap_text(five, 216, true, false).rows)
    lines.push_back(row.text);
  ASSERT_GE(lines.size(), 5u);
  const unsigned last = static_cast<unsigned>(lines.size()) - 3;
  for (const unsigned age : {0u, 1u, last, last + 5}) {
    const auto rows = game::battle_log_rows(five, U"", age, true);
    const auto first = std::min(age, last);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], lines[first]) << "age " << age;
    EXPECT_EQ(rows[2], lines[first + 2]) << "age " << age;
  }
  const std::u32string two = U"one one one one one one one one one one one one one one one two";
  const auto previous = game::battle_log_rows(two, U"", 0, true);
  ASSERT_EQ(previous.size(), 2u);
  const auto rows = game::battle_log_rows(U"Next.", two, 0, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], previous[1]);
  EXPECT_EQ(rows[1], U"Next.");
  EXPECT_TRUE(game::battle_log_rows(U"", U"", 0, true).empty());
}

TEST(BattlePicture, PromptLinesWrapLatinAndPackJapanese) {
  const std::u32string english =
      U"Who will eat the Grand Dragon Meat? Think about it carefully now.";
  for (const std::u32string& line : game::prompt_lines(english)) {
    EXPECT_LE(Chrome::text_width(line), 212);
  }
  EXPECT_GE(game::prompt_lines(english).size(), 2u);

  const std::u32string chunk = U"にくを\u3000";
  std::u32string japanese;
  for (int i = 0; i < 12; ++i) japanese += chunk;
  const auto packed = game::prompt_lines(japanese);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_LE(Chrome::text_width(packed[0]), 212);
  EXPECT_NE(packed[0].back(), U'\u3000');
  // Packed, the first line would not take one more chunk.
  EXPECT_GT(Chrome::text_width(packed[0] + U"\u3000にくを"), 212);

  const std::u32string wide(40, U'あ');
  const auto alone = game::prompt_lines(U"にく\u3000" + wide + U"\u3000にく");
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_EQ(alone[1], wide);
  EXPECT_EQ(game::prompt_lines(U"\u3000").size(), 1u);  // never no line at all
}

}  // namespace
}  // namespace tamrok::test
