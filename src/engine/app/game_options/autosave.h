#pragma once

// The autosave: whenever the party has changed map, the game state is stored into the autosave
// slot of the host save store at the game's next field action step. It only fills the slot; the
// save store's writer puts it on disk later.

#include <cstdint>

#include "game/runtime/hooks.h"

namespace tamrok::game {

class Session;

// The game's RAM: the current map number, and the game state a save stores.
inline constexpr std::uint16_t kRamMapNumber = 0xD0DC;
inline constexpr std::uint16_t kRamGameState = 0xD000;

class Autosave {
 public:
  // Switches the autosave on or off; always tells the save lists whether to show the autosave
  // row. Switching on makes the next field action step store, whatever the map.
  void set(Session& session, bool on);

  // The field action step's part: stores when the map changed since the last step.
  void step(Machine& m);

  bool enabled = false;
  int last_map = -1;
  bool warned_kept = false;  // the one warning of a run about a kept autosave file
  hooks::Subscription subscription;
};

}  // namespace tamrok::game
