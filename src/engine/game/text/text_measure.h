#pragma once

// Measuring host text in pixels as the host font draws it, and the tokens that measuring and
// drawing treat specially: the layout stops "{cursor}" and "{tab}", and button and icon tokens.

#include <cstddef>
#include <string_view>

#include "game/text/token_art.h"

namespace tamrok::game {

struct DrawnToken {
  std::size_t length = 0;  // characters consumed; 0 when no token starts at the position
  TokenIcon icon;
  std::u32string text;  // drawn in place of an icon without pixels
  bool stop = false;    // "{cursor}" or "{tab}"
};

// The token starting at `position`, if any. A "{" that starts none (a "{gold}" left in a text)
// is an ordinary character and gives length 0.
DrawnToken drawn_token(std::u32string_view text, std::size_t position);

// The width of the text in pixels: glyph advances, token icons (their width + 1) or token texts,
// the fixed widths of host text codes, 8 per game glyph (and per character the host font lacks
// but the game's alphabet has, as `with_wsc_glyphs` draws it); plus 2 (a column before the first glyph
// and one for the shadow after the last). An empty text measures 0. Seal tokens measure as the
// orbs they become.
int text_width(std::u32string_view text);

// The symbol number of an item's mark: the key shape of the three key items, else `fallback`.
int item_symbol(int item, int fallback);

}  // namespace tamrok::game
