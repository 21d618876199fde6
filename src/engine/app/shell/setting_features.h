#pragma once

// The settings whose feature is not part of the program yet: the fast-forward look. The options
// overlay shows them as "Not built" and cannot change them (those not in the menu are never
// offered there), and docs/CONFIG.md marks them; the list is kept here, on its own, so that the
// document's generator reads the same one.

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tamrok::app {

inline constexpr std::string_view kSettingsNotBuilt[] = {
    "gameplay.fast_forward_vfx",
};

inline bool setting_key_built(std::string_view key) {
  return std::find(std::begin(kSettingsNotBuilt), std::end(kSettingsNotBuilt), key) ==
         std::end(kSettingsNotBuilt);
}

}  // namespace tamrok::app
