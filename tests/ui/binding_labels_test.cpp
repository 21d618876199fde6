/*
 * Checks the short text shown for an input binding. Two tables pair a binding and a pad type with
 * the label they must give, and their loops run each row through binding_label. Key rows are raw
 * scancode numbers whose SDL names are cut down, while pad rows give one physical button or axis
 * under different makers. The last test calls pad_button_name directly, which takes an SDL button
 * instead of a binding and has less to say about some of them.
 */
#include <gtest/gtest.h>

#include "ui/binding_labels.h"

namespace tamrok::ui {
namespace {

// One row for either table. The type only bears on pad bindings, so the key table passes
// SDL_GAMEPAD_TYPE_UNKNOWN throughout.
struct LabelCase {
  Binding binding;
  SDL_GamepadType type;
  const char* label;
};

// A leading "Left", "Right" or "Keypad" shrinks to a letter or two when a key name follows it:
// scancode 230, "Right Alt", becomes "RAlt". The arrow key "Right" has nothing after that word and
// must stay whole.
TEST(BindingLabels, KeysAreShortened) {
  // Labels of keys with an SDL name take at most seven characters here, "KPEnter" and "1000Sep"
  // being the longest. An unbound slot gives "-", and a scancode without a name still gives text
  // that identifies it.
  const LabelCase cases[] = {
      {Binding::none(), SDL_GAMEPAD_TYPE_UNKNOWN, "-"},
      {Binding::key(4), SDL_GAMEPAD_TYPE_UNKNOWN, "A"},
      {Binding::key(88), SDL_GAMEPAD_TYPE_UNKNOWN, "KPEnter"},    // "Keypad Enter"
      {Binding::key(40), SDL_GAMEPAD_TYPE_UNKNOWN, "Enter"},      // "Return"
      {Binding::key(89), SDL_GAMEPAD_TYPE_UNKNOWN, "KP1"},        // "Keypad 1"
      {Binding::key(225), SDL_GAMEPAD_TYPE_UNKNOWN, "LShift"},    // "Left Shift"
      {Binding::key(230), SDL_GAMEPAD_TYPE_UNKNOWN, "RAlt"},      // "Right Alt"
      {Binding::key(79), SDL_GAMEPAD_TYPE_UNKNOWN, "Right"},      // no text after the prefix
      {Binding::key(135), SDL_GAMEPAD_TYPE_UNKNOWN, "Intl 1"},    // "International 1"
      {Binding::key(150), SDL_GAMEPAD_TYPE_UNKNOWN, "Lang 7"},    // "Language 7"
      {Binding::key(178), SDL_GAMEPAD_TYPE_UNKNOWN, "1000Sep"},   // "ThousandsSeparator"
      {Binding::key(179), SDL_GAMEPAD_TYPE_UNKNOWN, "Dec Sep"},   // "DecimalSeparator"
      {Binding::key(271), SDL_GAMEPAD_TYPE_UNKNOWN, "Play/Ps"},   // "MediaPlayPause"
      {Binding::key(1), SDL_GAMEPAD_TYPE_UNKNOWN, "scancode_1"},  // no SDL name
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(binding_label(c.binding, c.type), c.label) << "scancode " << c.binding.code;
  }
}

// A button code is a position on the pad, and the type turns it into the name printed there:
// kPadEast on a Switch Pro pad is "A", the label kPadSouth has on an Xbox One pad. An unknown type
// gets Xbox names.
TEST(BindingLabels, PadInputsFollowTheMaker) {
  // For sticks the sign picks the direction, with y growing downwards: axis 1 at +1 is "LS Down",
  // axis 3 at -1 is "RS Up". The last row has a kind that no factory used here makes, and must
  // give "?" instead of failing.
  const LabelCase cases[] = {
      {Binding::button(kPadSouth), SDL_GAMEPAD_TYPE_XBOXONE, "A"},
      {Binding::button(kPadSouth), SDL_GAMEPAD_TYPE_PS5, "Cross"},
      {Binding::button(kPadEast), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, "A"},
      {Binding::button(kPadNorth), SDL_GAMEPAD_TYPE_PS4, "Triangle"},
      {Binding::button(kPadWest), SDL_GAMEPAD_TYPE_UNKNOWN, "X"},
      {Binding::button(kPadBack), SDL_GAMEPAD_TYPE_PS5, "Create"},
      {Binding::button(kPadStart), SDL_GAMEPAD_TYPE_PS5, "Options"},
      {Binding::button(kPadBack), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, "-"},
      {Binding::button(kPadStart), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, "+"},
      {Binding::button(kPadBack), SDL_GAMEPAD_TYPE_XBOXONE, "View"},
      {Binding::button(kPadStart), SDL_GAMEPAD_TYPE_XBOXONE, "Menu"},
      {Binding::button(kPadBack), SDL_GAMEPAD_TYPE_XBOX360, "Back"},
      {Binding::button(kPadBack), SDL_GAMEPAD_TYPE_PS3, "Select"},
      {Binding::button(kPadGuide), SDL_GAMEPAD_TYPE_PS4, "Guide"},
      {Binding::button(kPadLeftStick), SDL_GAMEPAD_TYPE_PS4, "L3"},
      {Binding::button(kPadRightStick), SDL_GAMEPAD_TYPE_XBOXONE, "RS Push"},
      {Binding::button(kPadLeftShoulder), SDL_GAMEPAD_TYPE_PS3, "L1"},
      {Binding::button(kPadRightShoulder), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, "R"},
      {Binding::button(kPadRightShoulder), SDL_GAMEPAD_TYPE_STANDARD, "RB"},
      {Binding::button(kPadDpadLeft), SDL_GAMEPAD_TYPE_UNKNOWN, "D-Left"},
      {Binding::button(15), SDL_GAMEPAD_TYPE_XBOXONE, "misc1"},
      {Binding::button(16), SDL_GAMEPAD_TYPE_XBOXONE, "Paddle 1"},
      {Binding::button(19), SDL_GAMEPAD_TYPE_XBOXONE, "Paddle 4"},
      {Binding::button(20), SDL_GAMEPAD_TYPE_PS4, "Touchpad"},
      {Binding::button(25), SDL_GAMEPAD_TYPE_PS4, "misc6"},
      {Binding::axis(5, +1), SDL_GAMEPAD_TYPE_UNKNOWN, "RT"},
      {Binding::axis(5, +1), SDL_GAMEPAD_TYPE_PS4, "R2"},
      {Binding::axis(5, +1), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, "ZR"},
      {Binding::axis(4, +1), SDL_GAMEPAD_TYPE_PS5, "L2"},
      {Binding::axis(0, -1), SDL_GAMEPAD_TYPE_UNKNOWN, "LS Left"},
      {Binding::axis(1, +1), SDL_GAMEPAD_TYPE_UNKNOWN, "LS Down"},
      {Binding::axis(2, +1), SDL_GAMEPAD_TYPE_UNKNOWN, "RS Right"},
      {Binding::axis(3, -1), SDL_GAMEPAD_TYPE_UNKNOWN, "RS Up"},
      {Binding{7, 0, 0}, SDL_GAMEPAD_TYPE_UNKNOWN, "?"},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(binding_label(c.binding, c.type), c.label)
        << "kind " << c.binding.kind << " code " << c.binding.code << " dir " << c.binding.dir
        << " on pad type " << c.type;
  }
}

// Answers differ from binding_label for the same button: the d-pad loses its direction ("D-Pad",
// not "D-Left"), and the guide and misc buttons give "?" where binding_label has "Guide" and
// "misc1".
TEST(BindingLabels, PadButtonNames) {
  EXPECT_EQ(pad_button_name(SDL_GAMEPAD_TYPE_PS4, SDL_GAMEPAD_BUTTON_BACK), "Share");
  EXPECT_EQ(pad_button_name(SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, SDL_GAMEPAD_BUTTON_BACK), "-");
  EXPECT_EQ(pad_button_name(SDL_GAMEPAD_TYPE_PS3, SDL_GAMEPAD_BUTTON_START), "Start");
  EXPECT_EQ(pad_button_name(SDL_GAMEPAD_TYPE_UNKNOWN, SDL_GAMEPAD_BUTTON_DPAD_DOWN), "D-Pad");
  EXPECT_EQ(pad_button_name(SDL_GAMEPAD_TYPE_UNKNOWN, SDL_GAMEPAD_BUTTON_GUIDE), "?");
  EXPECT_EQ(pad_button_name(SDL_GAMEPAD_TYPE_UNKNOWN, SDL_GAMEPAD_BUTTON_MISC1), "?");
}

}  // namespace
}  // namespace tamrok::ui
