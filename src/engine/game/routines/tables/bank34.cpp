// kBank34: bank 0x34, the field menu and its tabs, and the town, creation, save and option menus.

#include <vector>

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game {

// Joined once, in ROM address order (0x340200-0x34CB98), from the rows of the parts that cover it.
const Routine* routines_bank34(std::size_t* count) {
  static const std::vector<Routine> kBank34 =
      rows::join({rows::library_bank34(), rows::town_bank34(), rows::field_menu_bank34(),
                  rows::options_screen_bank34(), rows::save_load_bank34(), rows::creation_bank34(),
                  rows::party_review_bank34(), rows::party_swap_bank34(),
                  rows::equipment_transfer_bank34(), rows::slot_actions_bank34(),
                  rows::item_use_bank34(), rows::equipment_items_bank34(), rows::shops_bank34(),
                  rows::battle_screens_bank34()});
  *count = kBank34.size();
  return kBank34.data();
}

}  // namespace tamrok::game
