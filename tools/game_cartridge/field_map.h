#pragma once

// A field map written the way the game's map entry reads it: the map record, the packed cell and
// attribute grids with the metatile tables in the map's data bank, the per-map flag tables, and
// its tileset (record, tiles and palettes). The town and the world map are both made this way.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "layout.h"

namespace tamrok::cartgen {

struct FieldMap {
  std::string name;  // for the generator's error: "the town"
  std::uint8_t map = 0;
  std::uint8_t tileset = 0;     // its tiles lie in bank tileset >> 2, from offset 0
  std::uint8_t data_bank = 0;   // port value of the packed grids' bank: cells 0x0000, attributes
                                // 0x4000, metatile table 0x8000, flip table 0x8100
  RomRange space;               // the writer's own room, which the data bank must lie in
  std::uint8_t song = 0;
  int metatiles = 0;            // metatiles 0 to metatiles - 1, each drawn by `pixel`
  std::uint8_t filler = 0;      // the metatile of the table's entries past them
  std::uint16_t palettes = 0;   // offsets in bank 0x0F: four palettes, then the 512-byte table
  std::uint16_t tile_palettes = 0;  // of palette numbers (all 0)
  std::array<std::uint16_t, 16> colours{};
  std::function<std::uint8_t(int x, int y)> cell;       // metatile of cell (x, y), -8 to 71
  std::function<std::uint8_t(int x, int y)> attribute;  // attribute class of cell (x, y), 0-63
  std::function<std::uint16_t(int attribute)> flag_word;
  std::function<std::uint8_t(int metatile, int x, int y)> pixel;  // colour index, 16 x 16
  // Encounter settings 1-3, two bytes each (the encounter set, 0xFF for none, then the byte the
  // battle gets as its formation set): none by default.
  std::array<std::uint8_t, 6> encounters{};
  // The tileset is another map's, which writes it: its record, tiles and palettes are left alone
  // (`palettes`, `tile_palettes`, `colours` and `pixel` are then not read).
  bool shared_tileset = false;
};

// The flag word of a cell nobody steps on and nothing happens at (a tree, a wall, the sea): bit 14
// bars the step, bit 12 the A button's event. A facing cell with bit 13 or 14 set and bit 12
// clear is an event cell, its code and argument in the word's low bits: without bit 12, A facing
// a tree would start event 0, the dialogue of script 0.
inline constexpr std::uint16_t kBlockedCellFlags = 0x5000;

void put_colours(std::span<std::uint8_t> rom, std::uint32_t at, const std::array<std::uint16_t, 16>& colours);

// Writes the map. Dashing is allowed; encounters happen as `encounters` says.
void write_field_map(std::span<std::uint8_t> rom, const FieldMap& map);

// The character a map's plan gives the cell (x, y): the plan's rows are of equal length, its first
// row's first character standing for the cell (left, top); every cell beyond it is `outside`.
inline char plan_cell(std::span<const std::string_view> plan, int left, int top, int x, int y,
                      char outside) {
  const int column = x - left;
  const int row = y - top;
  if (plan.empty() || row < 0 || row >= static_cast<int>(plan.size()) || column < 0 ||
      column >= static_cast<int>(plan[0].size())) {
    return outside;
  }
  return plan[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

}  // namespace tamrok::cartgen
