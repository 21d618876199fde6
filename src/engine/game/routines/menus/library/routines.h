#pragma once

// The system library of bank 0x34 (ROM 0x340000 onward): frame waits and the keypad, random
// numbers, tiles, screen maps and windows, palettes, fades, DMA and sprites. Natives perform the
// ROM routine's return after their body; other translated routines call the bodies directly,
// except `wait_vblank` and `read_keypad`, which they reach only by a far call through the fiber.

#include <array>
#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Frame waits and keypad (frame_waits.cpp) ---
void wait_frames_core(Machine& m);  // CX frames (0 = 65,536); on a fiber
void wait_frames(Machine& m);
void wait_vblank(Machine& m);
void wait_visible_scanline(Machine& m);
void read_keypad(Machine& m);

// --- Random numbers (random_numbers.cpp) ---
void random_byte_call_core(Machine& m);  // AX = the byte drawn
void random_byte(Machine& m);
void random_range_core(Machine& m);  // AX = a value from AL to AH
void random_range(Machine& m);

// --- Tiles, screen maps and windows (tiles_windows.cpp) ---
void copy_tiles_core(Machine& m);
void copy_tiles(Machine& m);
void clear_tiles(Machine& m);
void fill_screen_rect_core(Machine& m);
void fill_screen_rect(Machine& m);
// The menus' clear of the whole second screen map: AX = 1, BX = 0, CX = 0x2020, DX = 0x01FF
// (the blank cell), then `fill_screen_rect_core`.
void clear_second_screen_map(Machine& m);
void draw_tilemap_core(Machine& m);
void draw_tilemap(Machine& m);
void draw_tilemap_offset_core(Machine& m);
void draw_tilemap_offset(Machine& m);
void draw_window_alt_core(Machine& m);
void draw_window_alt(Machine& m);
void draw_window_core(Machine& m);
void draw_window(Machine& m);
// Top-left, top, top-right, left, inside, right, bottom-left, bottom, bottom-right.
using FrameTiles = std::array<std::uint16_t, 9>;
// The windows' frame loop: CL x CH cells of `tiles` from the cell of (AX, BX) in `segment`;
// BL is doubled, AX = the last tile, CX = 0; the direction flag is left as it is.
void draw_frame_tiles(Machine& m, std::uint16_t segment, const FrameTiles& tiles);

// --- Palettes and fades (palettes.cpp) ---
void copy_palettes_core(Machine& m);
void copy_palettes(Machine& m);
void fill_palette_core(Machine& m);
void fill_palette(Machine& m);
void brighten_palette_step_core(Machine& m);
void brighten_palette_step(Machine& m);
void darken_palette_step_core(Machine& m);
void darken_palette_step(Machine& m);
void palette_step_up_toward_core(Machine& m);
void palette_step_up_toward(Machine& m);
void palette_step_toward_core(Machine& m);
void palette_step_toward(Machine& m);

// --- DMA and sprites (dma_sprites.cpp) ---
void dma_sprite_table_core(Machine& m);
void dma_sprite_table(Machine& m);
void dma_palettes_core(Machine& m);
void dma_palettes(Machine& m);
void set_sprite_16x16_core(Machine& m);
void set_sprite_16x16(Machine& m);

// --- Save blocks (save_blocks.cpp) ---
// Copies CX bytes from DS:SI to ES:DI and checks their sum against the word after them and the
// save marker of the copy in SS; true when the block is valid (the native sets CF from it).
bool copy_and_verify_save_block_core(Machine& m);
void copy_and_verify_save_block(Machine& m);
// Loads save slot AL to SS:DI from the host slots or the battery RAM; CF set on failure, every
// other register kept.
void load_save_slot_core(Machine& m);
void load_save_slot(Machine& m);

}  // namespace tamrok::game
