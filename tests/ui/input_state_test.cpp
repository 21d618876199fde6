/*
 * Drives Input through scripted devices and checks the key word, the menu actions and the capture
 * of new bindings. The fixture's event helpers change the state shared with FakeDevices and then
 * call handle_event, so make has to run before them. Pads attached before make are opened when the
 * Input is built; later ones need a device event. Results come from held, which reads the present
 * state, and from take_menu_actions and take_captured, which hand over what has gathered and clear
 * it. Time is a number of seconds given by the test, so nothing waits.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <functional>
#include <memory>
#include <string>

#include "core/config.h"
#include "fake_devices.h"
#include "ui/input_state.h"

namespace tamrok::ui {
namespace {

using test::FakeDevices;

constexpr SDL_JoystickID kPad = 7;
constexpr SDL_JoystickID kOtherPad = 9;
constexpr SDL_JoystickID kTouch = 40;

// Lists the set actions in a fixed order whatever order they came in, so one comparison also shows
// that no other action is set.
std::string flags(const MenuActions& a) {
  std::string s;
  auto add = [&s](bool on, const char* name) {
    if (!on) return;
    if (!s.empty()) s += ",";
    s += name;
  };
  add(a.up, "up");
  add(a.down, "down");
  add(a.left, "left");
  add(a.right, "right");
  add(a.confirm, "confirm");
  add(a.back, "back");
  add(a.prev_page, "prev_page");
  add(a.next_page, "next_page");
  add(a.clear, "clear");
  add(a.options, "options");
  return s;
}

// An input state over scripted devices. Each helper changes the device state first and then
// hands the input the event SDL would queue for it.
class InputTest : public ::testing::Test {
 protected:
  InputTest() : shared_(std::make_shared<FakeDevices::Shared>()) {}

  // touch is the id of the touch controls' pad, 0 for none. The reference stays valid until the
  // next make or a reset of input_.
  Input& make(std::uint32_t touch = 0) {
    input_ = std::make_unique<Input>(touch, std::make_unique<FakeDevices>(shared_));
    return *input_;
  }

  // Just puts the pad in the shared state; an Input that already exists hears of it through
  // device().
  void attach(SDL_JoystickID id, SDL_GamepadType type = SDL_GAMEPAD_TYPE_STANDARD,
              const char* name = "Pad") {
    FakeDevices::Pad pad;
    pad.type = type;
    pad.name = name;
    shared_->pads[id] = pad;
  }

  void key(SDL_Scancode code, bool down = true, bool repeat = false, SDL_Keymod mod = 0) {
    // The input may read the devices while it handles the event, so a state set later would look
    // like a key that is still up.
    shared_->keys[code] = down;
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.scancode = code;
    e.key.down = down;
    e.key.repeat = repeat;
    e.key.mod = mod;
    input_->handle_event(e);
  }

  void button(SDL_JoystickID id, int b, bool down = true) {
    // Attach the pad first: the lookup with [] would quietly add a new one for an unknown id.
    shared_->pads[id].buttons[b] = down;
    SDL_Event e{};
    e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
    e.gbutton.which = id;
    e.gbutton.button = static_cast<Uint8>(b);
    e.gbutton.down = down;
    input_->handle_event(e);
  }

  void tap(SDL_JoystickID id, int b) {
    button(id, b, true);
    button(id, b, false);
  }

  void axis(SDL_JoystickID id, int a, int value) {
    shared_->pads[id].axes[a] = value;
    SDL_Event e{};
    e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    e.gaxis.which = id;
    e.gaxis.axis = static_cast<Uint8>(a);
    e.gaxis.value = static_cast<Sint16>(value);
    input_->handle_event(e);
  }

  void device(Uint32 type, SDL_JoystickID id) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, and the two kinds of event carry the id in different members.
    if (type == SDL_EVENT_JOYSTICK_ADDED || type == SDL_EVENT_JOYSTICK_REMOVED) {
      e.jdevice.which = id;
    } else {
      e.gdevice.which = id;
    }
    input_->handle_event(e);
  }

  std::shared_ptr<FakeDevices::Shared> shared_;
  std::unique_ptr<Input> input_;
  // Passed to held and button_held by hand. Event handling uses it once a test sets input.map;
  // before that the defaults apply.
  InputMap map_ = InputMap::defaults();
};

TEST_F(InputTest, KeyWordFromKeysAndPads) {
  attach(kPad);
  Input& input = make();
  EXPECT_EQ(input.held(map_), 0);

  struct Case {
    const char* what;
    std::function<void(bool)> press;
    std::uint16_t word;
  };
  // Each press changes one input, and word is the whole expected key word. Two stick rows mark the
  // limit: -13107 counts as pushed up (X1, 0x0010), -13106 does not. Tab and the right trigger
  // work fast forward, which has no bit, so the word stays 0.
  const Case cases[] = {
      {"key X", [&](bool d) { key(SDL_SCANCODE_X, d); }, 0x0004},
      {"key Return", [&](bool d) { key(SDL_SCANCODE_RETURN, d); }, 0x0002},
      {"key A (Y4)", [&](bool d) { key(SDL_SCANCODE_A, d); }, 0x0800},
      {"pad south", [&](bool d) { button(kPad, kPadSouth, d); }, 0x0004},
      {"pad north (start slot 1)", [&](bool d) { button(kPad, kPadNorth, d); }, 0x0002},
      {"pad d-pad right", [&](bool d) { button(kPad, kPadDpadRight, d); }, 0x0020},
      {"left stick up", [&](bool d) { axis(kPad, 1, d ? -13107 : 0); }, 0x0010},
      {"left stick at the threshold", [&](bool d) { axis(kPad, 1, d ? -13106 : 0); }, 0},
      {"right stick right", [&](bool d) { axis(kPad, 2, d ? 20000 : 0); }, 0x0200},
      {"right stick left is y4 only", [&](bool d) { axis(kPad, 2, d ? -32768 : 0); }, 0x0800},
      {"key Tab (fast forward)", [&](bool d) { key(SDL_SCANCODE_TAB, d); }, 0},
      {"right trigger (fast forward)", [&](bool d) { axis(kPad, 5, d ? 32767 : 0); }, 0},
  };
  for (const Case& c : cases) {
    c.press(true);
    EXPECT_EQ(input.held(map_), c.word) << c.what << " held";
    c.press(false);
    EXPECT_EQ(input.held(map_), 0) << c.what << " released";
  }

  // Everything at once: the eleven handheld keys and nothing more.
  for (SDL_Scancode code :
       {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_W,
        SDL_SCANCODE_D, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_X, SDL_SCANCODE_Z,
        SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_TAB, SDL_SCANCODE_M}) {
    key(code);
  }
  // The list above also presses Escape, Tab and M, whose buttons lie outside the key word.
  EXPECT_EQ(input.held(map_), 0x0FFE);
  EXPECT_TRUE(input.button_held(map_, WscButton::fast_forward));
  EXPECT_TRUE(input.button_held(map_, WscButton::minimap));
  EXPECT_FALSE(input.button_held(map_, WscButton::encounters));
  axis(kPad, 5, 30000);
  button(kPad, kPadRightStick);
  // Tab goes up while the trigger stays pulled: one held binding is enough to hold the button.
  key(SDL_SCANCODE_TAB, false);
  EXPECT_TRUE(input.button_held(map_, WscButton::fast_forward)) << "right trigger";
  EXPECT_EQ(input.held(map_), 0x0FFE);
}

TEST_F(InputTest, SwapExchangesThePadsAAndBButNotTheKeyboard) {
  Config config;
  config.add_bool("input.swap_ab", "Gamepad", "Swap A/B", "", true);
  map_.load(config);
  attach(kPad);
  Input& input = make();
  // held gets its map as an argument, but handle_event does not; it finds the map here.
  input.map = &map_;

  button(kPad, kPadSouth);
  EXPECT_EQ(input.held(map_), 0x0008) << "south presses the handheld's B";
  button(kPad, kPadSouth, false);
  key(SDL_SCANCODE_X);
  EXPECT_EQ(input.held(map_), 0x0004) << "key X stays A";
  key(SDL_SCANCODE_X, false);
  // Key X has left a confirm behind even with the menu closed. Taking it now keeps it out of the
  // checks below.
  input.take_menu_actions(0.0);

  input.menu_open = true;
  tap(kPad, kPadSouth);
  EXPECT_EQ(flags(input.take_menu_actions(0.1)), "back");
  tap(kPad, kPadEast);
  EXPECT_EQ(flags(input.take_menu_actions(0.2)), "confirm");
  key(SDL_SCANCODE_X);
  EXPECT_EQ(flags(input.take_menu_actions(0.3)), "confirm");
}

TEST_F(InputTest, HeldDirectionRepeats) {
  attach(kPad);
  Input& input = make();
  button(kPad, kPadDpadDown);
  // The first poll fires and starts the clock: the repeats are due at 10.35, 10.43 and 10.51.
  EXPECT_EQ(flags(input.take_menu_actions(10.0)), "down");
  EXPECT_EQ(flags(input.take_menu_actions(10.2)), "");
  EXPECT_EQ(flags(input.take_menu_actions(10.349)), "");
  EXPECT_EQ(flags(input.take_menu_actions(10.35)), "down") << "first repeat after 0.35 s";
  EXPECT_EQ(flags(input.take_menu_actions(10.40)), "");
  EXPECT_EQ(flags(input.take_menu_actions(10.43)), "down") << "then every 0.08 s";
  EXPECT_EQ(flags(input.take_menu_actions(10.51)), "down");
  button(kPad, kPadDpadDown, false);
  EXPECT_EQ(flags(input.take_menu_actions(10.52)), "");
  EXPECT_EQ(input.repeat_dir, Input::kNoDirection);
  button(kPad, kPadDpadUp);
  EXPECT_EQ(flags(input.take_menu_actions(10.53)), "up") << "a new direction fires at once";
  button(kPad, kPadDpadUp, false);

  // The left stick, mostly sideways, reads as left; a steeper push reads as up.
  axis(kPad, 0, -20000);
  axis(kPad, 1, -15000);
  EXPECT_EQ(flags(input.take_menu_actions(11.0)), "left");
  // The change of direction fires after 0.01 s, without waiting for the repeat.
  axis(kPad, 1, -20000);
  EXPECT_EQ(flags(input.take_menu_actions(11.01)), "up") << "equal magnitudes count as vertical";
}

TEST_F(InputTest, SuppressionHoldsUntilRelease) {
  attach(kPad);
  Input& input = make();
  axis(kPad, 1, -30000);  // left stick up: X1
  button(kPad, kPadSouth);
  EXPECT_EQ(input.held(map_), 0x0014);
  input.take_menu_actions(0.0);

  input.suppress_gamepad_until_release();
  EXPECT_TRUE(input.hold_off);
  // The stick is pushed to the negative side, yet the positive half is held back too.
  EXPECT_TRUE(input.pad_suppressed(kPad, Binding::axis(1, +1))) << "the whole axis";
  EXPECT_EQ(input.held(map_), 0) << "held inputs are ignored";
  // The polls are a second apart, longer than the 0.35 s and 0.08 s repeat times, so a repeat
  // would show.
  EXPECT_EQ(flags(input.take_menu_actions(1.0)), "") << "the held stick does not move the menu";
  EXPECT_EQ(flags(input.take_menu_actions(2.0)), "");

  axis(kPad, 1, -13107);
  EXPECT_EQ(input.held(map_), 0) << "still beyond the threshold";
  // Coming down from 13107, this is the first value that counts as released, which ends the
  // suppression of the axis.
  axis(kPad, 1, -13106);
  EXPECT_FALSE(input.pad_suppressed(kPad, Binding::axis(1, -1)));
  axis(kPad, 1, -30000);
  // A is missing from the word because south has been down since the suppression began; the axis
  // and the button are released separately.
  EXPECT_EQ(input.held(map_), 0x0010) << "pushed again after the release";

  button(kPad, kPadSouth, false);
  button(kPad, kPadSouth);
  EXPECT_EQ(input.held(map_), 0x0014);
}

TEST_F(InputTest, HoldOffEndsWhenTheDirectionsAreReleased) {
  attach(kPad);
  Input& input = make();
  button(kPad, kPadDpadDown);
  input.suppress_gamepad_until_release();
  EXPECT_EQ(flags(input.take_menu_actions(0.0)), "");
  EXPECT_EQ(flags(input.take_menu_actions(1.0)), "") << "no repeat either";
  button(kPad, kPadDpadDown, false);
  // This poll sees no direction held and ends the hold-off; the press after it fires at once.
  EXPECT_EQ(flags(input.take_menu_actions(1.1)), "");
  EXPECT_FALSE(input.hold_off);
  button(kPad, kPadDpadDown);
  EXPECT_EQ(flags(input.take_menu_actions(1.2)), "down");
}

TEST_F(InputTest, SuppressedPressEventIsIgnored) {
  attach(kPad);
  Input& input = make();
  input.menu_open = true;
  shared_->pads[kPad].buttons[kPadSouth] = true;  // pressed, its event not yet handled
  input.suppress_gamepad_until_release();
  // Cleared by hand so that a change made by the ignored event would show.
  input.last_was_pad = false;
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
  e.gbutton.which = kPad;
  e.gbutton.button = kPadSouth;
  e.gbutton.down = true;
  input.handle_event(e);
  EXPECT_EQ(flags(input.take_menu_actions(0.0)), "");
  EXPECT_FALSE(input.last_was_pad);
}

// Capture waits for one input and stores it for take_captured; start_capture(false) takes a key,
// true a gamepad input.
TEST_F(InputTest, KeyCaptureTakesOneKey) {
  attach(kPad);
  Input& input = make();
  input.map = &map_;
  input.start_capture(false);
  EXPECT_EQ(input.capture, Input::kKeyCapture);
  tap(kPad, kPadSouth);
  key(SDL_SCANCODE_K, true, /*repeat=*/true);
  EXPECT_EQ(input.capture, Input::kKeyCapture) << "pad buttons and key repeats are ignored";
  EXPECT_EQ(flags(input.take_menu_actions(0.0)), "") << "no menu actions while capturing";

  // The first press that is not a repeat ends the capture. hold_off is set at the same moment, so
  // a direction held just then does not move the menu.
  key(SDL_SCANCODE_K);
  EXPECT_EQ(input.capture, Input::kNoCapture);
  EXPECT_TRUE(input.hold_off);
  bool cancelled = true;
  EXPECT_EQ(input.take_captured(&cancelled), Binding::key(SDL_SCANCODE_K));
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(input.take_captured(&cancelled), std::nullopt) << "taken once";

  // The options key cancels instead of being captured; so does the system back key.
  for (SDL_Scancode cancel : {SDL_SCANCODE_F1, SDL_SCANCODE_AC_BACK}) {
    input.start_capture(false);
    key(cancel);
    EXPECT_EQ(input.capture, Input::kNoCapture) << cancel;
    // nullopt alone can also mean that there is nothing to take; the flag tells a cancel apart.
    EXPECT_EQ(input.take_captured(&cancelled), std::nullopt) << cancel;
    EXPECT_TRUE(cancelled) << cancel;
    EXPECT_FALSE(input.capture_cancelled) << "taken with the result";
    key(cancel, false);
  }
}

