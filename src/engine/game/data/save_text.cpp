/*
 * Turns a save payload into editable text and back, both driven by the kFields table, so a field
 * is written and read at the same offset in the same form. save_to_text writes the plain sections
 * and then one block per party member. save_from_text parses the text into a document, lets
 * key_problem check the keys, then stores the values with read_field. Member names take their own
 * path: game_name_text makes text from the four game bytes, and name_bytes makes the bytes from
 * text.
 */
#include "game/data/save_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/edit_distance.h"
#include "game/data/player_names.h"
#include "game/data/save_fields.h"
#include "game/data/save_toml.h"
#include "game/text/charset.h"
#include "game/text/host_codes.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr std::uint8_t kBlankByte = 0xD9;  // the game's blank glyph
constexpr std::size_t kNameBytes = 4;

// Low byte first, so 0x10 0x27 gives 0x2710, or 10000. Going from the last byte down lets each
// step shift up what is already there.
std::uint32_t little(const std::uint8_t* bytes, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

void append_list(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  out += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out += ", ";
    out += std::to_string(bytes[i]);
  }
  out += ']';
}

void write_value(std::string& out, const Field& field, const std::uint8_t* bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (field.kind) {
    case FieldKind::byte:
    case FieldKind::word:
    case FieldKind::dword:
      out += std::to_string(little(bytes, field_width(field)));
      return;
    case FieldKind::bits: {
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X", bytes[0]);
      out += text;
      return;
    }
    case FieldKind::numbers:
      append_list(out, bytes, field.count);
      return;
    case FieldKind::pairs:
    case FieldKind::quads: {
      const std::size_t size = field.kind == FieldKind::pairs ? 2 : 4;
      out += '[';
      for (std::size_t i = 0; i < field.count; ++i) {
        if (i != 0) out += ", ";
        append_list(out, bytes + i * size, size);
      }
      out += ']';
      return;
    }
    case FieldKind::hex:
      out += '"';
      for (std::size_t i = 0; i < field.count; ++i) {
        // High digit first, as read_field expects: 0xA5 becomes a5.
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
      }
      out += '"';
      return;
    case FieldKind::name:
      return;  // written by the member name rule
  }
}

void write_field(std::string& out, const Field& field, const std::uint8_t* bytes) {
  out += field.name;
  out += " = ";
  write_value(out, field, bytes);
  if (!field.comment.empty()) {
    out += "  # ";
    out += field.comment;
  }
  out += '\n';
}

// The game's four name bytes as text; a byte without a character becomes its game-glyph code
// point, so that it reads back as the same byte.
std::string game_name_text(const std::uint8_t* bytes) {
  std::string text;
  for (std::size_t i = 0; i < kNameBytes; ++i) {
    const std::string decoded = system_charset().decode(bytes[i]);
    // decode answers a byte without a character with four bytes starting with '['. A real
    // four-byte UTF-8 character cannot match, because its first byte is at least 0xF0.
    if (decoded.size() == 4 && decoded.front() == '[') {
      text += name_utf8(std::u32string(1, kGameGlyph + bytes[i]));
    } else {
      text += decoded;
    }
  }
  return text;
}

// The game's four name bytes of a host name: its first four characters, each the game byte
// it names or encodes to, else the blank.
void name_bytes(std::string_view name, std::uint8_t* bytes) {
  const std::u32string chars = utf8_to_u32(name);
  for (std::size_t j = 0; j < kNameBytes; ++j) {
    // The blank stands unless something better is found, so it fills up short names and replaces
    // characters the game cannot show: a name of two characters ends in two blanks.
    bytes[j] = kBlankByte;
    if (j >= chars.size()) continue;
    const char32_t c = chars[j];
    // The reverse of game_name_text: these code points carry the byte itself as their distance
    // from kGameGlyph, so they are not looked up in the charset.
    if (c >= kGameGlyph && c <= kGameGlyphLast) {
      bytes[j] = static_cast<std::uint8_t>(c - kGameGlyph);
      continue;
    }
    std::vector<std::uint8_t> encoded;
    // An encoding of several bytes would take more than this character's one place, so it is left
    // blank.
    if (system_charset().encode(name_utf8(std::u32string(1, c)), encoded) && encoded.size() == 1) {
      bytes[j] = encoded[0];
    }
  }
}

