// Registry rows of the field menu's party routines (bank 0x34). Rows are TAMROK_ROUTINE(name,
// address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/menus/party/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x34.
std::span<const Routine> party_shared() {
  // Each row ties a linear address (bank 0x34, then the 16-bit offset) to the plain-named wrapper,
  // not to its _core body. near_return is 0 for the first four rows and 1 for the rest, so a
  // wrapper that changes its kind of return needs its row changed too. marked is 0 only for
  // test_menu_categories and validate_party_reorder, the two whose result is CF. on_fiber is 0
  // throughout, unlike the party_swap rows, whose routines wait for vertical blanks. The rows are
  // not in address order: draw_member_summary at 0x345004 stands before validate_party_reorder at
  // 0x344CB1.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(lookup_meat_transformation, 0x3411A0, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(initialize_monster_member, 0x3411F8, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(lookup_character_descriptor, 0x3412B2, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(test_menu_categories, 0x341310, 0, 0, 0, 0, 0),
      TAMROK_ROUTINE(prepare_party_menu, 0x3414C1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_party_menu_sprites, 0x341793, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_party_overview, 0x341A9F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(count_party_members, 0x342FE2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(find_last_party_member, 0x34300E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_member_summary, 0x345004, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(validate_party_reorder, 0x344CB1, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_party_records, 0x344CF9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(update_party_swap_tiles, 0x344E3D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_party_swap_label, 0x344EAA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(append_party_swap_label_sprites, 0x345101, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_member_race_abbreviation, 0x3486FC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_monster_history_screen, 0x3489C5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_history_members, 0x348A6D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_history_member, 0x348AA9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_selected_monster_history, 0x348AE6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_monster_history_page, 0x348B83, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_monster_history_row, 0x348C12, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(advance_monster_history_index, 0x348CE1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_next_history_member, 0x348CF3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_previous_history_member, 0x348D25, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_compact_member_icon, 0x34923C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_compact_party_graphics, 0x34935B, 1, 1, 0, 0, 0),
  };
  // The span only points at kRows; static storage keeps the rows alive after the return, where an
  // automatic array would leave it dangling.
  return kRows;
}

}  // namespace tamrok::game::rows
