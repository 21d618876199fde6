// kSystem: the entry points: main (0x340EE0), game_main (0x350564), reset (0x3FC000), reset_vector
// (0x3FFFF0), boot_color_check (0x3FC7B0), irq_vblank (0x34114E) and the ten raster-interrupt
// handlers.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x340EE0-0x3FFFF0), from the rows of the parts that cover it.
const Routine* routines_system(std::size_t* count) {
  static const std::vector<Routine> kSystem =
      rows::join({rows::story_system(), rows::field_frame_system()});
  *count = kSystem.size();
  return kSystem.data();
}

}  // namespace tamrok::game