bool byte_number(const SaveValue& value, std::uint8_t* out) {
  if (!value.is_number || value.number < 0 || value.number > 255) return false;
  *out = static_cast<std::uint8_t>(value.number);
  return true;
}

bool byte_list(const SaveValue& value, std::size_t count, std::uint8_t* out) {
  if (value.is_number || value.is_string || value.items.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!byte_number(value.items[i], out + i)) return false;
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Stores one parsed value; on failure `error` gets what the field accepts.
bool read_field(const Field& field, const SaveValue& value, std::uint8_t* bytes,
                std::string* error) {
  const std::size_t n = field.count;
  switch (field.kind) {
    case FieldKind::byte:
    case FieldKind::bits:
    case FieldKind::word:
    case FieldKind::dword: {
      const std::size_t width = field_width(field);
      // The largest value the width holds: 255, 65535 or 4294967295 for 1, 2 or 4 bytes. The
      // 64-bit 1 keeps the shift by 32 defined.
      const std::uint64_t limit = (std::uint64_t{1} << (8 * width)) - 1;
      // The cast turns a negative number into a huge one, so a single comparison turns away both
      // -1 and 65536 for a word.
      if (!value.is_number || static_cast<std::uint64_t>(value.number) > limit) {
        *error = "a number 0-" + std::to_string(limit);
        return false;
      }
      for (std::size_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value.number) >> (8 * i));
      }
      return true;
    }
    case FieldKind::numbers:
    case FieldKind::pairs:
    case FieldKind::quads: {
      const std::size_t size = field.kind == FieldKind::numbers ? 1
                               : field.kind == FieldKind::pairs ? 2
                                                                : 4;
      const std::string what =
          field.kind == FieldKind::numbers
              ? std::to_string(n) + " numbers"
              : std::to_string(n) + " lists of " + std::to_string(size) + " numbers";
      // The outer count is checked here and the inner one in byte_list, so four pairs are four
      // lists of two; a flat list of eight fails.
      if (value.is_number || value.is_string || value.items.size() != n) {
        *error = what;
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const SaveValue& item = value.items[i];
        const bool ok =
            size == 1 ? byte_number(item, bytes + i) : byte_list(item, size, bytes + i * size);
        // An entry refused halfway leaves earlier ones stored; save_from_text then drops the whole
        // buffer.
        if (!ok) {
          *error = what + " (0-255)";
          return false;
        }
      }
      return true;
    }
    case FieldKind::hex: {
      if (!value.is_string || value.string.size() != 2 * n) {
        *error = "a string of " + std::to_string(2 * n) + " hex digits";
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const int high = hex_digit(value.string[2 * i]);
        const int low = hex_digit(value.string[2 * i + 1]);
        if (high < 0 || low < 0) {
          *error = "hex digits only";
          return false;
        }
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
      }
      return true;
    }
    case FieldKind::name:
      // Names are dealt with in save_from_text before it calls this, so no message is set here.
      break;
  }
  return false;
}

bool member_field(const Field& field) {
  return field.section == kMemberSection;
}

}  // namespace

