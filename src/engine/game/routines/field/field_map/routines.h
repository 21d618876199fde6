#pragma once

// Field map data, bank 0x35: the LZSS decoder that unpacks a map's cell grid and attributes into
// battery RAM with its most-significant-first bit reader (RAM 0xD6F6-0xD6FB, the ring at
// 0xD6FE), and the map cells: metatile and attribute lookups, the terrain flag tables
// (0xD53B words, 0xD57B bytes), and the drawing of cell rectangles into both screen maps.

#include <cstdint>
#include <limits>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Map decoder and bit reader (map_decoder.cpp) ---
inline constexpr std::uint32_t kNoOutputLimit = std::numeric_limits<std::uint32_t>::max();
// DS:SI stream, CX input bytes, ES:DI output; registers kept. Stops after `limit` output bytes.
void decompress_field_map_core(Machine& m, std::uint32_t limit = kNoOutputLimit);
void decompress_field_map(Machine& m);
void bitstream_read_bits(Machine& m);  // CX bits: DX the last 16, CX = 0
void bitstream_read_bit(Machine& m);   // AX = bit × 0x0101
void bitstream_read_byte(Machine& m);  // DL = 8 bits

// --- Map cells and drawing (map_cells.cpp) ---
// Terrain flags of cell (x, y): 0x000F (word) or 0 (byte) outside the attribute grid.
std::uint16_t map_tile_flags_word_core(Machine& m, std::uint8_t x, std::uint8_t y);
std::uint8_t map_tile_flags_byte_core(Machine& m, std::uint8_t x, std::uint8_t y);
void map_tile_flags_word_at_core(Machine& m);  // BL x, BH y: AX the flag word
void map_cell_id_at(Machine& m);
void map_tile_flags_word_at(Machine& m);
void map_tile_flags_byte_at(Machine& m);
// Cells from `first` (x low, y high), `size` cells (width low, height high; 0 = 256) at
// screen-map offset `offset` into both screen maps; registers as the routine leaves them.
void draw_map_rectangle_core(Machine& m, std::uint16_t first, std::uint16_t offset,
                             std::uint16_t size);
void draw_map_rectangle(Machine& m);
void scroll_to_map_offset(Machine& m);
void draw_map_top_edge_core(Machine& m);
void draw_map_top_edge(Machine& m);
void draw_map_bottom_edge_call_core(Machine& m);
void draw_map_bottom_edge(Machine& m);
void draw_map_left_edge_call_core(Machine& m);
void draw_map_left_edge(Machine& m);
void draw_map_right_edge_core(Machine& m);
void draw_map_right_edge(Machine& m);
void draw_map_viewport_core(Machine& m);
void draw_map_viewport(Machine& m);

}  // namespace tamrok::game
