// Registry rows of the field item effects (bank 0x35). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_item_effects/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_item_effects_bank35() {
  // Rows run in ascending address order. An effect that merely calls another's core, such as
  // use_field_hi_potion at 0x35BCA3, still has its own row because it is entered at its own
  // address. The fourth argument has to agree with how the wrapper ends: the five helpers marked 1
  // there (the stat clamp, the growth division, the two HP adders and the random bonus) finish
  // with near_return_in_field, while the effects marked 0 finish with far_return_in_field. The
  // _core bodies have no rows, since they take no return address off the stack.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(use_field_potion, 0x35BC73, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_hi_potion, 0x35BCA3, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_cure_book, 0x35BCA9, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_healing_staff, 0x35BCF6, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_gold_needle, 0x35BCFC, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_cross, 0x35BD23, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_eye_drops, 0x35BD29, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_revive_item, 0x35BD2F, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_elixir, 0x35BD6A, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_heart, 0x35BDC7, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(use_field_sages_stone, 0x35BDED, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(use_field_strength_source, 0x35BE38, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_agility_source, 0x35BE8F, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(clamp_field_stat_increase, 0x35BEE4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(divide_growth_bonus_by_stat, 0x35BEFE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(use_field_hp_two_hundred, 0x35BF1B, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_hp_four_hundred, 0x35BF5D, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_hp_six_hundred, 0x35BF63, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_antidote, 0x35BF69, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_wake_bell, 0x35BF85, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_frying_pan, 0x35BFA1, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_paralysis_cure, 0x35BFBD, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_nectar, 0x35BFD9, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_cure_spell, 0x35BFDF, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_healing_spell, 0x35BFE5, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_revival_spell, 0x35BFEB, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_treatment_spell, 0x35C013, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(use_field_raise_spell, 0x35C019, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(ignore_field_teleport_spell, 0x35C01F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(add_field_healing_hp, 0x35C021, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(add_field_maximum_hp, 0x35C035, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(random_field_healing_bonus, 0x35C05F, 1, 1, 0, 0, 0),
  };
  // The span only points at the rows, so the table has to be static to outlive this call. Its
  // length comes from the array itself, so a new row needs no count changed elsewhere.
  return kRows;
}

}  // namespace tamrok::game::rows
