#pragma once

// The host's own interface texts in the current language (host_texts.h holds the table):
//
//   const std::u32string floor = game::host_text(wsc, "ui_item_floor", U"12");
//   // English: "Floor 12"; Japanese: "12かい"
//
// The text comes from the loaded translation files when they replace the key, else from the
// table's English column while an English table is loaded, else from its Japanese column (also
// before the handheld has a session). The key's one value name (`host_param`, such as "{floor}")
// is replaced by `value` wherever it stands; other tokens ("{A}", "{n}", the values of keys with
// several) are left for the caller. Characters the game's font has come back as its glyphs
// (U+E000 + byte), ready for the host font. An unknown key gives an empty text. Main thread only.

#include <string>
#include <string_view>

#include "emu/wsc/wsc.h"

namespace tamrok::game {

std::u32string host_text(const emu::Wsc& wsc, std::string_view key, std::u32string_view value);

}  // namespace tamrok::game
