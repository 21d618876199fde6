#pragma once

// A diagnostic for tests and bug reports: what the window really showed. With
// TAMROK_PRESENT_READBACK=PATH in the environment, every presented frame is read back from the
// renderer just before it is presented and written to PATH as a binary PPM (P6), together with
// the machine's own 224x144 picture of that frame at PATH.game.ppm; each frame replaces the
// last, so after a run the files hold its final frame. Unset, the loop pays one empty-string
// test per presented frame.

#include <cstdint>
#include <span>
#include <string>

struct SDL_Renderer;

namespace tamrok::app {

// The path named by TAMROK_PRESENT_READBACK, empty when the switch is off.
std::string present_readback_path();

// Reads back the renderer's current target and writes both pictures (`game` is 224x144
// 0x00RRGGBB words; empty: only the window is written). False, with a "present read-back: ..."
// line in SDL's log, when the renderer cannot read back or a file cannot be written.
bool write_present_readback(SDL_Renderer* renderer, std::span<const std::uint32_t> game,
                            const std::string& path);

}  // namespace tamrok::app
