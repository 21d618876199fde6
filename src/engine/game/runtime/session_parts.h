#pragma once

// stand-ins: members of the session that belong to other parts of the host. Each is the least
// the session needs (its type, its initial state, what a new generation empties) and is replaced
// by the full type when its subsystem arrives: `EnemyHpBox` by the host battle screen. The save
// slots and the player names are the game data's (game/data/save_slots.h, player_names.h).

#include <string>

#include "game/data/player_names.h"
#include "game/data/save_slots.h"

namespace tamrok::game {

// One enemy group's HP box of the host battle screen.
struct EnemyHpBox {
  std::string label;
};

}  // namespace tamrok::game
