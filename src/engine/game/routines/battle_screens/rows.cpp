// Registry rows of battle screens, commands, messages and the hidden debug menus (bank 0x36), and
// of the battle message window (bank 0x34).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/battle_screens/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank34: the message word list and the status popup.
std::span<const Routine> battle_screens_bank34() {
  // The bank is the top byte of each address and the rest is the offset inside it, so 0x34CA20 is
  // bank 0x34, offset 0xCA20. A row with another top byte belongs in another part. All four rows
  // here have near_return 0, and two of them, open_status_popup and status_popup_wait, also have
  // on_fiber 1. The two columns are therefore independent and neither can be derived from the
  // other. The array is static because the function returns a view of it: an automatic array would
  // be gone by the time the caller read the rows.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(append_word_queue, 0x34CA20, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(open_status_popup, 0x34CA6E, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(draw_status_icons, 0x34CB44, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(status_popup_wait, 0x34CB98, 1, 0, 1, 0, 0),
  };
  // The array converts to a span that takes its length from the array type, here 4 rows. Adding or
  // removing a row therefore needs no count changed elsewhere. The span does not own the rows; it
  // stays valid after the return only through their static storage.
  return kRows;
}

// kBank36: the battle records' helpers, the name buffers and the battle messages.
std::span<const Routine> battle_screens_bank36() {
  // Rows run in ascending address order, which makes a repeated or misplaced address easy to spot;
  // keep it when inserting. The flags are five bare numbers, so two swapped by mistake still
  // compile. Set near_return per routine, not by neighbourhood: battle_actor_pointer at 0x365042
  // has 1, while advance_record_pointer, 0x14 bytes later, has 0. On 16-bit x86 a near return pops
  // only the offset and a far return pops the segment as well, so the two kinds leave the stack at
  // different depths. From 0x36A053 on, marked is 0 except in the two surprise message rows, and
  // on_fiber is 1 except for append_target_group_suffix.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(clear_battle_ai_flags, 0x360A9D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(swap_battle_order_entries, 0x3611B2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_order_entry_pointer, 0x3611F1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(log_battle_menu_state, 0x361976, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_below_requirement, 0x362936, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reverse_bits_al, 0x36402B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(copy_bytes_ds_si_to_ss_di, 0x364083, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(party_slot_for_name_id, 0x3640E6, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(count_actor_available_items, 0x364D87, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_stat_byte_b, 0x364FCC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_stat_byte7_halved, 0x364FDA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_stat_byte8_halved, 0x364FF5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(has_table_flag_bit1, 0x365010, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_stat_byte9_halved, 0x36502E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_pointer, 0x365042, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(advance_record_pointer, 0x365056, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(battle_actor_status_byte, 0x365067, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(selected_battle_equipment, 0x36507D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(format_number, 0x3650C3, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(build_party_name, 0x3650FB, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(build_status_icons, 0x3651C2, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(build_icon_list, 0x365212, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(lookup_table_byte, 0x36526E, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(compact_battle_digits, 0x3656A6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(actor_has_equipped_item, 0x3666CE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(announce_battle_action_once, 0x3669B1, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(build_battle_member_display, 0x369D8E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(build_action_target_description, 0x369DCD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(build_target_status_icons, 0x369E02, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(build_battle_member_name_or_icons, 0x369E1B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(show_actor_item_failed_message, 0x36A053, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_damage_message, 0x36A0E9, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_enemies_eliminated_message, 0x36A15F, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_attack_missed_message, 0x36A36D, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(queue_item_count_footer, 0x36A3DE, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(append_target_group_suffix, 0x36A475, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(open_party_member_popup, 0x36A557, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_knocked_out_message, 0x36A870, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_died_message, 0x36A8B2, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_attack_message, 0x36A969, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_recovered_message, 0x36AA33, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_paralysis_ended_message, 0x36AC7D, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_item_message, 0x36AFF9, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_awakened_message, 0x36B073, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_asleep_message, 0x36B0B5, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_paralyzed_message, 0x36B0F7, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_battle_actor_failure, 0x36B139, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_no_effect_message, 0x36B1BA, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_awakened_message, 0x36B238, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_paralysis_ended_message, 0x36B28D, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_poison_ended_message, 0x36B2E2, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_poison_ended_message, 0x36B337, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_curse_ended_message, 0x36B38C, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_sight_restored_message, 0x36B3E1, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_sanity_restored_message, 0x36B436, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit0_message, 0x36B48B, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit1_message, 0x36B4D0, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit2_message, 0x36B522, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit3_message, 0x36B567, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit4_message, 0x36B5B9, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_actor_amount_message, 0x36B5FE, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit5_message, 0x36B681, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit6_message, 0x36B6C6, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_bit7_message, 0x36B70B, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_gold_reward_message, 0x36BBBD, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_status_inflicted_message, 0x36BC84, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_party_surprise_message, 0x36C2EB, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_enemy_surprise_message, 0x36C333, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_target_group_defeated_message, 0x36C3A9, 0, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_enemy_defeat_count_message, 0x36C3EB, 0, 1, 1, 0, 0),
  };
  // These rows cover only part of bank 0x36; battle_screens_bank36x returns others from the same
  // bank. A search for an address in this bank has to look through both spans, since missing it
  // here does not mean it has no row.
  return kRows;
}

