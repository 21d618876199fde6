#pragma once

// The texts of the options overlay. The overlay stores and passes every text in English and
// translates it only when it is measured or drawn, by finding the English text here. The same
// rows are the first 235 host texts (host_texts.h), so a translation file can replace them by id.
//
// The Japanese column is written in kana with ideographic spaces between phrases; placeholders
// ("{A}", "{Options}", "{Fullscreen}", ...) stand unchanged in both columns and are replaced by
// the current bindings only when a help text is drawn.

#include <array>
#include <cstddef>

namespace tamrok::ui {

struct OptionsText {
  const char* id;  // "ui_options_" and the English text in lower case, or a role name
  const char* japanese;
  const char* english;  // the overlay's lookup key, unique in the table
};

inline constexpr std::size_t kOptionsTextCount = 235;
extern const std::array<OptionsText, kOptionsTextCount> kOptionsText;

}  // namespace tamrok::ui
