/*
 * Builds the short on-screen text for a binding from its kind, its code and, for a gamepad, the
 * type of pad. binding_label picks one of three routes: a key takes the text of binding_id and
 * shortens it by rules in a fixed order, a pad button is named by pad_label and an axis by
 * axis_label. The pad routes use pad_family to choose between the makers' names. Between the
 * helpers "?" is the sign that a button has no printed name, and pad_label then falls back to the
 * binding's id. Nothing is kept between calls.
 */
#include "ui/binding_labels.h"

#include <array>
#include <string_view>

namespace tamrok::ui {

// Types not listed, Xbox and unknown pads included, land in kOther, which the callers below give
// Xbox-style names such as LB and LT.
PadFamily pad_family(SDL_GamepadType type) {
  switch (type) {
    case SDL_GAMEPAD_TYPE_PS3:
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
      return PadFamily::kPlayStation;
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
      return PadFamily::kSwitch;
    default:
      return PadFamily::kOther;
  }
}

namespace {

using Family = PadFamily;

// Must agree with the place of "paddle1" in the button id table of binding.cpp, since both are
// indexed by the same button code.
constexpr int kPadPaddle1 = 16;  // the four paddles are numbered 16-19

struct Replacement {
  std::string_view from;
  std::string_view to;
};

// A label that starts with `from` and has more after it gets `to` in its place.
void replace_prefix(std::string& label, std::string_view from, std::string_view to) {
  // The prefixes passed in end in a space, so "Left Shift" becomes "LShift" while the arrow key
  // "Left" stays whole.
  if (label.size() > from.size() && std::string_view(label).substr(0, from.size()) == from) {
    label.replace(0, from.size(), to);
  }
}

// Compares the full label and stops at the first hit, so a replacement is not looked up again in
// the same table.
void replace_whole(std::string& label, const Replacement* table, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (label == table[i].from) {
      label = table[i].to;
      return;
    }
  }
}

constexpr std::array<Replacement, 5> kCommonNames = {{
    {"Return", "Enter"},
    {"ThousandsSeparator", "1000Sep"},
    {"MediaTrackPrevious", "PrevTrk"},
    {"MediaTrackNext", "NextTrk"},
    {"MediaFastForward", "MediaFF"},
}};

// Names still too long for a binding cell after the prefix rules.
constexpr std::array<Replacement, 20> kLongNames = {{
    {"DecimalSeparator", "Dec Sep"}, {"CurrencySubUnit", "Cur Sub"}, {"CurrencyUnit", "CurUnit"},
    {"MediaPlayPause", "Play/Ps"},   {"Application", "App"},         {"NonUSBackslash", "NonUSBk"},
    {"KPMemSubtract", "KPMem-"},     {"KPMemMultiply", "KPMem*"},    {"KPHexadecimal", "KPHex"},
    {"AC Properties", "AC Prop"},    {"AC Bookmarks", "ACMark"},     {"Clear / Again", "Clr/Agn"},
    {"KPClearEntry", "KPClrEn"},     {"ChannelDown", "ChanDn"},      {"MediaRewind", "Rewind"},
    {"KPMemDivide", "KPMem/"},       {"MediaRecord", "Record"},      {"KPMemRecall", "KPMemRc"},
    {"KPBackspace", "KPBksp"},       {"KPMemStore", "KPMemSt"},
}};

// The order matters: kLongNames holds entries such as "KPMemSubtract" that arise only once "Keypad
// " has become "KP", so that table must come after the prefix rules. "Keypad MemSubtract" passes
// through "KPMemSubtract" and ends as "KPMem-". A key written by number, such as "scancode_158",
// matches no rule and is shown as it is.
std::string key_label(const Binding& binding) {
  std::string label = binding_id(binding);
  replace_prefix(label, "Keypad ", "KP");
  replace_prefix(label, "Left ", "L");
  replace_prefix(label, "Right ", "R");
  replace_whole(label, kCommonNames.data(), kCommonNames.size());
  replace_prefix(label, "International ", "Intl ");
  replace_prefix(label, "Language ", "Lang ");
  replace_whole(label, kLongNames.data(), kLongNames.size());
  return label;
}

// Names the button by what is printed at that position, so south is "Cross" on a PS5 pad and "B"
// on a Switch Pro pad.
std::string face_button_name(SDL_GamepadType type, SDL_GamepadButton button) {
  SDL_GamepadButtonLabel label = SDL_GetGamepadButtonLabelForType(type, button);
  // Where SDL knows no label for the type, the Xbox One label stands in, so an unidentified pad
  // still shows A, B, X or Y.
  if (label == SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN) {
    label = SDL_GetGamepadButtonLabelForType(SDL_GAMEPAD_TYPE_XBOXONE, button);
  }
  switch (label) {
    case SDL_GAMEPAD_BUTTON_LABEL_A:
      return "A";
    case SDL_GAMEPAD_BUTTON_LABEL_B:
      return "B";
    case SDL_GAMEPAD_BUTTON_LABEL_X:
      return "X";
    case SDL_GAMEPAD_BUTTON_LABEL_Y:
      return "Y";
    case SDL_GAMEPAD_BUTTON_LABEL_CROSS:
      return "Cross";
    case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE:
      return "Circle";
    case SDL_GAMEPAD_BUTTON_LABEL_SQUARE:
      return "Square";
    case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE:
      return "Triangle";
    default:
      return "?";
  }
}

std::string back_button_name(SDL_GamepadType type) {
  switch (type) {
    case SDL_GAMEPAD_TYPE_XBOXONE:
      return "View";
    case SDL_GAMEPAD_TYPE_PS3:
      return "Select";
    case SDL_GAMEPAD_TYPE_PS4:
      return "Share";
    case SDL_GAMEPAD_TYPE_PS5:
      return "Create";
    case SDL_GAMEPAD_TYPE_UNKNOWN:
    case SDL_GAMEPAD_TYPE_STANDARD:
    case SDL_GAMEPAD_TYPE_XBOX360:
      return "Back";
    // The PlayStation types have returned by now, so only the Switch family still needs telling
    // apart.
    default:
      return pad_family(type) == Family::kSwitch ? "-" : "Select";
  }
}

std::string start_button_name(SDL_GamepadType type) {
  switch (type) {
    case SDL_GAMEPAD_TYPE_PS3:
      return "Start";
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
      return "Options";
    case SDL_GAMEPAD_TYPE_XBOXONE:
      return "Menu";
    default:
      return pad_family(type) == Family::kSwitch ? "+" : "Start";
  }
}

// Answers first for buttons that pad_button_name reports as "?", and for the d-pad, whose
// direction would be lost in its plain "D-Pad".
std::string pad_label(const Binding& binding, SDL_GamepadType type) {
  const bool playstation = pad_family(type) == Family::kPlayStation;
  switch (binding.code) {
    case kPadGuide:
      return "Guide";
    case kPadLeftStick:
      return playstation ? "L3" : "LS Push";
    case kPadRightStick:
      return playstation ? "R3" : "RS Push";
    case kPadDpadUp:
      return "D-Up";
    case kPadDpadDown:
      return "D-Down";
    case kPadDpadLeft:
      return "D-Left";
    case kPadDpadRight:
      return "D-Right";
    case kPadPaddle1:
    case kPadPaddle1 + 1:
    case kPadPaddle1 + 2:
    case kPadPaddle1 + 3:
      // Code 18 gives 18 - 16 + 1, "Paddle 3".
      return "Paddle " + std::to_string(binding.code - kPadPaddle1 + 1);
    case SDL_GAMEPAD_BUTTON_TOUCHPAD:
      return "Touchpad";
    default:
      break;
  }
  std::string name = pad_button_name(type, static_cast<SDL_GamepadButton>(binding.code));
  // Button 15 has no printed name and shows its id "misc1"; a code outside 0-25 has no id either
  // and gives empty text.
  return name == "?" ? binding_id(binding) : name;
}

// The triggers return before dir is read, as they travel one way only.
std::string axis_label(const Binding& binding, SDL_GamepadType type) {
  const Family family = pad_family(type);
  switch (binding.code) {
    case SDL_GAMEPAD_AXIS_LEFT_TRIGGER:
      return family == Family::kPlayStation ? "L2" : family == Family::kSwitch ? "ZL" : "LT";
    case SDL_GAMEPAD_AXIS_RIGHT_TRIGGER:
      return family == Family::kPlayStation ? "R2" : family == Family::kSwitch ? "ZR" : "RT";
    default:
      break;
  }
  // Axes 0 and 1 are the left stick, 2 and 3 the right. Code 3 with dir -1 starts as "RS", is not
  // horizontal and ends as "RS Up".
  std::string label = binding.code <= SDL_GAMEPAD_AXIS_LEFTY ? "LS" : "RS";
  const bool horizontal =
      binding.code == SDL_GAMEPAD_AXIS_LEFTX || binding.code == SDL_GAMEPAD_AXIS_RIGHTX;
  if (horizontal) {
    label += binding.dir == -1 ? " Left" : " Right";
  } else {
    // SDL's vertical stick axes grow downwards, so the negative half is up.
    label += binding.dir == -1 ? " Up" : " Down";
  }
  return label;
}

}  // namespace

