#pragma once

// What the host font draws for a button or icon token. The pictures belong to the input layer
// (button icons follow the bindings and the last device used), which sits above the text: it
// installs its two lookups here at start-up. Until then a token has no icon and is drawn as its
// own name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/text/text_token.h"

namespace tamrok::game {

struct TokenIcon {
  int width = 0;
  int height = 0;
  int x_offset = 0;
  int y_offset = 0;
  std::vector<std::uint8_t> pixels;  // width x height, rows top first, values 0-3
  // The icon's own colours (0xRRGGBB), where it has them: its body (value 1), the accent drawn
  // only in its own colour (value 3), its drop shadow and its second colour (value 2). Without
  // them the host screens draw the icon in the ink of the text around it.
  std::optional<std::uint32_t> body, accent, shadow, second;

  bool has_pixels() const { return !pixels.empty(); }
};

struct TokenArt {
  TokenIcon (*icon)(const TextToken&) = nullptr;    // the token's icon, or one without pixels
  std::string (*text)(const TextToken&) = nullptr;  // its plain ASCII text when it has none
};

// Installs (or, with a default-made value, removes) the input layer's lookups. Main thread.
void set_token_art(const TokenArt& art);

TokenIcon token_icon(const TextToken& token);
std::string token_text(const TextToken& token);

}  // namespace tamrok::game
