// The readers of names, menu texts and item rows for the host screens.

#include <string>

#include "game/data/reads/table_reads.h"
#include "game/text/charset.h"
#include "game/text/host_font.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"
#include "game/text/token_form.h"
#include "game/text/utf.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

namespace {

// These lengths are upper limits: decoded_text stops sooner at a 0xFF byte.
constexpr int kItemNameBytes = 7;
constexpr int kMonsterNameBytes = 8;
constexpr int kKeyTextBytes = 255;
constexpr int kNativeTextBytes = 64;
constexpr int kDescriptionBytes = 26;
constexpr std::uint8_t kLastItem = 251;
// The two highest values of a uses byte are markers, so a count that is shown as a number is at
// most 253.
constexpr std::uint8_t kEmptyUses = 255;
constexpr std::uint8_t kNoUses = 254;
// Eight two-byte bag rows fill 0xD07C to 0xD08B, so the key items start right behind them.
constexpr std::uint16_t kBag = 0xD07C;
constexpr std::uint16_t kKeyItems = 0xD08C;
constexpr int kBagRows = 8;

// Item record bytes.
constexpr std::uint32_t kFlags = 0;
constexpr std::uint32_t kTarget = 1;
constexpr std::uint32_t kKind = 2;
constexpr std::uint32_t kPower = 4;
constexpr std::uint32_t kElement = 5;

// Strips both the ASCII space and the full-width U+3000, as either can pad a text on the right.
void trim_trailing_spaces(std::u32string& text) {
  while (!text.empty() && (text.back() == U' ' || text.back() == U'\u3000')) text.pop_back();
}

std::u32string trimmed(std::u32string text) {
  trim_trailing_spaces(text);
  return text;
}

// The fallback is static, so the returned reference stays valid after the call when the machine
// has no text table.
const TextTable& table_of(const Machine& m) {
  static const TextTable kEmpty;
  return m.text != nullptr ? *m.text : kEmpty;
}

// A name from the translation's name map when it has one, else the game's name record.
std::u32string name_of(Machine& m, NameTable table, std::uint8_t id, int bytes) {
  if (m.text != nullptr) {
    // The map key packs table and id into one number, 256 ids per table. An entry whose second
    // value is negative does not count, and the name then comes from the game's record.
    const auto found = m.text->name_entries.find(static_cast<std::int32_t>(table) * 256 + id);
    if (found != m.text->name_entries.end() && found->second.second >= 0) {
      return trimmed(name_text(m, table, id));
    }
  }
  const std::uint32_t record = name_record(m, table, id);
  return decoded_text(m, pointer_segment(record), pointer_offset(record), bytes);
}

std::u32string word(emu::Wsc& wsc, std::string_view key, std::u32string_view value = U"") {
  return host_text(wsc, key, value);
}

std::u32string decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u32string(digits.begin(), digits.end());
}

// The order of the tests matters: the status and guard kinds must be caught before the general
// `kind > 0` branch, which would label them with a power. Kind 7 with power 12 gives the power
// word with 12, three spaces and the strength word.
std::u32string class_word(emu::Wsc& wsc, const Machine& m, std::uint8_t id, bool key_item) {
  if (key_item) return word(wsc, "ui_inventory_key_item");
  const int kind = table_u8(m, Table::items, id, kKind);
  const int power = table_u8(m, Table::items, id, kPower);
  const int flags = table_u8(m, Table::items, id, kFlags);
  // Flag bits 2 to 5 turn a kind 0 item into armour with a defence value.
  if (kind == 0 && (flags & 0x3C) != 0) return word(wsc, "ui_inventory_defense", decimal(power));
  if (kind == 25 || kind == 27 || kind == 48) return word(wsc, "ui_inventory_status");
  if (kind >= 3 && kind <= 5) return word(wsc, "ui_inventory_guard");
  if (kind > 0) {
    std::u32string out = word(wsc, kind == 24 ? "ui_inventory_healing" : "ui_inventory_power", decimal(power));
    const char* stat = nullptr;
    switch (kind) {
      case 6: case 7: case 8: case 12: case 13: case 15:
        stat = "ui_inventory_str";
        break;
      case 9: case 10: case 26: case 28: case 29:
        stat = "ui_inventory_mana";
        break;
      case 11:
        stat = "ui_inventory_agl";
        break;
      default:
        break;
    }
    if (stat != nullptr) out += U"   " + word(wsc, stat);
    return out;
  }
  // Only kind 0 items without those flag bits get here; flags of 64 or more, or an id of 249 and
  // up, make them passive.
  return word(wsc, id > 248 || flags > 63 ? "ui_inventory_passive" : "ui_inventory_field_item");
}

