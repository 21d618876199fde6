// The readers of game data for the host screens, on a 1 MiB cartridge (ROM offsets equal the
// game's linear addresses) holding name, item and description records, sprite and picture
// tables: names, item rows and their class words, inventory rows, battle previews, character
// sprites from edited records and monster pictures.

#include "game/ui/readers/ui_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrome_scene.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;

constexpr std::uint8_t kA = 0x00;      // あ
constexpr std::uint8_t kI = 0x01;      // い
constexpr std::uint8_t kBlank = 0xD9;  // the game's blank, U+3000

constexpr std::uint32_t kItemNamesRom = 0x94BE0;
constexpr std::uint32_t kMonsterNamesRom = 0x96FE0;
constexpr std::uint32_t kItemRecordsRom = 0x943E0;
constexpr std::uint32_t kDescriptionsRom = 0x953E0;

// Item records: flags, target, kind, uses, power, element.
void item(test::CartridgeImage& rom, int id, std::uint8_t flags, std::uint8_t target,
          std::uint8_t kind, std::uint8_t power, std::uint8_t element) {
  rom.put(kItemRecordsRom + 8 * id, {flags, target, kind, 0, power, element, 0, 0});
}

std::vector<std::uint8_t> data_cartridge() {
  test::CartridgeImage rom(0x100000);
  rom.put(kItemNamesRom + 8 * 3, {kA, kI, kBlank, kBlank, kBlank, kBlank, kBlank, 0xFF});
  rom.put(kItemNamesRom + 8 * 4, {kA, 0xFF, kI, kI, kI, kI, kI, 0xFF});
  rom.put(kMonsterNamesRom + 9 * 2, {kI, kI, kI, kI, kI, kI, kI, kI, 0xFF});
  rom.put(kDescriptionsRom + 27 * 20, {kI, kA, kBlank, kBlank, 0xFF});
  // Class words.
  item(rom, 20, 0x04, 0, 0, 9, 0);      // defense 9
  item(rom, 21, 0, 0, 25, 0, 0);        // status
  item(rom, 30, 0, 0, 48, 0, 0);        // status
  item(rom, 22, 0, 0, 4, 0, 0);         // guard
  item(rom, 23, 0, 0, 24, 30, 0);       // healing 30
  item(rom, 24, 0, 0, 6, 5, 0);         // power 5, strength
  item(rom, 25, 0, 0, 9, 5, 0);         // power 5, mana
  item(rom, 26, 0, 0, 11, 5, 0);        // power 5, agility
  item(rom, 27, 0, 0, 1, 5, 0);         // power 5
  item(rom, 28, 0x40, 0, 0, 0, 0);      // passive: flags above 63
  item(rom, 249, 0, 0, 0, 0, 0);        // passive: a high id
  item(rom, 29, 0, 0, 0, 0, 0);         // field item
  // Battle previews.
  item(rom, 40, 0, 0x00, 7, 0, 0x41);   // element with bit 6 and one more: none; ally
  item(rom, 41, 0, 0xC0, 7, 0, 0x03);   // two elements: multiple; ranged, all
  item(rom, 42, 0, 0xA0, 7, 0, 0x40);   // bit 6 alone: none; melee, group
  item(rom, 43, 0, 0xE0, 26, 0, 0x01);  // fire; top bits 7 name no target
  item(rom, 44, 0, 0x40, 2, 0, 0x01);   // no element for this kind; self
  item(rom, 45, 0, 0x80, 7, 0, 0x80);   // quake; ranged, group
  item(rom, 46, 0, 0x00, 0, 0, 0x01);   // kind 0: nothing

  // Character type 3's sprite 2 (colour set 1), as an edited record gives it; the ROM row says
  // sprite 0. Sprite 2 lives in segment 0xA000: tiles at 0x0400, colours at 0x0800.
  rom.put(0x976E8 + 2 * 3, {0, 0});
  rom.put16(0x93F70 + 4 * 2, 0xA000);
  rom.put16(0x940B0 + 4 * 2, 0x0400);
  rom.put16(0x940B2 + 4 * 2, 0x0800);
  rom.put(0xA0400, {0x12, 0x00, 0x00, 0x03});
  for (int i = 0; i < 16; ++i) rom.put16(0xA0800 + 32 + 2 * i, static_cast<std::uint16_t>(0xF000 | i * 0x111));
  rom.put16(0x4B2F9, 0x0000);
  rom.put16(0x4B2FB, 0x4001);
  rom.put16(0x4B2FD, 0x8002);
  rom.put16(0x4B2FF, 0x0003);

  // Monster 6 shows picture 1 in colour set 1: a 16 × 8 picture of two cells, the first tile
  // reached across the end of the segment, the second flipped both ways.
  rom.put(0x97878 + 2 * 6, {1, 1});
  rom.put16(0xE0006, 0xF000);  // tile base
  rom.put16(0xE0008, 0x0200);  // colour base
  rom.put16(0xE000A, 0x0300);  // cell map
  rom.put(0xE0122, {2, 1});
  for (int i = 0; i < 16; ++i) rom.put16(0xE0220 + 2 * i, static_cast<std::uint16_t>(0xF000 | i * 0x111));
  rom.put16(0xE0300, 0x0180);  // tile 384: 0xF000 + 0x3000 wraps to 0x2000
  rom.put16(0xE0302, 0xC002);  // tile 2, both flips: 0xF040
  rom.put(0xE2000, {0x50, 0x00, 0x00, 0x00});
  rom.put(0xEF040, {0x70, 0x00, 0x00, 0x00});
  return rom.bytes();
}

