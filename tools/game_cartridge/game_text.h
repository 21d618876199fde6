#pragma once

// The sample cartridge's texts in the game's character set: written in English here and encoded
// with the game's own alphabet, so every text the game draws is ours.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/text/charset.h"

namespace tamrok::cartgen {

// The game's glyph codes of `text`; a character the alphabet lacks stops the build, naming it.
inline std::vector<std::uint8_t> game_text(std::string_view text) {
  static const game::Charset charset = game::Charset::system();
  std::vector<std::uint8_t> codes;
  std::string error;
  if (!charset.encode(text, codes, &error)) {
    throw std::invalid_argument("cartridge text \"" + std::string(text) + "\": " + error);
  }
  return codes;
}

// `text` padded with the blank glyph (0xD9) to `width` codes, as the game's fixed-width name
// and description records hold them; a longer text stops the build.
inline std::vector<std::uint8_t> game_text_field(std::string_view text, std::size_t width) {
  std::vector<std::uint8_t> codes = game_text(text);
  if (codes.size() > width) {
    throw std::invalid_argument("cartridge text \"" + std::string(text) + "\" is longer than " +
                                std::to_string(width));
  }
  codes.resize(width, 0xD9);
  return codes;
}

// An item's description record (0x9000:0x53E0 + 27 x item): 26 codes padded with the blank
// glyph, then the end mark, where the battle's description line stops drawing.
inline std::vector<std::uint8_t> game_description_record(std::string_view text) {
  std::vector<std::uint8_t> codes = game_text_field(text, 26);
  codes.push_back(0xFF);
  return codes;
}

}  // namespace tamrok::cartgen
