#pragma once

// The game's interrupt handlers: natives ending in an emulated IRET, each giving back the
// registers it interrupted.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

void irq_vblank(Machine& m);  // ROM 0x34114E, on a fiber (its upload may call ROM code)
void irq_line_compare(Machine& m);
void irq_field_dialogue_split(Machine& m);
void irq_achievement_window(Machine& m);
void irq_battle_entry_scroll(Machine& m);
void irq_destination_warp(Machine& m);
void irq_battle_raster_shutter(Machine& m);
void irq_battle_raster_sweep(Machine& m);
void irq_battle_raster_wave(Machine& m);
void irq_nuclear_flash(Machine& m);
void irq_nuclear_wave(Machine& m);

// One row of the wave raster effects: the offsets computed on the previous row, then the next
// row's from the wave table. `port` is the compare (3) or the line (2).
void raster_wave_row(Machine& m, std::uint16_t segment, std::uint8_t port, std::uint8_t limit);

// The game's main routine (ROM 0x340EE0): runs on its own fiber for the life of the game and
// never returns; the runtime starts it afresh whenever the processor reaches its address.
void main(Machine& m);

// The cartridge's start: the reset vector, the cold start and its colour test.
void reset_vector(Machine& m);
void reset(Machine& m);
void boot_color_check(Machine& m);

}  // namespace tamrok::game
