#pragma once

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>

#include <memory>
#include <string>
#include <vector>

namespace tamrok::ui {

// What the input state reads of the keyboard and the gamepads, by joystick id. The program uses
// SDL's devices (make_sdl_input_devices); tests substitute a scripted set so that the input
// state can be driven by events alone.
class InputDevices {
 public:
  virtual ~InputDevices() = default;

  // The keyboard's current state of one scancode.
  virtual bool key_down(int scancode) const = 0;

  // Every gamepad attached now, in the system's order.
  virtual std::vector<SDL_JoystickID> attached_gamepads() = 0;
  // Whether an attached joystick is recognised as a gamepad, and its name (empty when unknown).
  virtual bool is_gamepad(SDL_JoystickID id) = 0;
  virtual std::string joystick_name(SDL_JoystickID id) = 0;

  // Opens a gamepad; false with SDL's error set when it cannot be opened.
  virtual bool open(SDL_JoystickID id) = 0;
  virtual void close(SDL_JoystickID id) = 0;

  // Queries on an opened gamepad.
  virtual bool connected(SDL_JoystickID id) const = 0;
  virtual bool button(SDL_JoystickID id, int button) const = 0;
  virtual int axis(SDL_JoystickID id, int axis) const = 0;  // -32768 ... 32767
  virtual SDL_GamepadType type(SDL_JoystickID id) const = 0;
  virtual std::string name(SDL_JoystickID id) const = 0;  // empty when SDL has none
};

// SDL's keyboard state and gamepads. The gamepad subsystem must be initialised.
std::unique_ptr<InputDevices> make_sdl_input_devices();

}  // namespace tamrok::ui
