// The shared party rows, gold and stat panes, and the menu texts of the host menu screens.

#include "game/ui/party_rows/party_rows.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/gb/gfx_swap.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/text_table.h"
#include "game/text/token_form.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {
namespace party_rows {

// Upper limit handed to decode() for one menu text, whether it is read from the game's own address
// or from the text blob.
constexpr int kMenuTextBytes = 255;

namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;

// The name fills bytes 1 to 4 of a member record, between the status byte at 0 and the type byte
// at 5.
constexpr int kNameBytes = 4;
constexpr int kTypeBytes = 8;
constexpr std::uint16_t kTileTableSegment = 0x4000;
// With its segment this is linear address 0x40000 + 0x926F = 0x4926F.
constexpr std::uint16_t kTileTable = 0x926F;
constexpr std::uint16_t kHeartTile = 0x1FD1;  // tile 0x1D1 in palette 15
// The order follows status bits 0 to 3, since hp_column() uses the bit number as the index.
constexpr std::array<const char*, 4> kConditions = {"ui_status_dead", "ui_status_stone",
                                                    "ui_status_curse", "ui_status_blind"};
// The order follows bytes 11 to 14 of the member record.
constexpr std::array<const char*, 4> kStatLabels = {"ui_party_str", "ui_party_def", "ui_party_agi",
                                                    "ui_party_mag"};
// The Game Boy sprite's colours: transparent, white, light grey, black.
constexpr std::array<std::uint16_t, 16> kGbSpriteColours = {0x000, 0xFFF, 0xAAA, 0x000};
// The offsets of the 2×2 tiles of a sprite: top-left, top-right, bottom-left, bottom-right.
constexpr std::array<std::array<int, 2>, 4> kQuarter = {{{0, 0}, {8, 0}, {0, 8}, {8, 8}}};

std::u32string decimal(unsigned value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// The mask keeps 20 address bits, not 16, because sprite() also reads the tile table at 0x4926F
// through here.
std::uint8_t ram(emu::Wsc& wsc, int address) {
  return wsc.read8(static_cast<std::uint32_t>(address) & 0xFFFFF);
}

int ram16(emu::Wsc& wsc, int address) {
  return ram(wsc, address) | ram(wsc, address + 1) << 8;
}

std::u32string text(emu::Wsc& wsc, const char* key) {
  return host_text(wsc, key, U"");
}

// Right-aligned host text ending at x `right`.
void right_text(Chrome& chrome, std::u32string_view line, int right, int y, int limit) {
  chrome.text(line, right - Chrome::text_width(line), y, Ink::text, limit, Window::active, true);
}

// The member's 16×16 sprite with its top-left at (x, y); returns the first inked row of the
// block, 16 when nothing is inked.
int sprite(Chrome& chrome, emu::Wsc& wsc, int m, int x, int y, bool gb, bool game_tiles) {
  const std::uint8_t type = ram(wsc, record(m) + 5);
  GfxSwap::TileGroup tiles{};
  int top = 16;
  // A type without Game Boy tiles falls through to the normal tiles below, even in Game Boy mode.
  if (gb && GfxSwap::type_sprite_tiles(type, tiles)) {
    for (int k = 0; k < 4; ++k) {
      // A tile is 32 bytes, four for each of its eight rows, so quarter k starts at 32 * k.
      const std::span<const std::uint8_t, 32> tile(tiles.data() + 32 * k, 32);
      chrome.tile(tile, kGbSpriteColours, 8 + m, x + kQuarter[k][0], y + kQuarter[k][1], false,
                  false);
      for (int r = 0; r < 8; ++r) {
        // A row counts as inked once one of its four bytes is non-zero, as colour 0 is
        // transparent. The search stops there because later rows of the tile lie lower.
        if (std::any_of(tile.begin() + 4 * r, tile.begin() + 4 * r + 4,
                        [](std::uint8_t b) { return b != 0; })) {
          // The two lower quarters add 8: ink from row 3 of the top-left tile and row 0 of the
          // bottom-left gives min(3, 8) = 3.
          top = std::min(top, (k >= 2 ? 8 : 0) + r);
          break;
        }
      }
    }
    return top;
  }
  for (int k = 0; k < 4; ++k) {
    std::uint16_t word = 0;
    if (game_tiles) {
      // Each member has four words in the table: member 1, quarter 2 reads 0x4926F + 8 + 4 =
      // 0x4927B.
      const int at = kTileTableSegment * 16 + kTileTable + 8 * m + 2 * k;
      word = static_cast<std::uint16_t>(ram16(wsc, at));
      chrome.tile(word, x + kQuarter[k][0], y + kQuarter[k][1], false, false, true);
    } else {
      // Builds a tile map word: palette 8 + m in bits 9 to 12, the tile bank in bit 13 and tile 4
      // * m + k in the low bits. Member 1, quarter 2 gives 0x3206.
      word = static_cast<std::uint16_t>(0x1000 + 0x200 * m + 0x2000 + 4 * m + k);
      chrome.tile(word, x + kQuarter[k][0], y + kQuarter[k][1], false, true, false);
    }
    const int ink = chrome.tile_ink_top(word, !game_tiles);
    // A result of 8 or more means no ink in this quarter, so `top` stays at 16 if no quarter has
    // any.
    if (ink < 8) top = std::min(top, ink + (k >= 2 ? 8 : 0));
  }
  return top;
}

// HP, "/" and the condition of the lowest status bit among 0-3, or max HP.
std::u32string hp_column(emu::Wsc& wsc, int m) {
  const int at = record(m);
  const std::uint8_t status = ram(wsc, at);
  std::u32string column = decimal(static_cast<unsigned>(ram16(wsc, at + 6))) + U"/";
  // The lowest set bit wins: status 0x06 shows the label for bit 1. With bits 0 to 3 clear, HP 12
  // of 30 reads "12/30".
  for (int bit = 0; bit < 4; ++bit) {
    if ((status >> bit & 1) != 0) return column + text(wsc, kConditions[bit]);
  }
  return column + decimal(static_cast<unsigned>(ram16(wsc, at + 8)));
}

}  // namespace

std::u32string decode(Machine& m, std::uint16_t segment, std::uint16_t offset, int n) {
  // The machine view answers the record and blob segments from the text table (0xFF past the
  // blob's end, which ends the text there) and calls the read watch for bus reads.
  return decoded_text(m, segment, offset, n);
}

// Draws one row from the member's record. `pointed` takes precedence over `current`, and `picked`
// matters only for a current row that isn't pointed. `right_inset` moves the HP column and the
// hearts to the left.
void member_row(Chrome& chrome, emu::Wsc& wsc, int member, int y, bool current, bool gb,
                bool pointed, bool game_tiles, bool picked, int right_inset) {
  const int r = right_inset;
  chrome.window(0, y, kRowWidth, kRowHeight, Window::active);
  // The status byte also marks an empty slot; the row ends here, so the rest of that record isn't
  // read.
  if (ram(wsc, record(member)) == kEmptySlot) {
    chrome.text(text(wsc, "ui_battle_empty_member"), 25, y + 4, Ink::dim, 130, Window::active,
                true);
    if (current || pointed) chrome.hand(4, y + 6);
    return;
  }
  // Makes room for the pointer: 20 pixels for the hand, 10 for the smaller cursor of a picked row,
  // none without a pointer.
  const int indent = pointed ? 20 : current ? (picked ? 10 : 20) : 0;
  const int ink_top = sprite(chrome, wsc, member, indent + 5, y + 4, gb, game_tiles);

  const std::u32string column = hp_column(wsc, member);
  right_text(chrome, column, 159 - r, y + 4, Chrome::kWidth);
  // Leaves a 4-pixel gap before the HP column, whatever the indent and inset. With indent 20, no
  // inset and a 45-pixel column the name gets 65 pixels; without the indent it would be 85, cut to
  // 68.
  const int name_limit = std::min(130 - indent - r - Chrome::text_width(column), 68);
  chrome.text(member_name(wsc, member), indent + 25, y + 4, Ink::text, name_limit, Window::active,
              true);
  chrome.text(member_type(wsc, member), indent + 25, y + 13, Ink::text, 74, Window::active, true);

  chrome.tile(kHeartTile, 135 - r, y + 13, false, false, false);
  chrome.text(U"×", 143 - r, y + 13, Ink::text, 10, Window::active, true);
  // Only the low four bits hold the hearts: 0x23 shows 3.
  const std::string hearts = std::to_string(ram(wsc, record(member) + 10) & 0x0F);
  chrome.numerals(hearts, 153 - r, y + 14, Ink::text);

  if (pointed || (current && !picked)) {
    // Lines the hand up with the first inked row of the sprite; 16 means a blank sprite, which
    // counts as row 0.
    chrome.hand(4, y + 4 + (ink_top == 16 ? 0 : ink_top));
  } else if (current) {
    chrome.cursor(6, y + 3, true, 7);
  }
}

// A name held by the session comes first; the four name bytes in game RAM serve only when that one
// is empty.
std::u32string member_name(emu::Wsc& wsc, int member) {
  std::u32string name = Session::of(wsc).player_names.rendered(static_cast<std::size_t>(member));
  if (!name.empty()) return name;
  Machine m = Machine::of(wsc);
  return decode(m, 0, static_cast<std::uint16_t>(record(member) + 1), kNameBytes);
}

std::u32string member_type(emu::Wsc& wsc, int member) {
  Machine m = Machine::of(wsc);
  return type_name(m, ram(wsc, record(member) + 5));
}

void gold(Chrome& chrome, emu::Wsc& wsc, bool compact) {
  // Both sizes end at the bottom edge of the screen: 116 + 28 and 112 + 32 are 144.
  chrome.window(164, compact ? 116 : 112, 60, compact ? 28 : 32, Window::active);
  // The amount is 32 bits, low word first: words 1 and 2 give 0x20001, or 131073. It is joined as
  // unsigned and then capped at `kGoldShown` for display.
  const unsigned amount =
      static_cast<unsigned>(ram16(wsc, kGold)) | static_cast<unsigned>(ram16(wsc, kGold + 2)) << 16;
  right_text(chrome, decimal(std::min(amount, kGoldShown)), 218, compact ? 120 : 118,
             Chrome::kWidth);
  right_text(chrome, text(wsc, "ui_party_kero"), 218, compact ? 132 : 130, Chrome::kWidth);
}

void stats(Chrome& chrome, emu::Wsc& wsc, int member) {
  chrome.window(0, 25, 60, 102, Window::active);
  for (int k = 0; k < 4; ++k) {
    const int y = 55 + 12 * k;
    chrome.text(text(wsc, kStatLabels[k]), 5, y, Ink::text, 38, Window::active, true);
    // The rows stand at y 55, 67, 79 and 91, with each value read from the byte that matches its
    // label.
    right_text(chrome, decimal(ram(wsc, record(member) + 11 + k)), 55, y, Chrome::kWidth);
  }
}

}  // namespace party_rows