std::string toml_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // The backslash is escaped too, or one at the end of the text would cancel the closing quote.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string save_to_text(std::span<const std::uint8_t> payload, const HostNames* names) {
  // A payload of the wrong size gives an empty text, because the field offsets below are not
  // checked against it.
  if (payload.size() != kSavePayloadBytes) return {};
  std::string out;
  out.reserve(8192);
  out +=
      "# Tamrok save slot (Ondrevast, WSC). Edit freely: the game checks nothing but the "
      "format.\n";
  out += "# Fields: docs/SAVES.md. Numbers may be decimal or 0x hex.\n";
  // Stands before the first section header; after one, TOML would count the key as part of that
  // section.
  out += "format = " + std::to_string(kSaveTextFormat) + "\n";
  for (const std::string_view section : kSections) {
    out += "\n[";
    out += section;
    out += "]\n";
    for (const Field& field : kFields) {
      // The member section is not in kSections, so member fields are passed over here and written
      // in the blocks below.
      if (field.section == section) write_field(out, field, payload.data() + field.offset);
    }
  }
  for (std::size_t m = 0; m < kMemberCount; ++m) {
    out += "\n[[member]]\n";
    for (const Field& field : kFields) {
      if (!member_field(field)) continue;
      const std::uint8_t* bytes = payload.data() + member_field_offset(field, m);
      if (field.kind != FieldKind::name) {
        write_field(out, field, bytes);
        continue;
      }
      const std::string host = names != nullptr ? (*names)[m] : std::string();
      out += "name = " + toml_string(host.empty() ? game_name_text(bytes) : host) + "\n";
      // Marks that the name line came from the game's bytes and no host name was set. Without this
      // line save_from_text would take that text as the member's host name.
      if (names != nullptr && host.empty()) out += "host_name = \"\"\n";
    }
  }
  return out;
}

namespace {

// "line N: " for a field's value, so a message names the line as well as the field.
std::string at_line(const SaveValue& value) {
  return value.line > 0 ? "line " + std::to_string(value.line) + ": " : std::string();
}

// What to add to "unknown field KEY": the missing field the key was most likely meant to be
// (the nearest by edits, within a third of its letters and at least two), else the first
// missing field, else nothing.
std::string meant_field(std::string_view key, const std::vector<std::string>& missing) {
  const std::string* nearest = nullptr;
  std::size_t best = 0;
  for (const std::string& name : missing) {
    // A name of 12 letters allows 4 edits and one of 5 allows 2. The length counted includes the
    // section and dot of a plain field.
    const std::size_t most = std::max<std::size_t>(2, name.size() / 3);
    // A key far longer than the name cannot be a misspelling of it, and is never measured.
    if (key.size() > name.size() + most) continue;
    const std::size_t edits = edit_distance(key, name);
    // Only a strictly smaller distance replaces the pick, so of equally near names the first in
    // the list is offered.
    if (edits <= most && (nearest == nullptr || edits < best)) {
      nearest = &name;
      best = edits;
    }
  }
  if (nearest != nullptr) return " (did you mean " + *nearest + "?)";
  if (!missing.empty()) return " (" + missing.front() + " is missing)";
  return {};
}

// The first problem with the keys of one part of the file (the sections before the members, or
// one member): a key no field has, named at its line with the missing field it was probably
// meant to be, before a field that is missing: a misspelt name is both, and its own line is
// where the player mends it. `known` are the names the part may hold, `required` those it must;
// `where` says where a missing one belongs.
std::string key_problem(const std::map<std::string, SaveValue>& keys,
                        const std::vector<std::string>& required,
                        const std::vector<std::string>& known, const std::string& unknown_prefix,
                        const std::string& missing_prefix,
                        const std::function<std::string(const std::string&)>& where) {
  // Collected before the unknown keys are looked at, because meant_field draws its suggestions
  // from it; the order is that of `required`.
  std::vector<std::string> missing;
  for (const std::string& name : required) {
    if (!keys.contains(name)) missing.push_back(name);
  }
  // The map is sorted by key, so of several unknown keys the first by name is reported, not the
  // first in the text.
  for (const auto& [key, value] : keys) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    return at_line(value) + unknown_prefix + "unknown field " + key + meant_field(key, missing);
  }
  if (missing.empty()) return {};
  return "missing " + missing_prefix + missing.front() + where(missing.front());
}

}  // namespace

