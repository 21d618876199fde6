#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>

#include "core/config.h"
#include "ui/input_map.h"
#include "ui/input_state.h"
#include "ui/touch_controls.h"

namespace tamrok::ui {
namespace {

// The touch controls over a real window (Xvfb in CI) and SDL's virtual joystick driver: finger
// events are pushed into SDL's queue for the window, drained as the frame loop drains them
// (input state first, then the touch controls), and the virtual pad they drive must reach the
// handheld key word through the ordinary gamepad bindings.
class TouchControlsTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 540;  // half of the 2560×1080 design layout
  static constexpr SDL_MouseID kTestMouse = 77;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    // Other tests open windows on the same display at the same time and may take the focus;
    // SDL drops joystick input while none of this process's windows has it, and the virtual
    // pad is a joystick.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Left initialised for the rest of the process: shutting video down unloads X11 and Mesa,
    // whose own allocations LeakSanitizer could then no longer attribute.
    static const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD);
    ASSERT_TRUE(initialised) << SDL_GetError();
    window_ = SDL_CreateWindow("touch test", kWidth, kHeight, 0);
    ASSERT_NE(window_, nullptr) << "SDL_CreateWindow: " << SDL_GetError();
    ASSERT_TRUE(touch_.init()) << "TouchControls::init: " << SDL_GetError();
    input_ = std::make_unique<Input>(touch_.joystick_id());
    drain();
    touch_.show(true, false);
    // The window is the output here, with a 224:144 picture filling its height.
    touch_.layout(window_, nullptr, kWidth, kHeight, 840);
  }
  void TearDown() override {
    input_.reset();
    touch_.shutdown();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    drain();
  }

  void drain() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // The display's own pointer may report motion at any time (the window appearing under
      // it); only the test's mice may move the mouse finger.
      const bool mouse_event = event.type == SDL_EVENT_MOUSE_MOTION ||
                               event.type == SDL_EVENT_MOUSE_BUTTON_DOWN ||
                               event.type == SDL_EVENT_MOUSE_BUTTON_UP;
      if (mouse_event && event.motion.which != kTestMouse &&
          event.motion.which != SDL_TOUCH_MOUSEID) {
        continue;
      }
      if (input_ != nullptr) input_->handle_event(event);
      consumed_ += touch_.event(event, window_, mouse_as_finger_) ? 1 : 0;
    }
  }

  // Output pixels, as the design layout halved.
  void finger(SDL_EventType type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.windowID = SDL_GetWindowID(window_);
    event.tfinger.touchID = 1;
    event.tfinger.fingerID = id;
    event.tfinger.x = x / kWidth;
    event.tfinger.y = y / kHeight;
    ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    drain();
  }
  void mouse(SDL_EventType type, SDL_MouseID which, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_EVENT_MOUSE_MOTION) {
      event.motion.windowID = SDL_GetWindowID(window_);
      event.motion.which = which;
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = SDL_GetWindowID(window_);
      event.button.which = which;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
      event.button.x = x;
      event.button.y = y;
    }
    ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    drain();
  }

  std::uint16_t keys() const { return input_->held(InputMap::defaults()); }

  SDL_Window* window_ = nullptr;
  TouchControls touch_;
  std::unique_ptr<Input> input_;
  bool mouse_as_finger_ = false;
  int consumed_ = 0;
};

