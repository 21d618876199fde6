#pragma once

#include <cstdint>

namespace tamrok::ui {

// The seventeen logical buttons every binding, options row and prompt names: the eleven keys of
// the handheld followed by six actions only the host has. The order is load-bearing: bindings
// are stored by it, the first eleven are also the button-token numbers, and the frame loop reads
// host actions by number.
enum class WscButton : int {
  x1,
  x2,
  x3,
  x4,
  y1,
  y2,
  y3,
  y4,
  a,
  b,
  start,
  options,
  fast_forward,
  encounters,
  fidelity_down,
  fidelity_up,
  minimap,
};

inline constexpr int kWscButtonCount = 17;
// The first host action: buttons below it are keys of the handheld.
inline constexpr int kWscHandheldKeyCount = 11;

// The bit a button sets in the handheld key word (Start bit 1, A bit 2, B bit 3, X1-X4 bits
// 4-7, Y1-Y4 bits 8-11); 0 for the host actions, which never reach the handheld.
// A number outside the seventeen names no button: key bit 0, id "", label "?", help "".
std::uint16_t wsc_key_bit(WscButton button);
// The lower-case id used in the binding keys "keyboard.<id>" and "gamepad.<id>".
const char* wsc_button_id(WscButton button);
// The short name of the button's options row.
const char* wsc_button_label(WscButton button);
// The help line of the button's options row.
const char* wsc_button_help(WscButton button);

inline constexpr WscButton wsc_button(int index) {
  return static_cast<WscButton>(index);
}
inline constexpr int index_of(WscButton button) {
  return static_cast<int>(button);
}

}  // namespace tamrok::ui
