#pragma once

// Breaking host-drawn box texts (dialogue boxes, battle log rows, prompts, captions) into rows
// that fit a pixel width. Latin text wraps at spaces with punctuation kept on its word; Japanese
// text may break between any two characters except before closing punctuation and small kana
// and after opening brackets, and prefers breaks after blanks, sentence punctuation and
// particles. Widths are the host UI's measure, so icons and tokens count as drawn. Open seal
// spans carry over row ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

struct WrapLine {
  std::u32string text;    // as drawn: Latin words joined by single spaces
  std::size_t first = 0;  // index of the row's first character in the input
  std::size_t end = 0;    // one past its last
};

// A chunk wider than the width even alone (a Latin word, a Japanese row) and by how much.
struct WrapWord {
  std::u32string text;
  std::int32_t excess = 0;
};

struct WrapResult {
  std::vector<WrapLine> rows;
  std::vector<WrapWord> overflows;
  bool line_breaks_folded = false;  // a line feed or carriage return became a space
  bool tokens_folded = false;       // "{n}"/"{lf}" inside a sentence became a space
};

// Breaks the text into rows of at most `width` pixels (a row always takes one chunk, and chunks
// that cannot fit are reported). Japanese rules apply when forced, or outside sentence mode when
// the text holds kana or the game's kana bytes. Sentence mode (the battle log) folds line breaks
// that do not end a sentence.
WrapResult wrap_text(std::u32string_view text, int width, bool sentence, bool force_japanese);

// A game-byte code point as the character its byte shows (when it is one), so that game bytes
// break like the kana they stand for; other code points unchanged.
char32_t kana(char32_t c);

}  // namespace tamrok::game
