// The field-effect dispatchers, bank 0x34 (0x348642-0x3486F6): one six-byte stub per item or spell
// usable on the field, a far call of its effect in bank 0x35 and a near return. The field menu
// calls the stub of the chosen item with the target in DS:DI; the effect's registers and CF (1
// when the item could not be used) come back to the menu unchanged.

#include "game/routines/field_items/routines.h"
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

// A dispatcher's body runs the effect at `effect`; its translated body replaces the null once it
// exists (the effect's name stands beside each row).
#define DISPATCHER(name, effect, body)      \
  void name##_core(Machine& m) {            \
    run_field_effect_core(m, effect, body); \
  }                                         \
  void name(Machine& m) {                   \
    name##_core(m);                         \
    return_in_bank(m);                      \
  }

DISPATCHER(dispatch_field_potion, 0x35BC73, nullptr)            // use_field_potion
DISPATCHER(dispatch_field_hi_potion, 0x35BCA3, nullptr)         // use_field_hi_potion
DISPATCHER(dispatch_field_cure_book, 0x35BCA9, nullptr)         // use_field_cure_book
DISPATCHER(dispatch_field_healing_staff, 0x35BCF6, nullptr)     // use_field_healing_staff
DISPATCHER(dispatch_field_gold_needle, 0x35BCFC, nullptr)       // use_field_gold_needle
DISPATCHER(dispatch_field_cross, 0x35BD23, nullptr)             // use_field_cross
DISPATCHER(dispatch_field_eye_drops, 0x35BD29, nullptr)         // use_field_eye_drops
DISPATCHER(dispatch_field_revive_item, 0x35BD2F, nullptr)       // use_field_revive_item
DISPATCHER(dispatch_field_elixir, 0x35BD6A, nullptr)            // use_field_elixir
DISPATCHER(dispatch_field_heart, 0x35BDC7, nullptr)             // use_field_heart
DISPATCHER(dispatch_field_sages_stone, 0x35BDED, nullptr)       // use_field_sages_stone
DISPATCHER(dispatch_field_door, 0x35BDEF, nullptr)              // use_destination_travel_item
DISPATCHER(dispatch_field_strength_source, 0x35BE38, nullptr)   // use_field_strength_source
DISPATCHER(dispatch_field_agility_source, 0x35BE8F, nullptr)    // use_field_agility_source
DISPATCHER(dispatch_field_hp_two_hundred, 0x35BF1B, nullptr)    // use_field_hp_two_hundred
DISPATCHER(dispatch_field_hp_four_hundred, 0x35BF5D, nullptr)   // use_field_hp_four_hundred
DISPATCHER(dispatch_field_hp_six_hundred, 0x35BF63, nullptr)    // use_field_hp_six_hundred
DISPATCHER(dispatch_field_first_tower_key, 0x35B9B9, nullptr)   // use_first_tower_key
DISPATCHER(dispatch_field_second_tower_key, 0x35B9CC, nullptr)  // use_second_tower_key
DISPATCHER(dispatch_field_third_tower_key, 0x35B9DE, nullptr)   // use_third_tower_key
DISPATCHER(dispatch_field_antidote, 0x35BF69, nullptr)          // use_field_antidote
DISPATCHER(dispatch_field_wake_bell, 0x35BF85, nullptr)         // use_field_wake_bell
DISPATCHER(dispatch_field_frying_pan, 0x35BFA1, nullptr)        // use_field_frying_pan
DISPATCHER(dispatch_field_paralysis_cure, 0x35BFBD, nullptr)    // use_field_paralysis_cure
DISPATCHER(dispatch_field_nectar, 0x35BFD9, nullptr)            // use_field_nectar
DISPATCHER(dispatch_field_cure_spell, 0x35BFDF, nullptr)        // use_field_cure_spell
DISPATCHER(dispatch_field_healing_spell, 0x35BFE5, nullptr)     // use_field_healing_spell
DISPATCHER(dispatch_field_revival_spell, 0x35BFEB, nullptr)     // use_field_revival_spell
DISPATCHER(dispatch_field_treatment_spell, 0x35C013, nullptr)   // use_field_treatment_spell
DISPATCHER(dispatch_field_raise_spell, 0x35C019, nullptr)       // use_field_raise_spell
DISPATCHER(dispatch_field_teleport_spell, 0x35C01F, nullptr)    // ignore_field_teleport_spell

#undef DISPATCHER

}  // namespace tamrok::game
