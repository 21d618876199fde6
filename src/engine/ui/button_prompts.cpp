/*
 * Turns bindings into icon names, icons and prompt texts. A key, pad button or pad axis is first
 * mapped to a name string, and the icon lookup or the {icon:...} text is built from that name; an
 * empty name means there is no icon and sends text callers to the plain label. The prompt
 * functions read the input map and input state again at each call, so prompts follow a rebinding
 * or a change of device without being installed again.
 */
#include "ui/button_prompts.h"

#include <SDL3/SDL_scancode.h>

#include <string_view>

#include "core/config.h"
#include "game/text/token_art.h"
#include "ui/binding_labels.h"
#include "ui/input_map.h"
#include "ui/input_state.h"

namespace tamrok::ui {
namespace {

// Indexed by style_index (0 Xbox, 1 PlayStation, 2 Switch), the same order as the by_style and
// trigger tables below, so they must be reordered together.
constexpr std::string_view kStylePrefix[] = {"x:", "p:", "n:"};

// SDL's long key names shortened so that most keys fit a keycap of six letters.
constexpr std::pair<std::string_view, std::string_view> kShortKeys[] = {
    {"Return", "ENTER"},     {"Escape", "ESC"},        {"Backspace", "BKSP"},
    {"Delete", "DEL"},       {"Insert", "INS"},        {"PageUp", "PGUP"},
    {"PageDown", "PGDN"},    {"CapsLock", "CAPS"},     {"PrintScreen", "PRTSC"},
    {"ScrollLock", "SCRLK"}, {"Left Shift", "LSHIFT"}, {"Right Shift", "RSHIFT"},
    {"Left Ctrl", "LCTRL"},  {"Right Ctrl", "RCTRL"},  {"Left Alt", "LALT"},
    {"Right Alt", "RALT"},   {"Left GUI", "LGUI"},     {"Right GUI", "RGUI"},
    {"Space", "SPACE"},      {"Tab", "TAB"},
};
constexpr std::size_t kMaxKeycapLetters = 6;

// The arrow keys have fixed names; other keys get a "key:" name built from the binding id. An
// empty result means no key cap can show the key, and bound_button_text then falls back to the
// label.
std::string key_icon_name(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_UP:
      return "key Up";
    case SDL_SCANCODE_DOWN:
      return "key Down";
    case SDL_SCANCODE_LEFT:
      return "key Left";
    case SDL_SCANCODE_RIGHT:
      return "key Right";
    default:
      break;
  }
  std::string name = binding_id(Binding::key(scancode));
  for (const auto& [long_name, short_name] : kShortKeys) {
    if (name == long_name) name = short_name;
  }
  constexpr std::string_view kKeypad = "Keypad ";
  if (name.starts_with(kKeypad)) name.replace(0, kKeypad.size(), "KP");
  // Tested after shortening, so "Backspace" passes as "BKSP" and "Keypad 5" as "KP5", while
  // "Keypad Enter" becomes "KPEnter", seven letters, and gets no icon.
  if (name.size() > kMaxKeycapLetters || !keycap_icon(name).has_pixels()) return {};
  return "key:" + name;
}

// Sheet names by style (Xbox, PlayStation, Switch) for the buttons that have icons.
std::string_view pad_button_icon(int button, int style_index) {
  struct Names {
    int button;
    std::string_view by_style[3];
  };
  // The rows go by position on the pad, not by printed letter: kPadSouth is "pad A" on Xbox but
  // "pad B" on Switch.
  static constexpr Names kNames[] = {
      {kPadSouth, {"pad A", "PS cross", "pad B"}},
      {kPadEast, {"pad B", "PS circle", "pad A"}},
      {kPadWest, {"pad X", "PS square", "pad Y"}},
      {kPadNorth, {"pad Y", "PS triangle", "pad X"}},
      {kPadBack, {"Select", "Select", "Switch -"}},
      {kPadStart, {"Start", "Start", "Switch +"}},
      {kPadLeftStick, {"L stick", "L3", "L stick"}},
      {kPadRightStick, {"R stick", "R3", "R stick"}},
      {kPadLeftShoulder, {"LB", "L1", "Switch L"}},
      {kPadRightShoulder, {"RB", "R1", "Switch R"}},
      {kPadDpadUp, {"d-pad up", "d-pad up", "d-pad up"}},
      {kPadDpadDown, {"d-pad down", "d-pad down", "d-pad down"}},
      {kPadDpadLeft, {"d-pad left", "d-pad left", "d-pad left"}},
      {kPadDpadRight, {"d-pad right", "d-pad right", "d-pad right"}},
  };
  for (const Names& n : kNames) {
    // style_index is not checked here and must be 0 to 2; a button without a row ends up with an
    // empty name.
    if (n.button == button) return n.by_style[style_index];
  }
  return {};
}

// Axes 0 to 3 are left x, left y, right x and right y; a negative dir means left or up, so axis 3
// with dir -1 gives "R stick up". The triggers ignore dir, and an axis outside 0 to 5 gives an
// empty name.
std::string pad_axis_icon(int axis, int dir, int style_index) {
  constexpr int kLeftTrigger = 4;
  constexpr int kRightTrigger = 5;
  static constexpr std::string_view kLeftTriggers[] = {"LT", "L2", "ZL"};
  static constexpr std::string_view kRightTriggers[] = {"RT", "R2", "ZR"};
  if (axis == kLeftTrigger) return std::string(kLeftTriggers[style_index]);
  if (axis == kRightTrigger) return std::string(kRightTriggers[style_index]);
  if (axis < 0 || axis > 3) return {};
  std::string name = axis < 2 ? "L stick " : "R stick ";
  const bool horizontal = axis == 0 || axis == 2;
  if (horizontal) return name + (dir < 0 ? "left" : "right");
  return name + (dir < 0 ? "up" : "down");
}

// Dereferences sources.input, so callers must check it for null first, as prompt_icon and
// title_menu_hint do.
int resolved_style(const PromptSources& sources) {
  const int setting = sources.pad_icons != nullptr ? sources.pad_icons->current() : kPadIconsAuto;
  return resolve_pad_icons(setting, sources.input->gamepad_type());
}

}  // namespace

