/*
 * Checks the fixed button table and the text ids that name bindings. The button tests turn plain
 * numbers into buttons with wsc_button and read the key bit, id, label and help back, inside the
 * table and beyond it. The binding tests go from a Binding to its id and back through
 * binding_from_id, whose second argument picks gamepad inputs (true) or key names (false). The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/binding.h"
#include "ui/buttons.h"

namespace tamrok::ui {
namespace {

TEST(Buttons, KeyWordHasOnlyTheHandheldBits) {
  std::uint16_t word = 0;
  for (int i = 0; i < kWscHandheldKeyCount; ++i) {
    const std::uint16_t bit = wsc_key_bit(wsc_button(i));
    // Clearing the lowest set bit leaves 0 for a single bit: 0x0010 & 0x000F is 0. A bit of 0
    // passes here too, but then the word checked after the loop falls short of 0x0FFE.
    EXPECT_EQ(bit & (bit - 1), 0) << wsc_button_id(wsc_button(i)) << " sets more than one bit";
    // Has to run before the bit is added to word, or it would find the button's own bit.
    EXPECT_EQ(word & bit, 0) << wsc_button_id(wsc_button(i)) << " shares a bit";
    word |= bit;
  }
  EXPECT_EQ(word, 0x0FFE) << "all eleven keys held";
  // The buttons after the handheld keys must add nothing to the key word.
  for (int i = kWscHandheldKeyCount; i < kWscButtonCount; ++i) {
    EXPECT_EQ(wsc_key_bit(wsc_button(i)), 0) << wsc_button_id(wsc_button(i));
  }
  EXPECT_EQ(wsc_key_bit(WscButton::start), 0x0002);
  EXPECT_EQ(wsc_key_bit(WscButton::a), 0x0004);
  EXPECT_EQ(wsc_key_bit(WscButton::b), 0x0008);
  EXPECT_EQ(wsc_key_bit(WscButton::x1), 0x0010);
  EXPECT_EQ(wsc_key_bit(WscButton::y4), 0x0800);
}

TEST(Buttons, NamesFollowTheTable) {
  struct Row {
    WscButton button;
    const char* id;
    const char* label;
    const char* help;
  };
  const Row rows[] = {
      {WscButton::x1, "x1", "X1", "X pad up"},
      {WscButton::x4, "x4", "X4", "X pad left"},
      {WscButton::y2, "y2", "Y2", "Y pad right"},
      {WscButton::a, "a", "A", "A button"},
      {WscButton::start, "start", "Start", "Start"},
      {WscButton::options, "options", "Options", "Options menu"},
      {WscButton::fast_forward, "fast_forward", "Fast Forward", "Speed up"},
      {WscButton::encounters, "encounters", "Encounters On/Off", "Encounters"},
      {WscButton::fidelity_down, "fidelity_down", "Mode Down", "Fidelity down"},
      {WscButton::fidelity_up, "fidelity_up", "Mode Up", "Fidelity up"},
      {WscButton::minimap, "minimap", "Toggle Minimap", "Minimap size"},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(wsc_button_id(row.button), row.id);
    EXPECT_STREQ(wsc_button_label(row.button), row.label);
    EXPECT_STREQ(wsc_button_help(row.button), row.help);
  }
  EXPECT_EQ(index_of(WscButton::minimap), 16);
}

TEST(Buttons, NumbersOutsideTheTableNameNoButton) {
  // Both neighbours of the table, a larger number and the lowest int. The last is written as a
  // difference because 2147483648 does not fit in an int, and the list needs one element type.
  for (const int index : {-1, kWscButtonCount, 255, -2147483647 - 1}) {
    const WscButton button = wsc_button(index);
    EXPECT_EQ(wsc_key_bit(button), 0) << "button number " << index;
    EXPECT_STREQ(wsc_button_id(button), "") << "button number " << index;
    EXPECT_STREQ(wsc_button_label(button), "?") << "button number " << index;
    EXPECT_STREQ(wsc_button_help(button), "") << "button number " << index;
  }
}

TEST(BindingIds, GamepadIdsRoundTripAndAreExact) {
  for (int b = 0; b < kPadButtonCount; ++b) {
    const std::string id = binding_id(Binding::button(b));
    // Stops here on an empty id, since an empty id reads back as none and not as a button.
    ASSERT_FALSE(id.empty()) << "button " << b;
    EXPECT_EQ(binding_from_id(id, true), Binding::button(b)) << id;
  }
  EXPECT_EQ(binding_id(Binding::button(0)), "south");
  EXPECT_EQ(binding_id(Binding::button(15)), "misc1");
  EXPECT_EQ(binding_id(Binding::button(25)), "misc6");
  EXPECT_EQ(binding_id(Binding::button(26)), "");
  for (int axis = 0; axis < kPadAxisCount; ++axis) {
    for (int dir : {-1, +1}) {
      const std::string id = binding_id(Binding::axis(axis, dir));
      // Axes 4 and 5 have just a positive half, so the other one has no name. Reading its empty id
      // back would give none, hence the skip.
      if (axis >= 4 && dir < 0) {
        EXPECT_EQ(id, "") << "triggers have no negative half";
        continue;
      }
      EXPECT_EQ(binding_from_id(id, true), Binding::axis(axis, dir)) << id;
    }
  }
  EXPECT_EQ(binding_id(Binding::axis(1, -1)), "lstick_up");
  EXPECT_EQ(binding_id(Binding::axis(2, +1)), "rstick_right");
  EXPECT_EQ(binding_id(Binding::axis(5, +1)), "rt");
  EXPECT_EQ(binding_from_id("South", true), std::nullopt) << "pad ids are compared exactly";
  EXPECT_EQ(binding_from_id("X", true), std::nullopt) << "key names are not pad inputs";
  EXPECT_EQ(binding_from_id("south", false), std::nullopt) << "pad ids are not key names";
  // An empty id is a valid way to say unbound, so it gives none; nullopt is kept for names that
  // are not known.
  EXPECT_EQ(binding_from_id("", true), Binding::none());
  EXPECT_EQ(binding_from_id("", false), Binding::none());
}

TEST(BindingIds, KeysUseSdlNamesOrScancodeNumbers) {
  EXPECT_EQ(binding_id(Binding::key(82)), "Up");
  EXPECT_EQ(binding_id(Binding::key(40)), "Return");
  EXPECT_EQ(binding_id(Binding::key(1)), "scancode_1") << "SDL has no name for scancode 1";
  EXPECT_EQ(binding_from_id("Escape", false), Binding::key(41));
  EXPECT_EQ(binding_from_id("escape", false), Binding::key(41)) << "SDL's lookup ignores case";
  EXPECT_EQ(binding_from_id("scancode_45", false), Binding::key(45));
  EXPECT_EQ(binding_from_id("scancode_511", false), Binding::key(511));
  EXPECT_EQ(binding_from_id("scancode_7x", false), Binding::key(7)) << "leading digits only";
  // Numbers outside 1 to 511 are refused, also one too long for an int, which must not wrap into
  // the range.
  EXPECT_EQ(binding_from_id("scancode_0", false), std::nullopt);
  EXPECT_EQ(binding_from_id("scancode_512", false), std::nullopt);
  EXPECT_EQ(binding_from_id("scancode_-4", false), std::nullopt);
  EXPECT_EQ(binding_from_id("scancode_99999999999999999999", false), std::nullopt);
  EXPECT_EQ(binding_from_id("Foo", false), std::nullopt);
  // Every scancode reads back from its own id, even the second key SDL calls "Return".
  EXPECT_EQ(binding_id(Binding::key(158)), "scancode_158");
  for (int code = 1; code < 512; ++code) {
    const std::string id = binding_id(Binding::key(code));
    EXPECT_EQ(binding_from_id(id, false), Binding::key(code)) << id;
  }
}

TEST(BindingIds, EqualityIgnoresCodesOfNone) {
  // The extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ((Binding{Binding::kNone, 5, 1}), Binding::none());
  EXPECT_NE(Binding::axis(1, -1), Binding::axis(1, +1));
  EXPECT_NE(Binding::button(1), Binding::key(1));
  // Gamepad buttons can work the menu except guide and the d-pad; axes and keys cannot.
  EXPECT_TRUE(menu_capable(Binding::button(kPadSouth)));
  EXPECT_TRUE(menu_capable(Binding::button(kPadBack)));
  EXPECT_FALSE(menu_capable(Binding::button(kPadGuide)));
  EXPECT_FALSE(menu_capable(Binding::button(kPadDpadUp)));
  EXPECT_FALSE(menu_capable(Binding::button(kPadDpadRight)));
  EXPECT_TRUE(menu_capable(Binding::button(15)));
  EXPECT_FALSE(menu_capable(Binding::axis(5, +1)));
  EXPECT_FALSE(menu_capable(Binding::key(4)));
}

}  // namespace
}  // namespace tamrok::ui
