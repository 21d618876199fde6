#pragma once

// Host text drawn into the game's screen cells. The handheld shows only 8x8 tiles, so the host
// draws a text with its own font and a drop shadow into a pixel strip as wide as a run of cells
// and hands each cell its 8x8 share as a cell-pixel override; each cell's map word becomes
// attribute | 0xE0, the word the override belongs to. The override shows until the game writes
// the cell again, so the game's own later drawing replaces the host text as it should.
//
// A translated text routine asks `proportional_text` first; with a host string it draws it with
// `draw_table_text`, skips the game text (`skip_text`) and advances its column by the cells
// drawn; otherwise it draws the game bytes itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/runtime/machine.h"
#include "game/text/text_table.h"

namespace tamrok::game {

// The screen-map address of the cell at `position` (row in the high byte, column in the low
// byte) of screen map `map`, computed as the game's library does it: the row's high bits and
// the map number form the high byte, the row's low two bits and the doubled column the low
// byte (so a column past 31 wraps within the low byte), then 0x1000 is added and the address
// made even. For columns 0-31 of maps 0 and 1 this is 0x1000 + map x 0x800 + row x 64 + column
// x 2.
constexpr std::uint16_t screen_map_offset(std::uint16_t map, std::uint16_t position) {
  const unsigned high = ((position >> 10) + map * 8u) << 8;
  const unsigned low = (((position >> 8) & 3u) * 64u + position * 2u) & 0xFFu;
  return static_cast<std::uint16_t>(((high | low) + 0x1000u) & 0xFFFEu);
}

// The 64 colour indices of the tile a cell word shows (tile bits 0-8, bank bit 13), read from
// tile memory and flipped by bits 14 (horizontal) and 15 (vertical).
std::array<std::uint8_t, 64> tile_pixels(Machine& m, std::uint16_t cell);

// Draws the text into cells from `cell_address` on and returns the cells drawn. The cell count
// comes from the text's width, at least the layout's cells, capped by a non-negative
// `max_cells` and by the end of the start cell's screen row. Layout columns place the text
// after each "{cursor}"/"{tab}".
int draw_text_pixels(Machine& m, std::uint16_t cell_address, std::uint16_t attribute,
                     std::u32string_view text, int max_cells, const TextLayout* layout);

// Draws a table text found by `proportional_text` (DS:SI still at the game text): values
// filled, "[XX]" escapes as game glyphs, under the blob text's layout (lowered to `max_cells`).
int draw_table_text(Machine& m, std::uint16_t cell_address, std::uint16_t attribute,
                    const std::u32string& text, int max_cells);

// Draws a battle popup line of glyph words at segment:offset when it holds host string
// references: 1 when drawn, 0 when the caller draws it the game's way (nothing written). At most
// `max_words` words are read, all of them to the end mark (64 at most) when it is negative.
int draw_popup_line(Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint8_t screen,
                    std::uint16_t position, std::uint16_t attribute, int max_words);

// The host string to draw for the game text at DS:SI, or null.
const std::u32string* proportional_text(Machine& m);

// Moves SI to the 0xFF that ends the game text at DS:SI.
void skip_text(Machine& m);

}  // namespace tamrok::game
