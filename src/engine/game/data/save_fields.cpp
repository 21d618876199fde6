/*
 * Describes the save payload as a table of named fields, with the helpers that turn a table row
 * into a byte range. A field's kind and count give its width. Its offset counts from the start of
 * the payload, except in the "member" section, where one row stands for the same field of each
 * party member. `save_fields_cover_payload` checks the table against the payload's size, so run it
 * after any change to an offset, kind or count.
 */
#include "game/data/save_fields.h"

#include <vector>

#include "game/data/save_slots.h"

namespace tamrok::game {

using K = FieldKind;

// In file order: the order in which fields are written and read.
const std::array<Field, 38> kFields = {{
    {"party", "gold", 0xA2, K::dword, 1, ""},
    {"party", "inventory", 0x7C, K::pairs, 8, "[item id, uses]; 255 = empty"},
    {"party", "key_items", 0x8C, K::pairs, 11, "[item id, uses]"},
    {"location", "map", 0xDC, K::byte, 1, "tables/maps row"},
    {"location", "x", 0xDD, K::byte, 1, ""},
    {"location", "y", 0xDE, K::byte, 1, ""},
    {"location", "travel_mode", 0xD6, K::byte, 1, ""},
    {"location", "previous_map", 0xD7, K::byte, 1, ""},
    {"location", "previous_x", 0xD8, K::byte, 1, ""},
    {"location", "previous_y", 0xD9, K::byte, 1, ""},
    {"location", "vehicles", 0xAF, K::quads, 3, "parked vehicles: [map, x, y, state]"},
    {"progress", "play_time_frames", 0xDF, K::dword, 1, "75.47 per second"},
    {"progress", "tower_counter", 0xDA, K::byte, 1, ""},
    {"progress", "ending_seen", 0xE5, K::byte, 1, ""},
    {"progress", "event_flags", 0xEC, K::hex, 19,
     "story flag bits, flag n = byte n/8, bit 0x80 >> n%8"},
    {"progress", "bestiary_flags", 0xBB, K::hex, 27, ""},
    {"progress", "packed_progress", 0xA6, K::hex, 8, ""},
    {"progress", "progression_bits", 0xAE, K::bits, 1, ""},
    {"config", "dialogue_speed", 0xE6, K::byte, 1, "the game's own Config menu"},
    {"config", "field_options", 0xE7, K::bits, 1,
     "bit 0 dash, 1 auto-target, 2 dash button inverted"},
    {"dialogue", "leader", 0xE3, K::byte, 1, ""},
    {"dialogue", "party_order", 0xE8, K::numbers, 4, ""},
    {"unknown", "byte_db", 0xDB, K::bits, 1, ""},
    {"unknown", "byte_e4", 0xE4, K::bits, 1, ""},
    {"unknown", "bytes_ff", 0xFF, K::hex, 6, ""},
    {"unknown", "bytes_437", 0x437, K::hex, 2, ""},
    {"member", "name", 1, K::name, 1, ""},
    {"member", "race", 5, K::byte, 1, "character type: tables/monsters row"},
    {"member", "hp", 6, K::word, 1, ""},
    {"member", "hp_max", 8, K::word, 1, ""},
    {"member", "strength", 11, K::byte, 1, ""},
    {"member", "defense", 12, K::byte, 1, ""},
    {"member", "agility", 13, K::byte, 1, ""},
    {"member", "magic", 14, K::byte, 1, ""},
    {"member", "equipment", 15, K::pairs, 8, "[item id, uses]; 255 = empty"},
    {"member", "equipment_flags", 10, K::bits, 1, ""},
    {"member", "status", 0, K::bits, 1, ""},
    {"member", "queues", 0, K::hex, 204, "icon/token queues"},
}};

// Width in payload bytes, for one member in the case of a member field. `count` matters only for
// the list kinds: 8 pairs take 16 bytes and 3 quads take 12, while a word is 2 whatever its count.
std::size_t field_width(const Field& field) {
  switch (field.kind) {
    case K::byte:
    case K::bits:
      return 1;
    case K::word:
      return 2;
    case K::dword:
    case K::name:
      return 4;
    case K::numbers:
    case K::hex:
      return field.count;
    case K::pairs:
      return 2u * field.count;
    case K::quads:
      return 4u * field.count;
  }
  // Reached only by a kind without a case above; its field then covers no bytes.
  return 0;
}

std::size_t member_field_offset(const Field& field, std::size_t member) {
  // The queues lie in a block of their own, apart from the member records, so the offset 0 in
  // their row is not used and does not clash with "status".
  if (field.name == "queues") return kMemberQueuesAt + kMemberQueueBytes * member;
  return kMemberRecordBytes * member + field.offset;
}

// Counts how many fields claim each payload byte; each must be claimed exactly once. For example
// "gold" takes 0xA2 to 0xA5, and "packed_progress" has to start at 0xA6.
bool save_fields_cover_payload(std::string* error) {
  std::vector<int> counts(kSavePayloadBytes, 0);
  const auto cover = [&counts](std::size_t at, std::size_t width) {
    // Stops at the payload's end, so bytes beyond it are not counted.
    for (std::size_t i = at; i < at + width && i < counts.size(); ++i) ++counts[i];
  };
  for (const Field& field : kFields) {
    if (field.section != kMemberSection) {
      cover(field.offset, field_width(field));
      continue;
    }
    for (std::size_t m = 0; m < kMemberCount; ++m) {
      cover(member_field_offset(field, m), field_width(field));
    }
  }
  // The marker's two bytes belong to no field and would otherwise count as a gap.
  cover(kSaveMarkerAt, 2);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // 0 is a gap and 2 or more an overlap. Only the lowest such byte is reported.
    if (counts[i] == 1) continue;
    if (error != nullptr) {
      *error =
          "payload byte " + std::to_string(i) + " is in " + std::to_string(counts[i]) + " fields";
    }
    return false;
  }
  return true;
}

}  // namespace tamrok::game
