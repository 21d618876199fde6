/*
 * Keeps two tables of bindings, one for the keyboard and one for gamepads, with two slots per
 * logical button, and moves them between defaults, settings and the player's edits. Loading lays
 * the settings over whatever the tables hold, storing writes back what differs from the defaults,
 * and edits are made in place and rolled back from a snapshot when they would leave Options or a
 * menu role without an input. On pads, menus go through three roles (confirm, back, options),
 * which apply the A/B swap and borrow recovery buttons when a role has none.
 */
#include "ui/input_map.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_scancode.h>

#include <optional>
#include <string_view>

#include "core/config.h"

namespace tamrok::ui {
namespace {

using Slots = InputMap::Slots;
using Table = InputMap::Table;

// One past the last button number. assign returns it both when no other button changed and when it
// refuses the edit, so callers need the refused flag to tell the two apart.
constexpr int kNoButton = kWscButtonCount;
constexpr int kOptions = index_of(WscButton::options);
constexpr int kA = index_of(WscButton::a);
constexpr int kB = index_of(WscButton::b);

Slots& slots_of(Table& table, WscButton button) {
  return table[static_cast<std::size_t>(index_of(button))];
}
const Slots& slots_of(const Table& table, WscButton button) {
  return table[static_cast<std::size_t>(index_of(button))];
}
Slots& slots_of(Table& table, int button) {
  return table[static_cast<std::size_t>(button)];
}

Table default_keys() {
  Table t{};
  auto set = [&t](WscButton b, Binding s0, Binding s1 = Binding::none()) {
    slots_of(t, b) = {s0, s1};
  };
  set(WscButton::x1, Binding::key(SDL_SCANCODE_UP));
  set(WscButton::x2, Binding::key(SDL_SCANCODE_RIGHT));
  set(WscButton::x3, Binding::key(SDL_SCANCODE_DOWN));
  set(WscButton::x4, Binding::key(SDL_SCANCODE_LEFT));
  set(WscButton::y1, Binding::key(SDL_SCANCODE_W));
  set(WscButton::y2, Binding::key(SDL_SCANCODE_D));
  set(WscButton::y3, Binding::key(SDL_SCANCODE_S));
  set(WscButton::y4, Binding::key(SDL_SCANCODE_A));
  set(WscButton::a, Binding::key(SDL_SCANCODE_X));
  set(WscButton::b, Binding::key(SDL_SCANCODE_Z));
  set(WscButton::start, Binding::key(SDL_SCANCODE_RETURN));
  set(WscButton::options, Binding::key(SDL_SCANCODE_ESCAPE), Binding::key(SDL_SCANCODE_F1));
  set(WscButton::fast_forward, Binding::key(SDL_SCANCODE_TAB));
  set(WscButton::encounters, Binding::key(SDL_SCANCODE_C));
  set(WscButton::fidelity_down, Binding::key(SDL_SCANCODE_G));
  set(WscButton::fidelity_up, Binding::key(SDL_SCANCODE_H));
  set(WscButton::minimap, Binding::key(SDL_SCANCODE_M));
  return t;
}

Table default_pads() {
  Table t{};
  auto set = [&t](WscButton b, Binding s0, Binding s1 = Binding::none()) {
    slots_of(t, b) = {s0, s1};
  };
  set(WscButton::x1, Binding::button(kPadDpadUp), Binding::axis(SDL_GAMEPAD_AXIS_LEFTY, -1));
  set(WscButton::x2, Binding::button(kPadDpadRight), Binding::axis(SDL_GAMEPAD_AXIS_LEFTX, +1));
  set(WscButton::x3, Binding::button(kPadDpadDown), Binding::axis(SDL_GAMEPAD_AXIS_LEFTY, +1));
  set(WscButton::x4, Binding::button(kPadDpadLeft), Binding::axis(SDL_GAMEPAD_AXIS_LEFTX, -1));
  set(WscButton::y1, Binding::axis(SDL_GAMEPAD_AXIS_RIGHTY, -1));
  set(WscButton::y2, Binding::axis(SDL_GAMEPAD_AXIS_RIGHTX, +1));
  set(WscButton::y3, Binding::axis(SDL_GAMEPAD_AXIS_RIGHTY, +1));
  set(WscButton::y4, Binding::axis(SDL_GAMEPAD_AXIS_RIGHTX, -1));
  set(WscButton::a, Binding::button(kPadSouth));
  set(WscButton::b, Binding::button(kPadEast));
  set(WscButton::start, Binding::button(kPadStart), Binding::button(kPadNorth));
  set(WscButton::options, Binding::button(kPadBack));
  set(WscButton::fast_forward, Binding::axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, +1));
  set(WscButton::encounters, Binding::button(kPadLeftStick));
  set(WscButton::fidelity_down, Binding::button(kPadLeftShoulder));
  set(WscButton::fidelity_up, Binding::button(kPadRightShoulder));
  set(WscButton::minimap, Binding::button(kPadRightStick));
  return t;
}

const InputMap& default_map() {
  // Built once, on the first call, and shared by loading, storing, resetting and defaults(); it
  // must stay unchanged because store compares against it.
  static const InputMap map = [] {
    InputMap m;
    m.keys = default_keys();
    m.pads = default_pads();
    return m;
  }();
  return map;
}

// The quoted form of a text in messages and settings lists: the list reader knows only the
// backslash escape, so nothing else may be escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A lone backslash is written as two backslashes between quotes, and parse_list turns them
    // back into one.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Reads `["id", "id", ...]`. Only spaces and tabs are blanks; a trailing comma is allowed and
// text after the closing bracket is ignored.
std::optional<std::vector<std::string>> parse_list(std::string_view text) {
  // An empty list is a valid result and differs from nullopt: `[]` unbinds a button, while
  // unreadable text leaves it as it was.
  std::size_t pos = 0;
  auto skip_blanks = [&] {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  };
  auto at = [&](char c) { return pos < text.size() && text[pos] == c; };

  std::vector<std::string> items;
  skip_blanks();
  if (!at('[')) return std::nullopt;
  ++pos;
  skip_blanks();
  if (at(']')) return items;
  for (;;) {
    skip_blanks();
    if (!at('"')) return std::nullopt;
    ++pos;
    std::string item;
    bool closed = false;
    while (pos < text.size()) {
      const char c = text[pos++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\') {
        if (pos >= text.size()) break;
        item += text[pos++];
      } else {
        item += c;
      }
    }
    if (!closed) return std::nullopt;
    items.push_back(std::move(item));
    skip_blanks();
    if (at(',')) {
      ++pos;
      skip_blanks();
      if (at(']')) return items;
      continue;
    }
    if (at(']')) return items;
    return std::nullopt;
  }
}

std::string list_text(const Slots& slots) {
  // With the second slot filled, the first is written even when it is none, so the second id keeps
  // its place in the list.
  if (!slots[1].is_none()) {
    return "[" + quoted(binding_id(slots[0])) + ", " + quoted(binding_id(slots[1])) + "]";
  }
  if (!slots[0].is_none()) return "[" + quoted(binding_id(slots[0])) + "]";
  return "[]";
}

bool any_menu_capable(const Slots& slots) {
  return menu_capable(slots[0]) || menu_capable(slots[1]);
}

enum Role { kConfirm, kBack, kOptionsRole, kRoleCount };

// The gamepad slots behind a menu role: the swap exchanges which of A and B confirms.
const Slots& role_slots(const InputMap& map, int role) {
  const bool swap = map.swapped();
  switch (role) {
    case kConfirm:
      return map.pads[swap ? kB : kA];
    case kBack:
      return map.pads[swap ? kA : kB];
    default:
      return map.pads[kOptions];
  }
}

constexpr const char* kRoleMessages[kRoleCount] = {
    "gamepad.a: using recovery buttons in Options",
    "gamepad.b: using recovery buttons in Options",
    "gamepad.options: using recovery buttons in Options",
};

// Buttons that take over an empty menu role, best first: the face buttons a player tries first,
// then the ones every pad has.
constexpr int kRecoveryButtons[] = {kPadSouth, kPadEast,  kPadBack,         kPadStart,
                                    kPadWest,  kPadNorth, kPadLeftShoulder, kPadRightShoulder};

void load_device(InputMap& map, const Config& config, bool pad,
                 std::vector<std::string>* warnings) {
  auto warn = [warnings](std::string message) {
    if (warnings != nullptr) warnings->push_back(std::move(message));
  };
  Table& table = pad ? map.pads : map.keys;
  // Marks the buttons whose setting could be read; the conflict pass below ranks these above
  // defaults.
  std::array<bool, kWscButtonCount> present{};

  for (int i = 0; i < kWscButtonCount; ++i) {
    const std::string key = binding_key(wsc_button(i), pad);
    const std::optional<std::string> raw = config.raw(key);
    if (!raw) continue;
    const std::optional<std::vector<std::string>> ids = parse_list(*raw);
    if (!ids) {
      // A setting that cannot be read is treated as absent: the button keeps what it has and
      // its bindings do not take precedence over other buttons' explicit settings.
      warn(key + ": expected a list of names like [\"X\"]");
      continue;
    }
    // A readable list replaces both slots, so an empty list or one with nothing but unknown ids
    // leaves the button unbound.
    Slots slots{};
    int filled = 0;
    for (const std::string& id : *ids) {
      const std::optional<Binding> binding = binding_from_id(id, pad);
      if (!binding) {
        warn(key + (pad ? ": unknown gamepad input " : ": unknown key ") + quoted(id));
      } else if (pad && i == kOptions && binding->kind == Binding::kPadAxis) {
        // A stick or trigger cannot press Options: the options menu would never open with it.
        warn(key + ": " + quoted(id) + " cannot open Options; dropped");
      } else if (filled < 2) {
        slots[static_cast<std::size_t>(filled++)] = *binding;
      } else {
        warn(key + ": more than 2 bindings");
      }
    }
    table[static_cast<std::size_t>(i)] = slots;
    present[static_cast<std::size_t>(i)] = true;
  }

  // One input drives one button. Between two explicit settings the later button keeps it; an
  // explicit setting always wins over a default.
  for (int i = 0; i < kWscButtonCount; ++i) {
    if (!present[static_cast<std::size_t>(i)]) continue;
    for (const Binding& binding : slots_of(table, i)) {
      if (binding.is_none()) continue;
      for (int j = 0; j < kWscButtonCount; ++j) {
        if (j == i) continue;
        const bool explicit_j = present[static_cast<std::size_t>(j)];
        // Left for the later turn of j, which then clears button i. With X listed for both A (8)
        // and B (9), turn 8 skips B and turn 9 takes X from A.
        if (explicit_j && j > i) continue;
        for (Binding& other : slots_of(table, j)) {
          if (!(other == binding)) continue;
          other = Binding::none();
          if (explicit_j) {
            warn(binding_key(wsc_button(i), pad) + ": " + quoted(binding_id(binding)) +
                 " also on " + binding_key(wsc_button(j), pad) + "; kept here");
          }
        }
      }
    }
  }

  // Has to come after the conflict pass, since that pass can take the last key from Options, for
  // example when Options is on its defaults and another button's setting lists Escape and F1.
  if (!pad) {
    Slots& options = slots_of(table, kOptions);
    if (options[0].is_none() && options[1].is_none()) {
      // Without a key for Options the player could never reach the bindings to repair them.
      const Binding restored = default_map().keys[kOptions][0];
      for (Slots& slots : table) {
        for (Binding& b : slots) {
          if (b == restored) b = Binding::none();
        }
      }
      options[0] = restored;
      warn("keyboard.options: nothing opens Options; " + quoted(binding_id(restored)) +
           " restored");
    }
    return;
  }
  // Warns without changing the table: menu_slots picks the recovery buttons when it is asked, so
  // store does not write them to the settings.
  for (int role = 0; role < kRoleCount; ++role) {
    if (!any_menu_capable(role_slots(map, role))) warn(kRoleMessages[role]);
  }
}

}  // namespace

