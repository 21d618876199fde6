#pragma once

// The progress records of the saved game state, bank 0x34: the 150 event flags (0xD0EC-0xD0FE),
// the 4-bit progress counters packed two to a byte from 0xD0A6, and each member's history of the
// character types they have had, a ring of 100 words in a block of 204 bytes from
// 0xD105 + 204 x member (count, ring position, low bytes, high bytes).

#include "game/runtime/machine.h"

namespace tamrok::game {

void clear_progress_core(Machine& m);  // AL member
void clear_progress_history_core(Machine& m);
void clear_progress_history(Machine& m);
void clear_progress_histories(Machine& m);
void clear_event_flags(Machine& m);
void set_event_flag_core(Machine& m);  // AL flag number (150 and above: none)
void set_event_flag(Machine& m);
void append_progress_history_core(Machine& m);  // AX entry, BL member; flag AL set first
void append_progress_history(Machine& m);
void swap_progress_blocks_core(Machine& m);  // AL, BL members
void swap_member_progress_core(Machine& m);
void swap_member_progress(Machine& m);
void read_menu_progress_nibble_core(Machine& m);  // AL counter: AX its value
void read_menu_progress_nibble(Machine& m);

}  // namespace tamrok::game
