#pragma once

// What the host screens show of the game's own data: item and monster names, item rows and
// details, menu texts, character sprites and monster pictures. Everything is read from the
// running game: memory through the machine view, data tables through `table_at`/`table_u8`
// (so edited tables show), texts through the translation when one is loaded. Nothing here
// writes, and nothing fails: missing translations fall back to the game's text, ids out of range
// give empty or special rows, a picture that cannot be had is empty and draws nothing.
//
// Text results are UTF-32 host text without trailing spaces (U+0020, U+3000).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/text/text_keys.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

// One item line of the inventory and battle screens.
struct ItemRow {
  std::u32string name;         // the item's name, or the empty-slot text
  std::u32string uses;         // uses left or the no-uses text; empty for key items and specials
  std::u32string class_word;   // what kind of item it is
  std::u32string description;  // the item's description, or a special row's hint
  int id = -1;                 // -1 for an empty slot or a special row
};

// A 16×16 character sprite: four tiles, their colours and the tile words placing them (bits
// 0-1 the tile, bit 14 flips left-right, bit 15 upside down).
struct TypeSprite {
  std::array<std::uint8_t, 128> tiles{};
  std::array<std::uint16_t, 16> colours{};
  std::array<std::uint16_t, 4> words{};  // top-left, top-right, bottom-left, bottom-right
};

// A monster's battle picture: tiles of 32 bytes, one cell word per 8×8 cell row by row (bits
// 0-8 the tile, 14 and 15 the flips).
struct MonsterPicture {
  int width = 0;  // pixels, multiples of 8
  int height = 0;
  std::vector<std::uint8_t> tiles;
  std::vector<std::uint16_t> cells;
  std::array<std::uint16_t, 16> colours{};
  int palette = 11;  // 11 for the game's art, 15 for Game Boy art
};

// At most n game text bytes at segment:offset (offsets wrap in the segment), ended by 0xFF.
std::u32string decoded_text(Machine& m, std::uint16_t segment, std::uint16_t offset, int n);
std::u32string item_name(emu::Wsc& wsc, std::uint8_t id);
std::u32string monster_name(emu::Wsc& wsc, std::uint8_t id);
std::u32string type_name(Machine& m, std::uint8_t type);
// A menu text of the game, with button tokens and game glyphs ready for host drawing.
std::u32string key_text(emu::Wsc& wsc, TextKey key);
// The text of a key as the running routine prints it, with button tokens.
std::u32string native_text(Machine& m, TextKey key);

ItemRow item_row(emu::Wsc& wsc, std::uint8_t id, std::uint8_t uses, bool key_item);
// Row `row` of the bag (key_items 0: rows 8 and on are the crystals and discard rows) or of the
// key items.
ItemRow inventory_row(emu::Wsc& wsc, int key_items, int row);
// The element, range and target words of an item for the battle preview.
std::u32string battle_item_details(emu::Wsc& wsc, std::uint8_t id);

TypeSprite type_sprite(Machine& m, std::uint8_t type);
// Draws the sprite with each colour channel lowered by `fade` (15: black). `flag` is kept for
// the screens that pass it; it changes nothing.
void draw_type_sprite(Chrome& chrome, const TypeSprite& sprite, int x, int y, bool flag, int fade);
MonsterPicture monster_picture(Machine& m, std::uint8_t id, bool gb);
void draw_monster_picture(Chrome& chrome, const MonsterPicture& picture, int x, int y);

}  // namespace tamrok::game
