// Registry rows of the system library (bank 0x34: frame waits, keypad, random numbers, tiles,
// palettes, screen fills, save blocks, event flags) and the field menu with its tabs (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/menus/library/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> library_shared() {
  static constexpr Routine kRows[] = {
      // Frame waits and keypad. The keypad routine always runs on its own gated fiber.
      TAMROK_ROUTINE(wait_frames, 0x340000, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(wait_vblank, 0x340009, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(wait_visible_scanline, 0x340051, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(read_keypad, 0x34005C, 1, 0, 0, 0, 0),
      // Random numbers.
      TAMROK_ROUTINE(random_byte, 0x3401BD, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(random_range, 0x3401D7, 1, 0, 0, 0, 0),
      // Tiles, screen maps and windows.
      TAMROK_ROUTINE(copy_tiles, 0x34028E, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_tiles, 0x3402A3, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(fill_screen_rect, 0x3402BC, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_tilemap, 0x34032D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_tilemap_offset, 0x340369, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_window_alt, 0x34047F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_window, 0x340503, 1, 0, 0, 0, 0),
      // Palettes, fades, DMA and sprites.
      TAMROK_ROUTINE(copy_palettes, 0x340582, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(fill_palette, 0x34059F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(brighten_palette_step, 0x3405C5, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(darken_palette_step, 0x340607, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(palette_step_up_toward, 0x34063D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(palette_step_toward, 0x3406EF, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(dma_sprite_table, 0x34075B, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(dma_palettes, 0x34078A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(set_sprite_16x16, 0x340839, 1, 0, 0, 0, 0),
      // Save blocks.
      TAMROK_ROUTINE(load_save_slot, 0x3469A4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(copy_and_verify_save_block, 0x3469E1, 1, 1, 0, 0, 0),
  };
  return kRows;
}

// kBank34: the field menu and its tabs.
std::span<const Routine> library_bank34() {
  return {};
}

}  // namespace tamrok::game::rows
