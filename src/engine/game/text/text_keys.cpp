// The text-key table. Most text addresses are not known from outside the cartridge: their rows
// say so (text_known false) rather than holding a made-up address, and the recovery reads them
// from the user's cartridge (game/text/recovery, put in force through text_key_places.h).

#include "game/text/text_keys.h"

#include <cassert>
#include <string_view>
#include <unordered_map>

#include "game/text/text_key_places.h"

namespace tamrok::game {

const std::array<TextKeyRow, kTextKeyCount> kTextKeys = {{
#define TAMROK_TEXT_KEY(name, kind, site, segment, text, length) \
  {#name, kind, site, segment, text, length, site != kUnknownAddress, text != kUnknownAddress},
#include "game/text/text_key_rows.h"
#undef TAMROK_TEXT_KEY
}};

static_assert(text_keys::menu_error_9 + 1 == kTextKeyCount, "one row per key");

int text_key_named(std::string_view name) {
  static const std::unordered_map<std::string_view, int> by_name = [] {
    std::unordered_map<std::string_view, int> map;
    for (std::size_t key = 0; key < kTextKeys.size(); ++key) {
      map.emplace(kTextKeys[key].name, static_cast<int>(key));
    }
    return map;
  }();
  const auto found = by_name.find(name);
  return found == by_name.end() ? -1 : found->second;
}

bool host_worded(TextKey key) {
  return key == text_keys::save_slot_label_3 || key == text_keys::name_entry_alphabet_3;
}

std::uint32_t rom_text_pointer(TextKey key) {
  assert(key < kTextKeyCount);
  return far_pointer(kTextKeys[key].segment, static_cast<std::uint16_t>(text_key_address(key)));
}

}  // namespace tamrok::game
