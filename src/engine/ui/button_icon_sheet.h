#pragma once

// The embedded button icon sheet (a 64×169 RGBA PNG drawn at build time by tools/button_icons)
// and the reader of its index, a text of comma-separated lines that names the sheet's cells.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::ui {

inline constexpr int kIconSheetWidth = 64;
inline constexpr int kIconSheetHeight = 169;

std::span<const std::uint8_t> button_icon_sheet_png();
std::string_view button_icon_sheet_index();

// One named cell of the sheet and the offset of its icon from the 9-pixel icon box.
struct IconCell {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  int dx = 0, dy = 0;
};

// Reads an index: lines split at line feeds (a carriage return before one is dropped); empty
// lines, "#" comments and the "name," header skipped; fields split at commas, with double quotes
// around a field that holds commas ("" inside is one quote). A line counts with exactly seven
// fields whose numbers are decimal and whose cell lies inside a sheet of the given size with
// positive sides; a later line of the same name replaces an earlier one (keeping its place).
std::vector<IconCell> parse_icon_index(std::string_view text, int sheet_width, int sheet_height);

}  // namespace tamrok::ui
