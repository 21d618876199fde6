// Registry rows of the party review screen (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/tables/table_parts.h"
#include "game/routines/town/party_review/routines.h"

namespace tamrok::game::rows {

// kBank34.
std::span<const Routine> party_review_bank34() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_review_screen, 0x344F46, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_review_members, 0x344F60, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
