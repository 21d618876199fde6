#pragma once

// Host texts: the texts of the screens, menus and captions the host adds to the game (the
// options overlay, the host-drawn battle, inventory, save, shop, party, creation and bestiary
// screens, the title rows, the Game Boy edition's opening captions and world cards), each in
// Japanese and English. A translation file may replace any of them by key; `host_text`
// (reads/host_text.h) gives the one to show in the current language with its value filled in.
//
// Texts may hold "{n}" (a line break), button tokens ("{A}", "{Options}", "{Del}",
// "{Fullscreen}", "{ModeDown}", "{ModeUp}", ...) and value names ("{item}", "{gold}", "{floor}",
// "{topfloor}", "{amount}", "{monster}", "{count}", "{page}", "{generation}", "{actor}",
// "{ability}", "{new_ability}").

#include <array>
#include <cstddef>
#include <string_view>

namespace tamrok::game {

struct HostTextRow {
  const char* key;
  const char* japanese;
  const char* english;
  const char* note;  // where the text is shown, for translators
};

// Rows 0-234 are the options overlay's texts (ui::kOptionsText, in its order); rows 235-386 the
// other screens' texts.
inline constexpr std::size_t kHostTextCount = 387;
inline constexpr std::size_t kOptionsHostTexts = 235;
extern const std::array<HostTextRow, kHostTextCount> kHostText;

// The row of a key (exact match), or null.
const HostTextRow* host_text_info(std::string_view key);

// The one value name a key fills ("floor" for "ui_item_floor"), or empty. Texts with more value
// tokens ("ui_battle_esper_change") are filled by their callers.
std::string_view host_param(std::string_view key);

}  // namespace tamrok::game
