#pragma once

#include <SDL3/SDL.h>

namespace tamrok::test {

// Plugs in a gamepad made in software by SDL's virtual joystick driver (every standard button and
// axis), so tests get real SDL gamepad events and state with no hardware attached. Needs SDL's
// gamepad subsystem. Returns the joystick id, 0 on failure (SDL_GetError says why).
inline SDL_JoystickID attach_virtual_gamepad(const char* name) {
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
  desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
  desc.name = name;
  return SDL_AttachVirtualJoystick(&desc);
}

}  // namespace tamrok::test