TEST_F(InputTest, PadCaptureTakesButtonsAndPushedAxes) {
  attach(kPad);
  attach(kTouch);
  Input& input = make(kTouch);

  input.start_capture(true);
  key(SDL_SCANCODE_K);
  tap(kTouch, kPadWest);
  tap(kPad, kPadGuide);
  EXPECT_EQ(input.capture, Input::kPadCapture) << "keys, touch buttons and guide are ignored";
  button(kPad, kPadWest);
  EXPECT_EQ(input.take_captured(), Binding::button(kPadWest));
  button(kPad, kPadWest, false);

  // A trigger half pulled when the capture starts must rest before it counts.
  axis(kPad, 5, 9831);
  // At 9831 the trigger is above the rest limit and is marked not ready, while axis 4 at 0 is
  // ready at once. Even a full pull is ignored until the axis has been seen at rest, which it has
  // by 9829. After that a pull counts at 19661 but not yet at 19660.
  input.start_capture(true);
  EXPECT_FALSE(input.axis_ready[5]);
  EXPECT_TRUE(input.axis_ready[4]);
  axis(kPad, 5, 32767);
  EXPECT_EQ(input.capture, Input::kPadCapture) << "not ready yet";
  axis(kPad, 5, 9830);
  axis(kPad, 5, 9829);
  EXPECT_TRUE(input.axis_ready[5]);
  axis(kPad, 5, 19660);
  EXPECT_EQ(input.capture, Input::kPadCapture) << "not pushed far enough";
  axis(kPad, 5, 19661);
  EXPECT_EQ(input.take_captured(), Binding::axis(5, +1));
  axis(kPad, 5, 0);

  input.start_capture(true);
  axis(kPad, 0, -19661);
  EXPECT_EQ(input.take_captured(), Binding::axis(0, -1));

  // Still holding the stick when the capture ended: X4 waits for its release.
  EXPECT_EQ(input.held(map_), 0);
  // -5000 lies inside the threshold and ends the suppression; the next push gives X4, 0x0080.
  axis(kPad, 0, -5000);
  axis(kPad, 0, -19661);
  EXPECT_EQ(input.held(map_), 0x0080);
  axis(kPad, 0, 0);

  // The options button cancels, even from the touch controls' menu tap.
  input.start_capture(true);
  tap(kPad, kPadBack);
  bool cancelled = false;
  EXPECT_EQ(input.take_captured(&cancelled), std::nullopt);
  EXPECT_TRUE(cancelled);
  input.start_capture(true);
  // Comes without a device event, so it has to end the capture by itself.
  input.press_options();
  EXPECT_EQ(input.capture, Input::kNoCapture);
  EXPECT_TRUE(input.capture_cancelled);

  // Sets a result directly, while the cancel of the capture before is still untaken; the new
  // result replaces the cancel.
  input.end_capture(Binding::button(kPadNorth), false);
  EXPECT_EQ(input.take_captured(&cancelled), Binding::button(kPadNorth));
  EXPECT_FALSE(cancelled);
}

