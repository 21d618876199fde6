// kBank36: bank 0x36, the battle engine and battle messages.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x360062-0x36D079), from the rows of the parts that cover it.
const Routine* routines_bank36(std::size_t* count) {
  static const std::vector<Routine> kBank36 =
      rows::join({rows::battle_bank36(), rows::battle_screens_bank36(),
                  rows::battle_close_bank36()});
  *count = kBank36.size();
  return kBank36.data();
}

}  // namespace tamrok::game
