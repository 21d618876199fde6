// Registry rows of the battle frame and fades, the damage meter, the party-hit shake and the
// screen shakes (bank 0x36).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/battle_screens/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

std::span<const Routine> battle_frame_bank36x() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(flush_battle_frame, 0x360142, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(fade_all_palettes_to_black, 0x3619B6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(fade_in_battle_scene, 0x3619E1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(shake_screen_for_party_hit, 0x362B62, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(load_battle_palette_backup, 0x364A84, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(load_battle_palette_display, 0x364AAC, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(shake_battle_screen_once_diagonally, 0x364AD4, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(shake_battle_screen_repeated_diagonally, 0x364B38, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(shake_battle_screen_repeated_horizontally, 0x364BC8, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(battle_meter_step, 0x364F43, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(set_battle_meter_target, 0x364FB1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_battle_marker_variant, 0x36528E, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_background, 0x36548C, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_left_pane, 0x3654D1, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_right_pane, 0x365516, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_inner_pane, 0x36555B, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(present_battle_frame_scrolled, 0x3664EF, 1, 0, 1, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