TEST_F(InputTest, HeldStickAtCaptureEndIsSuppressed) {
  attach(kPad);
  Input& input = make();
  axis(kPad, 1, -30000);  // holding X1 on the stick
  // The stick is already pushed when the capture starts, so it is not ready and does not get
  // captured in place of west.
  input.start_capture(true);
  button(kPad, kPadWest);
  ASSERT_EQ(input.take_captured(), Binding::button(kPadWest));
  EXPECT_EQ(input.held(map_) & 0x0010, 0) << "X1 waits for the stick to come back";
  axis(kPad, 1, -12000);
  axis(kPad, 1, -30000);
  EXPECT_EQ(input.held(map_) & 0x0010, 0x0010);
}

TEST_F(InputTest, MenuKeys) {
  Input& input = make();
  struct Case {
    SDL_Scancode code;
    bool repeat;
    SDL_Keymod mod;
    const char* actions;
  };
  // Page and direction keys act on key repeats; confirm, back, clear and options do not, so
  // holding one acts once. Shift turns Tab around, and Enter with Alt does nothing. No map is set,
  // so Escape and F1 are the default options keys.
  const Case cases[] = {
      {SDL_SCANCODE_E, false, 0, "next_page"},
      {SDL_SCANCODE_PAGEDOWN, true, 0, "next_page"},
      {SDL_SCANCODE_Q, false, 0, "prev_page"},
      {SDL_SCANCODE_PAGEUP, false, 0, "prev_page"},
      {SDL_SCANCODE_TAB, false, 0, "next_page"},
      {SDL_SCANCODE_TAB, false, SDL_KMOD_LSHIFT, "prev_page"},
      {SDL_SCANCODE_X, false, 0, "confirm"},
      {SDL_SCANCODE_X, true, 0, ""},
      {SDL_SCANCODE_SPACE, false, 0, "confirm"},
      {SDL_SCANCODE_RETURN, false, 0, "confirm"},
      {SDL_SCANCODE_RETURN, false, SDL_KMOD_RALT, ""},
      {SDL_SCANCODE_KP_ENTER, false, SDL_KMOD_LALT, ""},
      {SDL_SCANCODE_KP_ENTER, false, 0, "confirm"},
      {SDL_SCANCODE_Z, false, 0, "back"},
      {SDL_SCANCODE_BACKSPACE, true, 0, ""},
      {SDL_SCANCODE_DELETE, false, 0, "clear"},
      {SDL_SCANCODE_DELETE, true, 0, ""},
      {SDL_SCANCODE_UP, true, 0, "up"},
      {SDL_SCANCODE_LEFT, false, 0, "left"},
      {SDL_SCANCODE_ESCAPE, false, 0, "options"},
      {SDL_SCANCODE_F1, true, 0, ""},
      {SDL_SCANCODE_K, false, 0, ""},
  };
  for (const bool open : {false, true}) {
    input.menu_open = open;
    for (const Case& c : cases) {
      key(c.code, true, c.repeat, c.mod);
      EXPECT_EQ(flags(input.take_menu_actions(0.0)), c.actions)
          << "scancode " << c.code << (c.repeat ? " repeat" : "") << " mod " << c.mod
          << (open ? " menu open" : " menu closed");
      key(c.code, false);
    }
  }
  EXPECT_FALSE(input.last_was_pad);
}

