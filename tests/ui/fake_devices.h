#pragma once

#include <SDL3/SDL_events.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/input_devices.h"

namespace tamrok::test {

// Keyboard and gamepads scripted by the test. `apply` changes the state the way SDL does before
// it queues the matching event, so a test hands the same event to both.
class FakeDevices final : public ui::InputDevices {
 public:
  struct Pad {
    bool connected = true;
    bool gamepad = true;
    bool openable = true;
    SDL_GamepadType type = SDL_GAMEPAD_TYPE_STANDARD;
    std::string name;
    std::array<bool, 26> buttons{};
    std::array<int, 6> axes{};
  };

  // What the test watches: the pads the input state holds open.
  struct Shared {
    std::map<SDL_JoystickID, Pad> pads;  // attached
    std::set<SDL_JoystickID> open;
    std::array<bool, 512> keys{};
  };

  explicit FakeDevices(std::shared_ptr<Shared> shared) : s_(std::move(shared)) {}

  bool key_down(int scancode) const override {
    return scancode >= 0 && scancode < 512 && s_->keys[static_cast<std::size_t>(scancode)];
  }
  std::vector<SDL_JoystickID> attached_gamepads() override {
    std::vector<SDL_JoystickID> ids;
    for (const auto& [id, pad] : s_->pads) {
      if (pad.gamepad) ids.push_back(id);
    }
    return ids;
  }
  bool is_gamepad(SDL_JoystickID id) override {
    auto it = s_->pads.find(id);
    return it != s_->pads.end() && it->second.gamepad;
  }
  std::string joystick_name(SDL_JoystickID id) override {
    auto it = s_->pads.find(id);
    return it != s_->pads.end() ? it->second.name : "";
  }
  bool open(SDL_JoystickID id) override {
    auto it = s_->pads.find(id);
    if (it == s_->pads.end() || !it->second.openable) {
      SDL_SetError("fake pad %u cannot be opened", static_cast<unsigned>(id));
      return false;
    }
    s_->open.insert(id);
    return true;
  }
  void close(SDL_JoystickID id) override { s_->open.erase(id); }
  bool connected(SDL_JoystickID id) const override {
    const Pad* pad = find(id);
    return pad != nullptr && pad->connected;
  }
  bool button(SDL_JoystickID id, int button) const override {
    const Pad* pad = find(id);
    return pad != nullptr && button >= 0 && button < 26 && pad->buttons[button];
  }
  int axis(SDL_JoystickID id, int axis) const override {
    const Pad* pad = find(id);
    return pad != nullptr && axis >= 0 && axis < 6 ? pad->axes[axis] : 0;
  }
  SDL_GamepadType type(SDL_JoystickID id) const override {
    const Pad* pad = find(id);
    return pad != nullptr ? pad->type : SDL_GAMEPAD_TYPE_UNKNOWN;
  }
  std::string name(SDL_JoystickID id) const override {
    const Pad* pad = find(id);
    return pad != nullptr ? pad->name : "";
  }

 private:
  // Only opened pads answer, as SDL_Gamepad handles only exist for opened pads.
  const Pad* find(SDL_JoystickID id) const {
    if (!s_->open.count(id)) return nullptr;
    auto it = s_->pads.find(id);
    return it != s_->pads.end() ? &it->second : nullptr;
  }

  std::shared_ptr<Shared> s_;
};

}  // namespace tamrok::test
