#pragma once

// The save and load routines of bank 0x34: writing the game state into a save slot (the host
// save store's slots or the cartridge's battery RAM, each battery slot kept twice), the last slot
// used, whether any save can be loaded at all, the save tab's question and message, and the load
// tab with its confirmation.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Save slots (save_slot_writes.cpp) ---
// Saves RAM 0xD000-0xD438 into slot AL. Every register kept; CF = 1 only when the host store
// refused the save.
void write_save_slot_core(Machine& m);
void write_save_slot(Machine& m);
// Copies CX bytes from DS:0xD000 to ES:DI and appends their 16-bit sum, low byte first.
void copy_save_payload_core(Machine& m);
void copy_save_payload(Machine& m);
// CF = 1 when any slot holds a valid save; every register kept.
void load_menu_core(Machine& m);
void load_menu(Machine& m);
// AL = the list row of the last slot used, AH = 0x10, SI = 0x3300.
void read_last_save_slot_core(Machine& m);
void read_last_save_slot(Machine& m);
// Records the slot of the list row in RAM 0xD842 as the last slot used.
void write_last_save_slot_core(Machine& m);
void write_last_save_slot(Machine& m);

// --- The save tab's question and message (save_confirmation.cpp) ---
// Yes or no over the slot of list row 0xD842; saves on yes. After a save CF = 0; after a cancel
// AX = 148; CF = 1 when the host store refused the save.
void confirm_save_slot_core(Machine& m);
void confirm_save_slot(Machine& m);
// The saved message, ended only by A (as the save_confirm_keys filter reports it); registers kept.
void wait_save_confirmation_core(Machine& m);
void wait_save_confirmation(Machine& m);

// --- The load tab's prompt and confirmation (load_confirmation.cpp) ---
// The prompt over the slot of list row 0xD842; CF = 1 when the slot cannot be read (after its
// message and a key). Registers kept.
void draw_load_slot_prompt_core(Machine& m);
void draw_load_slot_prompt(Machine& m);
// Yes or no over the chosen slot; CF = 1 when a game was loaded or a new game set up.
void confirm_load_slot_core(Machine& m);
void confirm_load_slot(Machine& m);

// --- The load tab (load_tab.cpp) ---
// Runs until a save is loaded (CF from the confirmation) or B leaves (RAM 0xD84B = 1).
void run_load_tab_core(Machine& m);
void run_load_tab(Machine& m);

}  // namespace tamrok::game
