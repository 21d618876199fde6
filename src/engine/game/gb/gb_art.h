#pragma once

// The Game Boy edition's art, read out of the cartridge into the "gb" archive's files: indexed
// PNG sheets of sprites, objects, the cursor hand, the corpse, the font, the monster pictures
// and the title picture, the CSV tables that say which sheet row or cell belongs to which game
// object, and (last) the battle effects captured by effect_capture.h.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/png.h"

namespace tamrok::game {

using GbFiles = std::map<std::string, std::vector<std::uint8_t>>;
using GbProgress = std::function<void(float)>;

// Why an extraction gave up; the whole result is discarded.
class GbExtractError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every file of the Game Boy art, the battle effects included. Reports 0.15 once the title is
// done, then 0.15 + 0.85 × the capture's own progress. Throws GbExtractError for an image too
// short to be the cartridge, or with the capture's error.
GbFiles extract_gb_shared(const std::vector<std::uint8_t>& rom, const GbProgress& progress);

// The 32 metatiles of Game Boy tileset `tileset`: metatile m at byte 256m, 16 rows of 16
// pixels, values 0-3. Nothing is range-checked beyond the image itself.
std::array<std::uint8_t, 8192> gb_tileset_metatiles(std::span<const std::uint8_t> rom, int tileset);

// The tileset of Game Boy room `room` (byte 2 of its record).
std::uint8_t gb_room_tileset(std::span<const std::uint8_t> rom, int room);

namespace gb {

// The sheets one at a time (each a file name and its bytes), for tests and the benchmark.
void add_sprites(std::span<const std::uint8_t> rom, GbFiles& out);
void add_objects(std::span<const std::uint8_t> rom, GbFiles& out);
void add_font(std::span<const std::uint8_t> rom, GbFiles& out);
void add_monsters(std::span<const std::uint8_t> rom, GbFiles& out);
void add_title(const std::vector<std::uint8_t>& rom, GbFiles& out);

// The Game Boy font code of a kana code point, or -1.
int gb_code(char32_t code_point);

// The index of the handheld grey level (240, 160, 80, 0) nearest to the luma of (r, g, b); the
// lighter wins a tie.
int title_level(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace gb
}  // namespace tamrok::game
