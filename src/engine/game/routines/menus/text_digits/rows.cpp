// Registry rows of the system library's text, digit, BCD and play-time routines (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> text_digits_shared() {
  // The near_return column has to agree with how each wrapper ends: draw_text has 0 and finishes
  // with computed::far_return, draw_bcd_number has 1 and finishes with computed::near_return. A
  // near return takes only an offset off the stack, a far one a segment too, so change the flag
  // and the wrapper together. Rows name the wrappers, not the _core bodies, which leave the return
  // to their caller, and stand in ascending address order.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(draw_text, 0x34091D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(number32_to_digits, 0x340AA2, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(number_to_digits, 0x340B73, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(char_type_to_gfx_index, 0x34129A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(lookup_name_record, 0x3412F6, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_play_time, 0x341F5A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_text_n_white, 0x347D06, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_bcd_number, 0x347D78, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_bcd_zero_padded, 0x347E0E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_bcd_left, 0x347E68, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(decimal_to_bcd_clamped, 0x347EBE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(copy_bytes_terminated, 0x347F06, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_stat_3digit, 0x347F16, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(write_race_abbreviation, 0x347F4D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_stat_1digit, 0x347F84, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_stat_2digit, 0x347FEE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_seconds_2digit, 0x348025, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_hours_2digit, 0x34804C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(format_gold, 0x348083, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_time_to_minutes_seconds, 0x3480CB, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(frames_to_minutes_seconds, 0x3480FC, 1, 1, 0, 0, 0),
  };
  // The span only points at the rows and copies none, so kRows must stay static: an automatic
  // array would be gone once the function returns.
  return kRows;
}

}  // namespace tamrok::game::rows
