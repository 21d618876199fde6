// Registry rows of the system library's item rows (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> item_rows_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_item_entry_rows, 0x343B07, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_entry, 0x347C51, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_icon, 0x347C67, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_name, 0x347CA9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_count, 0x347CCD, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_item_without_count, 0x347CF3, 1, 1, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
