#pragma once

// The field's dialogue, bank 0x35: the script interpreter with its stack of read positions in
// game RAM, through which every script byte is fetched (so the text layer can swap a translated
// run in); the drawer that types glyphs into the window of screen map 2 and the key wait; and the
// four script commands that test and change the progress counters, the party's HP and items.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Interpreter and frame stack (interpreter.cpp) ---
void show_field_dialogue_core(Machine& m);  // AL script: window, script, key wait; all kept
void show_field_dialogue(Machine& m);
void interpret_field_dialogue_core(Machine& m);  // AL script; all kept
void interpret_field_dialogue(Machine& m);
void read_field_dialogue_token_core(Machine& m);  // AX glyph, layout code << 8 or 0xFFFF
void read_field_dialogue_token(Machine& m);
void current_dialogue_frame_pointer_core(Machine& m);  // SI the top frame
void current_dialogue_frame_pointer(Machine& m);
void push_dialogue_frame_core(Machine& m);  // DS:DX the script position
void push_dialogue_frame(Machine& m);
void push_indexed_dialogue_frame_core(Machine& m);  // AL the script index
void push_indexed_dialogue_frame(Machine& m);
void pop_dialogue_frame_core(Machine& m);
void pop_dialogue_frame(Machine& m);
void set_dialogue_frame_cursor_core(Machine& m);  // DX the top frame's new offset
void set_dialogue_frame_cursor(Machine& m);
void read_dialogue_frame_byte_core(Machine& m);  // AL the next byte of the top frame
void read_dialogue_frame_byte(Machine& m);

// --- Drawing and the key wait (drawing.cpp) ---
void draw_field_dialogue_token_core(Machine& m);  // AX the token
void draw_field_dialogue_token(Machine& m);
void wait_field_dialogue_acknowledgement_core(Machine& m);  // until A; all kept
void wait_field_dialogue_acknowledgement(Machine& m);

// --- Commands (commands.cpp) ---
void dialogue_test_counter_range_core(Machine& m);
void dialogue_test_counter_range(Machine& m);
void dialogue_adjust_party_hp_core(Machine& m);
void dialogue_adjust_party_hp(Machine& m);
void dialogue_adjust_member_hp_core(Machine& m);  // BX record, AL signed change
void dialogue_adjust_member_hp(Machine& m);
void dialogue_test_owned_item_core(Machine& m);
void dialogue_test_owned_item(Machine& m);
void find_owned_dialogue_item_core(Machine& m);  // DL item: ZF when held
void find_owned_dialogue_item(Machine& m);
void find_item_in_eight_slots_core(Machine& m);  // BX first slot, DL item: ZF when held
void find_item_in_eight_slots(Machine& m);
void find_item_in_nine_slots_core(Machine& m);
void find_item_in_nine_slots(Machine& m);
void dialogue_update_packed_counter_core(Machine& m);
void dialogue_update_packed_counter(Machine& m);
void read_packed_event_counter_core(Machine& m);  // AL index: AL the counter, ZF when 0
void read_packed_event_counter(Machine& m);
void write_packed_event_counter_core(Machine& m);  // AL index, DL value
void write_packed_event_counter(Machine& m);

}  // namespace tamrok::game
