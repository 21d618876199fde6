#pragma once

// The progress tab of the field menu, bank 0x34: the monster history screen, one page per party
// member, and the scrolled bestiary list of the selected member that its A opens; the creation
// types of the unlock browser and their stepping.

#include "game/runtime/machine.h"

namespace tamrok::game {

void run_monster_history_menu_core(Machine& m);  // out: CF 0, port 0x06 as on entry
void run_monster_history_menu(Machine& m);
// The body as the menus' handler tables reach it: the cartridge's code when texts are missing.
void run_monster_history_menu_handler_core(Machine& m);
void browse_bestiary_list_core(Machine& m);  // out: AX 148
void browse_bestiary_list(Machine& m);

// The growth review of the type under the browser's cursor; returns on B.
void run_growth_review_menu_core(Machine& m);
void run_growth_review_menu(Machine& m);

// The unlock browser's grid: the type under the cursor (page 0xD852, row 0xD844, column 0xD843).
void creation_type_index_core(Machine& m);  // out: AX = BX = type, DL 6
void creation_type_index(Machine& m);
void creation_type_unlocked_core(Machine& m);  // AL type: ZF 0 when unlocked, CF 0
// Steps SS:SI (highest value DL) until the type is unlocked, six moves at most.
void advance_creation_type_core(Machine& m, bool next);
void select_next_creation_type_core(Machine& m);
void select_next_creation_type(Machine& m);
void select_previous_creation_type_core(Machine& m);
void select_previous_creation_type(Machine& m);

// The unlock browser (creation_browser.cpp): runs until B; out AX 148 and the flags of its sound.
void run_creation_unlock_browser_core(Machine& m);
void run_creation_unlock_browser(Machine& m);
// The body as the progress tab's handler table reaches it: the cartridge's code without texts.
void run_creation_unlock_browser_handler_core(Machine& m);
void draw_race_selection_screen_core(Machine& m);
void draw_race_selection_screen(Machine& m);
void draw_creation_races_core(Machine& m);  // the grid of the page: AX, CX, DX, BX advanced
void draw_creation_races(Machine& m);
void draw_creation_races_entry_core(Machine& m);
void draw_creation_race_row_core(Machine& m);  // AL race label, BX position, DX screen row
void draw_creation_race_row(Machine& m);
void draw_creation_race_label_core(Machine& m);  // AL race label, BX position on screen 1
void draw_creation_race_label(Machine& m);
void draw_creation_grid_cursor_call_core(Machine& m);
void draw_creation_grid_cursor(Machine& m);
// True when every text of the browser, its previews and the detail screen can be shown.
bool creation_browser_texts_available(Machine& m);

// The pictures (creation_pictures.cpp).
void load_creation_race_sprite_core(Machine& m);  // AL race label, DX screen row
void load_creation_race_sprite(Machine& m);
void creation_icon_position_core(Machine& m);  // out: AX = BX = the cursor's icon cell
void creation_icon_position(Machine& m);
void creation_palette_source_core(Machine& m);  // AL type: DS:SI its palette, AX its slot
void creation_palette_source(Machine& m);
void draw_creation_type_alternate_icon_call_core(Machine& m);
void draw_creation_type_alternate_icon(Machine& m);
void creation_walking_icon_core(Machine& m);
void draw_creation_type_walking_icon(Machine& m);
void draw_unlocked_creation_icon(Machine& m);  // AL type, DX screen row, BX position
void creation_large_graphic_core(Machine& m);  // AL type
void draw_creation_large_graphic(Machine& m);

// The previews and the detail screen (creation_details.cpp).
void template_stats_panel_core(Machine& m, bool detail);
void draw_creation_unlock_preview_call_core(Machine& m);
void draw_creation_unlock_preview(Machine& m);
void draw_creation_selected_preview(Machine& m);
void draw_creation_type_detail_screen_core(Machine& m);
void draw_creation_type_detail_screen(Machine& m);
void draw_creation_item_description_core(Machine& m);  // out: DS = SS, SI past the text
void draw_creation_item_description(Machine& m);

}  // namespace tamrok::game