// Key word bits: Start 0x0002, A 0x0004, B 0x0008, X1-X4 0x0010-0x0080, Y1-Y4 0x0100-0x0800.
TEST_F(TouchControlsTest, FingersPlayTheGameThroughTheVirtualPad) {
  EXPECT_TRUE(input_->has_gamepad(touch_.joystick_id())) << "the virtual pad is a gamepad";
  EXPECT_FALSE(input_->real_controller_connected()) << "the touch pad is not a real controller";

  finger(SDL_EVENT_FINGER_DOWN, 1, 1216, 350);  // A
  EXPECT_EQ(consumed_, 1);
  EXPECT_EQ(keys(), 0x0004) << "A on the touch controls is the handheld's A";
  finger(SDL_EVENT_FINGER_DOWN, 2, 1190, 65);  // Start
  EXPECT_EQ(keys(), 0x0006);
  finger(SDL_EVENT_FINGER_MOTION, 1, 1216 + 60, 350);  // slid off A
  EXPECT_EQ(keys(), 0x0002) << "sliding off A releases it";
  finger(SDL_EVENT_FINGER_UP, 1, 1276, 350);
  finger(SDL_EVENT_FINGER_UP, 2, 1190, 65);
  EXPECT_EQ(keys(), 0);

  finger(SDL_EVENT_FINGER_DOWN, 3, 110, 400);  // X pad centre: dead zone
  EXPECT_EQ(keys(), 0);
  finger(SDL_EVENT_FINGER_MOTION, 3, 600, 390);  // far right, over the picture
  EXPECT_EQ(keys(), 0x0020) << "the X pad keeps steering: right is X2";
  finger(SDL_EVENT_FINGER_MOTION, 3, 110, 300);
  EXPECT_EQ(keys(), 0x0010) << "up is X1";
  finger(SDL_EVENT_FINGER_CANCELED, 3, 110, 300);
  EXPECT_EQ(keys(), 0) << "a cancelled finger lets go";

  finger(SDL_EVENT_FINGER_DOWN, 4, 110 - 50, 207);  // Y pad, left
  EXPECT_EQ(keys(), 0x0800) << "left on the Y pad is Y4";
  finger(SDL_EVENT_FINGER_DOWN, 5, 110 + 50, 207);  // and right at once
  EXPECT_EQ(keys(), 0) << "left and right cancel on the right stick";
  finger(SDL_EVENT_FINGER_UP, 4, 60, 207);
  EXPECT_EQ(keys(), 0x0200) << "right alone is Y2";
  finger(SDL_EVENT_FINGER_UP, 5, 160, 207);

  const int before = consumed_;
  finger(SDL_EVENT_FINGER_DOWN, 6, 640, 270);  // on the picture, no control
  EXPECT_EQ(consumed_, before) << "a touch on no control goes on to the rest of the program";
  EXPECT_EQ(keys(), 0);
}

TEST_F(TouchControlsTest, TapsAreReadOnceAndHidingReleasesEverything) {
  finger(SDL_EVENT_FINGER_DOWN, 1, 55, 65);     // options
  finger(SDL_EVENT_FINGER_DOWN, 2, 135, 65);    // mode
  finger(SDL_EVENT_FINGER_DOWN, 3, 1130, 435);  // B
  EXPECT_EQ(keys(), 0x0008);
  EXPECT_TRUE(touch_.take_options_tap());
  EXPECT_FALSE(touch_.take_options_tap()) << "a tap is read once";
  EXPECT_TRUE(touch_.take_mode_tap());

  // The frame loop forwards an options tap as an options press: while the options menu waits
  // for a button to bind, that cancels the wait instead of closing the menu.
  input_->start_capture(true);
  finger(SDL_EVENT_FINGER_UP, 1, 55, 65);
  finger(SDL_EVENT_FINGER_DOWN, 1, 55, 65);
  ASSERT_TRUE(touch_.take_options_tap());
  input_->press_options();
  EXPECT_EQ(input_->capture, Input::kNoCapture);
  bool cancelled = false;
  EXPECT_FALSE(input_->take_captured(&cancelled).has_value());
  EXPECT_TRUE(cancelled) << "the capture was cancelled";
  EXPECT_FALSE(input_->take_menu_actions(1.0).options) << "and the menu stays open";

  touch_.show(false, false);  // the window lost the focus
  drain();
  EXPECT_EQ(keys(), 0) << "hidden controls hold nothing";
  EXPECT_TRUE(touch_.state().fingers.empty());
  const int before = consumed_;
  finger(SDL_EVENT_FINGER_DOWN, 4, 1130, 435);
  EXPECT_EQ(consumed_, before) << "hidden controls take no events";
  EXPECT_EQ(keys(), 0);
}

