#pragma once

// The options screen of the field menu, bank 0x34: the screen with its value column, the side
// panels of its sub-menus, the sub-menus of dash, dash button mode, automatic targeting, monster
// preview, dialogue speed and the Y-key shortcuts, the setters their handler tables name, and the
// two routines that put every option back to its default.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// Game state, through SS.
inline constexpr std::uint16_t kDialogueSpeed = 0xD0E6;  // 0-7, shown as 1-8
inline constexpr std::uint16_t kFieldOptions = 0xD0E7;
inline constexpr std::uint16_t kPartyOrder = 0xD0E8;  // Y1-Y4: the category each key opens
// Bits of `field_options`. 0x10 is set by the defaults and read by none of the option routines.
inline constexpr std::uint8_t kDashOn = 0x01;
inline constexpr std::uint8_t kAutoTargetOn = 0x02;
// Set: the field's stepping dashes while B is NOT held; clear: while it is held.
inline constexpr std::uint8_t kDashWhileReleased = 0x04;
inline constexpr std::uint8_t kMonsterPreviewOn = 0x08;
inline constexpr std::uint16_t kOptionsSegment = 0x4000;

// Setters: the bit change on `field_options`, flags of the last AND or OR, then CF = 1.
void disable_dash_core(Machine& m);
void disable_dash(Machine& m);
void dash_while_button_held_core(Machine& m);
void dash_while_button_held(Machine& m);
void dash_while_button_released_core(Machine& m);
void dash_while_button_released(Machine& m);
void disable_auto_target_core(Machine& m);
void disable_auto_target(Machine& m);
void enable_auto_target_core(Machine& m);
void enable_auto_target(Machine& m);
void disable_monster_preview_core(Machine& m);
void disable_monster_preview(Machine& m);
void enable_monster_preview_core(Machine& m);
void enable_monster_preview(Machine& m);

// The defaults: dialogue speed 4, Y1-Y4 open categories 3, 1, 8, 2, `field_options` 0x1F;
// AL = 0x1F. The first requests sound 17 before; the second returns far.
void reset_dialogue_order_with_sound_core(Machine& m);
void reset_dialogue_order_with_sound(Machine& m);
void reset_dialogue_party_order(Machine& m);

// The screen: frame, labels and values on map 0; every register but FLAGS kept.
void draw_options_screen_core(Machine& m);
void draw_options_screen(Machine& m);
// The value column: dash and its button mode, automatic targeting, monster preview, dialogue
// speed + 1.
void option_values_core(Machine& m);
void draw_option_values(Machine& m);
// AL AND AH zero: the text at DS:DI, else DS:SI, drawn at BX on map 0.
void draw_option_label(Machine& m);
// The cursor sprite from entry `sprite` at the position CS:DI + 2 * the index byte at
// SS:`index_address`, remembered at 0x014A.
void dialogue_cursor_core(Machine& m, std::uint16_t index_address, std::uint16_t sprite);
void draw_options_primary_cursor(Machine& m);         // 0xD843, entry 4
void draw_options_secondary_cursor_core(Machine& m);  // 0xD844, entry 8
void draw_options_secondary_cursor(Machine& m);
// The side panel of a sub-menu: 0 dash, 1 dash button mode, 2 one on/off choice, 3 dialogue
// speed, 4 the Y keys with their categories; every register but FLAGS kept.
void draw_option_panel_core(Machine& m, int kind);
void draw_abbreviated_option_panel(Machine& m);
void draw_full_option_panel(Machine& m);
void draw_centered_option_panel(Machine& m);
void draw_dialogue_speed_panel(Machine& m);
void draw_dialogue_party_order_panel(Machine& m);
// True when every text panel `kind` shows is at hand; otherwise the native declines.
bool option_panel_texts_or_decline(Machine& m, int kind);
// The name of category DL on map AL at BX; DX = 2 * DL.
void draw_dialogue_member_name_core(Machine& m);
void draw_dialogue_member_name(Machine& m);
// The categories 1-9 a Y key can open, in a window beside the panel; registers kept.
void draw_dialogue_member_list_core(Machine& m);
void draw_dialogue_member_list(Machine& m);

// Entry points of the cartridge with no callers, each doing what its registered routine's body
// does: the primary cursor, the five panels and the far-returning reset.
void draw_options_primary_cursor_call_core(Machine& m);
void draw_abbreviated_option_panel_call_core(Machine& m);
void draw_full_option_panel_call_core(Machine& m);
void draw_centered_option_panel_call_core(Machine& m);
void draw_dialogue_speed_panel_call_core(Machine& m);
void draw_dialogue_party_order_panel_call_core(Machine& m);
void reset_dialogue_party_order_call_core(Machine& m);

// The sub-menus, on a fiber: no register input; B returns with the flags of its sound request,
// an applied choice with CF = 1.
void run_dash_setting_menu_core(Machine& m);
void run_dash_setting_menu(Machine& m);
void run_dash_button_mode_menu_core(Machine& m);
void run_dash_button_mode_menu(Machine& m);
void run_auto_target_setting_menu_core(Machine& m);  // bracketed by Event 9 {1} and {0}
void run_auto_target_setting_menu(Machine& m);
void run_monster_preview_setting_menu_core(Machine& m);
void run_monster_preview_setting_menu(Machine& m);
void run_dialogue_speed_menu_core(Machine& m);
void run_dialogue_speed_menu(Machine& m);
void run_dialogue_party_order_menu_core(Machine& m);
void run_dialogue_party_order_menu(Machine& m);

}  // namespace tamrok::game