// Checks go from the outside in: syntax, format, number of members, the keys and values of the
// sections, then those of each member. The first failure ends the read with its message. The
// payload and names are assigned only after the last check, so a failed read leaves the caller's
// as they were.
bool save_from_text(std::string_view text, std::vector<std::uint8_t>& payload, std::string* error,
                    HostNames* names) {
  std::string problem;
  const auto fail = [&](std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  SaveDocument document;
  if (!parse_save_toml(text, document, &problem)) return fail(problem);
  const auto format = document.main.find("format");
  if (format == document.main.end() || !format->second.is_number) {
    return fail("no format = ... line");
  }
  // Tested before the field keys, so a text of another format is reported as such and not by an
  // unknown or missing field.
  if (format->second.number != kSaveTextFormat) {
    return fail("format " + std::to_string(format->second.number) + " (this build reads format " +
                std::to_string(kSaveTextFormat) + ")");
  }
  if (document.members.size() != kMemberCount) {
    return fail("needs exactly " + std::to_string(kMemberCount) + " [[member]] sections");
  }

  std::vector<std::string> plain_fields;
  std::vector<std::string> member_fields;
  for (const Field& field : kFields) {
    if (member_field(field)) {
      member_fields.emplace_back(field.name);
    } else {
      plain_fields.push_back(std::string(field.section) + "." + std::string(field.name));
    }
  }
  // The known lists add keys that may appear but are not asked for as missing: format has been
  // checked above, host_name is optional.
  std::vector<std::string> plain_known = plain_fields;
  plain_known.emplace_back("format");
  std::vector<std::string> member_known = member_fields;
  member_known.emplace_back("host_name");

  // A missing field is named with the section or block it belongs in, where it would be added.
  const auto in_section = [&document](const std::string& key) {
    const std::string section = key.substr(0, key.find('.'));
    const auto header = document.section_lines.find(section);
    return header != document.section_lines.end() ? " (no such line in [" + section + "] at line " +
                                                        std::to_string(header->second) + ")"
                                                  : " (no [" + section + "] section)";
  };
  // An empty answer means that each plain field is present, so the at() lookups below cannot
  // throw.
  problem = key_problem(document.main, plain_fields, plain_known, "", "", in_section);
  if (!problem.empty()) return fail(problem);

  // The two marker bytes belong to no field and stay zero until the end, when they are set
  // whatever the text holds.
  std::vector<std::uint8_t> bytes(kSavePayloadBytes, 0);
  for (const Field& field : kFields) {
    if (member_field(field)) continue;
    const std::string key = std::string(field.section) + "." + std::string(field.name);
    const SaveValue& value = document.main.at(key);
    if (!read_field(field, value, bytes.data() + field.offset, &problem)) {
      return fail(at_line(value) + key + ": expected " + problem);
    }
  }

  HostNames read_names;
  for (std::size_t m = 0; m < kMemberCount; ++m) {
    const auto& keys = document.members[m];
    const std::string member = "member " + std::to_string(m + 1);
    const auto in_block = [&document, m](const std::string&) {
      return " (no such line in the [[member]] at line " +
             std::to_string(document.member_lines[m]) + ")";
    };
    problem = key_problem(keys, member_fields, member_known, member + ": ", member + " ", in_block);
    if (!problem.empty()) return fail(problem);
    for (const Field& field : kFields) {
      if (!member_field(field)) continue;
      const std::string label = member + " " + std::string(field.name);
      const SaveValue& value = keys.at(std::string(field.name));
      std::uint8_t* at = bytes.data() + member_field_offset(field, m);
      if (field.kind == FieldKind::name) {
        if (!value.is_string || !valid_player_name(value.string)) {
          return fail(at_line(value) + label + ": expected at most 10 valid UTF-8 glyphs");
        }
        // The full name of up to 10 glyphs is kept for the host, while the payload takes game
        // bytes from its first four characters.
        read_names[m] = value.string;
        name_bytes(read_names[m], at);
        continue;
      }
      if (!read_field(field, value, at, &problem)) {
        return fail(at_line(value) + label + ": expected " + problem);
      }
    }
    // Comes after the fields because it undoes the host name taken from the name line; the four
    // game bytes made from that line stay.
    if (const auto host = keys.find("host_name"); host != keys.end()) {
      if (!host->second.is_string || !host->second.string.empty()) {
        return fail(at_line(host->second) + member + " host_name: expected an empty string");
      }
      read_names[m].clear();
    }
  }

  bytes[kSaveMarkerAt] = kSaveMarker0;
  bytes[kSaveMarkerAt + 1] = kSaveMarker1;
  payload = std::move(bytes);
  if (names != nullptr) *names = std::move(read_names);
  return true;
}

}  // namespace tamrok::game
