#pragma once

// Map loading and the field's display set-up, bank 0x35: the loader that reads a map's record,
// copies its tileset, palettes and flag tables, builds the 256 metatiles and unpacks the cell and
// attribute grids into battery RAM; the display set-up around it; the reset of the field's
// control bytes; the rebuild after the field menu; and the three field fades.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Map loader (map_loader.cpp) ---
void load_field_map_core(Machine& m);  // `map`, `x`, `y` at RAM 0xD0DC-0xD0DE; registers kept
void load_field_map(Machine& m);

// --- Display set-up and fades (field_display.cpp) ---
void initialize_field_controls_core(Machine& m);  // AX = 0, DI = 0xC400, DF clear
void initialize_field_controls(Machine& m);
void initialize_field_display_core(Machine& m);
void initialize_field_display(Machine& m);
void restore_field_after_menu_core(Machine& m);
void restore_field_after_menu(Machine& m);
void fade_field_to_target_core(Machine& m);  // 32 field frames
void fade_field_to_target(Machine& m);
void fade_palettes_16_core(Machine& m);
void fade_palettes_16(Machine& m);
void fade_field_actors_to_target_core(Machine& m);
void fade_field_actors_to_target(Machine& m);

}  // namespace tamrok::game
