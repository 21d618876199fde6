#pragma once

// The game font's digits, slash and colon redrawn in the host font's style. With English text
// the game still prints many numbers with its own digit glyphs; these overrides make the
// renderer show host-font glyphs (with their drop shadow) wherever tile memory holds the game's
// own digit tiles. A tile the game has replaced with other graphics no longer matches and shows
// what the game put there. Tile memory and the game's text are never changed.

#include <array>
#include <cstdint>
#include <functional>

#include "emu/wsc.h"

namespace tamrok::game {

using TileBytes = std::array<std::uint8_t, 32>;  // 4-bit packed 8x8, left pixel in the high nibble

// For a font tile number, the 32 bytes the active graphics pack puts in its place, or null.
using PackGlyph = std::function<const TileBytes*(int tile)>;

// The overrides of the twelve number tiles (keys: tile number + 256), each matching the ROM's
// glyph and, with a pack glyph for the tile, the pack's glyph too. Empty when the ROM is too
// small to hold the game font.
emu::Wsc::GlyphOverrides m5x7_number_overrides(const emu::Wsc& wsc, const PackGlyph& glyph_of);

// `base` with its glyph pixels (1 and 2) replaced by `blank`'s, and the host glyph of `c` drawn
// over it one column in, with its shadow.
TileBytes m5x7_tile(const TileBytes& base, const TileBytes& blank, char32_t c);

}  // namespace tamrok::game