class UiReaders : public ::testing::Test {
 protected:
  UiReaders() : s(data_cartridge()) {}
  std::u32string word(const char* key, std::u32string_view value = U"") {
    return host_text(*s.wsc, key, value);
  }
  ChromeScene s;
};

TEST_F(UiReaders, NamesLoseTrailingBlanksStopAtTheEndMarkAndFollowTheTranslation) {
  EXPECT_EQ(item_name(*s.wsc, 3), U"あい");
  EXPECT_EQ(item_name(*s.wsc, 4), U"あ");
  EXPECT_EQ(monster_name(*s.wsc, 2), U"いいいいいいいい");
  Machine m = Machine::of(*s.wsc);
  EXPECT_EQ(type_name(m, 2), U"いいいいいいいい");

  TextTable& table = Session::of(*s.wsc).text_table;
  table.string_list = {U"Elixir  "};
  table.name_entries[0 * 256 + 3] = {-1, 0};
  table.translated = 1;
  EXPECT_EQ(item_name(*s.wsc, 3), U"Elixir");
  EXPECT_EQ(item_name(*s.wsc, 4), U"あ");
}

TEST_F(UiReaders, ItemRowsGiveNamesUsesDescriptionsAndClassWords) {
  const ItemRow empty = item_row(*s.wsc, 252, 3, false);
  EXPECT_EQ(empty.name, word("ui_battle_empty_slot"));
  EXPECT_EQ(empty.id, -1);
  EXPECT_TRUE(empty.description.empty());
  EXPECT_EQ(item_row(*s.wsc, 3, 255, false).id, -1);

  const ItemRow row = item_row(*s.wsc, 20, 12, false);
  EXPECT_EQ(row.id, 20);
  EXPECT_EQ(row.uses, U"12");
  EXPECT_EQ(row.description, U"いあ");
  EXPECT_EQ(item_row(*s.wsc, 20, 254, false).uses, word("ui_battle_no_uses"));
  const ItemRow key = item_row(*s.wsc, 20, 3, true);
  EXPECT_TRUE(key.uses.empty());
  EXPECT_EQ(key.class_word, word("ui_inventory_key_item"));

  struct Case {
    std::uint8_t id;
    std::u32string word;
  };
  const Case cases[] = {
      {20, word("ui_inventory_defense", U"9")},
      {21, word("ui_inventory_status")},
      {30, word("ui_inventory_status")},
      {22, word("ui_inventory_guard")},
      {23, word("ui_inventory_healing", U"30")},
      {24, word("ui_inventory_power", U"5") + U"   " + word("ui_inventory_str")},
      {25, word("ui_inventory_power", U"5") + U"   " + word("ui_inventory_mana")},
      {26, word("ui_inventory_power", U"5") + U"   " + word("ui_inventory_agl")},
      {27, word("ui_inventory_power", U"5")},
      {28, word("ui_inventory_passive")},
      {249, word("ui_inventory_passive")},
      {29, word("ui_inventory_field_item")},
  };
  for (const Case& c : cases) EXPECT_EQ(item_row(*s.wsc, c.id, 1, false).class_word, c.word) << int{c.id};
}

