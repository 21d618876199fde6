#pragma once

// Gameplay modifiers: value filters and vetoes on the session's hook registry that bend what the
// translated routines ask about (damage, gold, stat gains, encounters, item uses, revives, the
// opening) without touching the game's memory. The same object carries the options menu's
// floor-warp request to the game's field action step.

#include <cstdint>
#include <vector>

#include "game/runtime/hooks.h"

namespace tamrok {
struct Settings;
}

namespace tamrok::game {

class Session;

struct CheatFlags {
  bool god_mode = false;
  bool one_hit_kills = false;
  bool unbreakable_gear = false;
  bool unlimited_revives = false;
  int stat_boost = 100;  // percent, 100 is no change
  int encounters = 0;    // 0 normal, 1 half, 2 off
  int gold_percent = 100;
  bool skip_intro = false;
  int damage_multiplier = 1;

  bool operator==(const CheatFlags&) const = default;
  // Whether any modifier (the intro skip aside) differs from its default.
  bool any_modifier() const;
};

class Cheats {
 public:
  static constexpr int kMaxDamage = 9999;
  static constexpr int kButtonB = 0x0008;

  // Applies `flags` to the session's registry; re-subscribes only when they changed (or on the
  // first call).
  void set(Session& session, const CheatFlags& flags);

  // The damage the game uses for `amount` (battle damage filter).
  int damage(int amount, const hooks::Args& args) const;

  CheatFlags flags;
  bool installed = false;
  int warp_floor = 0;  // written by the options menu's warp; 0 for none
  bool half_rate_toggle = false;
  std::vector<hooks::Subscription> subscriptions;
};

}  // namespace tamrok::game

namespace tamrok::app {

// The modifier settings (their session values where set) as cheat flags.
game::CheatFlags cheat_flags(const Settings& settings);

}  // namespace tamrok::app
