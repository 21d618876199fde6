#pragma once

// The story intro that the title screen plays after the opening still: the scrolling sky behind
// the captions, the eight captions, and the painted panels the view climbs through at its end,
// each where the game's intro routines read it. The intro's four field scenes walk the town's
// map (town.h writes their map records).

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// The intro's field scenes' maps, which the game's intro code fixes.
inline constexpr std::uint8_t kIntroFieldMaps[4] = {0xC9, 0xCA, 0xCB, 0xCC};
// The types the intro's field scenes draw the player as (byte 0xD005 of each scene).
inline constexpr std::uint8_t kIntroPlayerTypes[3] = {0x96, 0xAD, 0xAF};

void write_intro(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
