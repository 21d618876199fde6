#pragma once

// A history of every frame an animation shows, for its comparisons against a stand-in.
//
// The harness compares what a run leaves; an animation rewrites its sprites at every step and
// leaves only its last. So that each frame's sprites count, the VBlank interrupt first folds the
// shadow sprite table, working palettes 0-3 and the screens' scroll into a hash at RAM
// 0xEE30-0xEE33 and adds the sprite count port to RAM 0xEE34, then runs the world's handler:
// both sides take the interrupt as each frame begins, so a sprite placed wrongly at any step
// leaves a different history. (Running sums would not do: a block of eight sprites one tile to
// the side adds 0x4000 a frame, which four frames cancel.) The fold is a native of the test's
// own, bound on both sides at an unused place of the handler's bank: as code both sides
// interpret, its 320 words a frame cost the random comparisons of the animations half as much
// again as all their other work.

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
        std::uint32_t hash = static_cast<std::uint32_t>(word(m, kHistory)) |
                             static_cast<std::uint32_t>(word(m, kHistory + 2)) << 16;
        // Each step is one to one on the hash, and the multiply and shift spread every bit over
        // the whole of it: two histories that differ agree again only by chance (1 in 2^32).
        const auto mix = [&hash](std::uint16_t value) {
          hash = (hash ^ value) * 0x01000193u;
          hash ^= hash >> 16;
        };
        for (int i = 0; i < 256; ++i) mix(word(m, static_cast<std::uint16_t>(0xC000 + 2 * i)));
        for (int i = 0; i < 64; ++i) mix(word(m, static_cast<std::uint16_t>(0xC400 + 2 * i)));
        for (const std::uint8_t port : {0x10, 0x12}) {  // the two screens' scroll, X and Y
          mix(static_cast<std::uint16_t>(m.ports[port] | m.ports[port + 1] << 8));
        }
        for (int i = 0; i < 4; ++i) m.ram[kHistory + i] = static_cast<std::uint8_t>(hash >> 8 * i);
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
