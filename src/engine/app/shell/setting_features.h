#pragma once

// The settings whose feature is not part of the program yet (none at present). The options
// overlay shows them as "Not built" and cannot change them (those not in the menu are never
// offered there), and docs/CONFIG.md marks them; the list is kept here, on its own, so that the
// document's generator reads the same one.

#include <algorithm>
#include <array>
#include <string_view>

namespace tamrok::app {

inline constexpr std::array<std::string_view, 0> kSettingsNotBuilt{};

inline bool setting_key_built(std::string_view key) {
  return std::find(kSettingsNotBuilt.begin(), kSettingsNotBuilt.end(), key) ==
         kSettingsNotBuilt.end();
}

}  // namespace tamrok::app