TEST_F(InputTest, OptionsKeyThatIsAlsoAMenuKey) {
  Input& input = make();
  // a gets Escape in exchange, yet X still confirms below: X works as a menu key without being
  // bound to a.
  map_.assign(WscButton::options, 0, Binding::key(SDL_SCANCODE_X));
  input.map = &map_;

  key(SDL_SCANCODE_X);
  EXPECT_EQ(flags(input.take_menu_actions(0.0)), "options") << "menu closed: opens it";
  input.menu_open = true;
  key(SDL_SCANCODE_X);
  EXPECT_EQ(flags(input.take_menu_actions(0.1)), "confirm") << "menu open: works the menu";
  // Both presses fall between two polls: the first confirms, the second counts as options.
  key(SDL_SCANCODE_X);
  key(SDL_SCANCODE_X);
  EXPECT_EQ(flags(input.take_menu_actions(0.2)), "confirm,options") << "twice in one frame";
  key(SDL_SCANCODE_F1);
  EXPECT_EQ(flags(input.take_menu_actions(0.3)), "options") << "not a menu key";
}

TEST_F(InputTest, PadMenuButtons) {
  attach(kPad);
  Input& input = make();
  struct Case {
    int button;
    const char* closed;
    const char* open;
  };
  // North clears and the shoulders change pages with the menu open or closed, while confirm and
  // back need it open. start is a handheld key and does nothing here.
  const Case cases[] = {
      {kPadSouth, "", "confirm"},
      {kPadEast, "", "back"},
      {kPadBack, "options", "options"},
      {kPadNorth, "clear", "clear"},
      {kPadLeftShoulder, "prev_page", "prev_page"},
      {kPadRightShoulder, "next_page", "next_page"},
      {kPadStart, "", ""},
      {kPadGuide, "", ""},
  };
  for (const Case& c : cases) {
    for (const bool open : {false, true}) {
      input.menu_open = open;
      tap(kPad, c.button);
      EXPECT_EQ(flags(input.take_menu_actions(0.0)), open ? c.open : c.closed)
          << "button " << c.button << (open ? " menu open" : " menu closed");
    }
  }
  EXPECT_TRUE(input.last_was_pad);
  EXPECT_EQ(input.last_pad, static_cast<std::int32_t>(kPad));

  // With a's buttons on the d-pad, confirm falls back to south; is_bound sees the recovery.
  map_.pads[index_of(WscButton::a)] = {Binding::button(kPadDpadUp), Binding::none()};
  // Up to here the defaults were in use; from now on the recovery counts. is_bound goes by the
  // menu roles, so d-pad up, though bound to a, gives false.
  input.map = &map_;
  input.menu_open = true;
  EXPECT_TRUE(input.is_bound(WscButton::a, Binding::button(kPadSouth)));
  EXPECT_FALSE(input.is_bound(WscButton::a, Binding::button(kPadDpadUp)));
  tap(kPad, kPadSouth);
  EXPECT_EQ(flags(input.take_menu_actions(1.0)), "confirm");
  EXPECT_TRUE(input.is_options(Binding::key(SDL_SCANCODE_ESCAPE)));
  EXPECT_FALSE(input.is_options(Binding::key(SDL_SCANCODE_X)));
}

