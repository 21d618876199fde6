#pragma once

// Small services the field menu and the town menus share, bank 0x34: the cursor sprites of a
// menu (sprites 0-3) and of a sub-menu (sprites 4-7), a counted dark text, a sound effect that
// keeps every register, the message text drawn letter by letter, and two reads of the game's
// 256-entry wave table.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// The secondary cursor (sprite group `sprite`, tile 0x3FFB) `x_offset` pixels right of the menu
// cursor's position at 0xD6FC (copied to 0xD848), or off the picture when `hide`.
void draw_secondary_cursor_core(Machine& m, std::uint8_t x_offset, bool hide, std::uint16_t sprite);
void show_secondary_menu_cursor_core(Machine& m);
void show_secondary_menu_cursor(Machine& m);
void show_refill_menu_cursor_core(Machine& m);
void show_refill_menu_cursor(Machine& m);
void hide_secondary_menu_cursor_core(Machine& m);
void hide_secondary_menu_cursor(Machine& m);
void hide_primary_menu_cursor_core(Machine& m);
void hide_primary_menu_cursor(Machine& m);

void draw_text_n_dark_core(Machine& m);  // AL screen, BX cell, CX at most, DS:SI text
void draw_text_n_dark(Machine& m);
void draw_race_stat_core(Machine& m);  // CL 0: the whole text; else three characters
void draw_race_stat(Machine& m);

// The message text at DS:SI on screen AL from cell BX, letter by letter: after each letter
// (message speed + 1) steps of two frame waits and a keypad read, until A is held; the rest then
// follows at once. On a fiber.
void draw_text_with_key_skip_core(Machine& m);
void draw_text_with_key_skip(Machine& m);

void play_menu_sound_preserving_registers_core(Machine& m);  // AL effect
void play_menu_sound_preserving_registers(Machine& m);

void lookup_wave_sample_core(Machine& m);  // AX := entry AL
void lookup_wave_sample(Machine& m);
void play_alternate_music_core(Machine& m);  // AX := entry AL + 64 (a quarter period on)
void play_alternate_music(Machine& m);

}  // namespace tamrok::game
