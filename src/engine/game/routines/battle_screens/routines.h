#pragma once

// The battle screens' routines that other parts of the game call: the battle RAM's record and
// item helpers (bank 0x36), the message word list and the status popup (bank 0x34), and the name
// buffers with the small message routines built on them (bank 0x36). Bodies keep the cartridge's
// register contract; natives perform its return.

#include <cstdint>
#include <initializer_list>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game {

// --- Battle records and access helpers (battle_records.cpp) ---

void battle_actor_pointer_core(Machine& m);        // SI = actor record of AL
void battle_actor_pointer(Machine& m);             // native, ROM 0x365042 (near)
void battle_order_entry_pointer_core(Machine& m);  // SI = order entry of AL
void battle_order_entry_pointer(Machine& m);       // native, ROM 0x3611F1 (near)
// SI + AX x BX (low 16 bits), not stored; the call entry stores it in SI.
std::uint16_t advance_record_pointer_core(Machine& m);
void advance_record_pointer_call_core(Machine& m);
void advance_record_pointer(Machine& m);         // native, ROM 0x365056 (far)
void battle_actor_status_byte_core(Machine& m);  // AL = status of actor AL
void battle_actor_status_byte(Machine& m);       // native, ROM 0x365067 (far)
// The {item id, uses} word of the slot member AL has chosen; the call entry puts it in AX.
std::uint16_t selected_battle_equipment_core(Machine& m);
void selected_battle_equipment_call_core(Machine& m);
void selected_battle_equipment(Machine& m);       // native, ROM 0x36507D (far)
void lookup_table_byte_core(Machine& m);          // AL = byte BX of item AL's record
void lookup_table_byte(Machine& m);               // native, ROM 0x36526E (far)
void swap_battle_order_entries_core(Machine& m);  // the 4 bytes at SS:SI and SS:DI
void swap_battle_order_entries(Machine& m);       // native, ROM 0x3611B2 (near)
void clear_battle_ai_flags_core(Machine& m);
void clear_battle_ai_flags(Machine& m);                // native, ROM 0x360A9D (near)
void battle_actor_below_requirement_core(Machine& m);  // AL = 1 when a stat of CL dropped
void battle_actor_below_requirement(Machine& m);       // native, ROM 0x362936 (near)
void actor_has_equipped_item_core(Machine& m);         // AL = 1 when actor AL holds item DL
void actor_has_equipped_item(Machine& m);              // native, ROM 0x3666CE (near)
void has_table_flag_bit1_core(Machine& m);  // CF: an action item; ZF: its target bit 0 clear
void has_table_flag_bit1(Machine& m);       // native, ROM 0x365010 (near)
void count_actor_available_items_core(Machine& m);  // AL = usable items of actor AL
void count_actor_available_items(Machine& m);       // native, ROM 0x364D87 (near)
void reverse_bits_al_core(Machine& m);
void reverse_bits_al(Machine& m);                      // native, ROM 0x36402B (near)
void battle_actor_stat_byte7_halved_core(Machine& m);  // strength of the actor
void battle_actor_stat_byte7_halved(Machine& m);       // native, ROM 0x364FDA (near)
void battle_actor_stat_byte8_halved_core(Machine& m);  // defense of the target
void battle_actor_stat_byte8_halved(Machine& m);       // native, ROM 0x364FF5 (near)
void battle_actor_stat_byte9_halved_core(Machine& m);  // agility of actor AL
void battle_actor_stat_byte9_halved(Machine& m);       // native, ROM 0x36502E (near)
void battle_actor_stat_byte_b_core(Machine& m);        // first passive byte of the target
void battle_actor_stat_byte_b_call_core(Machine& m);
void battle_actor_stat_byte_b(Machine& m);        // native, ROM 0x364FCC (near)
void log_battle_menu_state_core(Machine& m);      // pushes the menu state on the back stack
void log_battle_menu_state(Machine& m);           // native, ROM 0x361976 (near)
void copy_bytes_ds_si_to_ss_di_core(Machine& m);  // CL bytes (0 = 256)
void copy_bytes_ds_si_to_ss_di(Machine& m);       // native, ROM 0x364083 (near)

// --- Message word list and status popup (message_window.cpp) ---

// Appends AX words from DS:SI to the list at 0000:D55A (BX = 0x00FF), or starts it anew.
void append_word_queue_core(Machine& m);
void append_word_queue(Machine& m);  // native, ROM 0x34CA20 (far)
// The line at ES:SI as the next line of the message window; `pacing` as the template step
// gives it (0: the game's own timing). On a fiber.
void open_status_popup_core(Machine& m, std::uint16_t pacing);
void open_status_popup_core(Machine& m);
void open_status_popup(Machine& m);  // native, ROM 0x34CA6E (far)
// The line at ES:SI on screen CL at once, from BH row, BL column (DS = 0x9000).
void draw_status_icons_core(Machine& m);
void draw_status_icons(Machine& m);  // native, ROM 0x34CB44 (far)
// The same typed out at the message speed, then held. On a fiber.
void status_popup_wait_core(Machine& m, std::uint16_t pacing);
void status_popup_wait(Machine& m);  // native, ROM 0x34CB98 (far)