std::string binding_key(WscButton button, bool pad) {
  return std::string(pad ? "gamepad." : "keyboard.") + wsc_button_id(button);
}

InputMap InputMap::defaults() {
  return default_map();
}

// Reads the setting at each call, so toggling it takes effect without a reload; a missing setting
// counts as no swap.
bool InputMap::swapped() const {
  return swap_ab != nullptr && swap_ab->current() != 0;
}

// Neither table is reset first, so an absent setting leaves the current bindings in place. To get
// the settings over the defaults, load into a map made by defaults().
void InputMap::load(const Config& config, std::vector<std::string>* warnings) {
  // Must be set before the pad table is loaded, because the role warnings depend on which of A and
  // B confirms.
  swap_ab = config.find("input.swap_ab");
  load_device(*this, config, false, warnings);
  load_device(*this, config, true, warnings);
}

void InputMap::store(Config& config) const {
  const InputMap& def = default_map();
  for (const bool pad : {false, true}) {
    const Table& table = pad ? pads : keys;
    const Table& def_table = pad ? def.pads : def.keys;
    for (int i = 0; i < kWscButtonCount; ++i) {
      const Slots& slots = table[static_cast<std::size_t>(i)];
      const Slots& def_slots = def_table[static_cast<std::size_t>(i)];
      const std::string key = binding_key(wsc_button(i), pad);
      // Compared slot by slot, so the default pair in reverse order counts as a change. Erasing
      // lets the button follow the default again; an emptied button is stored as `[]` instead, or
      // its default would return at the next load.
      if (slots[0] == def_slots[0] && slots[1] == def_slots[1]) {
        config.erase_raw(key);
      } else {
        config.set_raw(key, list_text(slots));
      }
    }
  }
}

