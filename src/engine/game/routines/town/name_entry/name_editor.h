#pragma once

// The name-entry screen's field drawn with the host font. While host names are in use the game's
// caret routine (bank 0x34) calls this in place of its own four-cell field, so that a name of up
// to eight characters, with characters the game has no byte for, shows as it is being entered.

#include "game/runtime/machine.h"

namespace tamrok::game {

// Row 1 of the name-entry screen: the label from column 13, the pending name one character per
// cell from column 18, and the game's caret (its character at RAM 0xD85A) on screen 1 after the
// last entry. Leaves the registers as the caret's drawing leaves them.
void draw_player_name_editor(Machine& m);

}  // namespace tamrok::game
