#pragma once

// Field item use, bank 0x34: the 31 entry stubs (0x348642-0x3486F6, six bytes apart) through which
// the field menu runs an item's or spell's field effect in bank 0x35, and the three stat-increase
// messages (0x348534, 0x348560, 0x34858C) that the strength source, the agility source and the
// maximum-HP items show.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- The effect dispatchers (dispatchers.cpp) ---
// Runs an effect of bank 0x35 as the game's far call does: CS := 0x5000 for the call, and the
// caller's CS back only when the effect left CS at 0x5000. `body` is the effect's translated
// body, or null while it has none: the effect then runs at `effect_address` through the ROM.
void run_field_effect_core(Machine& m, std::uint32_t effect_address, void (*body)(Machine&));

// Each dispatcher passes the menu's registers (DS:DI the target) to its effect and returns the
// effect's registers and CF; the natives return only while CS is bank 0x34's.
void dispatch_field_potion_core(Machine& m);
void dispatch_field_potion(Machine& m);
void dispatch_field_hi_potion_core(Machine& m);
void dispatch_field_hi_potion(Machine& m);
void dispatch_field_cure_book_core(Machine& m);
void dispatch_field_cure_book(Machine& m);
void dispatch_field_healing_staff_core(Machine& m);
void dispatch_field_healing_staff(Machine& m);
void dispatch_field_gold_needle_core(Machine& m);
void dispatch_field_gold_needle(Machine& m);
void dispatch_field_cross_core(Machine& m);
void dispatch_field_cross(Machine& m);
void dispatch_field_eye_drops_core(Machine& m);
void dispatch_field_eye_drops(Machine& m);
void dispatch_field_revive_item_core(Machine& m);
void dispatch_field_revive_item(Machine& m);
void dispatch_field_elixir_core(Machine& m);
void dispatch_field_elixir(Machine& m);
void dispatch_field_heart_core(Machine& m);
void dispatch_field_heart(Machine& m);
void dispatch_field_sages_stone_core(Machine& m);
void dispatch_field_sages_stone(Machine& m);
void dispatch_field_door_core(Machine& m);
void dispatch_field_door(Machine& m);
void dispatch_field_strength_source_core(Machine& m);
void dispatch_field_strength_source(Machine& m);
void dispatch_field_agility_source_core(Machine& m);
void dispatch_field_agility_source(Machine& m);
void dispatch_field_hp_two_hundred_core(Machine& m);
void dispatch_field_hp_two_hundred(Machine& m);
void dispatch_field_hp_four_hundred_core(Machine& m);
void dispatch_field_hp_four_hundred(Machine& m);
void dispatch_field_hp_six_hundred_core(Machine& m);
void dispatch_field_hp_six_hundred(Machine& m);
void dispatch_field_first_tower_key_core(Machine& m);
void dispatch_field_first_tower_key(Machine& m);
void dispatch_field_second_tower_key_core(Machine& m);
void dispatch_field_second_tower_key(Machine& m);
void dispatch_field_third_tower_key_core(Machine& m);
void dispatch_field_third_tower_key(Machine& m);
void dispatch_field_antidote_core(Machine& m);
void dispatch_field_antidote(Machine& m);
void dispatch_field_wake_bell_core(Machine& m);
void dispatch_field_wake_bell(Machine& m);
void dispatch_field_frying_pan_core(Machine& m);
void dispatch_field_frying_pan(Machine& m);
void dispatch_field_paralysis_cure_core(Machine& m);
void dispatch_field_paralysis_cure(Machine& m);
void dispatch_field_nectar_core(Machine& m);
void dispatch_field_nectar(Machine& m);
void dispatch_field_cure_spell_core(Machine& m);
void dispatch_field_cure_spell(Machine& m);
void dispatch_field_healing_spell_core(Machine& m);
void dispatch_field_healing_spell(Machine& m);
void dispatch_field_revival_spell_core(Machine& m);
void dispatch_field_revival_spell(Machine& m);
void dispatch_field_treatment_spell_core(Machine& m);
void dispatch_field_treatment_spell(Machine& m);
void dispatch_field_raise_spell_core(Machine& m);
void dispatch_field_raise_spell(Machine& m);
void dispatch_field_teleport_spell_core(Machine& m);
void dispatch_field_teleport_spell(Machine& m);

// --- The stat-increase messages (stat_messages.cpp) ---
// BX the amount gained: the message on screen 1, row 16, with the amount after it (or inside it,
// where a translation places it with the "amount" token); every register kept. The natives
// return far, and only while CS is bank 0x34's.
void show_strength_increase_message_core(Machine& m);
void show_strength_increase_message(Machine& m);
void show_agility_increase_message_core(Machine& m);
void show_agility_increase_message(Machine& m);
void show_max_hp_increase_message_core(Machine& m);
void show_max_hp_increase_message(Machine& m);

}  // namespace tamrok::game
