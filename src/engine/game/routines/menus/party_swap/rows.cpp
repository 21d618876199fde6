// Registry rows of the formation tab's member swap (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/party_swap/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> party_swap_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(select_party_swap_destination, 0x344BB9, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(swap_selected_party_members, 0x344C77, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_party_member_swap, 0x344D16, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(wait_party_swap_frames, 0x344DF5, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(update_party_swap_frame, 0x344E09, 0, 1, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
