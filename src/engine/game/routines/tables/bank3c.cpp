// kBank3C: bank 0x3C, the opening, title, story-scene commands and ending.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x3C0000-0x3C4ECA), from the rows of the parts that cover it.
const Routine* routines_bank3c(std::size_t* count) {
  static const std::vector<Routine> kBank3C = rows::join({rows::story_bank3c()});
  *count = kBank3C.size();
  return kBank3C.data();
}

}  // namespace tamrok::game
