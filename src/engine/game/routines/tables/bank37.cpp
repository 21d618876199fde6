// kBank37: bank 0x37, the battle effect animations.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x370000-0x379BBD), from the rows of the parts that cover it.
const Routine* routines_bank37(std::size_t* count) {
  static const std::vector<Routine> kBank37 =
      rows::join({rows::effects_bank37(), rows::spell_effects_bank37()});
  *count = kBank37.size();
  return kBank37.data();
}

}  // namespace tamrok::game
