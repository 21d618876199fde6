#include "game/data/save_text.h"

#include <algorithm>
#include <cstdio>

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
    bytes[j] = kBlankByte;
    if (j >= chars.size()) continue;
    const char32_t c = chars[j];
    if (c >= kGameGlyph && c <= kGameGlyphLast) {
      bytes[j] = static_cast<std::uint8_t>(c - kGameGlyph);
      continue;
    }
    std::vector<std::uint8_t> encoded;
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
      const std::uint64_t limit = (std::uint64_t{1} << (8 * width)) - 1;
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
      if (value.is_number || value.is_string || value.items.size() != n) {
        *error = what;
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const SaveValue& item = value.items[i];
        const bool ok =
            size == 1 ? byte_number(item, bytes + i) : byte_list(item, size, bytes + i * size);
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
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string save_to_text(std::span<const std::uint8_t> payload, const HostNames* names) {
  if (payload.size() != kSavePayloadBytes) return {};
  std::string out;
  out.reserve(8192);
  out +=
      "# Tamrok save slot (Ondrevast, WSC). Edit freely: the game checks nothing but the "
      "format.\n";
  out += "# Fields: docs/SAVES.md. Numbers may be decimal or 0x hex.\n";
  out += "format = " + std::to_string(kSaveTextFormat) + "\n";
  for (const std::string_view section : kSections) {
    out += "\n[";
    out += section;
    out += "]\n";
    for (const Field& field : kFields) {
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

}  // namespace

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
  if (format->second.number != kSaveTextFormat) {
    return fail("format " + std::to_string(format->second.number) + " (this build reads format " +
                std::to_string(kSaveTextFormat) + ")");
  }
  if (document.members.size() != kMemberCount) {
    return fail("needs exactly " + std::to_string(kMemberCount) + " [[member]] sections");
  }

  std::vector<std::uint8_t> bytes(kSavePayloadBytes, 0);
  std::size_t plain_fields = 0;
  for (const Field& field : kFields) {
    if (member_field(field)) continue;
    ++plain_fields;
    const std::string key = std::string(field.section) + "." + std::string(field.name);
    const auto found = document.main.find(key);
    if (found == document.main.end()) return fail("missing " + key);
    if (!read_field(field, found->second, bytes.data() + field.offset, &problem)) {
      return fail(at_line(found->second) + key + ": expected " + problem);
    }
  }
  if (document.main.size() > plain_fields + 1) {
    for (const auto& [key, value] : document.main) {
      if (key == "format") continue;
      bool known = false;
      for (const Field& field : kFields) {
        known = known || (!member_field(field) &&
                          key == std::string(field.section) + "." + std::string(field.name));
      }
      if (!known) return fail(at_line(value) + "unknown field " + key);
    }
  }

  HostNames read_names;
  for (std::size_t m = 0; m < kMemberCount; ++m) {
    const auto& keys = document.members[m];
    const std::string member = "member " + std::to_string(m + 1);
    std::size_t member_fields = 0;
    for (const Field& field : kFields) {
      if (!member_field(field)) continue;
      ++member_fields;
      const std::string label = member + " " + std::string(field.name);
      const auto found = keys.find(std::string(field.name));
      if (found == keys.end()) return fail("missing " + label);
      std::uint8_t* at = bytes.data() + member_field_offset(field, m);
      if (field.kind == FieldKind::name) {
        if (!found->second.is_string || !valid_player_name(found->second.string)) {
          return fail(at_line(found->second) + label + ": expected at most 10 valid UTF-8 glyphs");
        }
        read_names[m] = found->second.string;
        name_bytes(read_names[m], at);
        continue;
      }
      if (!read_field(field, found->second, at, &problem)) {
        return fail(at_line(found->second) + label + ": expected " + problem);
      }
    }
    if (const auto host = keys.find("host_name"); host != keys.end()) {
      if (!host->second.is_string || !host->second.string.empty()) {
        return fail(at_line(host->second) + member + " host_name: expected an empty string");
      }
      read_names[m].clear();
      ++member_fields;
    }
    if (keys.size() > member_fields) {
      for (const auto& entry : keys) {
        const std::string& key = entry.first;
        const bool known = key == "host_name" ||
                           std::any_of(kFields.begin(), kFields.end(), [&key](const Field& field) {
                             return member_field(field) && key == field.name;
                           });
        if (!known) return fail(at_line(entry.second) + member + ": unknown field " + key);
      }
    }
  }

  bytes[kSaveMarkerAt] = kSaveMarker0;
  bytes[kSaveMarkerAt + 1] = kSaveMarker1;
  payload = std::move(bytes);
  if (names != nullptr) *names = std::move(read_names);
  return true;
}

}  // namespace tamrok::game
