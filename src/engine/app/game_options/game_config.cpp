/*
 * Overrides a few of the game's hook answers through registry subscriptions. `set` drops and
 * renews its three handles together, and the scroll filter reads RAM afresh on each call. The
 * title-menu cap is independent of `set`.
 */
#include "app/game_options/game_config.h"

#include <algorithm>

#include "app/game_options/autosave.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game {

using hooks::Args;
using hooks::VB;

bool on_world_map(const Machine& m) {
  int map = m.wsc->ram[kRamMapNumber];
  if (map == 199) map = 122;
  if (map == 24) map = 136;
  return map == 88 || map == 102 || map == 122 || map == 136;
}

bool adjusted_player_scroll(const Machine& m, bool answer, const Args& args) {
  switch (args.a) {
    case 0:
      return answer || on_world_map(m);
    case 1:
      // Ignores `answer`: the toggle byte decides, and a world map forces true.
      return m.wsc->ram[kRamWalkToggle] != 0 || on_world_map(m);
    default:
      return answer;
  }
}

void GameConfig::set(Session& session, bool on) {
  // Only the first handle is tested, standing for all three; if it is inactive while `on` holds,
  // all are subscribed again.
  if (on == enabled && (subscriptions[0].active() || !on)) return;
  enabled = on;
  for (hooks::Subscription& s : subscriptions) s.reset();
  if (!on) return;
  hooks::Registry& registry = session.registry;
  subscriptions[0] = registry.subscribe(VB::party_menu_extra_category,
                                        [](Machine&, bool, const Args&) { return false; });
  subscriptions[1] = registry.subscribe(VB::player_scroll, adjusted_player_scroll);
  subscriptions[2] = registry.subscribe(VB::equipment_transfer_arrow,
                                        [](Machine&, bool, const Args&) { return true; });
}

// Caps the count: 3 becomes 2, 1 stays 1.
hooks::Subscription hide_rivirudoz(Session& session) {
  return session.registry.subscribe(
      hooks::Value::title_menu_entries,
      [](Machine&, int entries, const Args&) { return std::min(entries, 2); });
}

}  // namespace tamrok::game