// --- Name buffers (name_buffers.cpp) ---

void party_slot_for_name_id_core(Machine& m);       // AL = enemy group of monster id AL (3: none)
void party_slot_for_name_id(Machine& m);            // native, ROM 0x3640E6 (far)
void format_number_core(Machine& m);                // AX into the number buffer
void format_number(Machine& m);                     // native, ROM 0x3650C3 (far)
void build_party_name_core(Machine& m);             // monster name of group AL into SS:DI
void build_party_name(Machine& m);                  // native, ROM 0x3650FB (far)
void build_status_icons_core(Machine& m);           // name of party member AL into SS:DI
void build_status_icons(Machine& m);                // native, ROM 0x3651C2 (far)
void build_icon_list_core(Machine& m);              // item name into the item buffer
void build_icon_list(Machine& m);                   // native, ROM 0x365212 (far)
int compact_battle_digits_core(Machine& m);         // the digit count, 1-5
void compact_battle_digits(Machine& m);             // native, ROM 0x3656A6 (near)
void build_battle_member_display_core(Machine& m);  // target's name into the target buffer
void build_battle_member_display(Machine& m);       // native, ROM 0x369D8E (near)
void build_action_target_description_core(Machine& m);
void build_action_target_description(Machine& m);         // native, ROM 0x369DCD (near)
void build_target_status_icons_core(Machine& m);          // member [0xDBFF] into the target buffer
void build_target_status_icons(Machine& m);               // native, ROM 0x369E02 (near)
void build_battle_member_name_or_icons_core(Machine& m);  // actor's name into the actor buffer
void build_battle_member_name_or_icons(Machine& m);       // native, ROM 0x369E1B (near)

// --- Suffixes and the small message routines (message_names.cpp) ---

void queue_item_count_footer_core(Machine& m);  // the target ordinal footer
void queue_item_count_footer_call_core(Machine& m);
void queue_item_count_footer(Machine& m);           // native, ROM 0x36A3DE (near)
void append_target_group_suffix_core(Machine& m);   // the target group suffix
void append_target_group_suffix(Machine& m);        // native, ROM 0x36A475 (near)
void open_party_member_popup_core(Machine& m);      // target, footer, amount
void open_party_member_popup(Machine& m);           // native, ROM 0x36A557 (near)
void show_battle_actor_failure_core(Machine& m);    // the actor's line
void show_battle_actor_failure(Machine& m);         // native, ROM 0x36B139 (near)
void announce_battle_action_once_core(Machine& m);  // the actor's line once per order entry
void announce_battle_action_once(Machine& m);       // native, ROM 0x3669B1 (near)

// --- Battle messages (battle_lines.cpp) ---
// Each body keeps every register but FLAGS; the natives return near.

// One line of the target's (actor's) name followed by `keys`.
void target_name_message(Machine& m, std::initializer_list<TextKey> keys);
void actor_name_message(Machine& m, std::initializer_list<TextKey> keys);
// The target's name and group suffix, then `key`: on the same line, or on a second popup of a
// joined sentence.
void target_status_message(Machine& m, TextKey key, bool joined);