// Puts the binding into one slot and takes it away from other buttons of the same device. With X
// on A and Z on B, giving Z to A's first slot hands X to B and returns 9, the number of B.
int InputMap::assign(WscButton button, int slot, Binding binding, bool* refused) {
  auto refuse = [refused] {
    if (refused != nullptr) *refused = true;
    return kNoButton;
  };
  const bool is_key = binding.kind == Binding::kKey;
  // Refused before anything changes: a slot other than 0 or 1, a binding that is neither key nor
  // pad input (emptying a slot is the work of clear), and an axis on Options.
  if ((slot != 0 && slot != 1) || (!is_key && !binding.is_pad()) ||
      (button == WscButton::options && binding.kind == Binding::kPadAxis)) {
    return refuse();
  }
  Table& table = is_key ? keys : pads;
  // A full copy, because menu_edit_valid compares whole maps and a refused edit is undone from it.
  const InputMap before = *this;
  Slots& slots = slots_of(table, button);
  const Binding old = slots[static_cast<std::size_t>(slot)];

  Binding& other_slot = slots[static_cast<std::size_t>(1 - slot)];
  if (other_slot == binding) other_slot = Binding::none();

  // The button that held the new binding takes the old one in exchange, so a player can swap two
  // buttons in one edit; Options cannot hold an axis, so it just loses the binding.
  int touched = kNoButton;
  bool exchanged = false;
  for (int j = 0; j < kWscButtonCount; ++j) {
    if (j == index_of(button)) continue;
    for (Binding& b : slots_of(table, j)) {
      if (!(b == binding)) continue;
      if (old.kind == Binding::kPadAxis && j == kOptions) {
        b = Binding::none();
      } else if (!exchanged) {
        // The old binding goes to the first holder found; later holders are emptied, or it would
        // end up on two buttons.
        b = old;
        exchanged = true;
      } else {
        b = Binding::none();
      }
      touched = j;
    }
  }
  slots[static_cast<std::size_t>(slot)] = binding;

  // Checked after the exchange, since Options may have just lost its last key to this button or
  // received one in return.
  if (is_key) {
    const Slots& options = keys[kOptions];
    if (options[0].is_none() && options[1].is_none()) {
      keys = before.keys;
      return refuse();
    }
  } else if (!menu_edit_valid(before)) {
    pads = before.pads;
    return refuse();
  }
  if (refused != nullptr) *refused = false;
  return touched;
}

