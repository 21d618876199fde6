// Registry rows of the story progress counters, treasure bits and item searches (bank 0x35).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/story_state/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> story_state_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(find_party_item, 0x357D76, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(scan_item_records, 0x357DBD, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(read_bestiary_bit, 0x357DD1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(read_packed_progress, 0x357E03, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(write_packed_progress, 0x357E1E, 1, 0, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
