#pragma once

// Encounters, bank 0x35: the roll made after a step on a cell of an encounter zone, which
// queues field event 8 with the monster group it picks, and the entry into the battle that the
// event's handler makes.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Encounter roll (encounter_roll.cpp) ---
void roll_field_encounter_core(Machine& m);  // AL zone 0-2: BX the zone's second byte if queued
void roll_field_encounter(Machine& m);

// --- Battle entry (battle_entry.cpp) ---
// The battle the event prepared in RAM, with its transition and the field rebuilt afterwards:
// true after a normal end (registers kept), false when the battle took control elsewhere.
bool enter_field_battle_core(Machine& m);
void enter_field_battle(Machine& m);
void animate_battle_entry_core(Machine& m);  // 41 VBlank waits; registers kept
void animate_battle_entry(Machine& m);

}  // namespace tamrok::game
