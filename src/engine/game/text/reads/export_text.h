#pragma once

// The translation file of the cartridge a handheld holds (translation_export.h), as the resource
// build stores it under "text/ja.csv".

#include <string>

#include "emu/wsc/wsc.h"

#include "game/text/text_key_places.h"

namespace tamrok::game {

// Reads only the cartridge ROM; runs on any thread, before or while the game runs. Text keys
// whose ROM address is not known yet are left out with one WARNING "text" naming them all.
std::string export_text(const emu::Wsc& wsc);
// The same with the text keys' addresses of `places` (the archive build's own recovery).
std::string export_text(const emu::Wsc& wsc, const TextKeyPlaces& places);

}  // namespace tamrok::game
