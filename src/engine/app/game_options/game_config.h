#pragma once

// Fixed adjustments to the game's own behaviour, on while no input movie is replayed: B changes
// the walking speed on the world maps too, the equipment transfer panel clears its item arrow,
// and the field menu leaves out the game's own configuration page (the options overlay replaces
// it). Also the title-menu trim, which hides the title menu's third entry for the whole run.

#include <array>
#include <cstdint>

#include "game/runtime/hooks.h"

namespace tamrok::game {

class Session;

// RAM 0xD59C: non-zero while the game's walking-speed toggle is on.
inline constexpr std::uint16_t kRamWalkToggle = 0xD59C;

// Whether the map at RAM 0xD0DC is one of the world maps (199 and 24 count as their twins).
bool on_world_map(const Machine& m);
// The B-button speed check's answer with the adjustments on.
bool adjusted_player_scroll(const Machine& m, bool answer, const hooks::Args& args);

class GameConfig {
 public:
  void set(Session& session, bool on);

  bool enabled = false;
  std::array<hooks::Subscription, 3> subscriptions;  // VB 5, VB 6, VB 9
};

// The title menu offers new game and continue only; the caller keeps the subscription.
[[nodiscard]] hooks::Subscription hide_rivirudoz(Session& session);

}  // namespace tamrok::game