std::u32string element_word(emu::Wsc& wsc, int element) {
  switch (element) {
    case 0: return U"";
    case 1: return word(wsc, "ui_battle_preview_element_fire");
    case 2: return word(wsc, "ui_battle_preview_element_ice");
    case 4: return word(wsc, "ui_battle_preview_element_thunder");
    case 8: return word(wsc, "ui_battle_preview_element_poison");
    case 16: return word(wsc, "ui_battle_preview_element_stone");
    case 32: return word(wsc, "ui_battle_preview_element_status");
    case 128: return word(wsc, "ui_battle_preview_element_quake");
    default: break;
  }
  // Bit 6 marks the element and names none.
  int bits = 0;
  // `b &= b - 1` clears the lowest set bit, so the loop runs once per element. 0x43 loses bit 6,
  // leaves 0x03 and counts 2, which reads as multiple; 0x40 alone counts 0 and gives no word.
  for (int b = element & ~0x40; b != 0; b &= b - 1) ++bits;
  return bits >= 2 ? word(wsc, "ui_battle_preview_element_multiple") : U"";
}

}  // namespace

// Ends at 0xFF or after `n` bytes, whichever comes first. The offset wraps within its 64 KB
// segment, and one byte may decode to several characters, so the result can be longer than `n`.
std::u32string decoded_text(Machine& m, std::uint16_t segment, std::uint16_t offset, int n) {
  const Charset& charset = system_charset();
  std::u32string text;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t byte = m.rd8(segment, static_cast<std::uint16_t>(offset + i));
    if (byte == 0xFF) break;
    text += utf8_to_u32(charset.decode(byte));
  }
  trim_trailing_spaces(text);
  return text;
}

std::u32string item_name(emu::Wsc& wsc, std::uint8_t id) {
  Machine m = Machine::of(wsc);
  return name_of(m, NameTable::items, id, kItemNameBytes);
}

std::u32string monster_name(emu::Wsc& wsc, std::uint8_t id) {
  Machine m = Machine::of(wsc);
  return name_of(m, NameTable::monsters, id, kMonsterNameBytes);
}

// Character types share the monster name table. The caller's Machine is used as given, so its text
// settings apply to the lookup.
std::u32string type_name(Machine& m, std::uint8_t type) {
  return name_of(m, NameTable::monsters, type, kMonsterNameBytes);
}

// Looks for the text in order: the translation's stored host string, the translation's encoded
// bytes at that offset, then the game's own bytes. A key found in neither table gives an empty
// string.
std::u32string key_text(emu::Wsc& wsc, TextKey key) {
  Machine m = Machine::of(wsc);
  std::u32string text;
  bool stored = false;
  const std::int32_t offset =
      m.text != nullptr && key < m.text->key_offsets.size() ? m.text->key_offsets[key] : -1;
  if (offset >= 0) {
    const auto host = m.text->host_strings.find(static_cast<std::uint16_t>(offset));
    stored = host != m.text->host_strings.end();
    text = stored ? host->second
                  : decoded_text(m, kTextBlobSegment, static_cast<std::uint16_t>(offset), kKeyTextBytes);
  } else if (key < kTextKeys.size()) {
    const TextKeyRow& row = kTextKeys[key];
    // Turns a linear address into an offset within the segment: text 0x20010 with segment 0x2000
    // gives 0x20010 - 0x20000 = 0x10.
    text = decoded_text(m, row.segment, static_cast<std::uint16_t>(row.text - 16u * row.segment),
                        kKeyTextBytes);
  }
  trim_trailing_spaces(text);
  // Stored host strings are taken as written, so button tokens are put only into decoded bytes;
  // the glyph step after it applies to both.
  if (!stored) text = with_button_tokens(table_of(m), key, text);
  return with_wsc_glyphs(text);
}

std::u32string native_text(Machine& m, TextKey key) {
  const std::uint32_t at = text_at(m, key);
  const std::uint16_t segment = pointer_segment(at);
  const std::uint16_t offset = pointer_offset(at);
  // Host strings are keyed by offset alone, so the segment must be checked first; the same offset
  // in another segment would otherwise pick up an unrelated string.
  if (m.text != nullptr && segment == kTextBlobSegment) {
    const auto host = m.text->host_strings.find(offset);
    if (host != m.text->host_strings.end()) return trimmed(host->second);
  }
  return trimmed(with_button_tokens(table_of(m), key, decoded_text(m, segment, offset, kNativeTextBytes)));
}

