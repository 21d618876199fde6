#pragma once

// The token form of a game text: the game's own (Japanese) menu text of a text key with the
// places where the game prints a value turned into value tokens ("{hp}", "{gold}"), column
// stops into layout tokens ("{cursor}", "{tab}") and button names into button tokens ("{A}",
// "{Start}"), together with the column where each layout stop's text starts and the width of
// the game's text in cells. The text-table load derives a translated menu text's layout from
// it, and host screens take the button form of a text from `with_button_tokens`.

#include <string>
#include <string_view>
#include <vector>

#include "game/text/text_keys.h"

namespace tamrok::game {

class TextTable;

struct TokenForm {
  std::string text;          // UTF-8
  std::vector<int> columns;  // per "{cursor}"/"{tab}", the cell column its text starts at
  int cells = 0;             // width of the game's text in cells
};

// A pattern and its replacement (UTF-8). A leading "^" anchors the pattern at the first cell, a
// trailing "$" requires every cell after it to be blank (U+3000). Blank and "０" cells of the
// pattern are slots: places where the game prints a value or leaves room.
struct Rule {
  std::string_view pattern;
  std::string_view replacement;
};

// The cells of a game text, one per 8x8 tile: a "[XX]" escape is one cell, any other cell is one
// UTF-8 character (lead-byte length, cut at the end of the text).
std::vector<std::string> cells_of(std::string_view text);

// True for a text of one or more cells, all blank (U+3000).
bool padding_key(std::string_view text);

// The token form of `text`, the game text of `key` (its name). With `keep` the value and layout
// rules are not applied (only button names become tokens).
TokenForm text_tokens(std::string_view key, std::string_view text, bool keep);

// Applies one rule at its first match: the matched cells and their origins (index in the game
// text, -1 for new cells) are replaced, and each layout token's column is appended.
void apply(std::vector<std::string>& cells, const Rule& rule, std::vector<int>& columns,
           std::vector<int>& origin);

// The text with the game's button names as button tokens while the table's token flag is set;
// otherwise unchanged.
std::u32string with_button_tokens(const TextTable& table, TextKey key, std::u32string_view text);

}  // namespace tamrok::game
