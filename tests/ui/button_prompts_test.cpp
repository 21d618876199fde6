/*
 * Checks which icon or text prompts the player for a button, from a single binding up to the
 * prompts on screen. The first tests turn a pad type, a binding or a whole input map into a style,
 * an icon name or markup text. PromptTest then runs a real Input over fake devices: a simulated
 * press decides which device was used last, and icons requested afterwards follow it. The
 * installed icon hooks keep pointers to the fixture's input, map and setting, so changes to those
 * show at the next request and the hooks must be removed before the fixture dies.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/config.h"
#include "fake_devices.h"
#include "game/text/token_art.h"
#include "ui/button_prompts.h"
#include "ui/input_map.h"
#include "ui/input_state.h"

namespace tamrok::ui {
namespace {

using test::FakeDevices;

// Setting 0 follows the pad's maker, with Xbox for an unknown pad, and 1 to 3 force a style
// whatever is connected. A value out of range acts like 0: setting 7 with a PS5 pad gives
// PlayStation.
TEST(PadIcons, StyleFollowsTheSettingOrTheMaker) {
  struct Case {
    int setting;
    SDL_GamepadType type;
    int style;
  };
  const Case cases[] = {
      {0, SDL_GAMEPAD_TYPE_PS4, kPadIconsPlayStation},
      {0, SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, kPadIconsSwitch},
      {0, SDL_GAMEPAD_TYPE_XBOXONE, kPadIconsXbox},
      {0, SDL_GAMEPAD_TYPE_UNKNOWN, kPadIconsXbox},
      {3, SDL_GAMEPAD_TYPE_PS4, kPadIconsSwitch},
      {1, SDL_GAMEPAD_TYPE_PS5, kPadIconsXbox},
      {7, SDL_GAMEPAD_TYPE_PS5, kPadIconsPlayStation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_pad_icons(c.setting, c.type), c.style)
        << "setting " << c.setting << ", pad type " << c.type;
  }
}

// Arrow keys use cells of the sheet ("key Up"), and other keys a keycap built from their label
// ("key:X"). An empty name means there is no icon, because the label is too long, lacks a glyph or
// belongs to an undrawn button. Pad buttons go by position, so kPadSouth is "pad A" for Xbox but
// "pad B" for Switch. Style 9 is unknown and falls back to Xbox.
TEST(PadIcons, BindingIconNames) {
  struct Case {
    Binding binding;
    int style;
    const char* name;
  };
  const Case cases[] = {
      {Binding::none(), 1, ""},
      {Binding::key(SDL_SCANCODE_UP), 2, "key Up"},
      {Binding::key(SDL_SCANCODE_LEFT), 1, "key Left"},
      {Binding::key(SDL_SCANCODE_X), 1, "key:X"},
      {Binding::key(SDL_SCANCODE_ESCAPE), 1, "key:ESC"},
      {Binding::key(SDL_SCANCODE_RETURN), 1, "key:ENTER"},
      {Binding::key(SDL_SCANCODE_LSHIFT), 1, "key:LSHIFT"},
      {Binding::key(SDL_SCANCODE_KP_1), 1, "key:KP1"},
      {Binding::key(SDL_SCANCODE_KP_ENTER), 1, ""},  // "KPEnter" is seven letters
      {Binding::key(SDL_SCANCODE_SEMICOLON), 1, "key:;"},
      {Binding::key(SDL_SCANCODE_F12), 1, "key:F12"},
      {Binding::key(SDL_SCANCODE_KP_PLUS), 1, "key:KP+"},
      {Binding::key(SDL_SCANCODE_APOSTROPHE), 1, "key:'"},
      {Binding::key(SDL_SCANCODE_MUTE), 1, "key:Mute"},  // the keycap upper-cases it
      {Binding::key(SDL_SCANCODE_KP_LEFTPAREN), 1, ""},  // "KP(": no glyph for "("
      {Binding::button(kPadSouth), 1, "x:pad A"},
      {Binding::button(kPadSouth), 2, "p:PS cross"},
      {Binding::button(kPadSouth), 3, "n:pad B"},
      {Binding::button(kPadSouth), 9, "x:pad A"},
      {Binding::button(kPadNorth), 2, "p:PS triangle"},
      {Binding::button(kPadBack), 3, "n:Switch -"},
      {Binding::button(kPadStart), 1, "x:Start"},
      {Binding::button(kPadLeftStick), 2, "p:L3"},
      {Binding::button(kPadRightShoulder), 3, "n:Switch R"},
      {Binding::button(kPadDpadLeft), 2, "p:d-pad left"},
      {Binding::button(kPadGuide), 1, ""},
      {Binding::button(16), 1, ""},  // a paddle
      {Binding::axis(SDL_GAMEPAD_AXIS_LEFTX, -1), 1, "x:L stick left"},
      {Binding::axis(SDL_GAMEPAD_AXIS_RIGHTY, +1), 2, "p:R stick down"},
      {Binding::axis(SDL_GAMEPAD_AXIS_LEFTY, -1), 3, "n:L stick up"},
      {Binding::axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, +1), 2, "p:L2"},
      {Binding::axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, +1), 3, "n:ZR"},
      {Binding::axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, +1), 1, "x:RT"},
  };
  for (const Case& c : cases) {
    const std::string name = binding_icon_name(c.binding, c.style);
    EXPECT_EQ(name, c.name) << binding_id(c.binding) << " in style " << c.style;
    // Every name handed out draws.
    if (!name.empty()) EXPECT_TRUE(binding_icon(c.binding, c.style).has_pixels()) << name;
  }
}

// The comparison is of pointers: the result is the sheet's own icon, not a copy. Callers must
// expect null for buttons that are not on the handheld.
TEST(PadIcons, HandheldKeyCaps) {
  EXPECT_EQ(wsc_button_icon(WscButton::a), button_icon("WSC A"));
  EXPECT_EQ(wsc_button_icon(WscButton::x3), button_icon("WSC X3"));
  ASSERT_NE(wsc_button_icon(WscButton::start), nullptr);
  EXPECT_EQ(wsc_button_icon(WscButton::start)->width, 27);
  EXPECT_EQ(wsc_button_icon(WscButton::options), nullptr) << "host actions have no key cap";
  EXPECT_EQ(wsc_button_icon(WscButton::minimap), nullptr);
}

// The result is icon markup when the binding has an icon and the plain label otherwise. The bool
// picks the pad's bindings over the keyboard's.
TEST(PadIcons, BoundButtonText) {
  InputMap map = InputMap::defaults();
  EXPECT_EQ(bound_button_text(map, WscButton::a, false, 1, SDL_GAMEPAD_TYPE_UNKNOWN),
            "{icon:key:X}");
  EXPECT_EQ(bound_button_text(map, WscButton::fidelity_down, true, 2, SDL_GAMEPAD_TYPE_PS4),
            "{icon:p:L1}");
  map.keys[index_of(WscButton::a)] = {Binding::none(), Binding::key(SDL_SCANCODE_KP_ENTER)};
  EXPECT_EQ(bound_button_text(map, WscButton::a, false, 1, SDL_GAMEPAD_TYPE_UNKNOWN), "KPEnter")
      << "slot 1 stands in for an empty slot 0; a key without an icon shows its label";
  // With both slots empty the text is the label of an unbound input, not an empty string.
  map.keys[index_of(WscButton::a)] = {};
  EXPECT_EQ(bound_button_text(map, WscButton::a, false, 1, SDL_GAMEPAD_TYPE_UNKNOWN), "-");
  // The guide button has no icon in any style, so its label appears.
  map.pads[index_of(WscButton::b)] = {Binding::button(kPadGuide), Binding::none()};
  EXPECT_EQ(bound_button_text(map, WscButton::b, true, 1, SDL_GAMEPAD_TYPE_PS4), "Guide");
}

// Prompts over scripted devices: the player presses keys or pad buttons, and the token icons
// follow whichever was used last.
class PromptTest : public ::testing::Test {
 protected:
  static constexpr SDL_JoystickID kPad = 7;

  // The fake devices share their state with the fixture, which lets tests press buttons after
  // Input has taken ownership of the devices. The PS4 pad is placed there before Input is built.
  PromptTest() : shared_(std::make_shared<FakeDevices::Shared>()) {
    FakeDevices::Pad pad;
    pad.type = SDL_GAMEPAD_TYPE_PS4;
    shared_->pads[kPad] = pad;
    input_ = std::make_unique<Input>(0, std::make_unique<FakeDevices>(shared_));
    config_.add_bool("input.swap_ab", "Gamepad", "Swap A/B", "", false);
    // The order of the choices must match the style numbers, auto 0, Xbox 1, PlayStation 2 and
    // Switch 3, because tests store a style constant directly as the setting's value.
    pad_icons_ = &config_.add_enum("input.pad_icons", "Gamepad", "Icon Type", "",
                                   {"auto", "xbox", "ps", "switch"},
                                   {"Auto", "Xbox", "PlayStation", "Switch"}, 0);
    map_.swap_ab = config_.find("input.swap_ab");
    // Sets the hooks for both the ui token icons and the game's token art, handing over raw
    // pointers to members of this fixture.
    install_prompt_icons({input_.get(), &map_, pad_icons_});
  }
  // Runs before the members are destroyed, so neither hook is left pointing at a dead Input, map
  // or setting.
  ~PromptTest() override {
    set_button_token_icons({});
    game::set_token_art({});
  }

  // Updates the device state as well as sending the event, so both tell Input the same thing.
  // Nothing releases the key, so it stays down for the rest of the test.
  void key(SDL_Scancode code) {
    shared_->keys[code] = true;
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = code;
    e.key.down = true;
    input_->handle_event(e);
  }
  // As with key, state and event change together, and the event carries the pad's id to say which
  // pad was pressed.
  void pad_button(int b) {
    shared_->pads[kPad].buttons[b] = true;
    SDL_Event e{};
    e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    e.gbutton.which = kPad;
    e.gbutton.button = static_cast<Uint8>(b);
    e.gbutton.down = true;
    input_->handle_event(e);
  }
  // The name must be one of the two settings added in the constructor, as the result of find is
  // used directly.
  void set(const char* setting, int value) { config_.find(setting)->value = value; }

  std::shared_ptr<FakeDevices::Shared> shared_;
  std::unique_ptr<Input> input_;
  Config config_;
  CVar* pad_icons_ = nullptr;
  // Tests overwrite entries here to rebind buttons, and the installed hook sees the change through
  // its pointer.
  InputMap map_ = InputMap::defaults();
};

// Which key or button is pressed does not matter, only its device: Z and the west button are not
// what prompts A. Tokens 8, 11 and 12 are A, the X group and the Y group.
TEST_F(PromptTest, IconsFollowTheLastDevice) {
  key(SDL_SCANCODE_Z);
  EXPECT_EQ(button_token_icon(8).pixels, keycap_icon("X").pixels) << "A on the keyboard is X";
  EXPECT_EQ(button_token_icon(12).pixels, keycap_icon("WASD").pixels);
  EXPECT_EQ(button_token_icon(11).pixels, pad_group_icon(false, true).pixels);

  pad_button(kPadWest);
  const ButtonIcon a = button_token_icon(8);
  EXPECT_EQ(a.pixels, button_icon("PS cross")->pixels) << "a PS4 pad shows its cross for A";
  EXPECT_EQ(a.fill, 0x7B9FE0u);
  EXPECT_FALSE(a.ink.has_value()) << "the PlayStation style keeps the font's ink";
  // The same token through the game's hook: fill becomes the accent and ink the body, and a colour
  // left unset stays unset there too.
  const game::TokenIcon token = game::token_icon({8, "", 3});
  EXPECT_EQ(token.pixels, a.pixels) << "the game's screens draw the same icon";
  EXPECT_EQ(token.accent, 0x7B9FE0u) << "the fill colour is the accent";
  EXPECT_FALSE(token.body.has_value());
  EXPECT_EQ(button_token_icon(12).pixels, button_icon("R stick")->pixels);

  set("input.pad_icons", kPadIconsSwitch);
  // The setting is read at each request, so the icon changes without another press. On a Switch
  // pad the south button is labelled B.
  EXPECT_EQ(button_token_icon(8).pixels, button_icon("pad B")->pixels);
  EXPECT_EQ(button_token_icon(8).ink, 0x2C2C34u);
  EXPECT_EQ(game::token_icon({8, "", 3}).body, 0x2C2C34u) << "the ink colour is the body";

  key(SDL_SCANCODE_Z);
  EXPECT_EQ(button_token_icon(8).pixels, keycap_icon("X").pixels) << "back on the keyboard";
  // The game's host font asks through its own hook and gets the same icon.
  const game::TokenIcon shared = game::token_icon({8, "", 3});
  EXPECT_EQ(shared.pixels, keycap_icon("X").pixels);
  // The text goes through the game's hook as well and drops the style prefix.
  EXPECT_EQ(game::token_text({-1, "p:PS cross", 16}), "PS cross");
}

// The swap exchanges the pad bindings of A and B when prompts are looked up and leaves the
// keyboard alone.
TEST_F(PromptTest, SwappedFaceButtonsAndFallbacks) {
  set("input.swap_ab", 1);
  pad_button(kPadWest);
  EXPECT_EQ(button_token_icon(8).pixels, button_icon("PS circle")->pixels)
      << "with A and B swapped, A is prompted by B's pad button (east)";
  key(SDL_SCANCODE_Z);
  EXPECT_EQ(button_token_icon(8).pixels, keycap_icon("X").pixels) << "no swap on the keyboard";

  // Nothing with an icon on the last device: the other device's binding is shown.
  map_.keys[index_of(WscButton::b)] = {Binding::key(SDL_SCANCODE_KP_ENTER), Binding::none()};
  // The keyboard was used last, but Keypad Enter has no icon, so the pad is tried. With the swap
  // still on, B is prompted by A's pad button, the south one, which is the cross.
  EXPECT_EQ(button_token_icon(9).pixels, button_icon("PS cross")->pixels);
  // Because of the swap, clearing A's pad bindings is what takes away B's last icon.
  map_.pads[index_of(WscButton::a)] = {};
  EXPECT_FALSE(button_token_icon(9).has_pixels()) << "no binding anywhere has an icon";
  // Token 13 is past the last button and gives an empty icon.
  EXPECT_FALSE(button_token_icon(11 + 2).has_pixels());
}

TEST_F(PromptTest, TitleMenuHintNamesTheModeButtons) {
  EXPECT_EQ(title_hint_level(3, 0, 3, 2), 0) << "the free graphics level first";
  EXPECT_EQ(title_hint_level(2, 2, 3, 1), 1);
  // With no level to hint at the result is nullopt, which title_menu_hint also accepts as its
  // level below.
  EXPECT_EQ(title_hint_level(1, 1, 0, 0), std::nullopt);

  key(SDL_SCANCODE_Z);
  // The level passed in comes back in the hint, and the two mode texts are markup in the form
  // bound_button_text returns, chosen for the last device used.
  TitleMenuHint hint = title_menu_hint({input_.get(), &map_, pad_icons_}, 2);
  EXPECT_EQ(hint.level, 2);
  EXPECT_EQ(hint.mode_down, "{icon:key:G}");
  EXPECT_EQ(hint.mode_up, "{icon:key:H}");
  pad_button(kPadWest);
  // The same map gives the shoulder buttons once the pad was used last, in PlayStation style
  // because the setting is auto and the pad is a PS4 one.
  hint = title_menu_hint({input_.get(), &map_, pad_icons_}, std::nullopt);
  EXPECT_EQ(hint.mode_down, "{icon:p:L1}");
  EXPECT_EQ(hint.mode_up, "{icon:p:R1}");
  input_->gamepads.clear();  // every pad gone: the keyboard's keys, whatever was used last
  hint = title_menu_hint({input_.get(), &map_, pad_icons_}, std::nullopt);
  EXPECT_EQ(hint.mode_down, "{icon:key:G}");
}

}  // namespace
}  // namespace tamrok::ui
