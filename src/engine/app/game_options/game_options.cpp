/*
 * Forwards the install and per-frame refresh calls to the option objects, looking up the machine's
 * session for them.
 */
#include "app/game_options/game_options.h"

#include "game/runtime/session.h"

namespace tamrok::app {

void GameOptions::install(emu::Wsc& machine) {
  game::Session& session = game::Session::of(machine);
  title_menu = game::hide_rivirudoz(session);
  screens.install(machine);
  battle.install(machine);
}

void GameOptions::refresh(emu::Wsc& machine, const Settings& settings, bool on) {
  game::Session* session = game::Session::find(machine);
  if (session == nullptr) return;
  autosave.set(*session, on);
  adjustments.set(*session, on);
  // Not gated by `on`, so modifiers also apply during a replay.
  cheats.set(*session, cheat_flags(settings));
}

}  // namespace tamrok::app
