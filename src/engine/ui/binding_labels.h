#pragma once

#include <SDL3/SDL_gamepad.h>

#include <string>

#include "ui/binding.h"

namespace tamrok::ui {

// The maker families whose pads print their own button names.
enum class PadFamily { kPlayStation, kSwitch, kOther };
PadFamily pad_family(SDL_GamepadType type);

// The short text a binding is shown by on the options rows and in prompts without an icon:
// key names shortened to fit about seven characters, gamepad buttons named as the maker of a
// pad of `type` prints them, axes as stick directions or trigger names. "-" for none.
std::string binding_label(const Binding& binding, SDL_GamepadType type);

// The maker's name of a face, back, start or shoulder button on a pad of `type`; "D-Pad" for
// the d-pad and "?" for any other button.
std::string pad_button_name(SDL_GamepadType type, SDL_GamepadButton button);

}  // namespace tamrok::ui