void draw_party_row(Chrome& chrome, emu::Wsc& wsc, int member, int y, bool current, bool gb,
                    bool pointed) {
  // Fixes the row to its own sprite tiles, unpicked and without an inset; party_row() below offers
  // `game_tiles` in place of `pointed`.
  party_rows::member_row(chrome, wsc, member, y, current, gb, pointed, false, false, 0);
}

void party_row(Chrome& chrome, emu::Wsc& wsc, int member, int y, bool current, bool gb,
               bool game_tiles) {
  party_rows::member_row(chrome, wsc, member, y, current, gb, false, game_tiles, false, 0);
}

void party_gold(Chrome& chrome, emu::Wsc& wsc, bool compact) {
  party_rows::gold(chrome, wsc, compact);
}

void party_stats(Chrome& chrome, emu::Wsc& wsc, int member) {
  party_rows::stats(chrome, wsc, member);
}

std::u32string party_name(emu::Wsc& wsc, int member) {
  return party_rows::member_name(wsc, member);
}

std::u32string party_type(emu::Wsc& wsc, int member) {
  return party_rows::member_type(wsc, member);
}

// Looks a text up in up to three places: the table's host strings, the text blob, or the game's
// own address when the table has no offset for the key. Decoded text gets its button tokens; a
// host string is returned as stored.
std::u32string menu_text(emu::Wsc& wsc, TextKey key) {
  Machine m = Machine::of(wsc);
  static const TextTable kNoTable;
  const TextTable& table = m.text != nullptr ? *m.text : kNoTable;
  // A key past the table gets -1, the same route as a key stored with a negative offset.
  const std::int32_t offset = key < table.key_offsets.size() ? table.key_offsets[key] : -1;
  if (offset < 0) {
    // The second bound check, against the key list itself: an unknown key gives an empty text.
    if (key >= kTextKeys.size()) return {};
    const TextKeyRow& row = kTextKeys[key];
    const std::u32string game = party_rows::decode(
        m, row.segment, static_cast<std::uint16_t>(row.text), party_rows::kMenuTextBytes);
    return with_button_tokens(table, key, game);
  }
  const auto stored = table.host_strings.find(static_cast<std::uint16_t>(offset));
  if (stored != table.host_strings.end()) return stored->second;
  const std::u32string blob = party_rows::decode(
      m, kTextBlobSegment, static_cast<std::uint16_t>(offset), party_rows::kMenuTextBytes);
  return with_button_tokens(table, key, blob);
}

}  // namespace tamrok::game
