#pragma once

// The field item effects, bank 0x35: what an item or spell used on a member from the field menu
// does to that member. Entry: DI = the target's record, BP = the user's, SI = the item's slot,
// ES:BX = the item's record, CS = 0x5000. Out: CF = 0 when the item took effect (AX = the sound
// played), CF = 1 when it was refused through the unusable-item box (AX = 0). SI, DI, BP, ES, DS
// and SS are kept; the registers an effect changes besides AX and FLAGS are named with it.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Healing (healing.cpp) ---
void use_field_potion_core(Machine& m);
void use_field_potion(Machine& m);
void use_field_hi_potion_core(Machine& m);
void use_field_hi_potion(Machine& m);
void use_field_nectar_core(Machine& m);
void use_field_nectar(Machine& m);
void use_field_cure_book_core(Machine& m);  // DX = the user's magic on return
void use_field_cure_book(Machine& m);
void use_field_healing_staff_core(Machine& m);
void use_field_healing_staff(Machine& m);
void use_field_cure_spell_core(Machine& m);
void use_field_cure_spell(Machine& m);
void use_field_healing_spell_core(Machine& m);
void use_field_healing_spell(Machine& m);
void use_field_elixir_core(Machine& m);  // BX = 0, CX = 0 on return
void use_field_elixir(Machine& m);
void use_field_revival_spell_core(Machine& m);  // BX = 0 on return
void use_field_revival_spell(Machine& m);
void use_field_heart_core(Machine& m);
void use_field_heart(Machine& m);
void use_field_sages_stone_core(Machine& m);
void use_field_sages_stone(Machine& m);
// AX base, BL spread, DI member: AX = the new `hp`, BX = the bonus drawn.
void add_field_healing_hp_core(Machine& m);
void add_field_healing_hp(Machine& m);
// BL spread: BX = a random 0..spread; one draw even for 0.
void random_field_healing_bonus_core(Machine& m);
void random_field_healing_bonus(Machine& m);

// --- Revival and status cures (status_cures.cpp) ---
void use_field_gold_needle_core(Machine& m);
void use_field_gold_needle(Machine& m);
void use_field_cross_core(Machine& m);
void use_field_cross(Machine& m);
void use_field_eye_drops_core(Machine& m);
void use_field_eye_drops(Machine& m);
void use_field_treatment_spell_core(Machine& m);
void use_field_treatment_spell(Machine& m);
void use_field_revive_item_core(Machine& m);
void use_field_revive_item(Machine& m);
void use_field_raise_spell_core(Machine& m);
void use_field_raise_spell(Machine& m);
void use_field_antidote_core(Machine& m);
void use_field_antidote(Machine& m);
void use_field_wake_bell_core(Machine& m);
void use_field_wake_bell(Machine& m);
void use_field_frying_pan_core(Machine& m);
void use_field_frying_pan(Machine& m);
void use_field_paralysis_cure_core(Machine& m);
void use_field_paralysis_cure(Machine& m);
void ignore_field_teleport_spell_core(Machine& m);
void ignore_field_teleport_spell(Machine& m);

// --- Stat growth (stat_growth.cpp) ---
// BX = the gain applied, CL = the random part's quotient, DX changed.
void use_field_strength_source_core(Machine& m);
void use_field_strength_source(Machine& m);
void use_field_agility_source_core(Machine& m);
void use_field_agility_source(Machine& m);
// CX = power × 10, DL = 10.
void use_field_hp_two_hundred_core(Machine& m);
void use_field_hp_two_hundred(Machine& m);
void use_field_hp_four_hundred_core(Machine& m);
void use_field_hp_four_hundred(Machine& m);
void use_field_hp_six_hundred_core(Machine& m);
void use_field_hp_six_hundred(Machine& m);
// AX stat, BX gain: AX = the new stat (at most 99), BX = the gain applied.
void clamp_field_stat_increase_core(Machine& m);
void clamp_field_stat_increase(Machine& m);
// BL bonus, DL stat: CL = bonus / stat, AL = bonus mod stat, DH = 0; nothing but CL for stat 0.
void divide_growth_bonus_by_stat_core(Machine& m);
void divide_growth_bonus_by_stat(Machine& m);
// AX base, BL spread, CX threshold, DI member: AX = the new `hp_max`, BX = the gain applied.
void add_field_maximum_hp_core(Machine& m);
void add_field_maximum_hp(Machine& m);

}  // namespace tamrok::game
