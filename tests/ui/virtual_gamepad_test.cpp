/*
 * Drives the gamepad side of Input end to end through SDL. A test sets buttons and axes on the
 * virtual pad through joystick_, pump() turns them into SDL events for Input, and the test then
 * reads the key word, the menu actions and the connection state. Nothing set on the pad reaches
 * Input until pump() runs.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "support/virtual_pad.h"
#include "ui/input_state.h"

namespace tamrok::ui {
namespace {

// A gamepad made in software by SDL's virtual joystick driver: real SDL gamepad events and
// state with no hardware attached.
class VirtualGamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << "SDL_Init(SDL_INIT_GAMEPAD): " << SDL_GetError();
  }
  // Runs even when a test stops at a failed ASSERT, so a handle still open is closed here. Each
  // test's Input is a local and is already destroyed when SDL_Quit runs.
  void TearDown() override {
    if (joystick_ != nullptr) SDL_CloseJoystick(joystick_);
    SDL_Quit();
  }

  // Uses EXPECT because ASSERT needs a void function, so a failure here is recorded but does not
  // stop the calling test.
  SDL_JoystickID attach() {
    const SDL_JoystickID id = test::attach_virtual_gamepad("tamrok test pad");
    EXPECT_NE(id, 0u) << "SDL_AttachVirtualJoystick: " << SDL_GetError();
    // A handle of our own to drive the virtual pad's buttons and axes.
    joystick_ = SDL_OpenJoystick(id);
    EXPECT_NE(joystick_, nullptr) << "SDL_OpenJoystick: " << SDL_GetError();
    return id;
  }

  // Lets SDL deliver what changed, as the frame loop's event pump does.
  void pump(Input& input) {
    // Values set on a virtual joystick take effect only at this update, so it must come before the
    // poll loop.
    SDL_UpdateJoysticks();
    SDL_Event event;
    while (SDL_PollEvent(&event)) input.handle_event(event);
  }

  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualGamepadTest, ButtonsReachTheKeyWord) {
  Input input(0);
  const InputMap map = InputMap::defaults();
  EXPECT_EQ(input.gamepad_count(), 0);

  const SDL_JoystickID id = attach();
  ASSERT_NE(joystick_, nullptr);
  pump(input);
  ASSERT_TRUE(input.has_gamepad(id)) << "opened when SDL reported it added";
  EXPECT_TRUE(input.real_controller_connected());
  EXPECT_EQ(input.gamepad_name(), "tamrok test pad");

  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_SOUTH, true));
  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_START, true));
  pump(input);
  EXPECT_EQ(input.held(map), 0x0006) << "south is A, start is Start";
  EXPECT_TRUE(input.last_was_pad);
  EXPECT_EQ(input.last_pad, static_cast<std::int32_t>(id));

  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_SOUTH, false));
  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_START, false));
  // SDL's Y axes grow downward, so the minimum value is fully up.
  ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, SDL_GAMEPAD_AXIS_LEFTY, -32768));
  ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, SDL_GAMEPAD_AXIS_RIGHTX, 32767));
  pump(input);
  EXPECT_EQ(input.held(map), 0x0210) << "left stick up is X1, right stick right is Y2";
  EXPECT_EQ(input.take_menu_actions(1.0).up, true) << "the left stick moves the menu";

  // The virtual pad keeps its last values, so the sticks must be centred before the key word can
  // read 0.
  ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, SDL_GAMEPAD_AXIS_LEFTY, 0));
  ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, SDL_GAMEPAD_AXIS_RIGHTX, 0));
  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_BACK, true));
  pump(input);
  EXPECT_EQ(input.held(map), 0);
  EXPECT_TRUE(input.take_menu_actions(1.1).options) << "the back button opens Options";

  SDL_CloseJoystick(joystick_);
  // Keeps TearDown from closing the same handle twice.
  joystick_ = nullptr;
  ASSERT_TRUE(SDL_DetachVirtualJoystick(id));
  pump(input);
  EXPECT_FALSE(input.has_gamepad(id)) << "closed when SDL reported it removed";
  EXPECT_EQ(input.gamepad_count(), 0);
}

TEST_F(VirtualGamepadTest, PadsAttachedBeforehandAreOpenedAtOnce) {
  const SDL_JoystickID id = attach();
  // Built after the pad is attached and checked before any pump, so the constructor itself must
  // find the pad.
  Input input(0);
  EXPECT_TRUE(input.has_gamepad(id));
  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_DPAD_LEFT, true));
  pump(input);
  EXPECT_EQ(input.held(InputMap::defaults()), 0x0080) << "d-pad left is X4";
}

}  // namespace
}  // namespace tamrok::ui
