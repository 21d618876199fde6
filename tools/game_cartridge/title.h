#pragma once

// The pictures of the game's start: the opening still, the title picture with its menu rows and
// the prologue's two layers, each where the game's routines copy it from.

#include <cstdint>
#include <span>

#include "art.h"

namespace tamrok::cartgen {

// The title picture's colours (target palette 0), which the runs look for in the picture.
inline constexpr std::uint16_t kTitleSky = rgb(1, 2, 6);
inline constexpr std::uint16_t kTitleLettering = rgb(15, 12, 3);
// The night's black over the logo area.
inline constexpr std::uint16_t kTitleNight = rgb(0, 0, 0);
// The menu rows' colour and their shadow's (target palette 14, colours 5 and 1).
inline constexpr std::uint16_t kTitleMenuText = rgb(15, 15, 15);
inline constexpr std::uint16_t kTitleMenuShadow = rgb(1, 1, 3);

void write_opening(std::span<std::uint8_t> rom);
void write_title(std::span<std::uint8_t> rom);
void write_prologue(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
