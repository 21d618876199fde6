// Registry rows of the battle frame and fades, the damage meter, the party-hit shake, the screen
// shakes, the enemy formation graphics, the raster transitions and the group dissolve (bank 0x36).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/battle_screens/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// Supplies the table that ties 35 native battle-screen routines to their cartridge addresses in
// bank 0x36, so they can be looked up by address or walked as a group. Nothing is computed here:
// the rows are compile-time constants, and the caller receives a read-only view of them. The flags
// in a row describe how its routine is entered and left, so they have to change together with that
// routine's return and waiting behaviour.
std::span<const Routine> battle_frame_bank36x() {
  // Rows stand in ascending address order, bank in the top byte and offset below it: 0x3635E1 is
  // offset 0x35E1 of bank 0x36. The near_return and on_fiber flags are independent:
  // build_formation_layer_record has 1 and 0, flush_battle_frame has 0 and 1, and
  // battle_meter_step has both. In this table marked is 1 throughout, while interrupt and
  // no_return stay 0.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(flush_battle_frame, 0x360142, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(fade_all_palettes_to_black, 0x3619B6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(fade_in_battle_scene, 0x3619E1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(shake_screen_for_party_hit, 0x362B62, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(load_formation_set, 0x362E00, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(build_formation_layer_record, 0x3635E1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(build_formation_layer_records, 0x36368F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(load_battle_palette_backup, 0x364A84, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(load_battle_palette_display, 0x364AAC, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(shake_battle_screen_once_diagonally, 0x364AD4, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(shake_battle_screen_repeated_diagonally, 0x364B38, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(shake_battle_screen_repeated_horizontally, 0x364BC8, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_battle_raster_wave_fade, 0x364C4F, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(battle_meter_step, 0x364F43, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(set_battle_meter_target, 0x364FB1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_battle_marker_variant, 0x36528E, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_background, 0x36548C, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_left_pane, 0x3654D1, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_right_pane, 0x365516, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_inner_pane, 0x36555B, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(present_battle_frame_scrolled, 0x3664EF, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_battle_raster_sweep, 0x36C4E0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_battle_raster_shutter, 0x36C6D1, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(load_formation_front_layer, 0x36C804, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_enemy_group_portraits, 0x36C877, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_enemy_group_portrait, 0x36C8FE, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_formation_comparison_portraits, 0x36CAD6, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(load_formation_layer_target_palette, 0x36CBE2, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(restore_formation_portrait_palette, 0x36CC7D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(dissolve_enemy_group, 0x36CD6C, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(copy_formation_palette, 0x36CF27, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(copy_formation_palette_next, 0x36D079, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(apply_formation_portrait_tint1, 0x36D10E, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(apply_formation_portrait_tint2, 0x36D15D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(apply_formation_portrait_tint3, 0x36D1AC, 1, 0, 0, 0, 0),
  };
  // The span holds only a pointer and a length, so the array has to be static; an automatic array
  // would be gone once the function returned.
  return kRows;
}

}  // namespace tamrok::game::rows