TEST_F(TouchControlsTest, MenuStyleDropsFingersAndIgnoresStart) {
  finger(SDL_EVENT_FINGER_DOWN, 1, 1216, 350);  // A
  EXPECT_EQ(keys(), 0x0004);
  touch_.show(true, true);  // the options menu opened
  drain();
  EXPECT_EQ(keys(), 0) << "a finger down when the style changes is dropped";
  finger(SDL_EVENT_FINGER_DOWN, 2, 1190, 65);  // Start
  finger(SDL_EVENT_FINGER_DOWN, 3, 110, 207);  // Y pad
  EXPECT_TRUE(touch_.state().fingers.empty()) << "Start and the Y pad rest in the menu";
  finger(SDL_EVENT_FINGER_DOWN, 4, 1130, 435);  // B
  EXPECT_EQ(keys(), 0x0008);
}

TEST_F(TouchControlsTest, MouseStandsInForAFingerOnlyWhenAskedTo) {
  // SDL's mouse copy of a touch: swallowed over a control, and nothing more.
  mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_TOUCH_MOUSEID, 1216, 350);
  EXPECT_EQ(consumed_, 1);
  EXPECT_EQ(keys(), 0);

  mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, kTestMouse, 1216, 350);
  EXPECT_EQ(consumed_, 1) << "a real mouse is left to the rest of the program";
  EXPECT_EQ(keys(), 0);
  mouse(SDL_EVENT_MOUSE_BUTTON_UP, kTestMouse, 1216, 350);

  mouse_as_finger_ = true;
  mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, kTestMouse, 1216, 350);
  EXPECT_EQ(keys(), 0x0004) << "with --touch-controls the mouse presses A";
  mouse(SDL_EVENT_MOUSE_MOTION, kTestMouse, 700, 350);
  EXPECT_EQ(keys(), 0) << "dragged off A";
  EXPECT_EQ(consumed_, 3) << "the motion of the pressing mouse belongs to the controls";
  mouse(SDL_EVENT_MOUSE_BUTTON_UP, kTestMouse, 700, 350);
  EXPECT_TRUE(touch_.state().fingers.empty());
}

TEST_F(TouchControlsTest, MinimisedWindowKeepsTheLastLayout) {
  const TouchArea a = touch_.state().layout[TouchControl::a];
  EXPECT_NEAR(a.x, 1216, 0.5);
  EXPECT_NEAR(a.y, 350, 0.5);
  touch_.layout(window_, nullptr, 0, 0, 0);  // the output of a minimised window
  touch_.layout_for({0, 0, {0, 0, 0, 0}, 1}, kWidth, kHeight, 840);
  touch_.layout_for({0.5f, 300, {0, 0, 0.5f, 300}, 1}, kWidth, kHeight, 840);
  const TouchArea after = touch_.state().layout[TouchControl::a];
  EXPECT_EQ(after.x, a.x);
  EXPECT_EQ(after.y, a.y);
  EXPECT_EQ(after.w, a.w);
  EXPECT_EQ(touch_.output_width(), kWidth);
  finger(SDL_EVENT_FINGER_DOWN, 1, 1216, 350);
  EXPECT_EQ(keys(), 0x0004) << "fingers still find A";
}