std::string pad_button_name(SDL_GamepadType type, SDL_GamepadButton button) {
  switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH:
    case SDL_GAMEPAD_BUTTON_EAST:
    case SDL_GAMEPAD_BUTTON_WEST:
    case SDL_GAMEPAD_BUTTON_NORTH:
      return face_button_name(type, button);
    case SDL_GAMEPAD_BUTTON_BACK:
      return back_button_name(type);
    case SDL_GAMEPAD_BUTTON_START:
      return start_button_name(type);
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER:
      // Each branch of this inner switch returns, which is what keeps control from running on into
      // the right shoulder's case.
      switch (pad_family(type)) {
        case Family::kPlayStation:
          return "L1";
        case Family::kSwitch:
          return "L";
        default:
          return "LB";
      }
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER:
      switch (pad_family(type)) {
        case Family::kPlayStation:
          return "R1";
        case Family::kSwitch:
          return "R";
        default:
          return "RB";
      }
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
      return "D-Pad";
    default:
      return "?";
  }
}

// The pad type affects only the two gamepad kinds. The kind is a plain integer, so a value outside
// the four constants is possible and shows as "?".
std::string binding_label(const Binding& binding, SDL_GamepadType type) {
  switch (binding.kind) {
    case Binding::kNone:
      return "-";
    case Binding::kKey:
      return key_label(binding);
    case Binding::kPadButton:
      return pad_label(binding, type);
    case Binding::kPadAxis:
      return axis_label(binding, type);
    default:
      return "?";
  }
}

}  // namespace tamrok::ui
