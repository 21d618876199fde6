// The options overlay's texts: every stored text is English and is looked up in kOptionsText
// only when measured or drawn, so a change of language shows on the next draw; help texts have
// their button placeholders replaced by the bindings of the device the player used last.

#include <SDL3/SDL_gamepad.h>

#include <array>

#include "core/config.h"
#include "core/settings.h"
#include "game/text/options_text.h"
#include "ui/binding_labels.h"
#include "ui/button_prompts.h"
#include "ui/options/overlay.h"

namespace tamrok::ui {
namespace {

constexpr const char* kBindingHelpTail = ". {A}: rebind, {Del}: clear";

// For example, "key:ALT" becomes "{icon:key:ALT}", a token for the skin's text drawing to turn
// into a picture.
std::string icon_token(std::string_view name) {
  return "{icon:" + std::string(name) + "}";
}

// The menu text of a, b or options on a gamepad: the first non-empty menu slot, as its icon when
// it has one, else its label; "-" when both are empty.
std::string menu_text(const InputMap& map, WscButton button, int style, SDL_GamepadType type) {
  for (const Binding& binding : map.menu_slots(button)) {
    if (binding.is_none()) continue;
    const std::string icon = binding_icon_name(binding, style);
    return icon.empty() ? binding_label(binding, type) : icon_token(icon);
  }
  return "-";
}

// The search resumes after the inserted text, so a replacement that contains its own placeholder
// is not expanded again and the loop ends. The placeholder must not be empty, as an empty one
// matches at every position.
void replace_all(std::string& text, std::string_view placeholder, const std::string& with) {
  std::size_t at = text.find(placeholder);
  while (at != std::string::npos) {
    text.replace(at, placeholder.size(), with);
    at = text.find(placeholder, at + with.size());
  }
}

}  // namespace

// Scans the table for an exact match, so a text that differs by one character from its row comes
// back in English and without reaching the hook. For a matching row the hook receives the row's id
// and the text already chosen for the language, and its result wins.
std::string Overlay::localize(std::string_view english) const {
  for (const OptionsText& row : kOptionsText) {
    if (english != row.english) continue;
    const bool japanese = settings_ != nullptr && settings_->language != nullptr &&
                          settings_->language->current() == 1;
    const char* chosen = japanese ? row.japanese : row.english;
    if (hooks_.text) return hooks_.text(row.id, chosen);
    return chosen;
  }
  return std::string(english);
}

// Measures the localized text, as draw_text() draws it, so layout and drawing agree in either
// language.
float Overlay::text_width(std::string_view english, float scale) const {
  return Skin::text_width(localize(english), scale);
}

void Overlay::draw_text(ImDrawList* list, float x, float y, std::string_view english,
                        std::uint32_t colour, float scale) const {
  skin_.text(list, x, y, localize(english), colour, scale);
}

// Works on its own copy of the text. With the keyboard used last, "Press {A} again to confirm"
// becomes "Press {icon:key:X} again to confirm"; with a pad, {A} follows the menu slots of `map`
// instead.
std::string Overlay::expand_help(std::string text) const {
  const bool pad = hooks_.input != nullptr && hooks_.input->last_was_pad;
  // `defaults` is a named local so that the reference `map` stays valid to the end of the
  // function; it is filled only when no bindings are hooked in.
  const InputMap defaults = hooks_.bindings == nullptr ? InputMap::defaults() : InputMap{};
  const InputMap& map = hooks_.bindings != nullptr ? *hooks_.bindings : defaults;
  const int style = pad_icons();
  const SDL_GamepadType type = pad_type();

  // On a pad {Del} stands for the north button, but if any menu slot of a, b or options already
  // uses that button, the help shows "-" in its place.
  std::string north = icon_token(binding_icon_name(Binding::button(kPadNorth), style));
  for (const WscButton menu : {WscButton::a, WscButton::b, WscButton::options}) {
    for (const Binding& slot : map.menu_slots(menu)) {
      if (slot == Binding::button(kPadNorth)) north = std::string(1, '-');
    }
  }
  const std::array<std::pair<std::string_view, std::string>, 7> replacements = {{
      {"{ModeDown}", bound_button_text(map, WscButton::fidelity_down, pad, style, type)},
      {"{ModeUp}", bound_button_text(map, WscButton::fidelity_up, pad, style, type)},
      {"{Options}", pad ? menu_text(map, WscButton::options, style, type)
                        : bound_button_text(map, WscButton::options, false, style, type)},
      {"{Fullscreen}", icon_token("key:ALT") + "+" + icon_token("key:ENTER")},
      {"{A}", pad ? menu_text(map, WscButton::a, style, type) : icon_token("key:X")},
      {"{B}", pad ? menu_text(map, WscButton::b, style, type) : icon_token("key:Z")},
      {"{Del}", pad ? north : icon_token("key:DEL")},
  }};
  // The replacements run one after another over the same text. Icon tokens put in by an earlier
  // one start with "{icon:", so they match no later placeholder.
  for (const auto& [placeholder, with] : replacements) replace_all(text, placeholder, with);
  return text;
}

// The placeholders in the tail stay in the result until expand_help() fills them in. A change to
// the wording here also changes the key that localize() looks up.
std::string Overlay::binding_help(int button) {
  return std::string(wsc_button_help(wsc_button(button))) + kBindingHelpTail;
}

// `pad` names the device being bound, which need not be the one used last; {Options} is filled in
// later by the latter.
std::string Overlay::capture_help(int button, bool pad) {
  return std::string(wsc_button_help(wsc_button(button))) + ": press a " +
         (pad ? "button" : "key") + "; {Options} cancels";
}

std::string Overlay::swapped_help(int button) {
  return std::string("Swapped with ") + wsc_button_label(wsc_button(button));
}

// Collects help texts in English with their placeholders unexpanded. The texts for each button
// come from the same helpers that build them singly, so the two cannot drift apart; the literals
// have to be kept in step by hand.
std::vector<std::string> Overlay::fixed_help() {
  std::vector<std::string> texts = {"Graphics options",
                                    "Audio options",
                                    "Map WSC buttons to keyboard keys",
                                    "Menu: {A} accept, {B} back; {Options}: Options",
                                    "Reset key bindings to its default mapping",
                                    "Reset controller bindings to its default",
                                    "Nothing pressed; binding unchanged",
                                    "System options",
                                    "DEBUG OPTIONS",
                                    "Reset the game; unsaved progress is lost",
                                    "Reset every setting back to its default",
                                    "Write the saves and quit the game",
                                    "No gamepad connected",
                                    "Press {A} again to confirm",
                                    "Press {A} to apply, {B} to cancel",
                                    "Go to a floor you've already visited ({A})",
                                    "Cheat options"};
  // Each button adds eight entries, four for each value of `pad`. The list therefore holds
  // duplicates: binding_help() and swapped_help() ignore `pad`, and the two literals recur for
  // every button.
  for (int button = 0; button < kWscButtonCount; ++button) {
    for (const bool pad : {false, true}) {
      texts.push_back(binding_help(button));
      texts.push_back(capture_help(button, pad));
      texts.push_back(swapped_help(button));
      texts.push_back(pad ? "Keep buttons for Accept, Cancel and Options"
                          : "Options must keep one key");
    }
  }
  return texts;
}

}  // namespace tamrok::ui
