// kRoutines: the shared system routines: frame waits, keypad, random numbers, tile, palette and
// screen-fill routines, save blocks and event flags (bank 0x34), the player sprite, bit-stream and
// map-cell readers and NPC movement (bank 0x35), and the sound driver's entry points (bank 0x3D).

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (banks 0x34, 0x35 and 0x3D), from the rows of the parts that
// cover it.
const Routine* routines_shared(std::size_t* count) {
  static const std::vector<Routine> kRoutines =
      rows::join({rows::library_shared(), rows::field_shared(), rows::sound_shared(),
                  rows::text_digits_shared(), rows::game_state_shared(), rows::cursors_shared(),
                  rows::menu_gfx_shared(), rows::item_rows_shared(), rows::menu_display_shared(),
                  rows::menu_services_shared(), rows::progress_shared(), rows::progress_tab_shared(),
                  rows::party_shared(),
                  rows::inventory_shared(), rows::field_map_shared(), rows::field_sprites_shared(),
                  rows::field_people_shared(),
                  rows::field_items_shared(), rows::equipment_shared()});
  *count = kRoutines.size();
  return kRoutines.data();
}

}  // namespace tamrok::game
