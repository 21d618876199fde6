#pragma once

// The world renderer's rows of the presentation trace (mode7_trace.cpp).

#include <cstdint>
#include <span>

namespace tamrok::game {
class Mode7World;
struct Mode7Camera;
struct Mode7Surface;
}  // namespace tamrok::game

namespace tamrok::mode7_trace {

// Whether the presentation trace is writing.
bool recording();
// The frame's inputs: the surface arrays, the view, the UI mask and the sprites.
void inputs(const game::Mode7World& world, const game::Mode7Camera& camera, bool snap,
            std::span<const std::uint32_t> ui, bool grid, bool shadows, float grid_strength,
            float shadow_strength);
// Follows what `renderer` uploads this frame, then writes what it holds.
void resident(const void* renderer, const game::Mode7Surface& surface, bool full,
              bool words_changed, bool indices_changed, bool palettes_changed,
              std::uint64_t last_words_revision);

}  // namespace tamrok::mode7_trace