// An id above the last item or a uses byte of 255 gives the empty-slot name and leaves the other
// fields at their defaults, including the id that the screens test for a real item.
ItemRow item_row(emu::Wsc& wsc, std::uint8_t id, std::uint8_t uses, bool key_item) {
  ItemRow row;
  if (id > kLastItem || uses == kEmptyUses) {
    row.name = word(wsc, "ui_battle_empty_slot");
    return row;
  }
  Machine m = Machine::of(wsc);
  row.id = id;
  row.name = name_of(m, NameTable::items, id, kItemNameBytes);
  // A key item's `uses` stays empty, as it has no count to show.
  if (!key_item) row.uses = uses == kNoUses ? word(wsc, "ui_battle_no_uses") : decimal(uses);
  // Descriptions are fixed-size records, so the id alone gives the offset, which also serves as
  // the key for the translated version.
  const auto record = static_cast<std::uint16_t>(kDescriptions + kDescriptionSize * id);
  const std::u32string* translated = m.text != nullptr ? m.text->record_chars(record) : nullptr;
  row.description = translated != nullptr ? trimmed(*translated)
                                          : decoded_text(m, kRecordSegment, record, kDescriptionBytes);
  row.class_word = class_word(wsc, m, id, key_item);
  return row;
}

// Bag row 3 reads its id at 0xD07C + 6 = 0xD082 and its uses at 0xD083. Bag row 8 is the crystals
// entry and any later one the trash entry, both without an item id. Key-item rows are not bounded
// here, so the caller must keep them in range.
ItemRow inventory_row(emu::Wsc& wsc, int key_items, int row) {
  if (key_items != 0 || row < kBagRows) {
    const Machine m = Machine::of(wsc);
    const auto at = static_cast<std::uint16_t>((key_items != 0 ? kKeyItems : kBag) + 2 * row);
    return item_row(wsc, m.rd8(0, at), m.rd8(0, static_cast<std::uint16_t>(at + 1)), key_items != 0);
  }
  ItemRow special;
  const bool crystals = row == kBagRows;
  special.name = word(wsc, crystals ? "ui_inventory_crystals" : "ui_inventory_trash");
  special.description = word(wsc, crystals ? "ui_inventory_crystal_hint" : "ui_inventory_trash_hint");
  return special;
}

// Joins element, range and target words into one line. Kind 7 with element 1 and target 0xA0 gives
// fire, melee and group. Items of kind 0 have no details.
std::u32string battle_item_details(emu::Wsc& wsc, std::uint8_t id) {
  const Machine m = Machine::of(wsc);
  const int kind = table_u8(m, Table::items, id, kKind);
  if (id > kLastItem || kind == 0) return U"";
  const int target = table_u8(m, Table::items, id, kTarget);
  std::u32string out;
  // Skips empty words and puts the separator only between parts, so a missing element leaves no
  // stray separator.
  const auto add = [&](std::u32string text) {
    if (text.empty()) return;
    if (!out.empty()) out += word(wsc, "ui_battle_preview_separator");
    out += text;
  };
  // Only these kinds show their element; for others the element byte is not read.
  if (kind == 7 || kind == 26 || kind == 27 || kind == 31 || kind == 34 || kind == 48) {
    add(element_word(wsc, table_u8(m, Table::items, id, kElement)));
  }
  // The top three bits of the target byte choose the words: 0x80 >> 5 is 4 and 0xA0 >> 5 is 5.
  // Those two differ only in bit 5, which picks melee over ranged.
  switch (target >> 5) {
    case 0:
      add(word(wsc, "ui_battle_preview_target_ally"));
      break;
    case 2:
      add(word(wsc, "ui_battle_preview_target_self"));
      break;
    case 4:
    case 5:
      add(word(wsc, (target & 0x20) != 0 ? "ui_battle_preview_range_melee" : "ui_battle_preview_range_ranged"));
      add(word(wsc, "ui_battle_preview_target_group"));
      break;
    case 6:
      add(word(wsc, "ui_battle_preview_range_ranged"));
      add(word(wsc, "ui_battle_preview_target_all"));
      break;
    default:
      break;  // 1, 3 and 7 name no target
  }
  return out;
}

}  // namespace tamrok::game