// What render() leaves in the window: read back from a software renderer. Bases are outlines
// (solid at the rim, faint inside) at three quarters of their alpha; in the menu style only
// options, the X pad, A and B are drawn; hidden, nothing is.
TEST_F(TouchControlsTest, DrawsTheControlsOverTheFrame) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window_, SDL_SOFTWARE_RENDERER);
  ASSERT_NE(renderer, nullptr) << "SDL_CreateRenderer: " << SDL_GetError();
  struct Shot {
    SDL_Surface* surface = nullptr;
    ~Shot() { SDL_DestroySurface(surface); }
    int grey(int x, int y) const {
      Uint8 r = 0, g = 0, b = 0, a = 0;
      EXPECT_TRUE(SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a)) << SDL_GetError();
      EXPECT_EQ(r, b) << "white art on black stays grey at (" << x << ", " << y << ")";
      return r;
    }
  };
  const auto shoot = [&](bool shown, bool menu_style, Shot& shot) {
    touch_.show(shown, menu_style);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    touch_.render(renderer);
    shot.surface = SDL_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(shot.surface, nullptr) << "SDL_RenderReadPixels: " << SDL_GetError();
  };
  Shot game;
  Shot menu;
  Shot hidden;
  shoot(true, false, game);
  shoot(true, true, menu);
  shoot(false, false, hidden);
  ASSERT_FALSE(HasFatalFailure());

  struct Probe {
    const Shot& shot;
    int x, y;
    int min, max;
    const char* what;
  };
  const Probe probes[] = {
      {game, 1216, 311, 180, 200, "A: the circle's rim"},
      {game, 1236, 370, 45, 70, "A: inside the circle, beside the letter"},
      {game, 640, 270, 0, 0, "the middle of the picture"},
      {game, 1190, 40, 180, 200, "Start: the top of its outline"},
      {menu, 1190, 40, 0, 0, "Start in the options menu"},
      {menu, 1216, 311, 180, 200, "A in the options menu"},
      {hidden, 1216, 311, 0, 0, "A while hidden"},
  };
  for (const Probe& p : probes) {
    const int grey = p.shot.grey(p.x, p.y);
    EXPECT_GE(grey, p.min) << p.what;
    EXPECT_LE(grey, p.max) << p.what;
  }
  touch_.release_renderer();
  SDL_DestroyRenderer(renderer);
}

// The window may be drawn at a higher resolution than its size (a display scale): the safe
// area converts to output pixels and the finger size follows the display scale.
TEST(TouchControlsLayout, WindowUnitsConvertToOutputPixels) {
  TouchControls touch;
  touch.layout_for({1280, 540, {0, 0, 1280, 540}, 2}, 2560, 1080, 1680);
  const TouchLayout expected = TouchLayout::make(2560, 1080, 1680, {0, 0, 2560, 1080}, 1.9f);
  for (int i = 0; i < kTouchControlCount; ++i) {
    EXPECT_FLOAT_EQ(touch.state().layout.areas[i].x, expected.areas[i].x) << "control " << i;
    EXPECT_FLOAT_EQ(touch.state().layout.areas[i].y, expected.areas[i].y) << "control " << i;
    EXPECT_FLOAT_EQ(touch.state().layout.areas[i].w, expected.areas[i].w) << "control " << i;
  }
  // A notch inset of 20 window units on the left becomes 40 output pixels.
  touch.layout_for({1280, 540, {20, 0, 1260, 540}, 1}, 2560, 1080, 1680);
  EXPECT_NEAR(touch.state().layout[TouchControl::options].x, 40 + 110, 0.01);
}

TEST(TouchControlsShown, FollowTheSettingAndTheControllers) {
  struct Case {
    int value;
    bool hidden;
    bool real_controller;
    bool shown;
  };
  const Case cases[] = {
      {kTouchAuto, false, false, true}, {kTouchAuto, false, true, false},
      {kTouchOn, false, true, true},    {kTouchOff, false, false, false},
      {kTouchOn, true, false, false},  // hidden: --touch-controls was not given
  };
  for (const Case& c : cases) {
    CVar setting;
    setting.value = c.value;
    setting.hidden = c.hidden;
    EXPECT_EQ(touch_controls_wanted(&setting, c.real_controller), c.shown)
        << "value " << c.value << (c.hidden ? ", hidden" : "")
        << (c.real_controller ? ", with a controller" : "");
  }
  EXPECT_FALSE(touch_controls_wanted(nullptr, false)) << "no such setting";
}

}  // namespace
}  // namespace tamrok::ui
