#pragma once

// The game pixels the fast-forward look leaves clean: the host's UI stays sharp while the
// picture under it wobbles, ghosts and fringes.

#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <span>
#include <vector>

#include "present/enhanced/enhanced_graphics.h"

namespace tamrok {

// A clean pixel's word in the mask the look reads (host UI in bits 16-23).
inline constexpr std::uint32_t kFastForwardClean = 0x00FF0000;

// The 224x144 mask: the scene's host UI (ownership code bits 16-23; codes of another size mark
// none), the indicator's corner (columns 206-221 of rows 2-15) while fast-forward is on, and the
// cells under the notice boxes.
std::vector<std::uint32_t> fast_forward_clean_mask(std::span<const std::uint32_t> codes,
                                                   bool indicator,
                                                   std::span<const SceneRegion> notices);

// The game cells under a notice box drawn over the game rectangle `game` at scale `s`: from one
// cell before its top-left to its bottom-right, clamped to the picture (empty when outside).
SceneRegion notice_cells_under(const SDL_FRect& box, const SDL_FRect& game, float s);

}  // namespace tamrok
