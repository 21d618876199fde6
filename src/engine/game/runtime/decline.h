#pragma once

// A native that cannot reproduce its routine on this cartridge declines: at its entry, before
// any side effect, it calls `decline_native` and returns. Its adapter then reports that no native
// ran, and the interpreter runs the ROM routine from its first instruction, so the game does
// what the cartridge does (a text whose ROM address is unknown is the usual reason, see
// `texts_or_decline`). A body called directly (`_core`) cannot decline: only a registered native
// at its entry can.

#include "game/runtime/machine.h"

namespace tamrok::game {

void decline_native(Machine& m);

}  // namespace tamrok::game
