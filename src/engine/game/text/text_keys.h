#pragma once

// Text keys: every place where the game loads the address of a text it shows is tied to a key,
// and a translated routine asks for the key's text (a far pointer) instead of using the ROM
// address, so that a translation can stand in for it. `kTextKeys` holds the 588 keys with the
// ROM address of each text where it is known without a cartridge; text_key_places.h answers with
// the addresses recovered from the user's cartridge as well.
//
// A key is named after the routine that reads the text and a running number in the order of the
// loading instructions' addresses ("L_" and the six hex digits of the code's address for code
// outside a named routine); table texts are numbered from 0 by the game's own index.

#include <array>
#include <cstdint>
#include <string_view>

namespace tamrok::game {

using TextKey = std::uint16_t;

inline constexpr std::uint8_t kByteText = 0;       // one game byte per character, 0xFF ends it
inline constexpr std::uint8_t kGlyphWordText = 1;  // one word (2 x byte) per character, 0xFFFF
inline constexpr std::uint32_t kUnknownAddress = 0xFFFFFFFF;

struct TextKeyRow {
  const char* name;
  std::uint8_t kind;
  std::uint32_t site;     // ROM address of the loading instruction; valid when site_known
  std::uint16_t segment;  // 0x4000, 0x5000 or 0x8000: the segment the game reads it through
  std::uint32_t text;     // ROM address of the text (bank in bits 16-23); valid when text_known
  std::uint16_t length;   // 0: ended by its end mark; else exactly this many bytes, no end mark
  bool site_known;
  bool text_known;
};

// The keys by name: text_keys::draw_item_count_1 is key 151.
namespace text_keys {
enum : TextKey {
#define TAMROK_TEXT_KEY(name, kind, site, segment, text, length) name,
#include "game/text/text_key_rows.h"
#undef TAMROK_TEXT_KEY
};
}  // namespace text_keys

inline constexpr std::size_t kTextKeyCount = 588;
extern const std::array<TextKeyRow, kTextKeyCount> kTextKeys;

// The key of a name, or -1.
int text_key_named(std::string_view name);

// Whether the host words a key that no cartridge place gives (translation_export.h words it): the
// save and load lists' third row label (`save_slot_label_3`) and the name entry's third sheet's
// label (`name_entry_alphabet_3`), which the game reaches through no table tamrok knows. The
// translation export lists them, so that a translation words them like the others.
bool host_worded(TextKey key);

// The far pointer of the key's ROM text (offset in the high half, segment in the low half):
// the key's segment and the low 16 bits of its text address, given or recovered
// (text_key_places.h). Only for keys whose text is known.
std::uint32_t rom_text_pointer(TextKey key);

// Far pointers: the offset in the high half, the segment in the low half.
inline constexpr std::uint32_t far_pointer(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint32_t>(offset) << 16 | segment;
}
inline constexpr std::uint16_t pointer_segment(std::uint32_t pointer) {
  return static_cast<std::uint16_t>(pointer);
}
inline constexpr std::uint16_t pointer_offset(std::uint32_t pointer) {
  return static_cast<std::uint16_t>(pointer >> 16);
}

}  // namespace tamrok::game
