/*
 * Turns SDL events and polled device state into the handheld key word, one frame's menu actions
 * and a captured binding. handle_event first ends suppressions and notes which device is in use,
 * then hands the event to the capture handler or the menu handler, depending on `capture`. Menu
 * flags gather in `actions` until take_menu_actions adds the polled direction and empties them,
 * while held() asks the devices directly. Ending a capture fills `suppressed` and sets `hold_off`,
 * so the press that ended it is not read again as a menu or game input.
 */
#include "ui/input_state.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/debug_log.h"

namespace tamrok::ui {
namespace {

using ActionFlag = bool MenuActions::*;

// Takes an int so that the lowest axis value, -32768, is widened first and gives 32768 instead of
// overflowing 16 bits.
int magnitude(int axis_value) {
  return std::abs(axis_value);
}

// An axis half counts as pressed past the threshold in its own direction.
bool axis_pressed(int value, int dir) {
  // The threshold itself is not pressed: with dir +1, 13106 is false and 13107 is true. A dir of 0
  // matches nothing.
  if (dir > 0) return value > Input::kAxisPressed;
  if (dir < 0) return value < -Input::kAxisPressed;
  return false;
}

// The options menu's own keys, fixed so the menu stays usable whatever the bindings say.
// Null when the key has no menu action in this state.
ActionFlag menu_key_action(const SDL_KeyboardEvent& key) {
  const bool shift = (key.mod & SDL_KMOD_SHIFT) != 0;
  const bool alt = (key.mod & SDL_KMOD_ALT) != 0;
  // Direction and page keys accept the keyboard's auto-repeat, so holding one keeps moving.
  // Confirm, back and clear refuse it, so one press acts once.
  switch (key.scancode) {
    case SDL_SCANCODE_E:
    case SDL_SCANCODE_PAGEDOWN:
      return &MenuActions::next_page;
    case SDL_SCANCODE_Q:
    case SDL_SCANCODE_PAGEUP:
      return &MenuActions::prev_page;
    case SDL_SCANCODE_TAB:
      return shift ? &MenuActions::prev_page : &MenuActions::next_page;
    case SDL_SCANCODE_X:
    case SDL_SCANCODE_SPACE:
      return key.repeat ? nullptr : &MenuActions::confirm;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // Alt+Return belongs to the shell's fullscreen switch.
      return key.repeat || alt ? nullptr : &MenuActions::confirm;
    case SDL_SCANCODE_Z:
    case SDL_SCANCODE_BACKSPACE:
      return key.repeat ? nullptr : &MenuActions::back;
    case SDL_SCANCODE_DELETE:
      return key.repeat ? nullptr : &MenuActions::clear;
    case SDL_SCANCODE_UP:
      return &MenuActions::up;
    case SDL_SCANCODE_DOWN:
      return &MenuActions::down;
    case SDL_SCANCODE_LEFT:
      return &MenuActions::left;
    case SDL_SCANCODE_RIGHT:
      return &MenuActions::right;
    default:
      return nullptr;
  }
}

// Indexed by kUp, kDown, kLeft and kRight (0 to 3), so the order must follow those constants. Rule
// out kNoDirection (-1) before indexing.
constexpr ActionFlag kDirectionFlags[] = {&MenuActions::up, &MenuActions::down, &MenuActions::left,
                                          &MenuActions::right};

// Built on first use and kept until the program ends, so the reference that bindings() returns
// stays valid.
const InputMap& fallback_map() {
  static const InputMap map = InputMap::defaults();
  return map;
}

}  // namespace

Input::Input(std::uint32_t touch_joystick_id)
    : Input(touch_joystick_id, make_sdl_input_devices()) {}

Input::Input(std::uint32_t touch_joystick_id, std::unique_ptr<InputDevices> devices)
    : touch_joystick(touch_joystick_id), devices_(std::move(devices)) {
  // Only pads that really opened enter the list, which makes it the exact set the destructor has
  // to close. A later added event for one of them is ignored by open_gamepad.
  for (SDL_JoystickID id : devices_->attached_gamepads()) {
    if (devices_->open(id)) gamepads.push_back(id);
  }
}

Input::~Input() {
  for (SDL_JoystickID id : gamepads) devices_->close(id);
}

const InputMap& Input::bindings() const {
  return map != nullptr ? *map : fallback_map();
}

bool Input::is_touch(SDL_JoystickID id) const {
  // Zero means there is no touch pad, so it must not match an id of 0.
  return touch_joystick != 0 && id == touch_joystick;
}

bool Input::real_controller_connected() const {
  return std::any_of(gamepads.begin(), gamepads.end(), [this](SDL_JoystickID id) {
    return !is_touch(id) && devices_->connected(id);
  });
}

int Input::gamepad_count() const {
  return static_cast<int>(gamepads.size());
}

bool Input::has_gamepad(std::uint32_t id) const {
  return std::find(gamepads.begin(), gamepads.end(), id) != gamepads.end();
}

// The last used pad wins wherever it stands in the list; otherwise the first usable one does. With
// pads 7 and 9 connected and last_pad 9 the result is 9; once 9 is disconnected it is 7.
SDL_JoystickID Input::prompt_pad() const {
  SDL_JoystickID first = 0;
  for (SDL_JoystickID id : gamepads) {
    if (is_touch(id) || !devices_->connected(id)) continue;
    if (static_cast<std::int32_t>(id) == last_pad) return id;
    if (first == 0) first = id;
  }
  return first;
}

SDL_GamepadType Input::gamepad_type() const {
  const SDL_JoystickID pad = prompt_pad();
  return pad != 0 ? devices_->type(pad) : SDL_GAMEPAD_TYPE_UNKNOWN;
}

std::string Input::gamepad_name() const {
  const SDL_JoystickID pad = prompt_pad();
  if (pad == 0) return {};
  std::string name = devices_->name(pad);
  return name.empty() ? "Gamepad" : name;
}

// The direction is not compared, so a suppressed axis is ignored in both halves until it comes
// back within the threshold.
bool Input::pad_suppressed(std::uint32_t id, const Binding& binding) const {
  return std::any_of(suppressed.begin(), suppressed.end(), [&](const SuppressedInput& s) {
    return s.joystick == id && s.kind == binding.kind && s.code == binding.code;
  });
}

bool Input::pad_pressed(const Binding& binding) const {
  if (!binding.is_pad()) return false;
  // Suppression is per pad: a button ignored on one pad still counts when another pad presses it.
  for (SDL_JoystickID id : gamepads) {
    if (pad_suppressed(id, binding)) continue;
    const bool pressed = binding.kind == Binding::kPadButton
                             ? devices_->button(id, binding.code)
                             : axis_pressed(devices_->axis(id, binding.code), binding.dir);
    if (pressed) return true;
  }
  return false;
}

bool Input::keys_held(const InputMap::Slots& slots) const {
  for (const Binding& b : slots) {
    if (b.kind == Binding::kKey && devices_->key_down(b.code)) return true;
  }
  return false;
}

// The A and B swap applies to gamepads only. With it on, asking for A reads A's own keyboard slots
// but B's gamepad slots.
bool Input::button_held(const InputMap& bindings_map, WscButton button) const {
  if (keys_held(bindings_map.keys[static_cast<std::size_t>(index_of(button))])) return true;
  const WscButton pad_button = bindings_map.effective_button(button, true);
  const InputMap::Slots& pads = bindings_map.pads[static_cast<std::size_t>(index_of(pad_button))];
  return pad_pressed(pads[0]) || pad_pressed(pads[1]);
}

std::uint16_t Input::held(const InputMap& bindings_map) const {
  std::uint16_t word = 0;
  // Host actions have no key bit, so only the handheld's own keys need asking.
  for (int i = 0; i < kWscHandheldKeyCount; ++i) {
    const WscButton button = wsc_button(i);
    if (button_held(bindings_map, button)) word |= wsc_key_bit(button);
  }
  return word;
}

// Gamepad bindings are compared with menu_slots, so the swap, the menu filter and the recovery
// buttons all count here. Keys are compared with the plain keyboard slots.
bool Input::is_bound(WscButton button, const Binding& binding) const {
  if (binding.is_pad()) {
    const InputMap::Slots slots = bindings().menu_slots(button);
    return slots[0] == binding || slots[1] == binding;
  }
  const InputMap::Slots& keys = bindings().keys[static_cast<std::size_t>(index_of(button))];
  return keys[0] == binding || keys[1] == binding;
}

bool Input::is_options(const Binding& binding) const {
  return is_bound(WscButton::options, binding);
}

void Input::suppress_gamepad_until_release() {
  // The list is rebuilt from what is down right now: an older entry survives only if its input is
  // still held. Entries leave through handle_event on release, or when the pad is removed.
  suppressed.clear();
  for (SDL_JoystickID id : gamepads) {
    for (int b = 0; b < kPadButtonCount; ++b) {
      if (devices_->button(id, b)) suppressed.push_back({id, Binding::kPadButton, b});
    }
    for (int a = 0; a < kPadAxisCount; ++a) {
      // Uses the same limit as the release test in handle_event, so a recorded axis is one whose
      // return to 13106 or less will remove it.
      if (magnitude(devices_->axis(id, a)) > kAxisPressed) {
        suppressed.push_back({id, Binding::kPadAxis, a});
      }
    }
  }
  // Actions already raised but not yet taken are dropped too, and `hold_off` covers the d-pad and
  // stick, which polled_direction reads without looking at `suppressed`.
  actions = {};
  hold_off = true;
}

void Input::press_options() {
  if (capture != kNoCapture) {
    cancel_capture();
  } else {
    actions.options = true;
  }
}

void Input::start_capture(bool pad) {
  capture = pad ? kPadCapture : kKeyCapture;
  captured.reset();
  // An axis already off centre (a trigger half pulled) must come back to rest before it can be
  // captured, or the capture would take whatever the player happened to be holding.
  axis_ready.fill(true);
  // Readiness is kept per axis number, not per pad, so one pad holding an axis off centre blocks
  // it for all. A trigger at 12000 here is not ready; falling to 5000 makes it ready, and a push
  // to 20000 is then captured.
  for (SDL_JoystickID id : gamepads) {
    for (int a = 0; a < kPadAxisCount; ++a) {
      if (magnitude(devices_->axis(id, a)) >= kCaptureAxisBusy) {
        axis_ready[static_cast<std::size_t>(a)] = false;
      }
    }
  }
  capture_cancelled = false;
  actions = {};
}

void Input::end_capture(std::optional<Binding> binding, bool cancelled) {
  // The input that ended the capture is usually still down, so it is suppressed before the menu
  // handler starts receiving events again.
  suppress_gamepad_until_release();
  capture = kNoCapture;
  captured = binding;
  capture_cancelled = cancelled;
  hold_off = true;
}

void Input::finish_capture(Binding binding) {
  end_capture(binding, false);
}

void Input::cancel_capture() {
  end_capture(std::nullopt, true);
}

// Both results are handed out once. An empty return with `cancelled` false means no capture has
// ended since the last call.
std::optional<Binding> Input::take_captured(bool* cancelled) {
  if (cancelled != nullptr) *cancelled = capture_cancelled;
  capture_cancelled = false;
  return std::exchange(captured, std::nullopt);
}

void Input::open_gamepad(SDL_JoystickID id) {
  // Keeps the list free of duplicates, so each id is opened and closed once.
  if (has_gamepad(id)) return;
  if (!devices_->open(id)) {
    debug_log::errorf("input", "Gamepad connected but could not be opened: %s", SDL_GetError());
    return;
  }
  gamepads.push_back(id);
}

void Input::close_gamepad(SDL_JoystickID id) {
  // A removed pad may send no release, so its entries are dropped here rather than left waiting
  // for one.
  std::erase_if(suppressed, [id](const SuppressedInput& s) { return s.joystick == id; });
  const auto it = std::find(gamepads.begin(), gamepads.end(), id);
  if (it == gamepads.end()) return;
  devices_->close(id);
  gamepads.erase(it);
}

void Input::handle_event(const SDL_Event& event) {
  const Uint32 type = event.type;

  // The system back key (Android and some remotes) always means Options, whatever the bindings.
  if (type == SDL_EVENT_KEY_DOWN && event.key.scancode == SDL_SCANCODE_AC_BACK) {
    last_was_pad = false;
    // Repeats are swallowed, so holding the key does not raise Options again. Every path here
    // returns early, which also means this key can never be captured as a binding.
    if (event.key.repeat) return;
    if (capture != kNoCapture) {
      cancel_capture();
    } else {
      actions.options = true;
    }
    return;
  }

  // Releases end suppression.
  if (type == SDL_EVENT_GAMEPAD_BUTTON_UP) {
    const SDL_GamepadButtonEvent& e = event.gbutton;
    std::erase_if(suppressed, [&e](const SuppressedInput& s) {
      return s.joystick == e.which && s.kind == Binding::kPadButton && s.code == e.button;
    });
  } else if (type == SDL_EVENT_GAMEPAD_AXIS_MOTION &&
             magnitude(event.gaxis.value) <= kAxisPressed) {
    // A suppressed trigger stays ignored at 15000 and is freed by the first event at 13106 or
    // below.
    const SDL_GamepadAxisEvent& e = event.gaxis;
    std::erase_if(suppressed, [&e](const SuppressedInput& s) {
      return s.joystick == e.which && s.kind == Binding::kPadAxis && s.code == e.axis;
    });
  }

  // Devices and which one the player is using.
  switch (type) {
    case SDL_EVENT_KEY_DOWN:
      last_was_pad = false;
      break;
    case SDL_EVENT_JOYSTICK_ADDED:
      // Only warns. Recognized pads are opened by SDL_EVENT_GAMEPAD_ADDED below.
      if (!devices_->is_gamepad(event.jdevice.which)) {
        std::string name = devices_->joystick_name(event.jdevice.which);
        debug_log::warnf("input",
                         "Controller \"%s\" connected but is not a recognized gamepad; try its "
                         "XInput mode",
                         name.empty() ? "unknown" : name.c_str());
      }
      break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
      // Small stick movements must not switch the device in use away from the keyboard.
      if (magnitude(event.gaxis.value) > kAxisPressed) {
        last_was_pad = true;
        // Touch input counts as gamepad use but leaves `last_pad` alone, so prompts keep
        // describing a real pad.
        if (!is_touch(event.gaxis.which)) last_pad = static_cast<std::int32_t>(event.gaxis.which);
      }
      break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN: {
      const SDL_GamepadButtonEvent& e = event.gbutton;
      // Returns before anything is noted, so a suppressed press changes neither the device in use,
      // the menu nor a capture.
      if (pad_suppressed(e.which, Binding::button(e.button))) return;
      last_was_pad = true;
      if (!is_touch(e.which)) last_pad = static_cast<std::int32_t>(e.which);
      break;
    }
    case SDL_EVENT_GAMEPAD_ADDED:
      open_gamepad(event.gdevice.which);
      break;
    case SDL_EVENT_GAMEPAD_REMOVED:
      close_gamepad(event.gdevice.which);
      break;
    default:
      break;
  }

  // Tested after the switch above, so pads can still be connected and removed during a capture.
  if (capture != kNoCapture) {
    handle_capture_event(event);
  } else {
    handle_menu_event(event);
  }
}

void Input::handle_capture_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN: {
      const SDL_GamepadButtonEvent& e = event.gbutton;
      // The touch controls' buttons are on screen to play with, not to be bound.
      if (is_touch(e.which)) return;
      const Binding binding = Binding::button(e.button);
      // Checked before the capture kind: an Options button cancels a keyboard capture as well, and
      // cannot itself be captured. Other buttons are ignored during a keyboard capture, and the
      // guide button during any.
      if (is_options(binding)) {
        cancel_capture();
      } else if (capture == kPadCapture && e.button != kPadGuide) {
        finish_capture(binding);
      }
      return;
    }
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
      const SDL_GamepadAxisEvent& e = event.gaxis;
      // The range test also guards the index into axis_ready.
      if (is_touch(e.which) || capture != kPadCapture || e.axis >= kPadAxisCount) return;
      const int size = magnitude(e.value);
      bool& ready = axis_ready[e.axis];
      if (size < kCaptureAxisRest) {
        ready = true;
      } else if (size >= kCaptureAxisPush && ready) {
        finish_capture(Binding::axis(e.axis, e.value < 0 ? -1 : +1));
      }
      return;
    }
    case SDL_EVENT_KEY_DOWN: {
      // A key still held from before the capture sends repeats, which must not be taken as the new
      // binding.
      if (event.key.repeat) return;
      const Binding binding = Binding::key(event.key.scancode);
      if (is_options(binding)) {
        cancel_capture();
      } else if (capture == kKeyCapture) {
        finish_capture(binding);
      }
      return;
    }
    default:
      return;
  }
}

