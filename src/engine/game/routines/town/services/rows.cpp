// Registry rows of the town, creation, save and option menus (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"
#include "game/routines/town/services/routines.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> town_bank34() {
  // Rows stand in ascending address order; the low 16 bits are the offset in the bank, so 0x348F0B
  // lies at 0x8F0B. The near_return column must agree with the wrapper: the three run_ visits have
  // 0 and end in a far return, the others have 1. A mismatch would take the wrong number of words
  // off the stack. The on_fiber column is 1 for the visits and for routines such as
  // purchase_inn_stay and confirm_member_replacement, which wait for frames or keys before they
  // return.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(run_inn_menu, 0x348D57, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(cancel_inn_stay, 0x348E1A, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(purchase_inn_stay, 0x348E22, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_inn_confirmation_cursor, 0x348F0B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inn_screen, 0x348F2B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inn_party, 0x34905C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(save_field_display_for_menu, 0x3490CD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(restore_saved_menu_buffers, 0x349195, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_inn_cost, 0x3491F4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_inn_member_summary, 0x34928F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(clear_inn_message, 0x34959A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_revive_member_menu, 0x3495C9, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(revive_selected_member, 0x349690, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_revive_member_cursor, 0x349729, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_revive_member_screen, 0x34974D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_revive_party_summaries, 0x349809, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_recruitment_member_menu, 0x34987A, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(replace_selected_party_member, 0x34993A, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(confirm_member_replacement, 0x349A48, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_recruitment_member_cursor, 0x349B04, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_replacement_confirmation_cursor, 0x349B2C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_recruitment_member_screen, 0x349B50, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_member_replacement_confirmation, 0x349BBA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_recruitment_party_summaries, 0x349BF1, 1, 1, 0, 0, 0),
  };
  // The span only points at the rows, so the array has to be static; a local one would be gone
  // when the caller reads it.
  return kRows;
}

}  // namespace tamrok::game::rows