void show_enemies_eliminated_message_core(Machine& m);
void show_enemies_eliminated_message_call_core(Machine& m);
void show_enemies_eliminated_message(Machine& m);  // native, ROM 0x36A15F (near)
void show_attack_missed_message_call_core(Machine& m);
void show_attack_missed_message(Machine& m);  // native, ROM 0x36A36D (near)
// "No effect." Registers kept; the battle engine's hits and the transformation menu call it too.
void show_no_effect_message_core(Machine& m);
void show_no_effect_message_call_core(Machine& m);
void show_no_effect_message(Machine& m);  // native, ROM 0x36B1BA (near)
void show_enemy_defeat_count_message_core(Machine& m);
void show_enemy_defeat_count_message(Machine& m);  // native, ROM 0x36C3EB (near)
void show_gold_reward_message_core(Machine& m);    // the digits at RAM 0xDC9B
void show_gold_reward_message(Machine& m);         // native, ROM 0x36BBBD (near)
void show_target_knocked_out_message(Machine& m);  // native, ROM 0x36A870 (near)
void show_target_died_message_call_core(Machine& m);
void show_target_died_message(Machine& m);  // native, ROM 0x36A8B2 (near)
void show_target_group_defeated_message_core(Machine& m);
void show_target_group_defeated_message(Machine& m);  // native, ROM 0x36C3A9 (near)
void show_damage_message_core(Machine& m);            // the amount RAM 0xDC0B
void show_damage_message_call_core(Machine& m);
void show_damage_message(Machine& m);  // native, ROM 0x36A0E9 (near)
void show_target_item_message_core(Machine& m);
void show_target_item_message(Machine& m);  // native, ROM 0x36AFF9 (near)
// A status ended on the target. A callee that leaves another CS ends these at once, the
// registers as they are.
void show_target_awakened_message_core(Machine& m);
void show_target_awakened_message(Machine& m);  // native, ROM 0x36B238 (near)
void show_target_paralysis_ended_message_core(Machine& m);
void show_target_paralysis_ended_message(Machine& m);  // native, ROM 0x36B28D (near)
void show_target_poison_ended_message_core(Machine& m);
void show_target_poison_ended_message(Machine& m);  // native, ROM 0x36B2E2 (near)
void show_target_curse_ended_message_core(Machine& m);
void show_target_curse_ended_message(Machine& m);  // native, ROM 0x36B38C (near)
void show_target_sight_restored_message_core(Machine& m);
void show_target_sight_restored_message(Machine& m);  // native, ROM 0x36B3E1 (near)
void show_target_sanity_restored_message_core(Machine& m);
void show_target_sanity_restored_message(Machine& m);  // native, ROM 0x36B436 (near)
void show_target_attack_message_core(Machine& m);       // joined, two popups
void show_target_attack_message(Machine& m);            // native, ROM 0x36A969 (near)
void show_actor_recovered_message_core(Machine& m);     // joined, two popups
void show_actor_recovered_message(Machine& m);          // native, ROM 0x36AA33 (near)
void show_actor_paralysis_ended_message_core(Machine& m);
void show_actor_paralysis_ended_message(Machine& m);  // native, ROM 0x36AC7D (near)
void show_actor_awakened_message_core(Machine& m);
void show_actor_awakened_message(Machine& m);  // native, ROM 0x36B073 (near)
void show_actor_asleep_message_core(Machine& m);
void show_actor_asleep_message(Machine& m);  // native, ROM 0x36B0B5 (near)
void show_actor_paralyzed_message_core(Machine& m);
void show_actor_paralyzed_message(Machine& m);  // native, ROM 0x36B0F7 (near)
void show_actor_poison_ended_message_core(Machine& m);
void show_actor_poison_ended_message(Machine& m);    // native, ROM 0x36B337 (near)
void show_actor_amount_message_core(Machine& m);     // joined, two popups
void show_actor_amount_message(Machine& m);          // native, ROM 0x36B5FE (near)
void show_actor_item_failed_message_core(Machine& m);  // joined, two popups
void show_actor_item_failed_message(Machine& m);       // native, ROM 0x36A053 (near)
void show_status_bit0_message_core(Machine& m);
void show_status_bit0_message(Machine& m);  // native, ROM 0x36B48B (near)
void show_status_bit1_message_core(Machine& m);  // joined, two popups
void show_status_bit1_message(Machine& m);  // native, ROM 0x36B4D0 (near)
void show_status_bit2_message_core(Machine& m);
void show_status_bit2_message(Machine& m);  // native, ROM 0x36B522 (near)
void show_status_bit3_message_core(Machine& m);  // joined, two popups
void show_status_bit3_message(Machine& m);  // native, ROM 0x36B567 (near)
void show_status_bit4_message_core(Machine& m);
void show_status_bit4_message(Machine& m);  // native, ROM 0x36B5B9 (near)
void show_status_bit5_message_core(Machine& m);
void show_status_bit5_message(Machine& m);  // native, ROM 0x36B681 (near)
void show_status_bit6_message_core(Machine& m);
void show_status_bit6_message(Machine& m);  // native, ROM 0x36B6C6 (near)
void show_status_bit7_message_core(Machine& m);
void show_status_bit7_message(Machine& m);  // native, ROM 0x36B70B (near)
// The message of the lowest status bit set in AL; none for AL = 0.
void show_status_inflicted_message_core(Machine& m);
void show_status_inflicted_message(Machine& m);  // native, ROM 0x36BC84 (near)
// The message the battle engine shows through the routine at `address`, run as its body when its
// texts are there, else at its address. False when the body left CS elsewhere.
[[nodiscard]] bool show_battle_message(Machine& m, std::uint32_t address);

