#pragma once

// The field's main loop and its frame, bank 0x35: `game_main` reading the keys, moving the people
// and the player and dispatching the field's events; the field frame every waiting routine of the
// field relies on (sprites, people, timers, the map's frame effect, one VBlank); the VBlank upload
// of the scroll and window registers; and the counted field wait.

#include <cstdint>

#include "emu/v30mz/v30mz.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Field frame (field_frame.cpp) ---
void update_field_frame_core(Machine& m);  // one field frame; registers kept
void update_field_frame(Machine& m);
void update_map_frame_effect_core(Machine& m);  // registers and port 0xC2 kept
void update_map_frame_effect(Machine& m);
void update_map_display_effect_core(Machine& m);
void update_map_display_effect(Machine& m);
void upload_field_display(Machine& m);    // inside the VBlank handler
void wait_field_frames_core(Machine& m);  // CX field frames (0 = 65,536): CX = 0
void wait_field_frames(Machine& m);

// --- Main loop (game_main.cpp) ---
void game_main(Machine& m);

}  // namespace tamrok::game