void Input::handle_menu_event(const SDL_Event& event) {
  if (event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
    const Binding binding = Binding::button(event.gbutton.button);
    // While the menu is open, confirm and back win over Options and over the fixed buttons below,
    // so a button with two roles does one thing per press. With the menu closed these two tests
    // are skipped.
    if (menu_open) {
      if (is_bound(WscButton::a, binding)) {
        actions.confirm = true;
        return;
      }
      if (is_bound(WscButton::b, binding)) {
        actions.back = true;
        return;
      }
    }
    if (is_options(binding)) {
      actions.options = true;
    } else if (binding.code == kPadNorth) {
      actions.clear = true;
    } else if (binding.code == kPadLeftShoulder) {
      actions.prev_page = true;
    } else if (binding.code == kPadRightShoulder) {
      actions.next_page = true;
    }
    return;
  }
  if (event.type != SDL_EVENT_KEY_DOWN) return;

  const SDL_KeyboardEvent& key = event.key;
  const ActionFlag action = menu_key_action(key);
  if (!key.repeat && is_options(Binding::key(key.scancode))) {
    // A key bound to Options that is also a menu key works the menu while it is open; pressed a
    // second time in one frame it closes the menu.
    if (!menu_open || action == nullptr || actions.*action) {
      actions.options = true;
      return;
    }
  }
  if (action != nullptr) actions.*action = true;
}

