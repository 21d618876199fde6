// Registry rows of the player's sprite and the field frame's animation timers (bank 0x35). Rows
// are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x35.
std::span<const Routine> field_sprites_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(advance_player_animation_timers, 0x350163, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_player_sprite, 0x3501C4, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(initialize_player_sprite, 0x350295, 1, 0, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
