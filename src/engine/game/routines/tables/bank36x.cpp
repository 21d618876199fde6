// kBank36x: bank 0x36, second table: battle action handlers, battle screens and the hidden debug
// menus.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x361089-0x36D1AC), from the rows of the parts that cover it.
const Routine* routines_bank36x(std::size_t* count) {
  static const std::vector<Routine> kBank36x =
      rows::join({rows::battle_bank36x(), rows::battle_screens_bank36x(),
                  rows::battle_frame_bank36x(), rows::battle_close_bank36x()});
  *count = kBank36x.size();
  return kBank36x.data();
}

}  // namespace tamrok::game