TEST_F(UiReaders, InventoryRowsReadTheBagTheKeyItemsAndTheTwoSpecialRows) {
  s.wsc->ram[0xD07C + 2 * 3] = 20;
  s.wsc->ram[0xD07C + 2 * 3 + 1] = 7;
  s.wsc->ram[0xD09C] = 21;  // the ninth key-item slot
  s.wsc->ram[0xD09D] = 0;
  const ItemRow bag = inventory_row(*s.wsc, 0, 3);
  EXPECT_EQ(bag.id, 20);
  EXPECT_EQ(bag.uses, U"7");
  const ItemRow key = inventory_row(*s.wsc, 1, 8);
  EXPECT_EQ(key.id, 21);
  EXPECT_EQ(key.class_word, word("ui_inventory_key_item"));

  const ItemRow crystals = inventory_row(*s.wsc, 0, 8);
  EXPECT_EQ(crystals.name, word("ui_inventory_crystals"));
  EXPECT_EQ(crystals.description, word("ui_inventory_crystal_hint"));
  EXPECT_EQ(crystals.id, -1);
  EXPECT_TRUE(crystals.uses.empty());
  const ItemRow trash = inventory_row(*s.wsc, 0, 9);
  EXPECT_EQ(trash.name, word("ui_inventory_trash"));
  EXPECT_EQ(trash.description, word("ui_inventory_trash_hint"));
}

TEST_F(UiReaders, BattlePreviewsNameElementRangeAndTarget) {
  const std::u32string sep = word("ui_battle_preview_separator");
  struct Case {
    std::uint8_t id;
    std::u32string details;
  };
  const Case cases[] = {
      {40, word("ui_battle_preview_target_ally")},
      {41, word("ui_battle_preview_element_multiple") + sep + word("ui_battle_preview_range_ranged") +
               sep + word("ui_battle_preview_target_all")},
      {42, word("ui_battle_preview_range_melee") + sep + word("ui_battle_preview_target_group")},
      {43, word("ui_battle_preview_element_fire")},
      {44, word("ui_battle_preview_target_self")},
      {45, word("ui_battle_preview_element_quake") + sep + word("ui_battle_preview_range_ranged") +
               sep + word("ui_battle_preview_target_group")},
      {46, U""},
      {252, U""},
  };
  for (const Case& c : cases) EXPECT_EQ(battle_item_details(*s.wsc, c.id), c.details) << int{c.id};
}

TEST_F(UiReaders, TypeSpritesFollowEditedRecordsAndFadeToBlack) {
  Session& session = Session::of(*s.wsc);
  auto& records = session.tables.records[static_cast<std::size_t>(Table::monster_graphics)];
  records.assign(200, {});
  records[3] = {2, 1};
  Machine m = Machine::of(*s.wsc);
  const TypeSprite sprite = type_sprite(m, 3);
  EXPECT_EQ(sprite.tiles[0], 0x12);
  EXPECT_EQ(sprite.tiles[3], 0x03);
  EXPECT_EQ(sprite.colours[1], 0x111);  // masked to 12 bits
  EXPECT_EQ(sprite.colours[15], 0xFFF);
  EXPECT_EQ(sprite.words[1], 0x4001);
  EXPECT_EQ(sprite.words[2], 0x8002);

  Chrome c = s.chrome();
  draw_type_sprite(c, sprite, 10, 10, true, 0);
  EXPECT_EQ(s.picture[ChromeScene::at(10, 10)], ChromeScene::plain(0x111));
  EXPECT_EQ(s.picture[ChromeScene::at(11, 10)], ChromeScene::plain(0x222));
  EXPECT_EQ(s.picture[ChromeScene::at(12, 10)], test::kBackground);  // index 0: transparent
  draw_type_sprite(c, sprite, 40, 10, false, 15);
  EXPECT_EQ(s.picture[ChromeScene::at(40, 10)], 0u);
  EXPECT_EQ(s.picture[ChromeScene::at(42, 10)], test::kBackground);
}

