#pragma once

// Whether a battle runs, for the battle-speed setting of the frame loop: on from the game's
// battle start to its battle end, and off once the game was restarted in between.

#include <cstdint>

#include "game/runtime/hooks.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

class BattleSpan {
 public:
  // Subscribes the battle start and end events on the machine's session.
  void install(emu::Wsc& machine);
  // Whether a battle runs; a battle the game was reset out of ends here.
  bool active(const emu::Wsc& machine);

  bool running = false;
  std::uint64_t generation = 0;
  game::hooks::Subscription start_subscription;
  game::hooks::Subscription end_subscription;
};

}  // namespace tamrok::app
