// The texts the field menu's item screens show through their drawers: a native that runs those
// drawers declines at its entry when one of them is unknown, and the cartridge's code runs.

#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/runtime/decline.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

bool item_menu_texts_or_decline(Machine& m) {
  if (item_menu_texts_available(m)) return true;
  decline_native(m);
  return false;
}

bool item_menu_texts_available(Machine& m) {
  if (!field_menu_texts_available(m)) return false;
  return texts_available(
      m, {text_keys::wait_unusable_item_message_1, text_keys::draw_equipment_inventory_1,
          text_keys::draw_equipment_inventory_2, text_keys::draw_equipment_review_member_1,
          text_keys::draw_equipment_review_screen_1, text_keys::draw_equipment_review_screen_2,
          text_keys::draw_item_count_1, text_keys::draw_item_target_summary_1,
          text_keys::draw_item_target_summary_2, text_keys::draw_member_equipment_rows_1,
          text_keys::draw_refill_instructions_1, text_keys::draw_refill_inventory_1,
          text_keys::draw_tower_destination_1, text_keys::draw_tower_destination_2,
          text_keys::draw_tower_instructions_1});
}

}  // namespace tamrok::game
