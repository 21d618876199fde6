#pragma once

// The system library's selection cursors, bank 0x34: every list in the menus shows its
// selection with one 16 × 16 sprite (tiles 0x1FB-0x1FE, attribute word 0x3FFB), placed at the
// position a table of bank 0x34 gives for the cursor index in a menu work byte. Most cursors also
// remember the position: list cursors at RAM 0x014A, creation cursors at 0xD6FC. None sends the
// sprite table; the caller does that with `dma_sprite_table`.

#include "game/runtime/machine.h"

namespace tamrok::game {

void draw_race_select_cursor_core(Machine& m);  // CS:DI the position table
void draw_race_select_cursor(Machine& m);
void draw_class_select_cursor_core(Machine& m);  // CS:DI the position table
void draw_class_select_cursor(Machine& m);
void draw_gender_select_cursor_core(Machine& m);  // CS:DI the position table
void draw_gender_select_cursor(Machine& m);
void draw_field_menu_cursor_core(Machine& m);  // CS:DI the position table
void draw_field_menu_cursor(Machine& m);
void draw_class_review_cursor_core(Machine& m);
void draw_class_review_cursor(Machine& m);
void draw_race_icon_cursor_core(Machine& m);
void draw_race_icon_cursor(Machine& m);
void draw_class_gender_icon_cursor_core(Machine& m);
void draw_class_gender_icon_cursor(Machine& m);
void draw_creation_step_cursor_core(Machine& m);
void draw_creation_step_cursor(Machine& m);
void draw_class_menu_cursor_core(Machine& m);
void draw_class_menu_cursor(Machine& m);
void draw_class_or_gender_cursor_core(Machine& m);
void draw_class_or_gender_cursor(Machine& m);
void draw_growth_review_cursor_core(Machine& m);
void draw_growth_review_cursor(Machine& m);
void draw_bestiary_category_cursor_core(Machine& m);
void draw_bestiary_category_cursor(Machine& m);
void draw_bestiary_list_cursor_core(Machine& m);
void draw_bestiary_list_cursor(Machine& m);
// The caption of the field-menu row under the cursor, map 1 row 16 from column 2. Not
// registered yet: the captions of rows 0-5 (text keys 530-535) have no recovered ROM address,
// so the body needs them loaded (`text_available`).
void draw_field_menu_label_core(Machine& m);
void draw_field_menu_label(Machine& m);

}  // namespace tamrok::game
