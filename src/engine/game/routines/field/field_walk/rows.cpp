// Registry rows of the player's walk (bank 0x35). Rows are TAMROK_ROUTINE(name, address, marked,
// near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_walk/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_walk_bank35() {
  // Lists the walk's entry points in ascending address order; near_return has to match the return
  // each wrapper makes, and on_fiber is 1 for exactly those routines that can run field frames
  // before they return.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(process_field_direction, 0x35062F, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(attempt_player_step, 0x350676, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(test_adjacent_npc_cell, 0x3506E9, 0, 0, 0, 0, 0),
      TAMROK_ROUTINE(test_player_forward_cell, 0x350729, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(queue_matched_npc_interaction, 0x3507A4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(force_player_step, 0x3507FD, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(move_player_forward, 0x350830, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(prepare_player_scroll, 0x350863, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(finish_player_move, 0x350904, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_player_scroll, 0x350941, 1, 1, 1, 0, 0),
  };
  // The span does not own the rows; they are static, so it stays valid after the return.
  return kRows;
}

}  // namespace tamrok::game::rows
