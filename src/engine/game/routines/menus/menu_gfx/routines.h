#pragma once

// The system library's menu graphics, bank 0x34: sprites appended to the shadow sprite table
// (0xC000, four bytes each; the next free number at SS:0xC80F), grids of 8 × 8 sprites, screen
// cell addresses, rectangles of screen-map words copied between maps and save buffers, the
// wrapped view of a scrolled map, masked character graphics and two-bit tiles.
//
// Natives marked "CS rule" return (near or far) only when CS is 0x4000, the segment of bank
// 0x34; with any other CS they hand back to the runtime without touching the stack.

#include "game/runtime/machine.h"

namespace tamrok::game {

void append_sprite_16x16_core(Machine& m);  // DX tile, BX position; CS rule, far
void append_sprite_16x16(Machine& m);
void append_sprite_8x8_core(Machine& m);  // DX tile, BX position; CS rule, far
void append_sprite_8x8(Machine& m);
void draw_sprite_tile_grid_core(Machine& m);  // AX sprite, BX position, CL × CH, DS:SI tiles
void draw_sprite_tile_grid(Machine& m);       // CS rule, far
void draw_sprite_tile_grid_offset_core(Machine& m);  // the same, DX added to every tile word
void draw_sprite_tile_grid_offset(Machine& m);       // CS rule, far
void screen_cell_pointer_core(Machine& m);           // AL screen, BX cell: DI its address
void screen_cell_pointer(Machine& m);                // CS rule, far
void copy_screen_rectangle_core(Machine& m);     // BX cell, CL × CH, SI source and DI target maps
void copy_screen_rectangle(Machine& m);          // CS rule, near
void copy_wrapped_screen_view_core(Machine& m);  // AX scroll position, DS:0 to ES:0
void copy_wrapped_screen_view(Machine& m);       // CS rule, near
void masked_character_tilemap_core(Machine& m);  // AL screen, BX cell, CL × CH, DS:SI, DX
void draw_masked_character_tilemap(Machine& m);  // far
void copy_mono_tiles(Machine& m);                // AX first tile, CX tiles, DS:SI source; far

}  // namespace tamrok::game
