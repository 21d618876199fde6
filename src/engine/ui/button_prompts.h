#pragma once

// Which icon stands for a binding, and the prompts that follow the bindings and the device the
// player used last: keyboard key caps, gamepad buttons drawn in the style of the pad's maker.

#include <SDL3/SDL_gamepad.h>

#include <optional>
#include <string>

#include "ui/binding.h"
#include "ui/button_icons.h"
#include "ui/buttons.h"

namespace tamrok {
struct CVar;
}

namespace tamrok::ui {

class Input;
struct InputMap;

// The icon style for the `input.pad_icons` value: 1-3 as set, else (auto) by the pad's maker.
int resolve_pad_icons(int setting, SDL_GamepadType type);

// A binding's icon name ("key:ESC", "p:PS cross", "key Up"), empty when it has none. Styles
// other than 2 and 3 count as Xbox.
std::string binding_icon_name(const Binding& binding, int style);
ButtonIcon binding_icon(const Binding& binding, int style);

// The handheld's own key cap for buttons 0-10; null for the host actions.
const ButtonIcon* wsc_button_icon(WscButton button);

// A bound button as text: "{icon:<name>}" when its first bound slot has an icon, else the
// binding's label; "-" when nothing is bound.
std::string bound_button_text(const InputMap& map, WscButton button, bool pad, int style,
                              SDL_GamepadType type);

// What the prompt icons read. The objects must outlive every prompt drawn.
struct PromptSources {
  const Input* input = nullptr;
  const InputMap* map = nullptr;
  const CVar* pad_icons = nullptr;  // the `input.pad_icons` setting; null counts as auto
};

// The icon of button token 0-12 now: tokens 11 and 12 the pad group icons for the last device;
// the others the first binding with an icon, on the last device used first, then on the other.
ButtonIcon prompt_icon(const PromptSources& sources, int token);

// The title menu's graphics-level hint: the level shown (none: no hint) and the texts of the
// Mode Down and Mode Up buttons for the device used last (the keyboard while no pad is open).
struct TitleMenuHint {
  std::optional<int> level;
  std::string mode_down;
  std::string mode_up;
};

// The level the hint shows: the graphics level while the graphics mode is the free one (3),
// else the music level while the music mode is, else none.
std::optional<int> title_hint_level(int graphics_mode, int graphics_level, int music_mode,
                                    int music_level);
TitleMenuHint title_menu_hint(const PromptSources& sources, std::optional<int> level);

// Installs prompt_icon over these sources as the button token callback (set_button_token_icons),
// and the token icons and texts as the game text's token art (game::set_token_art).
void install_prompt_icons(const PromptSources& sources);

}  // namespace tamrok::ui
