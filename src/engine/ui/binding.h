#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamrok::ui {

// One input that can drive a logical button: a keyboard key, a gamepad button or one half of a
// gamepad axis. Codes are SDL's numbering (SDL_Scancode, SDL_GamepadButton, SDL_GamepadAxis), so
// the text form in the settings file stays meaningful across SDL versions.
struct Binding {
  static constexpr std::int32_t kNone = 0;
  static constexpr std::int32_t kKey = 1;
  static constexpr std::int32_t kPadButton = 2;
  static constexpr std::int32_t kPadAxis = 3;

  std::int32_t kind = kNone;
  std::int32_t code = 0;
  std::int32_t dir = 0;  // kPadAxis only: -1 the negative half, +1 the positive half

  static constexpr Binding none() { return {}; }
  static constexpr Binding key(int scancode) { return {kKey, scancode, 0}; }
  static constexpr Binding button(int pad_button) { return {kPadButton, pad_button, 0}; }
  static constexpr Binding axis(int pad_axis, int direction) {
    return {kPadAxis, pad_axis, direction};
  }

  constexpr bool is_none() const { return kind == kNone; }
  constexpr bool is_pad() const { return kind == kPadButton || kind == kPadAxis; }

  // Every none binding equals every other; otherwise kind, code and direction must agree.
  friend constexpr bool operator==(const Binding& l, const Binding& r) {
    return l.kind == r.kind && (l.kind == kNone || (l.code == r.code && l.dir == r.dir));
  }
};

// SDL gamepad button numbers the bindings name directly.
inline constexpr int kPadSouth = 0;
inline constexpr int kPadEast = 1;
inline constexpr int kPadWest = 2;
inline constexpr int kPadNorth = 3;
inline constexpr int kPadBack = 4;
inline constexpr int kPadGuide = 5;
inline constexpr int kPadStart = 6;
inline constexpr int kPadLeftStick = 7;
inline constexpr int kPadRightStick = 8;
inline constexpr int kPadLeftShoulder = 9;
inline constexpr int kPadRightShoulder = 10;
inline constexpr int kPadDpadUp = 11;
inline constexpr int kPadDpadDown = 12;
inline constexpr int kPadDpadLeft = 13;
inline constexpr int kPadDpadRight = 14;
inline constexpr int kPadButtonCount = 26;  // the named buttons, "south" to "misc6"
inline constexpr int kPadAxisCount = 6;     // both sticks and both triggers

// A gamepad binding that can work a menu: a button other than the guide button and the d-pad
// (which moves the menu cursor on its own).
bool menu_capable(const Binding& binding);

// The text form of a binding in the settings file and in messages: SDL's scancode name (or
// "scancode_<n>" when SDL has none), a gamepad button or axis id such as "south" or
// "lstick_up"; empty for none and for inputs that have no id.
std::string binding_id(const Binding& binding);

// Reads a binding id for the keyboard (pad false) or a gamepad (pad true). The empty id is the
// none binding; an id that names nothing gives no value.
std::optional<Binding> binding_from_id(std::string_view id, bool pad);

// The id of a gamepad button number (0-25); empty for any other number.
const char* pad_button_id(int pad_button);

}  // namespace tamrok::ui