// --- Notices nothing reaches (notice_bodies.cpp) ---
// Their words come from the game's text at 0x8000, untranslated. Every body keeps the registers
// but the status-icons result and the result footer; the escape and disengage rolls keep them
// around their redraw only, and the page bodies forward to a message.
void show_battle_escape_failed_core(Machine& m);
void attempt_battle_escape_core(Machine& m);
void show_battle_escape_success_core(Machine& m);
void show_battle_disengage_failed_core(Machine& m);
void attempt_battle_disengage_core(Machine& m);
void show_battle_disengage_success_core(Machine& m);
void show_battle_damage_amount_core(Machine& m);
void show_battle_damage_footer_core(Machine& m);
void show_battle_empty_item_message_core(Machine& m);
void show_member_item_count_message_core(Machine& m);
void show_member_status_notice_core(Machine& m);
void show_member_status_notice_pages_core(Machine& m);
void show_actor_special_status_notice_core(Machine& m);
void show_actor_status_notice_pages_core(Machine& m);
void show_battle_status_icons_notice_core(Machine& m);
void show_battle_status_icons_result_core(Machine& m);
void show_battle_status_result_footer_core(Machine& m);
void show_battle_member_count_footer_core(Machine& m);
void show_member_count_notice_pages1_core(Machine& m);
void show_member_count_notice2_core(Machine& m);
void show_member_count_notice_pages3_core(Machine& m);
void show_member_count_notice4_core(Machine& m);
void show_member_count_notice6_core(Machine& m);
void show_member_count_notice7_core(Machine& m);
void show_member_count_notice8_core(Machine& m);
void show_battle_stat_change_notice1_core(Machine& m);
void show_battle_stat_change_notice2_core(Machine& m);
void show_battle_stat_change_notice3_core(Machine& m);
void show_battle_stat_change_notice4_core(Machine& m);
void show_battle_stat_change_notice5_core(Machine& m);
void show_battle_item_change_notice_core(Machine& m);
void show_battle_item_exchange_pages_core(Machine& m);
void show_battle_item_stat_increase_core(Machine& m);
void show_battle_item_stat_decrease_core(Machine& m);
void show_party_status_summary_core(Machine& m);
void show_battle_summary_footer_core(Machine& m);
void show_selected_member_result_core(Machine& m);
void show_battle_party_result_core(Machine& m);

// --- Battle menu sprites and target cursors (menu_sprites.cpp, target_cursors.cpp) ---

// The four cursor tile words into the sprites from DI (0xC000: the command cursor).
void draw_battle_cursor_tiles_core(Machine& m, std::uint16_t di);
void draw_battle_cursor_tiles(Machine& m);             // native, ROM 0x3653BF (far)
void draw_battle_cursor_tiles_alt_core(Machine& m);    // the target cursor, sprites 4-7
void draw_battle_cursor_tiles_alt(Machine& m);         // native, ROM 0x3653EF (far)
void draw_battle_marker_sprite_core(Machine& m);       // the marker, sprite 8
void draw_battle_marker_sprite(Machine& m);            // native, ROM 0x3652DA (far)
void draw_battle_marker_sprite_alt_core(Machine& m);   // the upper scroll mark, sprite 9
void draw_battle_marker_sprite_alt(Machine& m);        // native, ROM 0x36530D (far)
void draw_battle_marker_sprite_alt2_core(Machine& m);  // the lower scroll mark, sprite 10
void draw_battle_marker_sprite_alt2(Machine& m);       // native, ROM 0x365340 (far)
void update_battle_marker_highlight_core(Machine& m);  // the current list's scroll marks
void update_battle_marker_highlight(Machine& m);       // native, ROM 0x363579 (near)
void draw_battle_command_cursor_core(Machine& m);      // at the current member's cursor row
void draw_battle_command_cursor(Machine& m);           // native, ROM 0x3634F1 (near)
void blink_battle_command_cursor_core(Machine& m);
void blink_battle_command_cursor(Machine& m);  // native, ROM 0x3632C5 (near)
void hide_and_redraw_battle_cursors_core(Machine& m);
void hide_and_redraw_battle_cursors(Machine& m);      // native, ROM 0x365422 (far)
void hide_battle_menu_sprites_core(Machine& m);       // sprites 27-56
void hide_battle_menu_sprites(Machine& m);            // native, ROM 0x3653A8 (far)
void draw_battle_status_icon_tiles_core(Machine& m);  // the row of 20 icon sprites
void draw_battle_status_icon_tiles(Machine& m);       // native, ROM 0x365373 (far)
void position_enemy_target_cursor_core(Machine& m);   // on the chosen enemy group
void position_enemy_target_cursor(Machine& m);        // native, ROM 0x3632EC (near)
void place_equipment_column_cursor_core(Machine& m);  // on the chosen party member
void place_equipment_column_cursor(Machine& m);       // native, ROM 0x363434 (near)
// The same for callers in another bank (CS = 0x6000 around the tile loaders).
void position_ally_target_cursor_core(Machine& m);

