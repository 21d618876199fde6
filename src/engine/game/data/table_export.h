#pragma once

// The data tables of the cartridge as CSV text for users and mods to edit: an id column, name
// columns for the reader only, one column per field, "\n" line ends. The export always reads the
// ROM image, never the store of edits, so it shows the cartridge's own values.

#include <string>
#include <string_view>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

// The CSV text of the table `name` (one of `table_names()`); empty for any other name.
std::string export_csv(std::string_view name, const emu::Wsc& wsc);
// The CSV text of "monsters" when `name` is "monsters", otherwise of "formations". Only the
// first three groups of a formation are written.
std::string export_pointer_csv(std::string_view name, const emu::Wsc& wsc);

}  // namespace tamrok::game
