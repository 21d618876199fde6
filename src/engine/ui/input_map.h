#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/binding.h"
#include "ui/buttons.h"

namespace tamrok {
struct Config;
struct CVar;
}  // namespace tamrok

namespace tamrok::ui {

// Which keys and gamepad inputs drive each logical button: two keyboard and two gamepad slots
// per button, kept in the settings file under the raw keys "keyboard.<id>" and "gamepad.<id>".
// On a gamepad, A, B and Options double as the menu's confirm, back and options roles; the edits
// refuse to leave the player without a way to open and work the options menu.
struct InputMap {
  using Slots = std::array<Binding, 2>;
  using Table = std::array<Slots, kWscButtonCount>;

  Table keys{};                   // keyboard keys only (or none)
  Table pads{};                   // gamepad buttons and axes only (or none)
  const CVar* swap_ab = nullptr;  // the `input.swap_ab` setting; not owned

  static InputMap defaults();

  // Replaces the bindings of every button whose raw setting is present, repairing conflicts;
  // one message per problem goes to `warnings` when given. Never writes the settings.
  void load(const Config& config, std::vector<std::string>* warnings = nullptr);
  // Writes the raw settings of all 34 button-and-device pairs; a pair that matches the default
  // table is erased so the file only records what the player changed.
  void store(Config& config) const;

  // Puts `binding` into one slot. Returns the other button that lost or exchanged the binding
  // (the last one when several did), kWscButtonCount when none did or the edit was refused.
  // `refused` becomes true when the edit was refused and the map left as it was.
  int assign(WscButton button, int slot, Binding binding, bool* refused = nullptr);
  // Empties one slot; false (and the map unchanged) when refused.
  bool clear(WscButton button, bool pad, int slot);
  // Puts the default keyboard (pad false) or gamepad (pad true) table back.
  void reset(bool pad);

  // Whether A and B trade places on gamepads.
  bool swapped() const;
  // With `pad` and the swap on, A and B exchanged; any other button unchanged.
  WscButton effective_button(WscButton button, bool pad) const;
  // For a, b and options: the gamepad bindings of the confirm, back and options menu roles,
  // filtered to menu-capable buttons and with recovery buttons for an empty role. For any other
  // button its two gamepad slots.
  Slots menu_slots(WscButton button) const;
  // A gamepad slot of the effective button is menu-capable (recovery not counted).
  bool has_menu_button(WscButton button) const;
  // Something opens the options menu on a gamepad (pad true) or on the keyboard.
  bool opens_options(bool pad) const;
  // The gamepad edit check, run on the map after an edit: no menu role that had a
  // menu-capable binding in `before` may have lost all of them.
  bool menu_edit_valid(const InputMap& before) const;
};

// The raw settings key of a button's bindings: "keyboard.<id>" or "gamepad.<id>".
std::string binding_key(WscButton button, bool pad);

}  // namespace tamrok::ui
