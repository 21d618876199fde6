// Registry rows of field scripts, events and the field's tile and palette animation (bank 0x35).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return).

#include "game/routines/scripts/dialogue/routines.h"
#include "game/routines/scripts/discard/routines.h"
#include "game/routines/scripts/event_commands/routines.h"
#include "game/routines/scripts/field_events/routines.h"
#include "game/routines/scripts/item_grants/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank35.
std::span<const Routine> scripts_bank35() {
  // Rows run in ascending ROM address, with the bank in the upper byte: 0x358057 is offset 0x8057
  // of bank 0x35. Each names the routine without the _core suffix, because that form also performs
  // the return to the caller: grant_field_inventory_item runs its core and then
  // computed::near_return, so a row naming the core would skip the return. The five digits follow
  // the macro's order, so 1, 0, 1, 0, 0 on wait_field_dialogue_acknowledgement reads marked, no
  // near_return, on_fiber; it is the only row here with near_return 0. Commands that differ only
  // in on_fiber sit side by side, as event_request_sound with 0 and event_start_battle with 1.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(show_field_dialogue, 0x35453F, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(interpret_field_dialogue, 0x354568, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_field_dialogue_token, 0x35459C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(read_field_dialogue_token, 0x354685, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(dialogue_test_counter_range, 0x35483E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(dialogue_adjust_party_hp, 0x354863, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(dialogue_adjust_member_hp, 0x354895, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(dialogue_test_owned_item, 0x3548C6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(find_owned_dialogue_item, 0x3548D1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(find_item_in_eight_slots, 0x354900, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(find_item_in_nine_slots, 0x354917, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(dialogue_update_packed_counter, 0x35492E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(read_packed_event_counter, 0x354954, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(write_packed_event_counter, 0x354971, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(wait_field_dialogue_acknowledgement, 0x3549B1, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(current_dialogue_frame_pointer, 0x354A08, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(set_dialogue_frame_cursor, 0x354A25, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(pop_dialogue_frame, 0x354A37, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(push_indexed_dialogue_frame, 0x354A4F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(push_dialogue_frame, 0x354A6C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(read_dialogue_frame_byte, 0x354A91, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(test_unique_story_item, 0x357D60, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(mark_item_acquired, 0x357DEA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(discard_overflow_inventory_item, 0x357E46, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_overflow_inventory_cursor, 0x357FBC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_overflow_inventory_page, 0x358002, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(grant_field_inventory_item, 0x358057, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(grant_unique_story_item, 0x358092, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_show_dialogue_overlay, 0x358167, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_continue_dialogue, 0x35818E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_grant_item_with_message, 0x3581A8, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_grant_item_or_discard, 0x35827E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_open_service_menu, 0x3582A4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_change_map, 0x3582FF, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_request_sound, 0x358404, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_start_battle, 0x35845A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_relocate_vehicle, 0x35848A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_board_or_leave_vehicle, 0x3584E2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_move_or_turn_character, 0x3585CC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_apply_screen_effect, 0x35870D, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_dispatch_extended_command, 0x3587F2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_freeze_and_darken_field, 0x358832, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_darken_field_palettes, 0x35883E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_play_immediate_sound, 0x35886C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_set_music_request, 0x358872, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_set_sound_request, 0x358877, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_run_intro_command, 0x35887C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_start_upward_portamento, 0x358882, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_start_downward_portamento, 0x358895, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_place_vehicle_at_fixed_destination, 0x3588A8, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_set_player_animation, 0x3588C1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_animate_player_gesture, 0x3588D0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_set_npc_sprite, 0x358902, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(event_force_player_step, 0x358929, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(event_move_player_forward, 0x358937, 1, 1, 1, 0, 0),
  };
  // The array converts to a span that holds only a pointer and a length and copies no rows. The
  // table must therefore stay static: as an ordinary local it would be gone on return and the
  // caller would read dead storage. The length comes from the array's type, so a row added or
  // removed above needs no count changed here. Being constexpr, the table is built from constant
  // expressions, needs no set-up at run time, and gives every call a view of the same read-only
  // rows.
  return kRows;
}

}  // namespace tamrok::game::rows
