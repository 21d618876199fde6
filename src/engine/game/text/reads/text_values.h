#pragma once

// Values that translated texts print: where the game draws a number or a name beside a fixed
// text, the translation carries a value token ("{gold}", "{hp}") where the value belongs, so
// that a translation can move it. A routine opens a `TextValues` scope, sets what it knows, and
// draws the text; the host drawing fills the tokens from the open scopes:
//
//   TextValues values;
//   values.set(U"gold", decimal_text(gold, 6));
//   ...point DS:SI at the key's text and draw it as the game does...
//   if (!has_value_tokens(m, key)) ...draw the value after the text, as the game did...
//
// The scopes form a chain per context: thread-local, and carried across fiber switches
// (`Fiber::local`), since routines that type text letter by letter yield with a scope open.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"
#include "game/text/text_table.h"

namespace tamrok::game {

class TextValues {
 public:
  // Opens a scope inside the innermost open one.
  TextValues();
  // Closes it; scopes close in the reverse order of opening.
  ~TextValues();
  TextValues(const TextValues&) = delete;
  TextValues& operator=(const TextValues&) = delete;

  // Adds a value; a name already set in this scope keeps its first value.
  void set(std::u32string_view name, std::u32string value);

  // The value of a name in the innermost scope that sets it, or null.
  static const std::u32string* find(std::u32string_view name);

 private:
  std::vector<std::pair<std::u32string, std::u32string>> entries_;
  TextValues* next_;
};

// The eleven value token names, in their fixed order.
const std::array<std::u32string_view, 11>& value_token_names();

// True when `name` is one of the value token names exactly (letter case included).
bool is_value_token(std::u32string_view name);

// The text with each value token replaced by its value (in the host font's form), or removed
// when no open scope sets it. Other braces stay as they are.
std::u32string with_values(std::u32string_view text);

// True when the loaded English text of the key carries a value token: the routine then leaves
// the value to the text instead of drawing it after.
bool has_value_tokens(Machine& m, TextKey key);

// The decimal digits of the value, capped at `digits` nines, without padding; 0 digits gives
// "0".
std::u32string decimal_text(unsigned value, unsigned digits);

// The name of an item or monster: its translated host string, else the game's name bytes.
std::u32string name_text(Machine& m, NameTable table, std::uint8_t id);

// Up to `count` game bytes at segment:offset (ended early by 0xFF), decoded, full-width forms
// and ideographic spaces as ASCII, leading and trailing spaces removed.
std::u32string ram_text(Machine& m, std::uint16_t segment, std::uint16_t offset, unsigned count);

}  // namespace tamrok::game
