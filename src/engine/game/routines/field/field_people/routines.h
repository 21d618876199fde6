#pragma once

// The people on the map, bank 0x35: sixteen 20-byte records at 0xD5AE (townsfolk, treasure
// markers, a parked vehicle) filled from each map's list as the story's progress allows, looked
// up by cell, turned toward the player, started on random one-cell walks, advanced and drawn
// every field frame with one tile DMA per drawn person.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Records, map lists and lookup (npc_records.cpp) ---
void clear_field_npcs_call_core(Machine& m);
void clear_field_npcs(Machine& m);
void npc_record_pointer_core(Machine& m);  // AL record: SI its address
void npc_record_pointer(Machine& m);
void backup_field_npcs_core(Machine& m);
void backup_field_npcs(Machine& m);
void restore_field_npcs_core(Machine& m);
void restore_field_npcs(Machine& m);
void initialize_map_npcs_core(Machine& m);
void initialize_map_npcs(Machine& m);
void face_interacting_npc_core(Machine& m);
void face_interacting_npc(Machine& m);
void find_npc_at_cell_core(Machine& m);  // BX cell: AX the record or 0, ZF when none
void find_npc_at_cell_call_core(Machine& m);
void find_npc_at_cell(Machine& m);
// The same search for the people's movement: word 0xD5A1 set, registers and flags untouched.
bool npc_table_find_core(Machine& m, std::uint8_t x, std::uint8_t y);

// --- Parked vehicles (parked_vehicles.cpp) ---
void spawn_parked_vehicle_core(Machine& m);
void spawn_parked_vehicle_call_core(Machine& m);
void spawn_parked_vehicle(Machine& m);

// --- Wandering, walking and drawing (npc_movement.cpp) ---
bool wait_npc_movements_core(Machine& m);  // false when a frame left the field (CS not 0x5000)
void wait_npc_movements(Machine& m);
void npc_ai_trigger_move_core(Machine& m);
void npc_ai_trigger_move(Machine& m);
void advance_and_draw_npcs_core(Machine& m);
void advance_and_draw_npcs(Machine& m);

}  // namespace tamrok::game
