#pragma once

// The town services of bank 0x34 (inn, temple revival, recruitment) and the frame they open in:
// the field's picture frozen while a service is open and put back when it closes, and the
// compact party panel the services draw.
//
// Buffers of the frozen field (segment 0): screen maps 0x1000 and 0x1800 redrawn unscrolled, their
// unscrolled copies at 0x2000 and 0x2800, the sprite table saved at 0xC200, the palettes at 0xC600,
// and the field's sprite count at 0xD850.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kFieldSpriteCount = 0xD850;
inline constexpr std::uint16_t kInnPrice = 0xD84C;   // u32, low word first
inline constexpr std::uint8_t kServiceSprites = 12;  // sprite groups 0-2, freed for the menu

// The frozen field display.
void save_field_display_for_menu_core(Machine& m);  // registers not kept
void save_field_display_for_menu(Machine& m);
void restore_saved_menu_buffers_call_core(Machine& m);  // AX as the last transfer leaves it
void restore_saved_menu_buffers(Machine& m);

// The member summary of the services' party panels: AL screen, BX cell, DS:SI record; nothing
// for an empty place. AX, BX, SI and DS kept.
void draw_inn_member_summary_core(Machine& m);
void draw_inn_member_summary_call_core(Machine& m);
void draw_inn_member_summary(Machine& m);

// The inn: the cancel row (CF = 1), and a stay at the price at RAM 0xD84C (CF = 1 after the
// night, 0 when the gold is short).
void cancel_inn_stay_core(Machine& m);
void cancel_inn_stay(Machine& m);
void purchase_inn_stay_core(Machine& m);
void purchase_inn_stay(Machine& m);

// The inn's screen: its cursor (row at RAM 0xD841), the party panel, the price's digits at
// 0xD7EF, the blank message lines and the whole screen with the price computed into 0xD84C.
void draw_inn_confirmation_cursor_call_core(Machine& m);
void draw_inn_confirmation_cursor(Machine& m);
void draw_inn_party_core(Machine& m);  // all registers kept
void draw_inn_party(Machine& m);
void format_inn_cost_call_core(Machine& m);
void format_inn_cost(Machine& m);
void clear_inn_message_core(Machine& m);  // DS kept
void clear_inn_message(Machine& m);
void draw_inn_screen_call_core(Machine& m);  // all registers kept
void draw_inn_screen(Machine& m);

// The whole inn visit; all registers kept.
void run_inn_menu_core(Machine& m);
void run_inn_menu(Machine& m);

// The temple: the visit (all registers kept), a revival of the member at RAM 0xD841 (CF = 0),
// the cursor, the screen and the party panel.
void run_revive_member_menu_core(Machine& m);
void run_revive_member_menu(Machine& m);
void revive_selected_member_core(Machine& m);
void revive_selected_member(Machine& m);
void draw_revive_member_cursor_core(Machine& m);
void draw_revive_member_cursor(Machine& m);
void draw_revive_member_screen_core(Machine& m);  // all registers kept
void draw_revive_member_screen(Machine& m);
void draw_revive_party_summaries_core(Machine& m);  // all registers kept
void draw_revive_party_summaries(Machine& m);

// Recruitment: the visit offering a newcomer of type AL (all registers kept), A on the slot at
// RAM 0xD840 (CF = 0), the yes/no question (CF = 1 keeps the old member), the two cursors, the
// screen, the question's box and the party panel.
void run_recruitment_member_menu_core(Machine& m);
void run_recruitment_member_menu(Machine& m);
void replace_selected_party_member_core(Machine& m);
void replace_selected_party_member(Machine& m);
void replace_selected_party_member_refusal_core(Machine& m);
void confirm_member_replacement_core(Machine& m);
void confirm_member_replacement(Machine& m);
void draw_recruitment_member_cursor_core(Machine& m);
void draw_recruitment_member_cursor(Machine& m);
void draw_replacement_confirmation_cursor_core(Machine& m);
void draw_replacement_confirmation_cursor(Machine& m);
void draw_recruitment_member_screen_core(Machine& m);  // all registers kept
void draw_recruitment_member_screen(Machine& m);
void draw_member_replacement_confirmation_core(Machine& m);  // all registers kept
void draw_member_replacement_confirmation(Machine& m);
void draw_recruitment_party_summaries_core(Machine& m);  // all registers kept
void draw_recruitment_party_summaries(Machine& m);

}  // namespace tamrok::game
