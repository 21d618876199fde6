// Registry rows of the field's screen transitions and map animations (bank 0x35). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/field/field_effects/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> field_effects_bank35() {
  // Each row names the wrapper without the `_core` suffix, because the wrapper is what performs
  // the cartridge-style return. The near_return column has to agree with it: `travel_area_exit`
  // ends in `computed::near_return` and has 1, while `initialize_field_dialogue_overlay` ends in
  // `computed::far_return` and has 0. on_fiber is 1 for just three rows: the two split
  // transitions, which last 40 and 24 frames, and `travel_area_exit`, which fades the palettes out
  // and in. The per-map animations have 0, since each call counts down one frame, copies at most a
  // few blocks and returns.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(initialize_field_dialogue_overlay, 0x3500AB, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_split_wipe, 0x351197, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_field_split_fade, 0x351271, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(travel_area_exit, 0x358391, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_map_tile_strip, 0x35957E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_mixed_four_frame_tiles, 0x3595DB, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_half_rate_two_frame_tiles, 0x359679, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_nine_strip_two_frame_tiles, 0x3596D8, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_mixed_eight_frame_tiles, 0x359776, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_nine_strip_four_frame_tiles, 0x35984B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_three_strip_eight_frame_tiles, 0x3598A8, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_two_strip_eight_frame_tiles, 0x359905, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_four_strip_eight_frame_tiles, 0x359962, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_alternate_two_strip_tiles, 0x3599BF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_five_strip_eight_frame_tiles, 0x359A1C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_three_strip_sixteen_frame_tiles, 0x359A79, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_six_strip_two_frame_tiles, 0x359AD6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_fast_sixteen_frame_tiles, 0x359B33, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_fast_two_strip_four_frame_tiles, 0x359B90, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_alternate_fast_four_frame_tiles, 0x359BED, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_single_four_frame_tile_strip, 0x359C4A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_progress_dependent_tiles, 0x359CB2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_mixed_sixteen_frame_tiles, 0x359DFC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_fast_single_four_frame_strip, 0x359E93, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_single_thirty_two_frame_strip, 0x359EF0, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_four_rate_tile_groups, 0x359F4D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_six_tick_mixed_tiles, 0x35A052, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_slow_six_strip_tiles, 0x35A0E9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_half_rate_four_frame_tiles, 0x35A146, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_mixed_four_and_two_frame_tiles, 0x35A1DF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_alternate_four_strip_tiles, 0x35A276, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_dual_two_frame_palettes, 0x35A4AA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_palette_one_six_frames, 0x35A51E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_palette_three_twelve_frames, 0x35A578, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_palette_three_six_frames, 0x35A5D2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_palette_two_six_frames, 0x35A62C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_map_palette_cycle, 0x35A686, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_mixed_two_and_six_frame_palettes, 0x35A6FA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_palette_three_four_frames, 0x35A76E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_field_palette_three_two_frames, 0x35A7C8, 1, 1, 0, 0, 0),
  };
  // The span only points at `kRows` and copies nothing, so the array must stay `static`; as a
  // plain local it would be gone when the caller read the rows. The length comes from the array
  // type, so a new row needs no count changed here. Rows stand in ascending address order whatever
  // file defines them, which is why `animate_map_palette_cycle` at 0x35A686 sits between palette
  // handlers at 0x35A62C and 0x35A6FA. Those neighbours are defined through
  // `TAMROK_PALETTE_ANIMATION`, so renaming one means changing the macro's argument, the header
  // and its row together.
  return kRows;
}

}  // namespace tamrok::game::rows