TEST_F(UiReaders, MonsterPicturesReadTheGamesArtAcrossTheSegmentEnd) {
  Machine m = Machine::of(*s.wsc);
  const MonsterPicture picture = monster_picture(m, 6, false);
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.height, 8);
  EXPECT_EQ(picture.cells, (std::vector<std::uint16_t>{0x0000, 0xC001}));
  ASSERT_EQ(picture.tiles.size(), 64u);
  EXPECT_EQ(picture.tiles[0], 0x50);
  EXPECT_EQ(picture.tiles[32], 0x70);
  EXPECT_EQ(picture.colours[1], 0xF111);  // not masked
  EXPECT_EQ(picture.palette, 11);

  Chrome c = s.chrome();
  draw_monster_picture(c, picture, 100, 20);
  EXPECT_EQ(s.picture[ChromeScene::at(100, 20)], ChromeScene::plain(0x555));
  EXPECT_EQ(s.picture[ChromeScene::at(108 + 7, 20 + 7)], ChromeScene::plain(0x777));  // flipped

  // Without Game Boy art the default, which draws nothing; with it the swap's picture of the
  // type, its tiles in reading order and the four greys in palette 15. A Game Boy picture with
  // fewer tiles than cells draws only the cells it has.
  const MonsterPicture none = monster_picture(m, 6, true);
  EXPECT_EQ(none.width, 0);
  EXPECT_TRUE(none.cells.empty());
  {
    GfxSwap swap;
    swap.monster_pic_ids.fill(-1);
    swap.monster_pic_ids[6] = 3;
    GfxSwap::Pic& pic = swap.monster_pics[3];
    pic.width = 2;
    pic.height = 1;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) pic.pixels.push_back(x < 8 ? 1 : 3);
    }
    swap.install_hooks();
    const MonsterPicture gb = monster_picture(m, 6, true);
    EXPECT_EQ(gb.width, 16);
    EXPECT_EQ(gb.height, 8);
    EXPECT_EQ(gb.cells, (std::vector<std::uint16_t>{0, 1}));
    ASSERT_EQ(gb.tiles.size(), 64u);
    EXPECT_EQ(gb.tiles[0], 0x11);
    EXPECT_EQ(gb.tiles[32], 0x33);
    EXPECT_EQ(gb.palette, 15);
    EXPECT_EQ(monster_picture(m, 7, true).width, 0);  // a type without a picture
  }
  EXPECT_EQ(monster_picture(m, 6, true).width, 0);  // the swap gone, its art with it
  MonsterPicture few;
  few.width = 16;
  few.height = 8;
  few.cells = {0, 1};
  few.tiles.assign(32, 0x11);
  few.colours[1] = 0x0F0;
  few.palette = 15;
  ChromeScene gb;
  Chrome g = gb.chrome();
  draw_monster_picture(g, few, 0, 0);
  EXPECT_EQ(gb.picture[ChromeScene::at(7, 7)], ChromeScene::plain(0x0F0));
  EXPECT_EQ(gb.picture[ChromeScene::at(8, 0)], test::kBackground);
}

TEST_F(UiReaders, KeyTextsPreferTheTranslation) {
  TextTable& table = Session::of(*s.wsc).text_table;
  table.key_offsets.assign(kTextKeyCount, -1);
  table.blob = {kA, kI, kBlank, 0xFF, kI};
  table.key_offsets[0] = 0;
  table.key_offsets[1] = 4;
  table.host_strings[4] = U"Hello  ";
  EXPECT_EQ(key_text(*s.wsc, 0), U"\U0000E000\U0000E001");  // the game's glyphs of あい
  EXPECT_EQ(key_text(*s.wsc, 1), U"Hello");
}

}  // namespace
}  // namespace tamrok::game
