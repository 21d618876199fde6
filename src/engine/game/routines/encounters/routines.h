#pragma once

// Encounters, bank 0x35: the roll made after a step on a cell of an encounter zone, which
// queues field event 8 with the monster group it picks.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Encounter roll (encounter_roll.cpp) ---
void roll_field_encounter_core(Machine& m);  // AL zone 0-2: BX the zone's second byte if queued
void roll_field_encounter(Machine& m);

}  // namespace tamrok::game