// --- Battle menu cells: texts, glyphs, digits, boxes and fills (menu_cells.cpp) ---

void draw_text_alt_core(Machine& m);                 // AL screen, BX cell, DS:SI text
void draw_text_alt(Machine& m);                      // native, ROM 0x363860 (far)
void draw_glyph_tile_core(Machine& m);               // AL code, BX cell, DL colour; screen [0xDC75]
void draw_glyph_tile(Machine& m);                    // native, ROM 0x3655EB (far)
void draw_glyph_string_core(Machine& m);             // AL codes from DS:SI
void draw_glyph_string(Machine& m);                  // native, ROM 0x365686 (far)
void draw_numeral_string_core(Machine& m);           // AL digit values from DS:SI
void draw_numeral_string(Machine& m);                // native, ROM 0x3655CD (far)
void blank_pad_and_extract_digits_core(Machine& m);  // the last three places at 0xDC7B
void blank_pad_and_extract_digits(Machine& m);       // native, ROM 0x3656E8 (near)
void draw_battle_digit_tile_core(Machine& m);        // AX digit with the battle digit tiles
void draw_battle_digit_tile(Machine& m);             // native, ROM 0x365638 (far)
void draw_battle_digit_row_core(Machine& m);         // AL digits from DS:SI
void draw_battle_digit_row(Machine& m);              // native, ROM 0x36561D (far)
void draw_class_icon_or_label_core(Machine& m);      // DL class at BX on screen 1
void draw_class_icon_or_label(Machine& m);           // native, ROM 0x3637E0 (near)
void draw_tile_box_border_core(Machine& m);          // AL screen, BX corner, CL x CH cells
void draw_tile_box_border(Machine& m);               // native, ROM 0x365763 (far)
void draw_tile_box_border_alt_core(Machine& m);
void draw_tile_box_border_alt(Machine& m);  // native, ROM 0x3657E1 (far)
// Blank cells of screen 1 from BX on, each row after the first from column 0, up to
// `last_column` of row `last_row`.
void fill_blank_tile_rect_core(Machine& m, std::uint8_t last_column, std::uint8_t last_row);
void clear_battle_field_tiles_core(Machine& m);  // row 1, columns 1-29
void clear_battle_field_tiles(Machine& m);       // native, ROM 0x3655A0 (far)
void clear_battle_message_box_core(Machine& m);  // rows 10-13
void clear_battle_message_box(Machine& m);       // native, ROM 0x365450 (far)
void copy_byte_advance_stride_core(Machine& m);  // SS:DI to SS:SI; DI += 31, SI += 1
void copy_byte_advance_stride(Machine& m);       // native, ROM 0x363FE1 (near)
void stride_copy_row_core(Machine& m);           // member record BH into party slot AL
void stride_copy_row(Machine& m);                // native, ROM 0x363FEC (near)

// --- Member boxes, item and enemy lists (member_boxes.cpp) ---

void draw_battle_member_boxes_core(Machine& m);  // AX = member to highlight
void draw_battle_member_boxes(Machine& m);       // native, ROM 0x362987 (near)
void draw_battle_skill_list_core(Machine& m);    // DL = highlighted members
void draw_battle_skill_list(Machine& m);         // native, ROM 0x36271F (near)
void draw_actor_item_list_core(Machine& m);      // member AL's three visible rows
void draw_actor_item_list(Machine& m);           // native, ROM 0x362EAC (near)
void selected_equipment_name_or_placeholder_core(Machine& m);
void selected_equipment_name_or_placeholder(Machine& m);  // native, ROM 0x36306E (near)
void draw_party_status_row_core(Machine& m);              // the enemy groups and their counts
void draw_party_status_row(Machine& m);                   // native, ROM 0x363714 (near)

// --- Party battle figures and status sprites (party_figures.cpp) ---

void load_battle_actor_graphics_core(Machine& m);  // SI = member record; slot [0xDCBC]
void load_battle_actor_graphics(Machine& m);       // native, ROM 0x361C98 (near)
void draw_battle_member_panels_core(Machine& m);   // the four figures and their palettes
void draw_battle_member_panels(Machine& m);        // native, ROM 0x362A39 (near)
void draw_battle_status_sprites_core(Machine& m);  // AX = 0 hides all four
void draw_battle_status_sprites(Machine& m);       // native, ROM 0x3630D1 (near)
void hide_battle_status_sprites(Machine& m);       // native, ROM 0x36326D (near); DX = mask
void load_target_member_palette_core(Machine& m);  // DL = 0: working set, else target set
void load_target_member_palette(Machine& m);       // native, ROM 0x362D6B (near)

// --- Battle frame, palettes and fades (battle_frame.cpp) ---