// kBank36x: screens and debug menus: the battle menus' drawing, the party's figures and status
// sprites.
std::span<const Routine> battle_screens_bank36x() {
  // This part shares bank 0x36 with battle_screens_bank36, and their address ranges interleave:
  // battle_command_menu_input at 0x3611FF falls between battle_order_entry_pointer at 0x3611F1 and
  // log_battle_menu_state at 0x361976 in the other part. Each part ascends on its own, but the two
  // joined end to end do not, so a binary search over the joined rows would need a sort first.
  // Check both parts before adding an address; at present none appears in both. Every row here has
  // marked 1. The rows with on_fiber 1 all have near_return 1 too, unlike those in bank 0x34, so
  // that pairing is no general rule.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(battle_command_menu_input, 0x3611FF, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(battle_target_menu_input, 0x36147B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(battle_strategy_menu_input, 0x3616CD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(handle_ally_target_keys, 0x361833, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(backtrack_battle_menu, 0x3618F4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(reset_and_reopen_battle_menu, 0x36198E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(setup_battle, 0x361A21, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(load_battle_actor_graphics, 0x361C98, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_menu_dispatcher, 0x361D60, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(init_battle_actors, 0x3621EF, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(init_enemy_group_actors, 0x3625A9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_skill_list, 0x36271F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_member_boxes, 0x362987, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_member_panels, 0x362A39, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_target_member_palette, 0x362D6B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_actor_item_list, 0x362EAC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(selected_equipment_name_or_placeholder, 0x36306E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_status_sprites, 0x3630D1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(hide_battle_status_sprites, 0x36326D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(blink_battle_command_cursor, 0x3632C5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_enemy_target_cursor, 0x3632EC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(place_equipment_column_cursor, 0x363434, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_command_cursor, 0x3634F1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(update_battle_marker_highlight, 0x363579, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_party_status_row, 0x363714, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_class_icon_or_label, 0x3637E0, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_text_alt, 0x363860, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(copy_byte_advance_stride, 0x363FE1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(stride_copy_row, 0x363FEC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(battle_table_pointer, 0x364091, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(select_next_battle_member, 0x364D3E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_battle_marker_sprite, 0x3652DA, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_marker_sprite_alt, 0x36530D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_marker_sprite_alt2, 0x365340, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_status_icon_tiles, 0x365373, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(hide_battle_menu_sprites, 0x3653A8, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_cursor_tiles, 0x3653BF, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_cursor_tiles_alt, 0x3653EF, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(hide_and_redraw_battle_cursors, 0x365422, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_message_box, 0x365450, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(clear_battle_field_tiles, 0x3655A0, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_numeral_string, 0x3655CD, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_glyph_tile, 0x3655EB, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_digit_row, 0x36561D, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_battle_digit_tile, 0x365638, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_glyph_string, 0x365686, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(blank_pad_and_extract_digits, 0x3656E8, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_tile_box_border, 0x365763, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(draw_tile_box_border_alt, 0x3657E1, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(battle_opening, 0x366507, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(count_enemy_with_equipped_item, 0x36668A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(uncount_party_with_equipped_item, 0x3666AC, 1, 1, 0, 0, 0),
  };
  // The elements are const, so a caller that wants another order or a merged table has to copy the
  // rows out first. Because the array is constexpr, its rows are fixed at compile time: each
  // argument given to the row macro must work in a constant expression, and the rows can be read
  // even during the start-up of other static objects, with no initialization order to respect.
  return kRows;
}

}  // namespace tamrok::game::rows
