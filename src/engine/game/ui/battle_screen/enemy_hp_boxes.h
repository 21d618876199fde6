#pragma once

// The enemy HP boxes: a small bar over each enemy group's portrait with its hit points and
// maximum. The boxes follow the game's own drawing: a group gets one only while its portrait is
// in the screen map of background layer 2, placed by that layer's scroll. The list lives in the
// session, is rebuilt every game step and is drawn onto every picture the compositor composes,
// whoever owns it.

#include <array>
#include <cstdint>
#include <vector>

#include "emu/wsc/wsc.h"

namespace tamrok::game {

// The screen-map column (in tiles) of each group's portrait, by number of groups.
inline constexpr std::array<std::array<std::int32_t, 3>, 3> kEnemyHpColumns = {{
    {12, 0, 0},
    {7, 17, 0},
    {4, 12, 20},
}};

// Empties the session's list, then, when `enabled` and one to three groups are present, adds a
// box for every group whose portrait is on screen and that has a living member.
void update_enemy_hp_boxes(emu::Wsc& wsc, bool enabled);
// Draws the session's boxes onto a 224×144 picture; nothing without a session or boxes.
void draw_enemy_hp_boxes(emu::Wsc& wsc, std::vector<std::uint32_t>& picture, emu::ColorMode mode,
                         bool gb);

}  // namespace tamrok::game
