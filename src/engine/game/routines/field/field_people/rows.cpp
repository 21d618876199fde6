// Registry rows of the people on the map, parked vehicles and the people's movement (bank 0x35).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_people/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x35.
std::span<const Routine> field_people_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(clear_field_npcs, 0x352490, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(npc_record_pointer, 0x3524E5, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(backup_field_npcs, 0x3524F3, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(restore_field_npcs, 0x35250D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(spawn_parked_vehicle, 0x352527, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(initialize_map_npcs, 0x3525FE, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(face_interacting_npc, 0x3527F0, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(wait_npc_movements, 0x35282F, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(npc_ai_trigger_move, 0x35285A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(find_npc_at_cell, 0x35293D, 0, 0, 0, 0, 0),
      TAMROK_ROUTINE(advance_and_draw_npcs, 0x35297E, 1, 0, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
