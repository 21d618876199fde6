// Registry rows of the save and load routines (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/tables/table_parts.h"
#include "game/routines/town/save_load/routines.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> save_load_bank34() {
  // Ties the bank 0x34 addresses of the save and load code to their natives, in rising address
  // order. The rows name the wrappers, not the `_core` bodies that other natives call directly.
  // The on_fiber column is 1 for the five routines that wait for keys, directly or through one
  // they call: both confirmations, the saved message, the load tab and the load prompt, which
  // waits after its unreadable message. A routine that starts waiting for input needs the same
  // mark.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(confirm_save_slot, 0x346102, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_save_menu, 0x3461FF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(redraw_save_panels, 0x346311, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_save_confirmation, 0x34640A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(wait_save_confirmation, 0x3464B5, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_selected_save_party, 0x34653B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_save_party_preview, 0x346553, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_save_member_sprite, 0x3465F3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_save_member_graphics, 0x346627, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_save_slot_summaries, 0x3466AA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_save_slot_summary, 0x3466C6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_save_leader_sprite, 0x346913, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(write_save_slot, 0x346A0C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(copy_save_payload, 0x346A48, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_menu, 0x346ACE, 0, 0, 0, 0, 0),
      TAMROK_ROUTINE(read_last_save_slot, 0x346B04, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(write_last_save_slot, 0x346B18, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_load_tab, 0x347747, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(confirm_load_slot, 0x347854, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_load_menu_cursor, 0x3479B9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_load_menu_screen, 0x3479F7, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_load_slot_prompt, 0x347B09, 0, 1, 1, 0, 0),
  };
  // The span only points at the table, which stays valid after the return because it is static.
  return kRows;
}

}  // namespace tamrok::game::rows
