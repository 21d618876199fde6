#pragma once

// The steps every per-map animation handler of bank 0x35 shares: the frame countdown that paces
// it, the frame counters that wrap at a handler's count, the general DMA of one 128-byte block
// (four tiles) from the bank window into tile RAM, and the copy of one 16-colour palette.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game::map_animation {

inline constexpr std::uint16_t kBankWindow = 0x2000;  // the segment port 0xC2's bank shows in
inline constexpr std::uint16_t kBlockBytes = 0x80;    // four 4-bit tiles

// One field frame off the countdown byte at SS:`at`: an 8-bit DEC (its flags left in FLAGS),
// written back. True when it reached 0; it then holds `reload` and the animation steps.
bool count_down(Machine& m, std::uint16_t at, std::uint8_t reload);

// Advances the frame counter byte at SS:`at`: its value + 1 (8-bit), or 0 when that is `count`
// or more. Returns the new value, written back.
std::uint8_t step_frame_counter(Machine& m, std::uint16_t at, std::uint8_t count);

// General DMA of one block from offset SI of the bank window to RAM DI, the ports written as the
// game writes them: 0x40-0x47 in pairs (SI, 0x0002, DI, 0x0080) and the start byte 0x80 to port
// 0x48, which the handheld completes at once. Registers are left as they were.
void send_tile_block(Machine& m);

// REP MOVSW of one palette: CX = 16 words from DS:`source` to ES:`destination` (SI and DI end
// past it, in the direction DF gives).
void copy_palette(Machine& m, std::uint16_t source, std::uint16_t destination);

}  // namespace tamrok::game::map_animation
