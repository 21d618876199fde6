#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/binding.h"
#include "ui/buttons.h"
#include "ui/input_devices.h"
#include "ui/input_map.h"

namespace tamrok::ui {

// One frame's navigation of the options menu (and the splash). A flag stays raised from the
// event that raised it until take_menu_actions hands it out.
struct MenuActions {
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
  bool confirm = false;
  bool back = false;
  bool prev_page = false;
  bool next_page = false;
  bool clear = false;
  bool options = false;
};

// A gamepad input ignored until it is released, so that a press held across a menu opening or
// a binding capture never acts twice.
struct SuppressedInput {
  SDL_JoystickID joystick = 0;
  std::int32_t kind = Binding::kNone;  // Binding::kPadButton or Binding::kPadAxis
  std::int32_t code = 0;
};

// The live side of the bindings: the opened gamepads, the handheld key word of each game frame,
// the host actions, the menu actions of each host frame and the press-a-key capture of the
// options menu. Main thread only; events arrive through handle_event before take_menu_actions
// and the game frame's held().
class Input {
 public:
  // Raw axis values run from -32768 to 32767.
  static constexpr int kAxisPressed = 13106;       // pressed beyond this, either way
  static constexpr int kCaptureAxisRest = 9830;    // below: the axis is at rest (ready)
  static constexpr int kCaptureAxisBusy = 9831;    // at capture start: not ready
  static constexpr int kCaptureAxisPush = 19661;   // a ready axis pushed this far is captured
  static constexpr double kRepeatDelay = 0.35;     // seconds before a held direction repeats
  static constexpr double kRepeatInterval = 0.08;  // seconds between repeats

  // Values of `capture`.
  static constexpr std::int32_t kNoCapture = 0;
  static constexpr std::int32_t kKeyCapture = 1;
  static constexpr std::int32_t kPadCapture = 2;

  // Values of `repeat_dir` (-1: none).
  static constexpr std::int32_t kNoDirection = -1;
  static constexpr std::int32_t kUp = 0;
  static constexpr std::int32_t kDown = 1;
  static constexpr std::int32_t kLeft = 2;
  static constexpr std::int32_t kRight = 3;

  // Reads SDL's keyboard and gamepads (the gamepad subsystem must be initialised) and opens
  // every gamepad attached now. `touch_joystick` is the touch controls' virtual pad, 0 for none.
  explicit Input(std::uint32_t touch_joystick);
  // The same over another device set (tests).
  Input(std::uint32_t touch_joystick, std::unique_ptr<InputDevices> devices);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Devices.
  bool real_controller_connected() const;
  int gamepad_count() const;
  bool has_gamepad(std::uint32_t id) const;
  // The pad prompts describe: the one used last, else the first connected real pad; 0 for none.
  SDL_JoystickID prompt_pad() const;
  SDL_GamepadType gamepad_type() const;
  std::string gamepad_name() const;

  // State.
  bool pad_pressed(const Binding& binding) const;
  bool pad_suppressed(std::uint32_t id, const Binding& binding) const;
  // The handheld key word: the OR of the key bits of every held button.
  std::uint16_t held(const InputMap& bindings) const;
  // A keyboard slot of the button is down, or a gamepad slot of its effective button pressed.
  bool button_held(const InputMap& bindings, WscButton button) const;
  bool is_bound(WscButton button, const Binding& binding) const;
  bool is_options(const Binding& binding) const;

  // Menus and capture.
  void suppress_gamepad_until_release();
  void press_options();
  void start_capture(bool pad);
  void end_capture(std::optional<Binding> binding, bool cancelled);
  std::optional<Binding> take_captured(bool* cancelled = nullptr);
  MenuActions take_menu_actions(double now_seconds);
  void handle_event(const SDL_Event& event);

  // Public state: the options menu keeps `menu_open` up to date and may reset `capture`.
  std::uint32_t touch_joystick = 0;
  std::int32_t last_pad = 0;
  std::vector<SDL_JoystickID> gamepads;  // opened, in opening order, the touch pad included
  const InputMap* map = nullptr;         // null: the default bindings
  bool last_was_pad = false;
  MenuActions actions;
  bool menu_open = false;
  std::int32_t repeat_dir = kNoDirection;
  double repeat_at = 0.0;
  std::int32_t capture = kNoCapture;
  std::optional<Binding> captured;
  bool capture_cancelled = false;
  std::array<bool, kPadAxisCount> axis_ready{};
  std::vector<SuppressedInput> suppressed;
  bool hold_off = false;

 private:
  const InputMap& bindings() const;
  bool is_touch(SDL_JoystickID id) const;
  bool keys_held(const InputMap::Slots& slots) const;
  void open_gamepad(SDL_JoystickID id);
  void close_gamepad(SDL_JoystickID id);
  void finish_capture(Binding binding);
  void cancel_capture();
  void handle_capture_event(const SDL_Event& event);
  void handle_menu_event(const SDL_Event& event);
  int polled_direction() const;

  std::unique_ptr<InputDevices> devices_;
};

}  // namespace tamrok::ui
