// Registry rows of the field map data (bank 0x35): the map decoder, its bit reader and the map
// cells. Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt,
// no_return).

#include "game/routines/field/field_map/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x35.
std::span<const Routine> field_map_shared() {
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(decompress_field_map, 0x351797, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(bitstream_read_bits, 0x351801, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(bitstream_read_bit, 0x35180E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(bitstream_read_byte, 0x35185C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_map_rectangle, 0x351893, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(scroll_to_map_offset, 0x35194D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_map_top_edge, 0x351963, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_map_bottom_edge, 0x351989, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_map_left_edge, 0x3519AF, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_map_right_edge, 0x3519D2, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_map_viewport, 0x3519F5, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(map_cell_id_at, 0x351A18, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(map_tile_flags_word_at, 0x351A41, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(map_tile_flags_byte_at, 0x351A71, 1, 0, 0, 0, 0),
  };
  return kRows;
}

}  // namespace tamrok::game::rows