int Input::polled_direction() const {
  // The d-pad and the left stick are fixed menu controls, whatever the bindings say.
  for (SDL_JoystickID id : gamepads) {
    const int x = devices_->axis(id, SDL_GAMEPAD_AXIS_LEFTX);
    const int y = devices_->axis(id, SDL_GAMEPAD_AXIS_LEFTY);
    // A tie counts as vertical: x 20000 with y -20000 is up, while x 20000 with y 15000 is right.
    // This keeps a diagonal to one direction.
    const bool vertical = magnitude(x) <= magnitude(y);
    if (devices_->button(id, kPadDpadUp) || (y < -kAxisPressed && vertical)) return kUp;
    if (devices_->button(id, kPadDpadDown) || (y > kAxisPressed && vertical)) return kDown;
    if (devices_->button(id, kPadDpadLeft) || x < -kAxisPressed) return kLeft;
    if (devices_->button(id, kPadDpadRight) || x > kAxisPressed) return kRight;
  }
  return kNoDirection;
}

MenuActions Input::take_menu_actions(double now_seconds) {
  if (capture != kNoCapture) {
    // Drops whatever was raised, so nothing from the capture time reaches the menu afterwards.
    actions = {};
    return actions;
  }
  const int polled = polled_direction();
  if (polled != kNoDirection) {
    // After a capture or a suppression the stick or d-pad still held does not move the menu.
    const int dir = hold_off ? kNoDirection : polled;
    // A new direction acts at once, then repeats after a delay: held from 10.00 s, it acts at
    // 10.00, from 10.35, then about every 0.08 s. The next time is counted from now, so a slow
    // frame yields one step and no burst.
    if (dir != repeat_dir) {
      repeat_dir = dir;
      repeat_at = now_seconds + kRepeatDelay;
      if (dir != kNoDirection) actions.*kDirectionFlags[dir] = true;
    } else if (now_seconds >= repeat_at) {
      repeat_at = now_seconds + kRepeatInterval;
      if (dir != kNoDirection) actions.*kDirectionFlags[dir] = true;
    }
  } else {
    // `hold_off` ends only on a poll where no pad gives a direction. Clearing `repeat_dir` makes
    // the next press count as new, even in the same direction.
    hold_off = false;
    if (repeat_dir != kNoDirection) {
      repeat_dir = kNoDirection;
      repeat_at = now_seconds + kRepeatDelay;
    }
  }
  return std::exchange(actions, MenuActions{});
}

}  // namespace tamrok::ui