TEST_F(InputTest, GamepadsComeAndGo) {
  attach(kPad, SDL_GAMEPAD_TYPE_PS5, "DualSense");
  attach(kTouch, SDL_GAMEPAD_TYPE_STANDARD, "Touch");
  Input& input = make(kTouch);
  // The touch pad is opened and counted like the others, but prompt_pad, last_pad and
  // real_controller_connected leave it out.
  EXPECT_EQ(input.gamepad_count(), 2);
  EXPECT_TRUE(input.real_controller_connected());
  EXPECT_EQ(input.prompt_pad(), kPad);
  EXPECT_EQ(input.gamepad_type(), SDL_GAMEPAD_TYPE_PS5);
  EXPECT_EQ(input.gamepad_name(), "DualSense");

  attach(kOtherPad, SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, "");
  // A new pad is announced as a joystick and as a gamepad; three events for one pad must raise the
  // count by one.
  device(SDL_EVENT_JOYSTICK_ADDED, kOtherPad);
  device(SDL_EVENT_GAMEPAD_ADDED, kOtherPad);
  device(SDL_EVENT_GAMEPAD_ADDED, kOtherPad);
  EXPECT_EQ(input.gamepad_count(), 3) << "opened once";
  EXPECT_TRUE(input.has_gamepad(kOtherPad));
  EXPECT_EQ(input.prompt_pad(), kPad) << "first in opening order until another is used";

  button(kOtherPad, kPadWest);
  EXPECT_EQ(input.last_pad, static_cast<std::int32_t>(kOtherPad));
  EXPECT_EQ(input.gamepad_type(), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO);
  EXPECT_EQ(input.gamepad_name(), "Gamepad") << "a pad without a name";
  axis(kTouch, 0, 30000);
  tap(kTouch, kPadSouth);
  EXPECT_EQ(input.last_pad, static_cast<std::int32_t>(kOtherPad)) << "touch pad never counts";
  EXPECT_TRUE(input.last_was_pad);
  axis(kTouch, 0, 0);
  key(SDL_SCANCODE_K);
  EXPECT_FALSE(input.last_was_pad);
  axis(kPad, 3, 13106);
  EXPECT_FALSE(input.last_was_pad) << "a small stick motion is not activity";

  input.suppress_gamepad_until_release();
  // West has been down since it was pressed above, so it is among the suppressed inputs.
  ASSERT_TRUE(input.pad_suppressed(kOtherPad, Binding::button(kPadWest)));
  // Gone from the devices before the event arrives, so the input gets no more answers from this
  // pad while it drops it.
  shared_->pads.erase(kOtherPad);
  device(SDL_EVENT_GAMEPAD_REMOVED, kOtherPad);
  EXPECT_FALSE(input.has_gamepad(kOtherPad));
  EXPECT_EQ(shared_->open.count(kOtherPad), 0u) << "closed";
  // The entries of a removed pad go with it. kPad adds none: its axis 3 at 13106 counts as
  // released.
  EXPECT_TRUE(input.suppressed.empty());
  EXPECT_EQ(input.prompt_pad(), kPad) << "last pad gone: the first one";

  // A pad that will not open is left out.
  attach(kOtherPad);
  shared_->pads[kOtherPad].openable = false;
  device(SDL_EVENT_GAMEPAD_ADDED, kOtherPad);
  EXPECT_FALSE(input.has_gamepad(kOtherPad));

  // No event is sent: the input asks the device whether it is connected and does not rely on its
  // own list.
  shared_->pads[kPad].connected = false;
  EXPECT_FALSE(input.real_controller_connected()) << "only the touch pad is left";
  EXPECT_EQ(input.prompt_pad(), 0u);
  EXPECT_EQ(input.gamepad_type(), SDL_GAMEPAD_TYPE_UNKNOWN);
  EXPECT_EQ(input.gamepad_name(), "");

  // shared_ outlives the input, so the test can still see which pads were closed.
  input_.reset();
  EXPECT_TRUE(shared_->open.empty()) << "the destructor closes every pad";
}

TEST_F(InputTest, NoGamepads) {
  Input& input = make();
  EXPECT_EQ(input.gamepad_count(), 0);
  EXPECT_FALSE(input.real_controller_connected());
  EXPECT_FALSE(input.pad_pressed(Binding::button(kPadSouth)));
  EXPECT_FALSE(input.pad_pressed(Binding::key(SDL_SCANCODE_X)));
  EXPECT_EQ(input.gamepad_type(), SDL_GAMEPAD_TYPE_UNKNOWN);
  EXPECT_EQ(input.gamepad_name(), "");
  input.suppress_gamepad_until_release();
  EXPECT_EQ(flags(input.take_menu_actions(0.0)), "");
  EXPECT_FALSE(input.hold_off) << "nothing held: released at the first poll";
  input.press_options();
  key(SDL_SCANCODE_AC_BACK, true, true);
  EXPECT_EQ(flags(input.take_menu_actions(0.1)), "options") << "the back key's repeat adds nothing";
}

}  // namespace
}  // namespace tamrok::ui
