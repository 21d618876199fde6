#pragma once

// The field's event commands that talk, give, serve and travel, bank 0x35: a dialogue shown or
// continued, a one-time pickup with its message, an item granted through the full-bag discard
// screen, the inn, temple, recruitment and shops, sound and music requests, a battle, a change of
// map by the destination table (or back), and the party's vehicles relocated, boarded and left.
//
// Every command is a near routine reached through the event tables; its native performs the near
// return only while CS is still the field's bank 0x35. No command gives a result in the flags.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Dialogues and items (dialogue_and_items.cpp) ---
// The event's code and argument select the script; RAM 0xC811 is given back. AX = AH at entry
// × 256 + the old 0xC811.
void event_show_dialogue_overlay_core(Machine& m);
void event_show_dialogue_overlay(Machine& m);
void event_continue_dialogue_core(Machine& m);  // the argument the script; 0xC811 given back
void event_continue_dialogue(Machine& m);
// AL the pickup's acquired flag, the argument the item. Declines when the full-bag text is not
// at hand; the computed entry then runs the cartridge's code.
void event_grant_item_with_message_core(Machine& m);
void event_grant_item_with_message_handler_core(Machine& m);
void event_grant_item_with_message(Machine& m);
void event_grant_item_or_discard_core(Machine& m);  // the argument the item
void event_grant_item_or_discard(Machine& m);

// --- Services, sounds and battles (services.cpp) ---
// 0xF0 inn, 0xF1 temple, 0xF2-0xFF recruitment 0-13, else shop (argument - 3); AX the layer-2
// scroll afterwards.
void event_open_service_menu_core(Machine& m);
void event_open_service_menu(Machine& m);
// Bit 7: effect (bits 0-5) at once; else table byte (bits 0-4) to the music request, or to the
// effect request with bit 6. AL and BX changed.
void event_request_sound_core(Machine& m);
void event_request_sound(Machine& m);
void event_start_battle_core(Machine& m);  // the argument the group; AX = 0, BX the argument
void event_start_battle(Machine& m);

// --- Map changes and vehicles (map_and_vehicles.cpp) ---
void event_change_map_core(Machine& m);  // all registers kept
void event_change_map(Machine& m);
void event_relocate_vehicle_core(Machine& m);  // all registers kept
void event_relocate_vehicle(Machine& m);
void event_board_or_leave_vehicle_core(Machine& m);  // all registers kept
void event_board_or_leave_vehicle(Machine& m);
void event_place_vehicle_at_fixed_destination_core(Machine& m);  // AX = 0
void event_place_vehicle_at_fixed_destination(Machine& m);

}  // namespace tamrok::game
