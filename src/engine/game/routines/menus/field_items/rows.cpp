// Registry rows of field item use (bank 0x34). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/field_items/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> field_items_shared() {
  // The stubs are 31 rows in address order with a step of six bytes, so the row at index n has
  // address 0x348642 + 6 * n: the wake bell, at index 21, gives 0x3486C0. A wrong address would
  // break that step. The near_return flag has to agree with how the native returns. The three
  // messages carry 0 because their natives end in a far return, while the stubs carry 1. The
  // on_fiber flag is set for the stubs except the heart, the sage's stone and the teleport spell,
  // so a new row should not simply copy its neighbour's flags.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(show_strength_increase_message, 0x348534, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(show_agility_increase_message, 0x348560, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(show_max_hp_increase_message, 0x34858C, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(dispatch_field_potion, 0x348642, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_hi_potion, 0x348648, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_cure_book, 0x34864E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_healing_staff, 0x348654, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_gold_needle, 0x34865A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_cross, 0x348660, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_eye_drops, 0x348666, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_revive_item, 0x34866C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_elixir, 0x348672, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_heart, 0x348678, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(dispatch_field_sages_stone, 0x34867E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(dispatch_field_door, 0x348684, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_strength_source, 0x34868A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_agility_source, 0x348690, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_hp_two_hundred, 0x348696, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_hp_four_hundred, 0x34869C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_hp_six_hundred, 0x3486A2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_first_tower_key, 0x3486A8, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_second_tower_key, 0x3486AE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_third_tower_key, 0x3486B4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_antidote, 0x3486BA, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_wake_bell, 0x3486C0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_frying_pan, 0x3486C6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_paralysis_cure, 0x3486CC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_nectar, 0x3486D2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_cure_spell, 0x3486D8, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_healing_spell, 0x3486DE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_revival_spell, 0x3486E4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_treatment_spell, 0x3486EA, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_raise_spell, 0x3486F0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dispatch_field_teleport_spell, 0x3486F6, 1, 1, 0, 0, 0),
  };
  // The span only points at the rows and does not own them. It stays valid after the return
  // because the array is static; a plain local array would leave it dangling. Its length comes
  // from the array's type, so adding a row needs no separate count.
  return kRows;
}

}  // namespace tamrok::game::rows
