/*
 * Turns the tags held for one tileset into tag-file text and names the file that text belongs in.
 * `json` joins the separate light and water lists into one map keyed by metatile and mirror, then
 * walks that map and lets one writer per kind append its part to a single string. Strings pass
 * through one escaping helper, while colours and pixel masks are first put into the textual forms
 * that `load` reads. Nothing here changes the tags, and no value is checked against its range on
 * the way out.
 */
#include "game/scene/light_tags.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <utility>

#include "core/c_numbers.h"

namespace tamrok::game {
namespace {

// A JSON string literal of raw bytes. Control bytes become \u00XX (a line break is \u000a, never
// \n); every other byte, UTF-8 included, passes unchanged.
std::string escape(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it would pass
    // the `< 0x20` test and index kHex out of bounds.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      quoted += "\\u00";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

// "#%06X": at least six upper-case digits.
std::string color_text(std::uint32_t color) {
  char digits[8];
  const char* end = std::to_chars(digits, digits + sizeof digits, color, 16).ptr;
  std::string text = "#";
  // The cap at 6 keeps the padding from going negative. 0xFF00 has four digits, so two zeros go in
  // front and the result is #00FF00.
  text.append(6 - std::min<std::ptrdiff_t>(6, end - digits), '0');
  for (const char* c = digits; c != end; ++c) text += c[0] >= 'a' ? char(c[0] - 'a' + 'A') : c[0];
  return text;
}

// Bit 0 becomes the first character, so the text reads left to right like the picture: 0x0003
// gives 1100000000000000.
std::string mask_row(std::uint16_t row) {
  std::string pixels(16, '0');
  for (int x = 0; x < 16; ++x) {
    if (row >> x & 1) pixels[x] = '1';
  }
  return pixels;
}

void write_light(std::string& out, const LightTag& light) {
  out += ", \"light\": {\"enabled\": ";
  out += light.enabled ? "true" : "false";
  out += ", \"type\": " + escape(light.type);
  out += ", \"color\": " + escape(color_text(light.color));
  out += ", \"anchor\": " + std::to_string(light.anchor);
  out += ", \"direction\": " + std::to_string(light.direction);
  out += ", \"radius\": " + format_general(light.radius);
  out += ", \"intensity\": " + format_general(light.intensity);
  out += ", \"offset\": [" + format_general(light.offset_x) + ", " + format_general(light.offset_y);
  // The light's confidence and evidence belong to the entry, outside the "light" object.
  out += "]}, \"confidence\": " + format_general(light.confidence);
  out += ", \"evidence\": " + escape(light.evidence);
}

// Unlike a light's, the water's confidence and evidence stay inside its own object, so an entry
// with both kinds keeps a pair for each.
void write_water(std::string& out, const WaterTag& water) {
  out += ", \"water\": {\"enabled\": ";
  out += water.enabled ? "true" : "false";
  out += ", \"kind\": " + escape(water.kind);
  out += ", \"mask\": [";
  for (std::size_t y = 0; y < water.mask.size(); ++y) {
    if (y != 0) out += ", ";
    out += '"' + mask_row(water.mask[y]) + '"';
  }
  out += "], \"confidence\": " + format_general(water.confidence);
  out += ", \"evidence\": " + escape(water.evidence) + "}";
}

}  // namespace

std::vector<int> LightTags::tilesets() const {
  std::vector<int> keys;
  keys.reserve(lights.size());
  for (const auto& entry : lights) keys.push_back(entry.first);
  return keys;
}

std::string LightTags::file(int tileset) const {
  const std::string number = std::to_string(tileset);
  const std::string padded = number.size() < 2 ? "0" + number : number;
  return "materials/tileset-" + padded + ".json";
}

std::string LightTags::json(int tileset) const {
  // One entry per (metatile, mirror), in ascending order; a later record of the same key wins.
  struct Entry {
    const LightTag* light = nullptr;
    const WaterTag* water = nullptr;
  };
  // The pointers refer into `lights` and `waters`, which stay unchanged while the text is built.
  // Mirror -1 sorts ahead of 0-3 of the same metatile.
  std::map<std::pair<int, int>, Entry> entries;
  if (const auto found = lights.find(tileset); found != lights.end()) {
    for (const LightTag& light : found->second) {
      entries[{light.metatile, light.mirror}].light = &light;
    }
  }
  if (const auto found = waters.find(tileset); found != waters.end()) {
    for (const WaterTag& water : found->second) {
      entries[{water.metatile, water.mirror}].water = &water;
    }
  }

  std::string out =
      "{\n  \"version\": 4,\n  \"tileset\": " + std::to_string(tileset) + ",\n  \"metatiles\": [";
  bool first = true;
  for (const auto& [key, entry] : entries) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\"metatile\": " + std::to_string(key.first) +
           ", \"mirror\": " + std::to_string(key.second);
    if (entry.light) write_light(out, *entry.light);
    if (entry.water) write_water(out, *entry.water);
    out += '}';
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace tamrok::game
