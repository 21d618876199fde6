// kBank35: bank 0x35, field maps, movement, scripts, events and field animations.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x350000-0x35C05F), from the rows of the parts that cover it.
const Routine* routines_bank35(std::size_t* count) {
  static const std::vector<Routine> kBank35 = rows::join(
      {rows::field_bank35(), rows::scripts_bank35(), rows::story_state_bank35(),
       rows::field_state_bank35(), rows::field_loading_bank35(), rows::field_frame_bank35(),
       rows::field_effects_bank35(), rows::field_walk_bank35(), rows::encounters_bank35(),
       rows::field_item_effects_bank35(), rows::key_items_bank35(),
       rows::field_actions_bank35()});
  *count = kBank35.size();
  return kBank35.data();
}

}  // namespace tamrok::game
