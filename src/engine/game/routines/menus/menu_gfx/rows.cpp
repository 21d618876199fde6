// Registry rows of the system library's menu graphics (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> menu_gfx_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(copy_mono_tiles, 0x340279, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(append_sprite_16x16, 0x340815, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(append_sprite_8x8, 0x340828, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_sprite_tile_grid, 0x340892, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_sprite_tile_grid_offset, 0x3408C6, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(screen_cell_pointer, 0x3409B0, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(copy_screen_rectangle, 0x341ECB, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(copy_wrapped_screen_view, 0x341F03, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_masked_character_tilemap, 0x345FC1, 1, 0, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
