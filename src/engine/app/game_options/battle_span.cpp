/*
 * Keeps a flag that the battle events set and clear, and that active() drops once the session's
 * generation differs from the one noted at the start.
 */
#include "app/game_options/battle_span.h"

#include "game/runtime/session.h"

namespace tamrok::app {

void BattleSpan::install(emu::Wsc& machine) {
  game::Session& session = game::Session::of(machine);
  // The handlers hold `this` and the session by reference, so both must stay in place while
  // subscribed.
  start_subscription = session.registry.subscribe(
      game::hooks::Event::battle_start, [this, &session](game::Machine&, const game::hooks::Args&) {
        running = true;
        generation = session.generation;
      });
  end_subscription = session.registry.subscribe(
      game::hooks::Event::battle_end,
      [this](game::Machine&, const game::hooks::Args&) { running = false; });
}

bool BattleSpan::active(const emu::Wsc& machine) {
  const game::Session* session = game::Session::find(machine);
  if (running && session != nullptr && session->generation != generation) running = false;
  return running;
}

}  // namespace tamrok::app