// The battle scene's four background palettes into 0xC400 or 0xC600 (AX, CX, SI, DI, DS kept).
void load_battle_palette_core(Machine& m, std::uint16_t destination);
void load_battle_palette_backup_core(Machine& m);   // into the working palettes
void load_battle_palette_backup(Machine& m);        // native, ROM 0x364A84 (far)
void load_battle_palette_display_core(Machine& m);  // into the target palettes
void load_battle_palette_display(Machine& m);       // native, ROM 0x364AAC (far)
// Blanks screen 1's rows 0-11 from column `first`, `count` columns (AX, CX, DX, BX kept).
void clear_battle_region_core(Machine& m, std::uint8_t first, std::uint8_t count);
void clear_battle_background(Machine& m);     // native, ROM 0x36548C (far): columns 0-29
void clear_battle_left_pane(Machine& m);      // native, ROM 0x3654D1 (far)
void clear_battle_right_pane(Machine& m);     // native, ROM 0x365516 (far): columns 15-25
void clear_battle_inner_pane(Machine& m);     // native, ROM 0x36555B (far): columns 1-29
void draw_battle_marker_variant(Machine& m);  // native, ROM 0x36528E (far); DX marker, BX sprite
// On a fiber: each waits frames.
void flush_battle_frame_core(Machine& m);  // uploads, the blink clock, one frame
void flush_battle_frame(Machine& m);       // native, ROM 0x360142 (far)
void fade_all_palettes_to_black_core(Machine& m);
void fade_all_palettes_to_black(Machine& m);  // native, ROM 0x3619B6 (near)
void present_battle_frame_scrolled_core(Machine& m);
void present_battle_frame_scrolled(Machine& m);  // native, ROM 0x3664EF (far)
void fade_in_battle_scene_core(Machine& m);      // to the target palettes, 16 frames
void fade_in_battle_scene(Machine& m);           // native, ROM 0x3619E1 (near)

// --- Damage meter and party-hit shake (damage_meter.cpp); on a fiber ---

void set_battle_meter_target_core(Machine& m);  // DX = amount through the host, then the step
void set_battle_meter_target(Machine& m);       // native, ROM 0x364FB1 (near)
void battle_meter_step_core(Machine& m);        // AL = actor shaken for, DX = amount
void battle_meter_step(Machine& m);             // native, ROM 0x364F43 (near)
void shake_screen_for_party_hit_core(Machine& m);  // target [0xDBFF]; every register kept
void shake_screen_for_party_hit(Machine& m);       // native, ROM 0x362B62 (near)

// --- Screen shakes (screen_shakes.cpp); on a fiber, every register kept ---

void shake_battle_screen_once_diagonally_core(Machine& m);  // 3 frames
void shake_battle_screen_once_diagonally(Machine& m);       // native, ROM 0x364AD4 (far)
void shake_battle_screen_repeated_diagonally_core(Machine& m);  // 8 frames
void shake_battle_screen_repeated_diagonally(Machine& m);       // native, ROM 0x364B38 (far)
void shake_battle_screen_repeated_horizontally_core(Machine& m);  // 8 frames
void shake_battle_screen_repeated_horizontally(Machine& m);       // native, ROM 0x364BC8 (far)

// --- Enemy formation graphics (formation_graphics.cpp) ---

void load_formation_set_core(Machine& m);  // AL != 0: palettes into the working set
void load_formation_set(Machine& m);       // native, ROM 0x362E00 (far)
void build_formation_layer_record_core(Machine& m);  // AL = monster id, DI = record
void build_formation_layer_record(Machine& m);       // native, ROM 0x3635E1 (near)
void build_formation_layer_records_core(Machine& m);
void build_formation_layer_records(Machine& m);  // native, ROM 0x36368F (far)
inline void build_formation_layer_records_call_core(Machine& m) {
  build_formation_layer_records_core(m);
}
void draw_enemy_group_portraits_core(Machine& m);  // AX: DL = 1 working set, DH = 1 map only
void draw_enemy_group_portraits(Machine& m);       // native, ROM 0x36C877 (far)
inline void draw_enemy_group_portraits_call_core(Machine& m) {
  draw_enemy_group_portraits_core(m);
}
void draw_enemy_group_portrait_core(Machine& m);  // AL = group, BX = position, DX as above
void draw_enemy_group_portrait(Machine& m);       // native, ROM 0x36C8FE (far)
void draw_formation_comparison_portraits_core(Machine& m);  // records 1 and 0, side by side
void draw_formation_comparison_portraits(Machine& m);       // native, ROM 0x36CAD6 (far)
void load_formation_front_layer_core(Machine& m);
void load_formation_front_layer(Machine& m);  // native, ROM 0x36C804 (far)
void load_formation_layer_target_palette_core(Machine& m);  // AL = group
void load_formation_layer_target_palette(Machine& m);       // native, ROM 0x36CBE2 (far)
void copy_formation_palette_core(Machine& m);  // every register kept
void copy_formation_palette(Machine& m);       // native, ROM 0x36CF27 (far)
void copy_formation_palette_next_core(Machine& m);
void copy_formation_palette_next(Machine& m);  // native, ROM 0x36D079 (far)
inline void copy_formation_palette_next_call_core(Machine& m) {
  copy_formation_palette_next_core(m);
}
void apply_formation_portrait_tint1_core(Machine& m);
void apply_formation_portrait_tint1(Machine& m);  // native, ROM 0x36D10E (far)
void apply_formation_portrait_tint2_core(Machine& m);
void apply_formation_portrait_tint2(Machine& m);  // native, ROM 0x36D15D (far)
void apply_formation_portrait_tint3_core(Machine& m);
void apply_formation_portrait_tint3(Machine& m);  // native, ROM 0x36D1AC (far)
void restore_formation_portrait_palette_core(Machine& m);  // AL = group
void restore_formation_portrait_palette(Machine& m);       // native, ROM 0x36CC7D (far)

