#pragma once

// The session's text table (game/text) and how a machine finds it.

#include "game/text/text_table.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

// The text table of the machine's session, or null when it has none (never makes a session).
TextTable* text_table(emu::Wsc& wsc);

}  // namespace tamrok::game
