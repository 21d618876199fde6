#pragma once

// The field menu's formation tab, bank 0x34: choosing the member to change places with, the
// short animation of the first member walking to the other row, and the exchange of the two
// member records.

#include "game/runtime/machine.h"

namespace tamrok::game {

// DS:SI the first member's row byte: the destination chooser, until B or a swap.
void select_party_swap_destination_core(Machine& m);
void select_party_swap_destination(Machine& m);
// Rows 0xD840 and 0xD842: CF = 1 refused, CF = 0 after the animation and the swap.
void swap_selected_party_members_core(Machine& m);
void swap_selected_party_members(Machine& m);
// 20 + 16 + 16 + |dy| + 12 + 60 frames, cut short by a newly pressed key.
void animate_party_member_swap_core(Machine& m);
void animate_party_member_swap(Machine& m);
// One frame of the moving sprite: AX the newly pressed keys, ZF = 1 when none; the rest kept.
void update_party_swap_frame_core(Machine& m);
void update_party_swap_frame(Machine& m);
// Up to CX frames: ZF = 1 when none had a new key; else sound 147, AL = 1, flags cleared.
void wait_party_swap_frames_core(Machine& m);
void wait_party_swap_frames(Machine& m);

}  // namespace tamrok::game
