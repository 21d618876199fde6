/*
 * Implements the input device interface on SDL's keyboard and gamepad calls. Gamepads must be
 * opened by id before they can be read: open() stores the handle in a list, and the gamepad state
 * queries look it up there. An id that is not open reads as disconnected, unpressed, centred and
 * nameless, so callers need no check of their own.
 */
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_stdinc.h>

#include <utility>

#include "ui/input_devices.h"

namespace tamrok::ui {
namespace {

class SdlInputDevices final : public InputDevices {
 public:
  ~SdlInputDevices() override {
    for (auto& [id, pad] : pads_) SDL_CloseGamepad(pad);
  }

  bool key_down(int scancode) const override {
    int count = 0;
    // SDL owns this array, so it is not freed here; its length bounds the scancode.
    const bool* state = SDL_GetKeyboardState(&count);
    return state != nullptr && scancode >= 0 && scancode < count && state[scancode];
  }

  std::vector<SDL_JoystickID> attached_gamepads() override {
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    std::vector<SDL_JoystickID> result;
    if (ids != nullptr) result.assign(ids, ids + count);
    // The id array belongs to the caller, and SDL_free accepts null.
    SDL_free(ids);
    return result;
  }

  bool is_gamepad(SDL_JoystickID id) override { return SDL_IsGamepad(id); }

  std::string joystick_name(SDL_JoystickID id) override {
    const char* name = SDL_GetJoystickNameForID(id);
    return name != nullptr ? name : "";
  }

  bool open(SDL_JoystickID id) override {
    // SDL counts repeated opens of one gamepad. Returning early keeps one entry and one open per
    // id, so a single close() is enough.
    if (find(id) != nullptr) return true;
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    if (pad == nullptr) return false;
    pads_.emplace_back(id, pad);
    return true;
  }

  void close(SDL_JoystickID id) override {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
      if (it->first == id) {
        SDL_CloseGamepad(it->second);
        pads_.erase(it);
        return;
      }
    }
  }

  bool connected(SDL_JoystickID id) const override {
    SDL_Gamepad* pad = find(id);
    // An unplugged pad keeps its entry until close(), so finding the handle does not prove that
    // the pad is still there.
    return pad != nullptr && SDL_GamepadConnected(pad);
  }

  bool button(SDL_JoystickID id, int button) const override {
    SDL_Gamepad* pad = find(id);
    return pad != nullptr && SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(button));
  }

  int axis(SDL_JoystickID id, int axis) const override {
    SDL_Gamepad* pad = find(id);
    return pad != nullptr ? SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(axis)) : 0;
  }

  SDL_GamepadType type(SDL_JoystickID id) const override {
    SDL_Gamepad* pad = find(id);
    return pad != nullptr ? SDL_GetGamepadType(pad) : SDL_GAMEPAD_TYPE_UNKNOWN;
  }

  std::string name(SDL_JoystickID id) const override {
    SDL_Gamepad* pad = find(id);
    const char* text = pad != nullptr ? SDL_GetGamepadName(pad) : nullptr;
    return text != nullptr ? text : "";
  }

 private:
  // A handful of pads at most: a list is faster to search than a map.
  SDL_Gamepad* find(SDL_JoystickID id) const {
    for (const auto& [pad_id, pad] : pads_) {
      if (pad_id == id) return pad;
    }
    return nullptr;
  }

  // Owns the open handles; an entry leaves only after its gamepad has been closed.
  std::vector<std::pair<SDL_JoystickID, SDL_Gamepad*>> pads_;
};

}  // namespace

std::unique_ptr<InputDevices> make_sdl_input_devices() {
  return std::make_unique<SdlInputDevices>();
}

}  // namespace tamrok::ui
