#pragma once

// A history of every frame an animation shows, for its comparisons against a stand-in.
//
// The harness compares what a run leaves; an animation rewrites its sprites at every step and
// leaves only its last. So that each frame's sprites count, the VBlank interrupt first folds the
// shadow sprite table, working palettes 0-3 and the sprite count port into a history at RAM
// 0xEE30-0xEE34 (two running sums, so that equal entries do not cancel), then runs the world's
// handler: both sides take the interrupt as each frame begins, so a sprite placed wrongly at any
// step leaves a different history. The fold is a native of the test's own, bound on both sides
// at an unused place of the handler's bank: as code both sides interpret, its 320 words a frame
// cost the random comparisons of the animations half as much again as all their other work.

#include <cstddef>
#include <cstdint>

#include "emu/wsc.h"
#include "game/routines/effects/effect_world.h"

namespace tamrok::test::effect_world {

inline constexpr std::uint16_t kHistory = 0xEE30;
inline constexpr std::uint16_t kHistorySegment = 0xE000;  // the world's handler's bank
inline constexpr std::uint16_t kHistoryOffset = 0x0E00;   // before the handler at 0x0F00

// The history cleared and the VBlank vector sent through the fold (after `prepare`).
inline void frame_history(emu::Wsc& wsc) {
  for (std::uint16_t at = kHistory; at < kHistory + 5; ++at) wsc.ram[at] = 0;
  const auto word = [](const emu::Wsc& m, std::uint16_t at) {
    return static_cast<std::uint16_t>(m.ram[at] | m.ram[at + 1] << 8);
  };
  wsc.set_native(
      wsc.rom_offset_of(emu::V30MZ::linear(kHistorySegment, kHistoryOffset)),
      [word](emu::Wsc& m) {
        std::uint16_t sum = word(m, kHistory);
        std::uint16_t running = word(m, kHistory + 2);
        const auto fold = [&](std::uint16_t from, int words) {
          for (int i = 0; i < words; ++i) {
            sum = static_cast<std::uint16_t>(sum + word(m, static_cast<std::uint16_t>(from + 2 * i)));
            running = static_cast<std::uint16_t>(running + sum);
          }
        };
        fold(0xC000, 256);  // the shadow sprite table
        fold(0xC400, 64);   // working palettes 0-3
        m.ram[kHistory] = static_cast<std::uint8_t>(sum);
        m.ram[kHistory + 1] = static_cast<std::uint8_t>(sum >> 8);
        m.ram[kHistory + 2] = static_cast<std::uint8_t>(running);
        m.ram[kHistory + 3] = static_cast<std::uint8_t>(running >> 8);
        m.ram[kHistory + 4] = static_cast<std::uint8_t>(m.ram[kHistory + 4] + m.ports[0x06]);
        m.cpu.cs = kHistorySegment;  // on to the world's handler
        m.cpu.ip = 0x0F00;
        return 16;
      });
  const std::uint16_t vector = (kVectorBase + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = static_cast<std::uint8_t>(kHistoryOffset);
  wsc.ram[vector + 1] = static_cast<std::uint8_t>(kHistoryOffset >> 8);
  wsc.ram[vector + 2] = static_cast<std::uint8_t>(kHistorySegment);
  wsc.ram[vector + 3] = static_cast<std::uint8_t>(kHistorySegment >> 8);
}

}  // namespace tamrok::test::effect_world
