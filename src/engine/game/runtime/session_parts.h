#pragma once

// Members of the session that belong to other parts of the host: the enemy HP boxes that the
// host battle screen rebuilds each game step (game/ui/battle_screen/enemy_hp_boxes.h) and the
// compositor draws, and the field world words the Game Boy graphics swap gives the world view
// (game/gb/gfx_swap.h). The save slots and the player names are the game data's
// (game/data/save_slots.h, player_names.h).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/data/player_names.h"
#include "game/data/save_slots.h"

namespace tamrok::game {

// One enemy group's HP box: a bar of height 8 with its top-left corner at (x, y) in picture
// pixels, labelled "hp/max" in decimal.
struct EnemyHpBox {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::string label;
  std::int32_t hp = 0;
  std::int32_t max_hp = 0;
};

// Field world words as the Game Boy graphics swap gives them: (world cell index, the cell's four
// tile words packed top-left lowest), in the order the swap met the cells.
using FieldWords = std::vector<std::pair<int, std::uint64_t>>;

// The words as the ordered map the world view reads: a later word for the same cell wins.
inline std::map<int, std::uint64_t> field_words_map(const FieldWords& words) {
  std::map<int, std::uint64_t> cells;
  for (const auto& [cell, packed] : words) cells[cell] = packed;
  return cells;
}

}  // namespace tamrok::game
