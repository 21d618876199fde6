#pragma once

// The game-option hook users the shell keeps for the run: the modifiers, the autosave, the game
// adjustments, the battle tracker, the title-menu trim and the host UI screens. Made before the
// machine exists, installed once it and its session exist, refreshed every host frame.

#include "app/game_options/autosave.h"
#include "app/game_options/battle_span.h"
#include "app/game_options/cheats.h"
#include "app/game_options/game_config.h"
#include "app/game_options/ui_screens.h"
#include "game/runtime/hooks.h"

namespace tamrok {
struct Settings;
}

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

class GameOptions {
 public:
  // The title-menu trim, the UI screens and the battle tracker, in that order; makes the
  // machine's session.
  void install(emu::Wsc& machine);
  // One host frame: the autosave and the adjustments follow `on` (false while a movie is
  // replayed), the modifiers follow the settings. Does nothing before the machine's session
  // exists.
  void refresh(emu::Wsc& machine, const Settings& settings, bool on);

  game::Autosave autosave;
  game::GameConfig adjustments;
  game::Cheats cheats;
  UiScreens screens;
  BattleSpan battle;
  game::hooks::Subscription title_menu;
};

}  // namespace tamrok::app