// --- Raster transitions and the group dissolve (raster_transitions.cpp); on a fiber ---

void run_battle_raster_sweep_core(Machine& m);  // 486 frames; every register kept
void run_battle_raster_sweep(Machine& m);       // native, ROM 0x36C4E0 (far)
void run_battle_raster_shutter_core(Machine& m);  // 194 frames; every register kept
void run_battle_raster_shutter(Machine& m);       // native, ROM 0x36C6D1 (far)
void animate_battle_raster_wave_fade_core(Machine& m);  // 256 frames; every register kept
void animate_battle_raster_wave_fade(Machine& m);       // native, ROM 0x364C4F (far)
void dissolve_enemy_group_core(Machine& m);  // AL = group; 5 frames a step
void dissolve_enemy_group(Machine& m);       // native, ROM 0x36CD6C (far)

// --- The menu dispatcher and the command input (menu_dispatcher.cpp, command_input.cpp) ---
// On a fiber: the dispatcher waits a frame when it draws the top menu, and every input redraws
// through it.

void battle_menu_dispatcher_core(Machine& m);  // Event 5, then the picture of state [0xD6E2]
void battle_menu_dispatcher(Machine& m);       // native, ROM 0x361D60 (near)
void start_battle_round_core(Machine& m);      // state 5 with the round's bytes cleared
void reset_and_reopen_battle_menu_core(Machine& m);
void reset_and_reopen_battle_menu(Machine& m);  // native, ROM 0x36198E (near)
void battle_command_menu_input_core(Machine& m);  // state 0: fight or run
void battle_command_menu_input(Machine& m);       // native, ROM 0x3611FF (near)
void battle_target_menu_input_core(Machine& m);   // state 1: the member's item list
void battle_target_menu_input(Machine& m);        // native, ROM 0x36147B (near)
void battle_strategy_menu_input_core(Machine& m);  // state 2: an enemy group; AX kept
void battle_strategy_menu_input(Machine& m);       // native, ROM 0x3616CD (near)
void handle_ally_target_keys_core(Machine& m);     // state 4: a party member; AX kept
void handle_ally_target_keys(Machine& m);          // native, ROM 0x361833 (near)
void select_next_battle_member_core(Machine& m);   // every register kept
void select_next_battle_member(Machine& m);        // native, ROM 0x364D3E (near)
void backtrack_battle_menu_core(Machine& m);       // pops the back stack, then redraws
void backtrack_battle_menu(Machine& m);            // native, ROM 0x3618F4 (near)

// --- Battle setup and the opening (battle_setup.cpp, battle_opening.cpp) ---

void setup_battle_core(Machine& m);  // on a fiber: actors, groups, graphics, first picture
void setup_battle(Machine& m);       // native, ROM 0x361A21 (near)
void init_battle_actors_core(Machine& m);  // the party's actors and the rolled enemy groups
void init_battle_actors(Machine& m);       // native, ROM 0x3621EF (near)
void init_enemy_group_actors_core(Machine& m);  // SI = the group's pair, CL = its first actor
void init_enemy_group_actors(Machine& m);       // native, ROM 0x3625A9 (near)
void battle_table_pointer_core(Machine& m);     // AX = DI = monster AL's record, ES = 0x6000
void battle_table_pointer(Machine& m);          // native, ROM 0x364091 (near)
void count_enemy_with_equipped_item_core(Machine& m);  // [0xDCBB] + 1 when an enemy holds DL
void count_enemy_with_equipped_item(Machine& m);       // native, ROM 0x36668A (near)
void uncount_party_with_equipped_item_core(Machine& m);  // [0xDCBB] - 1 when a member holds DL
void uncount_party_with_equipped_item(Machine& m);       // native, ROM 0x3666AC (near)
void battle_opening_core(Machine& m);  // on a fiber: the surprise, then the command menus
void battle_opening(Machine& m);       // native, ROM 0x366507 (near)
void show_party_surprise_message_core(Machine& m);  // registers kept
void show_party_surprise_message(Machine& m);       // native, ROM 0x36C2EB (near)
void show_enemy_surprise_message_core(Machine& m);  // registers kept
void show_enemy_surprise_message(Machine& m);       // native, ROM 0x36C333 (near)