bool InputMap::clear(WscButton button, bool pad, int slot) {
  if (slot != 0 && slot != 1) return false;
  const InputMap before = *this;
  Slots& slots = slots_of(pad ? pads : keys, button);
  slots[static_cast<std::size_t>(slot)] = Binding::none();
  // Clearing changes one button, so on the keyboard it is enough to protect Options. A pad needs
  // the role test, where the swap decides which button stands for which role.
  if (!pad) {
    if (button == WscButton::options && slots[static_cast<std::size_t>(1 - slot)].is_none()) {
      keys = before.keys;
      return false;
    }
    return true;
  }
  if (!menu_edit_valid(before)) {
    pads = before.pads;
    return false;
  }
  return true;
}

void InputMap::reset(bool pad) {
  if (pad) {
    pads = default_map().pads;
  } else {
    keys = default_map().keys;
  }
}

WscButton InputMap::effective_button(WscButton button, bool pad) const {
  if (!pad || !swapped()) return button;
  if (button == WscButton::a) return WscButton::b;
  if (button == WscButton::b) return WscButton::a;
  return button;
}

InputMap::Slots InputMap::menu_slots(WscButton button) const {
  int wanted;
  switch (button) {
    case WscButton::a:
      wanted = kConfirm;
      break;
    case WscButton::b:
      wanted = kBack;
      break;
    case WscButton::options:
      wanted = kOptionsRole;
      break;
    default:
      return slots_of(pads, button);
  }
  // All three roles are worked out even though one is wanted, because a recovery button must not
  // be one that another role holds or has just been given. With nothing usable bound, confirm gets
  // kPadSouth, back kPadEast and options kPadBack.
  std::array<Slots, kRoleCount> roles{};
  for (int role = 0; role < kRoleCount; ++role) {
    const Slots& source = role_slots(*this, role);
    for (std::size_t s = 0; s < 2; ++s) {
      // Bindings a menu cannot use are dropped here, so a role holding nothing else counts as
      // empty below.
      roles[role][s] = menu_capable(source[s]) ? source[s] : Binding::none();
    }
  }
  auto taken = [&roles](const Binding& candidate) {
    for (const Slots& slots : roles) {
      if (slots[0] == candidate || slots[1] == candidate) return true;
    }
    return false;
  };
  for (Slots& slots : roles) {
    if (!slots[0].is_none() || !slots[1].is_none()) continue;
    // A free button is always found: the other two roles hold at most four, and the list has
    // eight.
    for (int candidate : kRecoveryButtons) {
      if (!taken(Binding::button(candidate))) {
        slots[0] = Binding::button(candidate);
        break;
      }
    }
  }
  return roles[static_cast<std::size_t>(wanted)];
}

// Looks at the bindings as stored, after the A/B swap; recovery buttons do not count here, unlike
// in menu_slots.
bool InputMap::has_menu_button(WscButton button) const {
  return any_menu_capable(slots_of(pads, effective_button(button, true)));
}

bool InputMap::opens_options(bool pad) const {
  const Slots slots = pad ? menu_slots(WscButton::options) : keys[kOptions];
  return !slots[0].is_none() || !slots[1].is_none();
}

bool InputMap::menu_edit_valid(const InputMap& before) const {
  for (int role = 0; role < kRoleCount; ++role) {
    // A role that was already empty does not block the edit, so a map with gaps can be repaired
    // step by step; what is refused is losing the last usable input of a role.
    if (any_menu_capable(role_slots(before, role)) && !any_menu_capable(role_slots(*this, role))) {
      return false;
    }
  }
  return true;
}

}  // namespace tamrok::ui