int resolve_pad_icons(int setting, SDL_GamepadType type) {
  if (setting >= kPadIconsXbox && setting <= kPadIconsSwitch) return setting;
  switch (pad_family(type)) {
    case PadFamily::kPlayStation:
      return kPadIconsPlayStation;
    case PadFamily::kSwitch:
      return kPadIconsSwitch;
    case PadFamily::kOther:
      break;
  }
  return kPadIconsXbox;
}

std::string binding_icon_name(const Binding& binding, int style) {
  // Styles 2 and 3 become indexes 1 and 2; other values become 0, which keeps the table lookups in
  // range.
  const int style_index =
      (style == kPadIconsPlayStation || style == kPadIconsSwitch) ? style - 1 : 0;
  std::string_view name;
  // Declared outside the switch because name is a view into it and is still read after the switch
  // ends.
  std::string axis_name;
  switch (binding.kind) {
    case Binding::kKey:
      return key_icon_name(binding.code);
    case Binding::kPadButton:
      name = pad_button_icon(binding.code, style_index);
      break;
    case Binding::kPadAxis:
      axis_name = pad_axis_icon(binding.code, binding.dir, style_index);
      name = axis_name;
      break;
    default:
      return {};
  }
  if (name.empty()) return {};
  return std::string(kStylePrefix[style_index]) + std::string(name);
}

ButtonIcon binding_icon(const Binding& binding, int style) {
  return named_icon(binding_icon_name(binding, style));
}

const ButtonIcon* wsc_button_icon(WscButton button) {
  static constexpr const char* kCaps[kWscHandheldKeyCount] = {
      "WSC X1", "WSC X2", "WSC X3", "WSC X4", "WSC Y1",    "WSC Y2",
      "WSC Y3", "WSC Y4", "WSC A",  "WSC B",  "WSC START",
  };
  const int index = index_of(button);
  if (index < 0 || index >= kWscHandheldKeyCount) return nullptr;
  return button_icon(kCaps[index]);
}