// --- Battle end bookkeeping (battle_end.cpp) ---

void mark_battle_end_flags_core(Machine& m);    // 0xDCC2 |= 0x04 party down, else 0x02 enemies
void mark_battle_end_flags(Machine& m);         // native, ROM 0x360ABC (near)
void tally_enemy_type_counts_core(Machine& m);  // the standing enemies of each packed group
void tally_enemy_type_counts(Machine& m);       // native, ROM 0x360D6D (near)
void restore_saved_registers(Machine& m);       // native, ROM 0x36C4D7 (near): only returns
// On a fiber: the party by status, records, progress blocks, leader and host names with it.
void sort_party_after_battle_core(Machine& m);
void sort_party_after_battle(Machine& m);  // native, ROM 0x363F20 (near)

// --- The meat menu's name builder and cursor blink (transformation_menu.cpp) ---

void build_name_string_core(Machine& m);  // monster AL's name as words at SS:DI; registers kept
void build_name_string(Machine& m);       // native, ROM 0x36517E (far)
// The meat's picture (monster 0xD719) at row 7, column 13 of screen 1; registers kept.
void draw_meat_reward_core(Machine& m);
void draw_meat_reward(Machine& m);              // native, ROM 0x364134 (near)
void toggle_meat_menu_cursor_core(Machine& m);  // 0xDD75 flips; the eat-line cursor shown at 0
void toggle_meat_menu_cursor(Machine& m);       // native, ROM 0x364A06 (near)
// The popups; registers kept. The meat's name (0xD719) and its question:
void show_transformation_item_prompt_core(Machine& m);
void show_transformation_item_prompt(Machine& m);  // native, ROM 0x36ABBD (near)
// The member who ate (actor 0xDBFE) and what it became (0xD715):
void show_transformation_result_message_core(Machine& m);
void show_transformation_result_message(Machine& m);  // native, ROM 0x36AC12 (near)
// The menu's screen for AL: 0xFF the meat and its popup, 0 a member who can eat (0xD715 and
// 0xEC82 set, the preview drawn when option 0xD0E7 bit 3 is on), else the eat-or-leave question.
void draw_transformation_menu_state_core(Machine& m);
void draw_transformation_menu_state(Machine& m);  // native, ROM 0x36419F (near)
// The whole meat menu for monster 0xD719, under Event 21.
void run_transformation_menu_core(Machine& m);
void run_transformation_menu(Machine& m);  // native, ROM 0x364610 (near)

// --- The game's debug menus before a battle (debug_menus.cpp) ---
// Each body keeps the registers but FLAGS; the menus and the frame upload wait for frames.

void run_debug_configuration_menu_core(Machine& m);  // formation, switches; 0xDD2A = 0xFF: none
void run_debug_configuration_menu(Machine& m);       // native, ROM 0x365A3D (far)
void run_debug_party_status_menu_core(Machine& m);   // bonuses and status bits of each member
void run_debug_party_status_menu(Machine& m);        // native, ROM 0x365F74 (far)
void draw_debug_settings_menu_core(Machine& m);
void draw_debug_settings_menu(Machine& m);  // native, ROM 0x36598A (far)
void draw_debug_extended_menu_core(Machine& m);
void draw_debug_extended_menu(Machine& m);  // native, ROM 0x365865 (far)
void position_debug_settings_cursor_core(Machine& m);
void position_debug_settings_cursor(Machine& m);  // native, ROM 0x365C25 (near)
void position_debug_list_cursor_core(Machine& m);
void position_debug_list_cursor(Machine& m);  // native, ROM 0x365C64 (near)
void upload_debug_menu_frame_core(Machine& m);
void upload_debug_menu_frame(Machine& m);  // native, ROM 0x365F5C (near)
void draw_debug_encounter_values_core(Machine& m);
void draw_debug_encounter_values(Machine& m);  // native, ROM 0x365CA1 (near)
void draw_debug_configuration_values_core(Machine& m);
void draw_debug_configuration_values(Machine& m);  // native, ROM 0x365D32 (near)

}  // namespace tamrok::game
