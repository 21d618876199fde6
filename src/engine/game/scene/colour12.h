#pragma once

// The handheld's 12-bit colours (red bits 8-11, green 4-7, blue 0-3) as the host's 0x00RRGGBB
// words: each 4-bit channel times 17, so 0xF becomes 0xFF.

#include <cstdint>

namespace tamrok::game {

inline std::uint32_t widened_colour(std::uint16_t c) {
  return static_cast<std::uint32_t>((c >> 8 & 0xF) * 17) << 16 |
         static_cast<std::uint32_t>((c >> 4 & 0xF) * 17) << 8 |
         static_cast<std::uint32_t>((c & 0xF) * 17);
}

}  // namespace tamrok::game
