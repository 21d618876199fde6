#pragma once

// The party review screen, bank 0x34: the four members side by side, each present member's
// sprite and a summary panel, as the field menu's member tabs show it.

#include "game/runtime/machine.h"

namespace tamrok::game {

// Both keep every register but FLAGS.
void draw_review_members_core(Machine& m);  // the members' sprites and summaries
void draw_review_members(Machine& m);
void draw_review_screen_core(Machine& m);  // the cursor's sprites, then the members
void draw_review_screen(Machine& m);

// True when the summaries' texts are known: without them the natives decline and callers run
// the cartridge's code at 0x344F46 instead of the bodies.
bool review_texts_available(Machine& m);

}  // namespace tamrok::game
