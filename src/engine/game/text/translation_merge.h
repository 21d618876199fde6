#pragma once

// Laying one translation file over another by key: mods over the exported Japanese file, the
// English file over its fill file.

#include <string>
#include <string_view>

namespace tamrok::game {

// A "key,text" file holding every key of base and then of overlay, in order of first
// appearance; a key of both takes the overlay's text at the base's position. A file without a
// "key" and a "text" header cell, or without data rows, adds nothing; rows with an empty key
// or too few cells are dropped; other columns are not kept. Never fails.
std::string merge_text(std::string_view base, std::string_view overlay);

}  // namespace tamrok::game
