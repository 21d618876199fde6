#pragma once

// Seal tokens: "{seal:black}", "{seal:blue}", "{seal:white}", "{seal:red}", "{seal:fourfold}"
// open a coloured seal span and stand for its orb; "{/seal}" closes it. In host text they are
// the codes U+F0310 + kind and U+F0315.

#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

inline constexpr int kSealClose = 5;  // the kind `seal_token` gives "{/seal}"

// The kind (0-4, or kSealClose) of the seal token that starts the text, or -1; its length
// goes to `length` (0 when none). Exact and case-sensitive.
int seal_token(std::u32string_view text, std::size_t* length = nullptr);

// Seal tokens replaced by their host text codes; everything else copied.
std::u32string expand_seals(std::u32string_view text);

// Checks the seal spans of a translated text, starting with span `open` (-1 none) open, and
// returns the span open at its end. Messages for unknown kinds, closes without an open span and
// nested spans are appended. Key-item tokens are skipped whole.
int validate_seals(std::u32string_view text, std::vector<std::string>& messages, int open);

}  // namespace tamrok::game
