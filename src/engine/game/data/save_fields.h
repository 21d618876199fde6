#pragma once

// The named fields of a save payload: which bytes of the game's saved RAM each field of the
// save-slot text holds and how it is written. Every payload byte but the two marker bytes
// belongs to exactly one field (`save_fields_cover_payload` checks it), so a slot file rebuilds
// the whole payload from its fields alone. docs/SAVES.md describes every field for players.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamrok::game {

enum class FieldKind : std::uint8_t {
  byte = 0,     // 1 byte, decimal
  bits = 1,     // 1 byte, "0x%02X"
  word = 2,     // 2 bytes little-endian, decimal
  dword = 3,    // 4 bytes little-endian, decimal
  name = 4,     // a member's 4 game text bytes, as a quoted name
  numbers = 5,  // count bytes, an array of numbers
  pairs = 6,    // 2 x count bytes, an array of [a, b]
  quads = 7,    // 4 x count bytes, an array of [a, b, c, d]
  hex = 8,      // count bytes, a string of lower-case hex digits
};

struct Field {
  std::string_view section;
  std::string_view name;
  std::uint16_t offset;  // in the payload, or in the member's record for member fields
  FieldKind kind;
  std::uint16_t count;
  std::string_view comment;  // empty: none
};

inline constexpr std::size_t kMemberRecordBytes = 31;
inline constexpr std::size_t kMemberCount = 4;
// Each member's icon and token queues, outside the member records.
inline constexpr std::size_t kMemberQueuesAt = 0x105;
inline constexpr std::size_t kMemberQueueBytes = 204;
inline constexpr std::string_view kMemberSection = "member";

inline constexpr std::array<std::string_view, 6> kSections = {"party",  "location", "progress",
                                                              "config", "dialogue", "unknown"};

extern const std::array<Field, 38> kFields;

// Bytes a field covers (one member's share for member fields).
std::size_t field_width(const Field& field);
// Payload offset of a field of member m (0-3).
std::size_t member_field_offset(const Field& field, std::size_t member);

// True when the fields cover every payload byte exactly once (the marker counted once);
// otherwise "payload byte N is in C fields" for the first byte that is not.
bool save_fields_cover_payload(std::string* error = nullptr);

}  // namespace tamrok::game
