#pragma once

// The system library's text and number routines of bank 0x34: text runs and numbers written
// straight into the screen maps (one character code per cell, attribute byte 0x1F), digit texts
// built from values, BCD values drawn right- or left-aligned, the play time as hours and
// minutes, byte strings copied and terminated, race abbreviations, and the lookups of a monster's
// name record and a character type's picture index.
//
// Game texts end with 0xFF; digit d is the character 0xBB + d; 0xD9 is the blank. The digit
// scratch lies at DS:0xD82B (five bytes of a 16-bit value, ten bytes of a 32-bit one).

#include <cstdint>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game {

// --- Text runs and lookups (text_runs.cpp) ---
void draw_text_core(Machine& m);  // AX map, BL column, BH row, DS:SI text
void draw_text(Machine& m);
void draw_text_n_white_core(Machine& m);  // AL map, BX position, DS:SI text, CX at most
void draw_text_n_white(Machine& m);
void copy_bytes_terminated_core(Machine& m);  // DS:SI to ES:DI, CX bytes, then 0xFF
void copy_bytes_terminated(Machine& m);
void write_race_abbreviation_core(Machine& m);  // AL race bits, DS:DI destination
void write_race_abbreviation(Machine& m);
void lookup_name_record_core(Machine& m);  // AL monster: DS:SI = AX = its name record
void lookup_name_record(Machine& m);
void char_type_to_gfx_index_core(Machine& m);  // AL character type: AX picture index
void char_type_to_gfx_index(Machine& m);

// --- A key's text through those routines (key_texts.cpp) ---
// Where the cartridge loads a text's address into DS:SI and draws it, a translated routine draws
// the key's text (its translation or its ROM text) the same way: AX map, BX position; DS:SI are
// left at the text, as the cartridge leaves them.
void draw_key_text(Machine& m, TextKey key, std::uint16_t ax, std::uint16_t at);
// The same through the counted routine: at most `count` characters.
void draw_key_text_n(Machine& m, TextKey key, std::uint16_t ax, std::uint16_t at, int count);

// --- Digit texts (digit_texts.cpp) ---
void number_to_digits_core(Machine& m);  // AX value: five digits at DS:SI, AX = ones digit
void number_to_digits_entry_core(Machine& m);
void number_to_digits(Machine& m);
void number32_to_digits_core(Machine& m);  // DX:AX value: ten digits at DS:SI
void number32_to_digits(Machine& m);
// AX (at most `limit`) as `width` characters and 0xFF at DS:DI, leading zeros blank.
void format_decimal_core(Machine& m, std::uint16_t limit, int width);
void format_stat_3digit_core(Machine& m);
void format_stat_3digit(Machine& m);
void format_hours_2digit_core(Machine& m);
void format_hours_2digit(Machine& m);
void format_stat_2digit_core(Machine& m);
void format_stat_2digit(Machine& m);
void format_seconds_2digit_core(Machine& m);
void format_seconds_2digit(Machine& m);
void format_stat_1digit_core(Machine& m);
void format_stat_1digit(Machine& m);
// The 32-bit amount at 0:low_address / 0:high_address as six characters at 0:0xD7EF.
void format_amount_core(Machine& m, std::uint16_t low_address, std::uint16_t high_address);
void format_gold_core(Machine& m);
void format_gold(Machine& m);
void decimal_to_bcd_clamped_core(Machine& m);  // DX value: DX its BCD form, 0x9999 from 10,000
void decimal_to_bcd_clamped(Machine& m);

// --- Play time (play_time.cpp) ---
void frames_to_minutes_seconds(Machine& m);  // DX:AX frames: AL hours, AH minutes
void play_time_to_minutes_seconds_core(Machine& m);
void play_time_to_minutes_seconds(Machine& m);
// The play time on map 0, row 13: its caption (text key 19) at column 19, the hours at 22 and the
// minutes at 25. Not registered yet: the caption's ROM address is not recovered, so the body
// needs a loaded text for key 19 (`text_available`).
void draw_play_time_core(Machine& m);
void draw_play_time(Machine& m);

// --- BCD values in cells (bcd_cells.cpp) ---
void draw_bcd_number_core(Machine& m);  // AL map, BX rightmost cell, DX BCD, CX width 1-4
void draw_bcd_number(Machine& m);
void draw_bcd_left_core(Machine& m);  // AL map, BX first cell, DX BCD
void draw_bcd_left(Machine& m);
void draw_bcd_zero_padded_core(Machine& m);  // AL map, BX rightmost cell, CX digits, DX BCD
void draw_bcd_zero_padded(Machine& m);

}  // namespace tamrok::game
