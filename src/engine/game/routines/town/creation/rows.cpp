// Registry rows of the character creation routines (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/tables/table_parts.h"
#include "game/routines/town/creation/routines.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> creation_bank34() {
  // The near_return column has to agree with how each routine ends: new_game_setup finishes with
  // far_return and has 0, while the drawing routines finish with near_return and have 1. The two
  // rows with on_fiber set are the interactive ones, and new_game_setup loops over frames until
  // the player is done.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(new_game_setup, 0x34AD05, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(draw_creation_type_screen, 0x34AEE2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_type_names, 0x34AF5C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_type_preview, 0x34AFB4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(initialize_creation_template, 0x34B21A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_icon, 0x34B2DC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(edit_creation_name, 0x34B35C, 0, 0, 1, 0, 0),
      TAMROK_ROUTINE(draw_name_entry_screen, 0x34B59F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_name_entry_alphabet, 0x34B6A2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_name_entry_caret, 0x34B730, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_creation_name, 0x34B779, 1, 1, 0, 0, 0),
  };
  // The span only points at the rows, so they must be static to outlive this call.
  return kRows;
}

}  // namespace tamrok::game::rows
