// Registry rows of battle screens, commands, messages and the hidden debug menus (bank 0x36).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank36: the battle messages.
std::span<const Routine> battle_screens_bank36() {
  return {};
}

// kBank36x: screens and debug menus.
std::span<const Routine> battle_screens_bank36x() {
  return {};
}

}  // namespace tamrok::game::rows
