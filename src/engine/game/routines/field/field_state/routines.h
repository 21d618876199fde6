#pragma once

// The field's work RAM put in a known state, bank 0x35: the reset of the field block
// (0xD500-0xD6FD) before a map is built, the dialogue overlay's removal, the pending field event
// and dialogue nesting cleared, a zeroed buffer, the sprite and palette buffers backed up before
// a vignette, and the per-line offsets of the warp's line distortion.

#include "game/runtime/machine.h"

namespace tamrok::game {

void reset_field_state_core(Machine& m);
void reset_field_state(Machine& m);
void clear_field_overlay_core(Machine& m);  // fires Event 29 {0, 0, 0}
void clear_field_overlay(Machine& m);
void clear_field_word_buffer_core(Machine& m);  // SS:DI, 256 words
void clear_field_word_buffer(Machine& m);
void backup_field_display_core(Machine& m);
void backup_field_display(Machine& m);
void clear_field_interaction_core(Machine& m);
void clear_field_interaction(Machine& m);
void clear_field_event_core(Machine& m);
void clear_field_event(Machine& m);
void build_field_distortion_core(Machine& m);  // AX amplitude
void build_field_distortion(Machine& m);

}  // namespace tamrok::game
