#pragma once

// The save and load routines of bank 0x34: writing the game state into a save slot (the host
// save store's slots or the cartridge's battery RAM, each battery slot kept twice), the last slot
// used, whether any save can be loaded at all, the save tab's question and message, the load
// tab with its confirmation, and the save and load screens drawn from the slots' own bytes.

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

// --- The save and load screens' smaller routines (save_screens.cpp) ---
// The save tab's question bar over the slot of list row 0xD842; RAM 0xD843 = 1 when the slot
// holds a save, else 0. Every register but FLAGS kept.
void draw_save_confirmation_core(Machine& m);
void draw_save_confirmation(Machine& m);
// AL the list row, BX the preview's cell: the save's members other than its leader as sprites
// 12-20 (graphics places 3-5), two columns apart; RAM 0xD852 = the save's leader.
void draw_save_party_preview_core(Machine& m);
void draw_save_party_preview(Machine& m);
// The preview of list row 0xD842 at row x 0x500 + 0x306.
void draw_selected_save_party_core(Machine& m);
void draw_selected_save_party(Machine& m);
// SI a member record, DX its graphics place n, BX the cell: its picture as sprite 4n there; AX
// and BX kept. The game calls this one and the next only from inside its screens.
void draw_save_member_sprite(Machine& m);
// BX a member record, DX the graphics place: the member's picture loaded there.
void load_save_member_graphics(Machine& m);
// BX the loaded save, DX the graphics place: the save's leader's picture there.
void load_save_leader_sprite_core(Machine& m);
void load_save_leader_sprite(Machine& m);
// The load tab's cursor (sprite 0x18) at CS:DI + 2 x the list row.
void draw_load_menu_cursor_call_core(Machine& m);
void draw_load_menu_cursor(Machine& m);

// --- The save and load screens' panels (save_panels.cpp) ---
// AL the list row, BX the panel's cell: the summary of the row's slot. AX and BX come back.
void draw_save_slot_summary_core(Machine& m);
void draw_save_slot_summary(Machine& m);
// The three panels at rows 3, 8 and 13.
void draw_save_slot_summaries_core(Machine& m);
void draw_save_slot_summaries(Machine& m);
// The whole save (load) screen: titles and panels; registers kept, DS = 0.
void draw_save_menu_core(Machine& m);
void draw_save_menu(Machine& m);
void draw_load_menu_screen_call_core(Machine& m);
void draw_load_menu_screen(Machine& m);
// The panels again after a save, without the titles.
void redraw_save_panels_core(Machine& m);
void redraw_save_panels(Machine& m);

// --- The load tab (load_tab.cpp) ---
// Runs until a save is loaded (CF from the confirmation) or B leaves (RAM 0xD84B = 1).
void run_load_tab_core(Machine& m);
void run_load_tab(Machine& m);

}  // namespace tamrok::game
