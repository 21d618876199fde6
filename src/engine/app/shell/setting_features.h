#pragma once

// The settings whose feature is not part of the program yet: the Enhanced level's world view
// (it waits for the perspective world) and the fast-forward look. The options overlay shows them
// as "Not built" and cannot change them (those not in the menu are never offered there), and
// docs/CONFIG.md marks them; the list is kept here, on its own, so that the document's generator
// reads the same one.

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tamrok::app {

inline constexpr std::string_view kSettingsNotBuilt[] = {
    "enhanced.mode7",
    "enhanced.field_zoom",
    "enhanced.depth_of_field",
    "enhanced.mode7_focus",
    "enhanced.mode7_focus_size",
    "enhanced.minimap",
    "enhanced.minimap_size",
    "gameplay.fast_forward_vfx",
};

inline bool setting_key_built(std::string_view key) {
  return std::find(std::begin(kSettingsNotBuilt), std::end(kSettingsNotBuilt), key) ==
         std::end(kSettingsNotBuilt);
}

}  // namespace tamrok::app
