#pragma once

// The system library's display hardware, bank 0x34: hardware palette RAM (0xFE00-0xFFFF) cleared
// or filled directly, the colour display mode, one fade step of the working palettes (0xC400)
// toward their targets (0xC600), the general-DMA copies that put the sprite table, the working
// palettes and the two screen maps back when the field menu closes, and the field menu's display
// set-up.

#include "game/runtime/machine.h"

namespace tamrok::game {

void clear_hardware_palettes(Machine& m);
void set_color_hardware_mode(Machine& m);  // AL display-mode bits; AX kept
void copy_direct_palettes(Machine& m);     // AX first palette, CX count, DS:SI colour words
void step_selected_palettes_down_to_target_core(Machine& m);  // AL first, CL count
void step_selected_palettes_down_to_target(Machine& m);
void restore_menu_sprites(Machine& m);               // 0xC200 -> 0xC000
void restore_menu_palettes(Machine& m);              // 0xC600 -> 0xC400
void restore_menu_screen_one_call_core(Machine& m);  // 0x2000 -> 0x1000
void restore_menu_screen_one(Machine& m);
void restore_menu_screen_two_call_core(Machine& m);  // 0x2800 -> 0x1800
void restore_menu_screen_two(Machine& m);
void prepare_field_menu_display_core(Machine& m);
void prepare_field_menu_display(Machine& m);
// The far call of the system's wait for a visible scan line (0x4000:0x0051); on a fiber only.
void wait_visible_scanline_core(Machine& m);

}  // namespace tamrok::game
