/*
 * Finds the host-drawn string of an item description by going from record address to item id to
 * blob offset, and empties the table's loaded state.
 */
#include "game/text/text_table.h"

namespace tamrok::game {

const std::u32string* TextTable::record_chars(std::uint16_t offset) const {
  if (offset < kDescriptions) return nullptr;
  const int relative = offset - kDescriptions;
  // The upper bound must precede the 8-bit cast below: 0x6EE0 gives index 256, which would wrap to
  // item 0. 0x53FB is item 1; 0x53FC leaves remainder 1 and gives null.
  if (relative % kDescriptionSize != 0 || relative / kDescriptionSize >= kDescriptionCount) {
    return nullptr;
  }
  if (translated != 1) return nullptr;
  const auto found =
      description_offsets.find(static_cast<std::uint8_t>(relative / kDescriptionSize));
  if (found == description_offsets.end() || found->second < 0) return nullptr;
  const auto text = host_strings.find(static_cast<std::uint16_t>(found->second));
  return text == host_strings.end() ? nullptr : &text->second;
}

void TextTable::clear() {
  // Left empty rather than filled with -1; an overlay load sees the size mismatch and assigns -1
  // to every key.
  key_offsets.clear();
  blob.clear();
  host_strings.clear();
  string_list.clear();
  joined_message.clear();
  dialogue_starts.clear();
  dialogue_ends.clear();
  name_entries.clear();
  description_offsets.clear();
  dialogue_glyphs.clear();
  original_key_offsets.clear();
  original_name_offsets.clear();
  original_description_offsets.clear();
  templates.clear();
  host_texts.clear();
  key_item_texts.clear();
  layouts.clear();
  icon_strings.clear();
  translated = 0;
}

}  // namespace tamrok::game
