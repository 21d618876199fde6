#pragma once

// Internal to the world model: what one update reads of the presented machine. The sampler
// tells what the world map shows at a world pixel (folded into the world, through the swapped
// words and the landmarks' ground overrides) and reads the world block in the battery RAM's
// selected bank. It lives for one update.

#include <array>
#include <cstdint>
#include <map>

#include "game/scene/world/mode7_world.h"

namespace tamrok::game::world_detail {

// Game RAM of the terrain classes' flags (bit 7: the ground covers sprites).
inline constexpr std::uint16_t kRamTerrainFlags = 0xD57B;

struct Sample {
  std::uint32_t colour = 0;  // 0x00RRGGBB
  int tile = 0;              // tile id 0-1023
  int flips = 0;             // bit 0 horizontal, bit 1 vertical
  int palette = 0;
  int x = 0;  // the folded world pixel
  int y = 0;
};

// Outside the world the outermost 32-pixel band repeats; at the top that band is rows -96 to
// -65, as the renderer repeats its edge.
int fold_x(int x);
int fold_y(int y);

// Tile id of a tile word: its number, plus 512 in the second bank.
inline int tile_id(std::uint16_t word) {
  return (word & 0x1FF) + ((word & 0x2000) != 0 ? 512 : 0);
}

// The tile id a ground word (Mode7Surface::words) shows.
inline int ground_word_tile(std::uint32_t v) {
  return static_cast<int>(((v >> 16) & 0xFF) | (v & 0x100) | ((v >> 4) & 0x200));
}

// 0x0RGB to 0x00RRGGBB.
inline std::uint32_t rgb_of(std::uint16_t colour) {
  const std::uint32_t r = (colour >> 8) & 15;
  const std::uint32_t g = (colour >> 4) & 15;
  const std::uint32_t b = colour & 15;
  return (r * 17) << 16 | (g * 17) << 8 | b * 17;
}

class World {
 public:
  World(emu::Wsc& presented, const LightTags& tags, int tileset);

  // The world byte at offset o of the world block.
  std::uint8_t byte(std::size_t offset) const;
  // Definition word q of metatile m.
  std::uint16_t definition(int metatile, int quadrant) const;
  CellWords definitions(int metatile) const;
  // metatile >= 0 samples that metatile; else the override (when asked) or the map's.
  Sample sample(float x, float y, bool use_overrides, int metatile) const;

  // Whether the world block lies whole and unwrapped in the battery RAM, and where.
  bool contiguous() const;
  std::size_t first_offset() const;

  emu::Wsc& presented;
  const LightTags& tags;
  int tileset;
  std::size_t bank_base;
  std::uint64_t mask;  // battery-RAM size - 1 for a power-of-two size, else 0 (take modulo)
  std::array<std::uint32_t, 256> palettes{};
  std::map<int, CellWords> swap_words;
  std::map<int, int> overrides;
};

// The surface passes of an update (their rules are the ground's, beside `water_at`).
void ground_pass(Mode7World& world, const World& sampler, bool rebuild);
void water_map(Mode7World& world, const World& sampler);

}  // namespace tamrok::game::world_detail
