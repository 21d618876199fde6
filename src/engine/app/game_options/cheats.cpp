/*
 * Turns the cheat settings into hooks on the game's events, so that the game asks here before it
 * applies damage, gold, encounters and the like. cheat_flags() reads the settings into plain
 * flags, and Cheats::set() replaces the whole set of subscriptions when those flags change. The
 * handlers that capture `this` read the flags and the pending warp floor when they fire, so the
 * Cheats object must stay in place while subscribed.
 */
#include "app/game_options/cheats.h"

#include <algorithm>
#include <cstdint>

#include "core/settings.h"
#include "game/runtime/session.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Value;
using hooks::VB;

// Actors 0-3 are the party; higher numbers are enemies.
bool is_enemy(std::int32_t actor) {
  return actor > 3;
}

// A negative actor number is neither party nor enemy.
bool is_party(std::int32_t actor) {
  return actor >= 0 && actor <= 3;
}

// (value × percent + 50) / 100 in 64 bits; the game's own limits apply to the result.
int scaled(int value, int percent) {
  // Adding 50 rounds halves up: 7 at 150 percent is (1050 + 50) / 100 = 11.
  const std::int64_t result = (static_cast<std::int64_t>(value) * percent + 50) / 100;
  return static_cast<int>(result);
}

}  // namespace

// Each flag is compared with its neutral value, 100 for percentages and 1 for the multiplier.
// skip_intro is left out because it changes no battle or growth value.
bool CheatFlags::any_modifier() const {
  return god_mode || one_hit_kills || unbreakable_gear || unlimited_revives || stat_boost != 100 ||
         encounters != 0 || gold_percent != 100 || damage_multiplier != 1;
}

int Cheats::damage(int amount, const Args& args) const {
  // The low 16 bits are read as signed, so 65531 becomes -5 and is passed back untouched, as zero
  // is.
  const int d = static_cast<std::int16_t>(amount);
  if (d <= 0) return amount;
  // The target is tested first, so neither one-hit kills nor the multiplier can raise damage to
  // the party.
  if (is_party(args.a)) return flags.god_mode ? 0 : amount;
  // Raises the hit to at least args.b and returns, so the multiplier is not applied on top.
  if (flags.one_hit_kills) return std::max(amount, static_cast<int>(args.b));
  if (is_party(args.c) && flags.damage_multiplier != 1) {
    // With a multiplier of 4, a hit of 300 becomes 1200 unless kMaxDamage is lower.
    return std::min(d * flags.damage_multiplier, kMaxDamage);
  }
  return amount;
}

void Cheats::set(Session& session, const CheatFlags& next) {
  // While `installed` is false the call goes on even with equal flags, so the two warp hooks are
  // registered with every cheat off.
  if (installed && next == flags) return;
  flags = next;
  installed = true;
  // Must come before the new subscriptions; otherwise the old handlers would stay registered
  // beside them.
  subscriptions.clear();  // each handle unsubscribes as it goes

  hooks::Registry& registry = session.registry;
  auto add = [this](hooks::Subscription s) { subscriptions.push_back(std::move(s)); };
  add(registry.subscribe(Value::field_action_override, [this](Machine&, int, const Args&) {
    // Reading the request clears it, so one warp request overrides a single field action and later
    // ones get 0.
    const int floor = warp_floor;
    warp_floor = 0;
    return floor;
  }));
  // B every frame backs out of an open field menu, so that the warp can run.
  add(registry.subscribe(Value::party_menu_keys, [this](Machine&, int keys, const Args&) {
    return warp_floor > 0 ? kButtonB : keys;
  }));
  // Any modifier registers this hook, even gold alone; damage() then returns the amount unchanged.
  if (flags.any_modifier()) {
    add(registry.subscribe(Value::battle_damage, [this](Machine&, int amount, const Args& args) {
      return damage(amount, args);
    }));
  }
  if (flags.god_mode) {
    add(registry.subscribe(VB::battle_actor_write, [](Machine&, bool allow, const Args& args) {
      // A false passed in stays false, and a write for a party member is refused.
      return allow && is_enemy(args.a);
    }));
    add(registry.subscribe(VB::inflict_status, [](Machine&, bool allow, const Args& args) {
      return allow && is_enemy(args.a);
    }));
    add(registry.subscribe(Value::field_damage, [](Machine&, int, const Args&) { return 0; }));
  }
  if (flags.unbreakable_gear) {
    add(registry.subscribe(VB::consume_item_use, [](Machine&, bool consume, const Args& args) {
      // Use goes through only for an enemy in args.b with args.a at 0, so the party's items are
      // not used up.
      return consume && args.a == 0 && is_enemy(args.b);
    }));
  }
  if (flags.stat_boost != 100) {
    add(registry.subscribe(Value::stat_gain, [this](Machine&, int gain, const Args&) {
      return gain > 0 ? scaled(gain, flags.stat_boost) : gain;
    }));
  }
  if (flags.encounters == 1) {
    // The phase survives re-subscription, and flips on every roll, refused or not.
    add(registry.subscribe(VB::random_encounter, [this](Machine&, bool start, const Args&) {
      // Decided before the flip: with the phase true, four starting rolls give yes, no, yes, no.
      const bool allowed = start && half_rate_toggle;
      half_rate_toggle = !half_rate_toggle;
      return allowed;
    }));
  } else if (flags.encounters == 2) {
    add(registry.subscribe(VB::random_encounter,
                           [](Machine&, bool, const Args&) { return false; }));
  }
  if (flags.gold_percent != 100) {
    add(registry.subscribe(Value::battle_gold, [this](Machine&, int gold, const Args&) {
      return scaled(gold, flags.gold_percent);
    }));
  }
  if (flags.skip_intro) {
    add(registry.subscribe(VB::play_opening, [](Machine&, bool, const Args&) { return false; }));
  }
  if (flags.unlimited_revives) {
    add(registry.subscribe(VB::revive_member, [](Machine&, bool, const Args&) { return false; }));
  }
}

}  // namespace tamrok::game

namespace tamrok::app {
namespace {

// Callers pass the neutral value as fallback, so a setting that does not exist leaves its cheat
// off.
int value_of(const CVar* var, int fallback) {
  return var != nullptr ? var->current() : fallback;
}

// A three-way choice setting as its factor; an out-of-range choice counts as the first.
int choice_factor(const CVar* var, int f0, int f1, int f2) {
  switch (value_of(var, 0)) {
    case 1:
      return f1;
    case 2:
      return f2;
    default:
      return f0;
  }
}

}  // namespace

game::CheatFlags cheat_flags(const Settings& settings) {
  game::CheatFlags flags;
  flags.god_mode = value_of(settings.god_mode, 0) != 0;
  flags.one_hit_kills = value_of(settings.one_hit_kills, 0) != 0;
  flags.unbreakable_gear = value_of(settings.unbreakable_gear, 0) != 0;
  flags.unlimited_revives = value_of(settings.unlimited_revives, 0) != 0;
  flags.stat_boost = value_of(settings.stat_boost, 100);
  flags.encounters = value_of(settings.encounters, 0);
  // Choice 1 gives 200 percent, which turns 50 gold into 100; stat_boost above is already a
  // percentage and needs no such mapping.
  flags.gold_percent = choice_factor(settings.gold, 100, 200, 400);
  flags.skip_intro = value_of(settings.skip_intro, 0) != 0;
  flags.damage_multiplier = choice_factor(settings.damage, 1, 2, 4);
  return flags;
}

}  // namespace tamrok::app
