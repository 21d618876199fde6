// The field-effect dispatchers, bank 0x34 (0x348642-0x3486F6): one six-byte stub per item or spell
// usable on the field, a far call of its effect in bank 0x35 and a near return. The field menu
// calls the stub of the chosen item with the target in DS:DI; the effect's registers and CF (1
// when the item could not be used) come back to the menu unchanged.

#include "game/routines/field/field_item_effects/routines.h"
#include "game/routines/field/key_items/routines.h"
#include "game/routines/menus/field_items/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kFieldSegment = 0x5000;

// The stubs' near return, only when the game reached them from their own bank's code.
void return_in_bank(Machine& m) {
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace

void run_field_effect_core(Machine& m, std::uint32_t effect_address, void (*body)(Machine&)) {
  const std::uint16_t caller = m.regs->cs;
  m.regs->cs = kFieldSegment;
  if (body != nullptr) {
    body(m);
  } else {
    m.call_far_at(effect_address);
  }
  // An effect that left CS elsewhere left the game another way (a restart): nothing follows.
  if (m.regs->cs == kFieldSegment) m.regs->cs = caller;
}

// A dispatcher's body runs its effect's translated body; `effect` is the effect's ROM address.
#define DISPATCHER(name, effect, body)      \
  void name##_core(Machine& m) {            \
    run_field_effect_core(m, effect, body); \
  }                                         \
  void name(Machine& m) {                   \
    name##_core(m);                         \
    return_in_bank(m);                      \
  }

DISPATCHER(dispatch_field_potion, 0x35BC73, use_field_potion_core)
DISPATCHER(dispatch_field_hi_potion, 0x35BCA3, use_field_hi_potion_core)
DISPATCHER(dispatch_field_cure_book, 0x35BCA9, use_field_cure_book_core)
DISPATCHER(dispatch_field_healing_staff, 0x35BCF6, use_field_healing_staff_core)
DISPATCHER(dispatch_field_gold_needle, 0x35BCFC, use_field_gold_needle_core)
DISPATCHER(dispatch_field_cross, 0x35BD23, use_field_cross_core)
DISPATCHER(dispatch_field_eye_drops, 0x35BD29, use_field_eye_drops_core)
DISPATCHER(dispatch_field_revive_item, 0x35BD2F, use_field_revive_item_core)
DISPATCHER(dispatch_field_elixir, 0x35BD6A, use_field_elixir_core)
DISPATCHER(dispatch_field_heart, 0x35BDC7, use_field_heart_core)
DISPATCHER(dispatch_field_sages_stone, 0x35BDED, use_field_sages_stone_core)
DISPATCHER(dispatch_field_door, 0x35BDEF, use_destination_travel_item_core)
DISPATCHER(dispatch_field_strength_source, 0x35BE38, use_field_strength_source_core)
DISPATCHER(dispatch_field_agility_source, 0x35BE8F, use_field_agility_source_core)
DISPATCHER(dispatch_field_hp_two_hundred, 0x35BF1B, use_field_hp_two_hundred_core)
DISPATCHER(dispatch_field_hp_four_hundred, 0x35BF5D, use_field_hp_four_hundred_core)
DISPATCHER(dispatch_field_hp_six_hundred, 0x35BF63, use_field_hp_six_hundred_core)
DISPATCHER(dispatch_field_first_tower_key, 0x35B9B9, use_first_tower_key_core)
DISPATCHER(dispatch_field_second_tower_key, 0x35B9CC, use_second_tower_key_core)
DISPATCHER(dispatch_field_third_tower_key, 0x35B9DE, use_third_tower_key_core)
DISPATCHER(dispatch_field_antidote, 0x35BF69, use_field_antidote_core)
DISPATCHER(dispatch_field_wake_bell, 0x35BF85, use_field_wake_bell_core)
DISPATCHER(dispatch_field_frying_pan, 0x35BFA1, use_field_frying_pan_core)
DISPATCHER(dispatch_field_paralysis_cure, 0x35BFBD, use_field_paralysis_cure_core)
DISPATCHER(dispatch_field_nectar, 0x35BFD9, use_field_nectar_core)
DISPATCHER(dispatch_field_cure_spell, 0x35BFDF, use_field_cure_spell_core)
DISPATCHER(dispatch_field_healing_spell, 0x35BFE5, use_field_healing_spell_core)
DISPATCHER(dispatch_field_revival_spell, 0x35BFEB, use_field_revival_spell_core)
DISPATCHER(dispatch_field_treatment_spell, 0x35C013, use_field_treatment_spell_core)
DISPATCHER(dispatch_field_raise_spell, 0x35C019, use_field_raise_spell_core)
DISPATCHER(dispatch_field_teleport_spell, 0x35C01F, ignore_field_teleport_spell_core)

#undef DISPATCHER

}  // namespace tamrok::game
