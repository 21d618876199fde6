#pragma once

// Small pixel icons for buttons, in texts shown by the host: "{A}" stands for whatever the
// player presses for the handheld's A, "{icon:x:pad A}" for one particular icon. The icons come
// from the embedded icon sheet, keycaps are cut from its lettering (five rows, three columns,
// Z five so that it is not read as the 2), and the three gamepad families get their own
// colours. Game-side code asks for the icon of button token N through a callback the entry point
// installs once (the icons follow the bindings and the last device).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/text/text_token.h"

namespace tamrok {

struct ButtonIcon {
  // Values of `pixels`.
  static constexpr std::uint8_t kClear = 0;
  static constexpr std::uint8_t kInk = 1;
  static constexpr std::uint8_t kGrey = 2;    // ink without shadow
  static constexpr std::uint8_t kInside = 3;  // drawn only in a `fill` colour

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t dx = 0;  // offset from the 9-pixel icon box on the text line
  std::int32_t dy = 0;
  std::vector<std::uint8_t> pixels;  // width × height, rows top first
  // Colours 0xRRGGBB that override the drawing style's own.
  std::optional<std::uint32_t> ink, fill, shadow, grey;

  bool has_pixels() const { return !pixels.empty(); }
};

// Icon styles of the gamepad families (the `input.pad_icons` setting adds 0, "auto").
inline constexpr int kPadIconsAuto = 0;
inline constexpr int kPadIconsXbox = 1;
inline constexpr int kPadIconsPlayStation = 2;
inline constexpr int kPadIconsSwitch = 3;

// The sheet icon of that name, or null. The first call builds every sheet icon (thread-safe);
// they stay for the rest of the run. A sheet that does not decode leaves every lookup null.
const ButtonIcon* button_icon(std::string_view name);

// A keycap with the text's letters cut out of it; empty when a letter has no glyph or none is
// left after dropping spaces. "WASD" is 19 pixels wide.
ButtonIcon keycap_icon(std::string_view text);

// An icon by name: "key:" and a keycap text, "x:", "p:" or "n:" and a sheet name in that
// style's colours, or a sheet name alone. Empty for an unknown name.
ButtonIcon named_icon(std::string_view name);

// The icon of token 11 (the X pad: a drawn cross) or 12 (the Y pad: "WASD" on the keyboard,
// the right stick on a gamepad).
ButtonIcon pad_group_icon(bool y_pad, bool keyboard);

// The name of button token 0-12; "" for any other number.
const char* button_token_name(int token);

// The prompt icon callback: installs (replacing) or, with an empty function, removes it.
void set_button_token_icons(std::function<ButtonIcon(int)> callback);
// The callback's icon for tokens 0-12; the empty icon for other numbers or with none installed.
ButtonIcon button_token_icon(int token);

ButtonIcon text_token_icon(const TextToken& token);
// The plain-text form of a token: a button's name, a keycap's text, a styled name without its
// style prefix, else the name itself.
std::string text_token_text(const TextToken& token);

}  // namespace tamrok