std::string bound_button_text(const InputMap& map, WscButton button, bool pad, int style,
                              SDL_GamepadType type) {
  // With the A/B swap on, the pad text for A comes from the slots of B; the keyboard is not
  // swapped.
  const int index = index_of(pad ? map.effective_button(button, pad) : button);
  if (index < 0 || index >= kWscButtonCount) return "-";
  const InputMap::Slots& slots = pad ? map.pads[index] : map.keys[index];
  // The second slot counts when the first is empty. Once a slot is chosen the other is not tried
  // for an icon, unlike in prompt_icon.
  const Binding& binding = slots[0].is_none() ? slots[1] : slots[0];
  if (binding.is_none()) return "-";
  const std::string icon = binding_icon_name(binding, style);
  if (!icon.empty()) return "{icon:" + icon + "}";
  return binding_label(binding, type);
}

ButtonIcon prompt_icon(const PromptSources& sources, int token) {
  constexpr int kXPadToken = 11;
  constexpr int kYPadToken = 12;
  if (sources.input == nullptr || sources.map == nullptr) return {};
  const bool pad_first = sources.input->last_was_pad;
  if (token == kXPadToken || token == kYPadToken) {
    return pad_group_icon(token == kYPadToken, !pad_first);
  }
  if (token < 0 || token >= kWscHandheldKeyCount) return {};
  const int style = resolved_style(sources);
  for (const bool pad : {pad_first, !pad_first}) {
    // Worked out anew for each device because the swap affects the pad alone: while it is on,
    // token 8 (A) reads pad row 9 but keyboard row 8.
    const int index = index_of(sources.map->effective_button(wsc_button(token), pad));
    const InputMap::Slots& slots = pad ? sources.map->pads[index] : sources.map->keys[index];
    for (const Binding& binding : slots) {
      ButtonIcon icon = binding_icon(binding, style);
      if (icon.has_pixels()) return icon;
    }
  }
  return {};
}

std::optional<int> title_hint_level(int graphics_mode, int graphics_level, int music_mode,
                                    int music_level) {
  constexpr int kFreeMode = 3;
  // Graphics wins when both modes are free: modes 3 and 3 with levels 2 and 5 show 2.
  if (graphics_mode == kFreeMode) return graphics_level;
  if (music_mode == kFreeMode) return music_level;
  return std::nullopt;
}

TitleMenuHint title_menu_hint(const PromptSources& sources, std::optional<int> level) {
  TitleMenuHint hint;
  // Set before the null check so that the level survives even when the button texts must stay
  // empty.
  hint.level = level;
  if (sources.input == nullptr || sources.map == nullptr) return hint;
  const Input& input = *sources.input;
  const bool pad = !input.gamepads.empty() && input.last_was_pad;
  const int style = resolved_style(sources);
  const SDL_GamepadType type = input.gamepad_type();
  hint.mode_down = bound_button_text(*sources.map, WscButton::fidelity_down, pad, style, type);
  hint.mode_up = bound_button_text(*sources.map, WscButton::fidelity_up, pad, style, type);
  return hint;
}

void install_prompt_icons(const PromptSources& sources) {
  // The lambda keeps its own copy of the struct, so a temporary may be passed in; the objects
  // behind its pointers are read whenever a token icon is asked for.
  set_button_token_icons([sources](int token) { return prompt_icon(sources, token); });
  // The host font of the game's screens draws the same tokens with the same icons.
  game::TokenArt art;
  art.icon = [](const TextToken& token) {
    ButtonIcon icon = text_token_icon(token);
    // The colours keep their meaning: ink is the body, fill the accent, grey the second.
    return game::TokenIcon{icon.width, icon.height, icon.dx,     icon.dy,   std::move(icon.pixels),
                           icon.ink,   icon.fill,   icon.shadow, icon.grey};
  };
  art.text = [](const TextToken& token) { return text_token_text(token); };
  game::set_token_art(art);
}

}  // namespace tamrok::ui
