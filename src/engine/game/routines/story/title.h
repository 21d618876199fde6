#pragma once

// The title menu, the prologue and the achievement vignettes (bank 0x3C): what follows the title
// screen in the title loop, and the one-time world cards the field's map loader shows.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Title menu (title_menu.cpp) ---
// AX = 0 after a time-out, else the chosen entry (1 … count); far return.
void title_menu(Machine& m);
// CX = pulse state (bit 15 the direction, low byte the phase): palette 13 one step toward its
// target or black on every fourth call (AX = 13 then).
void advance_title_palette_pulse_core(Machine& m);
void advance_title_palette_pulse(Machine& m);

// --- Prologue (prologue.cpp) ---
// The picture of a new game; every register but SP, CS, IP and FLAGS kept; far return.
void prologue(Machine& m);

// --- Achievement vignettes (vignettes.cpp) ---
// BP = the card's record in bank 0x3C; once per saved game (byte 0xD0AE); registers kept.
void show_achievement_vignette_core(Machine& m);
void show_achievement_vignette(Machine& m);
// The four cards, each with its own record; registers kept.
void show_achievement_vignette_one_core(Machine& m);
void show_achievement_vignette_one(Machine& m);
void show_achievement_vignette_two_core(Machine& m);
void show_achievement_vignette_two(Machine& m);
void show_achievement_vignette_three_core(Machine& m);
void show_achievement_vignette_three(Machine& m);
void show_achievement_vignette_four_core(Machine& m);
void show_achievement_vignette_four(Machine& m);

}  // namespace tamrok::game
