#pragma once

// A history of every frame an animation shows, for its comparisons against a stand-in.
//
// The harness compares what a run leaves; an animation rewrites its sprites at every step and
// leaves only its last. So that each frame's sprites count, the VBlank interrupt first folds the
// shadow sprite table, working palettes 0-3 and the sprite count port into a history at RAM
// 0xEE30-0xEE34 (two running sums, so that equal entries do not cancel), then runs the world's
// handler: both sides take the interrupt as each frame begins, so a sprite placed wrongly at any
// step leaves a different history.

#include <cstddef>
#include <cstdint>

#include "emu/wsc.h"
#include "game/routines/effects/effect_world.h"

namespace tamrok::test::effect_world {

inline constexpr std::uint16_t kHistoryHandler = 0xEE40;

inline constexpr std::uint8_t kHistoryCode[] = {
    0x50, 0x51, 0x52, 0x56, 0x1E,        // PUSH AX, CX, DX, SI, DS
    0x31, 0xC0, 0x8E, 0xD8,              // DS = 0
    0xA1, 0x30, 0xEE,                    // AX = [0xEE30]
    0x8B, 0x16, 0x32, 0xEE,              // DX = [0xEE32]
    0xBE, 0x00, 0xC0, 0xB9, 0x00, 0x01,  // SI = 0xC000, CX = 256
    0x03, 0x04, 0x01, 0xC2,              // AX += [SI]; DX += AX
    0x83, 0xC6, 0x02, 0xE2, 0xF7,        // SI += 2; LOOP
    0xBE, 0x00, 0xC4, 0xB9, 0x40, 0x00,  // SI = 0xC400, CX = 64
    0x03, 0x04, 0x01, 0xC2,              // AX += [SI]; DX += AX
    0x83, 0xC6, 0x02, 0xE2, 0xF7,        // SI += 2; LOOP
    0xA3, 0x30, 0xEE,                    // [0xEE30] = AX
    0x89, 0x16, 0x32, 0xEE,              // [0xEE32] = DX
    0xE4, 0x06, 0x00, 0x06, 0x34, 0xEE,  // IN AL, 0x06; ADD [0xEE34], AL
    0x1F, 0x5E, 0x5A, 0x59, 0x58,        // POP DS, SI, DX, CX, AX
    0xEA, 0x00, 0x0F, 0x00, 0xE0};       // JMP FAR 0xE000:0x0F00

// The history cleared and the VBlank vector sent through its handler (after `prepare`).
inline void frame_history(emu::Wsc& wsc) {
  for (std::size_t i = 0; i < sizeof kHistoryCode; ++i) {
    wsc.ram[kHistoryHandler + i] = kHistoryCode[i];
  }
  for (std::uint16_t at = 0xEE30; at < 0xEE35; ++at) wsc.ram[at] = 0;
  const std::uint16_t vector = (kVectorBase + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = static_cast<std::uint8_t>(kHistoryHandler);
  wsc.ram[vector + 1] = static_cast<std::uint8_t>(kHistoryHandler >> 8);
  wsc.ram[vector + 2] = 0;
  wsc.ram[vector + 3] = 0;
}

}  // namespace tamrok::test::effect_world
