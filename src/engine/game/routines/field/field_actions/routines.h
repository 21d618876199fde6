#pragma once

// Field actions, bank 0x35: what entering a cell does (step-on events, the encounter roll,
// sliding and damage floors), what the A and menu buttons do (talk, search, the field menu, the
// host's floor teleport), and the dispatch of the queued field event to its handler. The three
// meet in the pending field event at RAM 0xC825-0xC827.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Cell entry (cell_entry.cpp) ---
void process_player_cell_entry_core(Machine& m);  // registers kept; the step counter cleared
void process_player_cell(Machine& m);

// --- Buttons on the field (field_buttons.cpp) ---
void process_field_action_core(Machine& m);
void process_field_action(Machine& m);
void interact_with_facing_cell_core(Machine& m);  // registers kept
void interact_with_facing_cell(Machine& m);
// AX the new keys: CF set when the menu may not open; clear once it has been shown and closed.
void try_open_field_menu_core(Machine& m);
void try_open_field_menu(Machine& m);
// Warps to tower floor `floor` (1-23) and rebuilds the field.
void teleport_to_floor(Machine& m, std::uint8_t floor);

// --- Field events (field_events.cpp) ---
// The queued event's handler; registers kept unless the handler moved CS elsewhere.
void dispatch_field_event_core(Machine& m);
void dispatch_field_event(Machine& m);

}  // namespace tamrok::game
