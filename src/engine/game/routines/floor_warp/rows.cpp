// Registry rows of the floor warp (bank 0x35). Rows are TAMROK_ROUTINE(name, address, marked,
// near_return, on_fiber, interrupt, no_return).

#include "game/routines/floor_warp/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> floor_warp_bank35() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(animate_destination_warp, 0x35BB52, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
