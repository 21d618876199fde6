// The ground of the world view as the world model reads it: the sampler, the ground pass that
// fills the surface's words with stamps and the dirty list, the water map of the water tags,
// `water_at` and the cheap palette refresh.

#include <algorithm>
#include <cmath>

#include "emu/wsc.h"
#include "game/runtime/session.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/world_sampler.h"

namespace tamrok::game {
namespace {

using world_detail::rgb_of;
using world_detail::World;

// The program's start value of content hashes (any fixed value but 0 serves; one for every
// world picture, so that equal pictures get equal keys).
constexpr std::uint64_t kContentHashStart = 0x6A09E667F3BCC908ull;

// A tile word holds the tile number in bits 0 to 8, the palette in bits 9 to 12, the bank in bit
// 13 and the flips in bits 14 and 15.
constexpr std::uint16_t kTileBank0 = 0x4000;
constexpr std::uint16_t kTileBank1 = 0x8000;
constexpr std::uint16_t kBankBit = 0x2000;
constexpr std::uint16_t kFlipX = 0x4000;
constexpr std::uint16_t kFlipY = 0x8000;
constexpr std::uint8_t kTerrainCovers = 0x80;

// Rounds towards minus infinity; a plain cast would turn -0.5 into 0 and make the pixels on both
// sides of zero one.
int floor_int(float v) {
  return static_cast<int>(std::floor(v));
}

// The water map is 256 pixels wide with 32 tiles to a row, and each flip state has its own block
// of 256 rows. Tile 513 with flips 1 starts at row 256 + 128 = 384, column 8.
std::size_t water_index(int tile, int flips, int px, int py) {
  return static_cast<std::size_t>(256 * flips + 8 * (tile / 32) + py) * 256 +
         static_cast<std::size_t>(8 * (tile % 32) + px);
}

// Swaps the word's bytes into bits 16 to 23 and 8 to 15, leaving the low byte for the cover:
// 0xC123 becomes 0x23C100. The flip bits stay at 14 and 15, so water_at can test them with the
// same masks.
std::uint32_t encode(std::uint16_t word, std::uint32_t cover) {
  return static_cast<std::uint32_t>(word & 0xFF) << 16 |
         static_cast<std::uint32_t>(word >> 8) << 8 | cover;
}

}  // namespace

// Takes in one byte at a time, so the order of the bytes counts; an empty input returns the start
// value.
std::uint64_t content_hash(const void* bytes, std::size_t size) {
  std::uint64_t h = kContentHashStart;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::size_t i = 0; i < size; ++i) h = combine_hash(h, p[i]);
  return h;
}

namespace world_detail {

// Beyond the map, the outermost 32 pixels repeat without end: x = 1160 reads 1120 + 8 = 1128. The
// result can index the map without a further bounds check.
int fold_x(int x) {
  if (x < kWorldOrigin) return kWorldOrigin + (x & 31);
  if (x >= 1152) return 1120 + (x & 31);
  return x;
}

int fold_y(int y) {
  if (y < -96) return -96 + (y & 31);
  if (y >= 1152) return 1120 + (y & 31);
  return y;
}

// The palettes are copied here, so a sampler keeps the colours of the moment it was built; the
// memory is read through the reference on each call.
World::World(emu::Wsc& presented_machine, const LightTags& light_tags, int tileset_number)
    : presented(presented_machine),
      tags(light_tags),
      tileset(tileset_number),
      bank_base(static_cast<std::size_t>(presented_machine.ports[0xC1]) * 0x10000),
      mask(0) {
  const std::size_t size = presented.sram.size();
  // The mask replaces a division when the size is a power of two. It stays 0 for other sizes and
  // for a size of 1, and byte then takes the remainder.
  if (size != 0 && (size & (size - 1)) == 0) mask = size - 1;
  for (int p = 0; p < 16; ++p) {
    for (int c = 0; c < 16; ++c) {
      palettes[static_cast<std::size_t>(p * 16 + c)] =
          rgb_of(presented.presentation_palette_color(p, c, false, false));
    }
  }
}

// Offsets count from the selected bank and wrap at the end of the memory, so any offset is valid;
// with no memory at all the answer is 0.
std::uint8_t World::byte(std::size_t offset) const {
  const std::size_t size = presented.sram.size();
  if (size == 0) return 0;
  const std::size_t at = mask != 0 ? (bank_base + offset) & mask : (bank_base + offset) % size;
  return presented.sram[at];
}

// A metatile takes 8 bytes, four words with the low byte first: quadrant 2 of metatile 5 lies 44
// bytes into the table.
std::uint16_t World::definition(int metatile, int quadrant) const {
  const std::size_t at =
      kMetatileDefinitions + static_cast<std::size_t>(8 * metatile + 2 * quadrant);
  return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
}

CellWords World::definitions(int metatile) const {
  return {definition(metatile, 0), definition(metatile, 1), definition(metatile, 2),
          definition(metatile, 3)};
}

std::size_t World::first_offset() const {
  const std::size_t size = presented.sram.size();
  return size == 0 ? 0 : mask != 0 ? bank_base & mask : bank_base % size;
}

// True when the whole block can be read in one run from first_offset, without wrapping round the
// end of the memory.
bool World::contiguous() const {
  return first_offset() + kWorldBlockBytes <= presented.sram.size();
}

// A metatile of 0 or more is used as given; a negative one leaves the choice to the overrides, if
// asked for, and then to the map byte. The returned x and y are the folded ones, which ground_pass
// uses for its terrain lookup.
Sample World::sample(float fx, float fy, bool use_overrides, int metatile) const {
  const int x = fold_x(floor_int(fx));
  const int y = fold_y(floor_int(fy));
  const int cell = ((y - kWorldOrigin) / 16) * kWorldCells + (x - kWorldOrigin) / 16;
  const int quadrant = ((y - kWorldOrigin) >> 3 & 1) * 2 + ((x - kWorldOrigin) >> 3 & 1);
  int m = metatile;
  bool overridden = false;
  if (m < 0 && use_overrides) {
    if (const auto it = overrides.find(cell); it != overrides.end()) {
      m = it->second;
      overridden = true;
    }
  }
  if (m < 0) m = byte(static_cast<std::size_t>(cell));
  std::uint16_t word = 0;
  const auto swapped = swap_words.find(cell);
  // Swapped words stand in for the map's own metatile only; a metatile that was passed in or came
  // from an override keeps its own definition.
  if (metatile < 0 && !overridden && swapped != swap_words.end()) {
    word = swapped->second[static_cast<std::size_t>(quadrant)];
  } else {
    word = definition(m, quadrant);
  }
  int px = x & 7;
  int py = y & 7;
  if ((word & kFlipX) != 0) px = 7 - px;
  if ((word & kFlipY) != 0) py = 7 - py;
  const std::size_t address = ((word & kBankBit) != 0 ? kTileBank1 : kTileBank0) +
                              32u * (word & 0x1FFu) + static_cast<std::size_t>(4 * py + px / 2);
  const std::uint8_t pair = presented.ram[address];
  // Two pixels share a byte, the left one in the high nibble.
  const int index = (px & 1) == 0 ? pair >> 4 : pair & 15;
  const int palette = (word >> 9) & 15;
  return {palettes[static_cast<std::size_t>(palette * 16 + index)],
          tile_id(word),
          word >> 14,
          palette,
          x,
          y};
}

void ground_pass(Mode7World& world, const World& sampler, bool rebuild) {
  Mode7Surface& surface = world.surface;
  for (auto& words : world.light_words) words.clear();
  for (int i = 0; i < kWorldCellCount; ++i) {
    const int c = i % kWorldCells;
    const int r = i / kWorldCells;
    const auto cell = static_cast<std::size_t>(i);
    const auto swapped = sampler.swap_words.find(i);
    const bool has_swap = swapped != sampler.swap_words.end();
    // Sampled without overrides, so an overridden cell still counts for the lights by what the map
    // itself holds there.
    const Sample s = sampler.sample(static_cast<float>(16 * c + kWorldOrigin),
                                    static_cast<float>(16 * r + kWorldOrigin), false, -1);
    // Light tags count bank-1 tile 4m + q as quadrant q of metatile m.
    if (s.tile >= 512) {
      const LightTag* tag = sampler.tags.find(sampler.tileset, (s.tile - 512) / 4, s.flips);
      if (tag != nullptr && tag->enabled) {
        const CellWords words =
            has_swap ? swapped->second : sampler.definitions(sampler.byte(cell));
        auto& chunk = world.light_words[static_cast<std::size_t>(light_chunk_of(c, r))];
        // All four words go in, though only the sampled quadrant's tag was looked up; scan tests
        // each quadrant for itself.
        chunk.insert(chunk.end(), words.begin(), words.end());
      }
    }
    const auto override_it = world.ground_overrides.find(i);
    const bool overridden = override_it != world.ground_overrides.end();
    std::uint32_t cover = 0;
    if (!overridden) {
      // Integer division rounds towards zero, so -5 / 16 would give column 0; the explicit -1
      // keeps places left of or above the terrain map out of it.
      const int tx = s.x < 0 ? -1 : s.x / 16;
      const int ty = s.y < 0 ? -1 : s.y / 16;
      // Terrain rows 0 and 63 never cover.
      if (tx >= 0 && tx <= 63 && ty >= 1 && ty <= 62) {
        const std::uint8_t terrain =
            sampler.byte(kTerrainMap + static_cast<std::size_t>(64 * ty + tx));
        if ((sampler.presented.ram[world_detail::kRamTerrainFlags + terrain] & kTerrainCovers) !=
            0) {
          cover = kCover;
        }
      }
    }
    const CellWords words = overridden ? sampler.definitions(override_it->second)
                            : has_swap ? swapped->second
                                       : sampler.definitions(sampler.byte(cell));
    bool changed = rebuild;
    for (int q = 0; q < 4; ++q) {
      // Each cell is two by two tiles: quadrant 3 of the cell at c = 3, r = 2 goes to tile row 5,
      // column 7.
      const auto at = static_cast<std::size_t>((2 * r + (q >> 1)) * kWorldTiles + 2 * c + (q & 1));
      const std::uint32_t value = encode(words[static_cast<std::size_t>(q)], cover);
      if (surface.words[at] != value) {
        surface.words[at] = value;
        changed = true;
      }
    }
    if (changed) {
      // The stamp is the revision that the end of the pass will set, so all cells changed in one
      // pass share it. A rebuild stamps every cell, even those whose words are equal.
      surface.stamps[cell] = surface.words_revision + 1;
      surface.dirty.push_back(static_cast<std::uint32_t>(i));
    }
  }
  if (!surface.dirty.empty()) ++surface.words_revision;
}

void water_map(Mode7World& world, const World& sampler) {
  std::vector<std::uint32_t>& water = world.surface.water;
  std::fill(water.begin(), water.end(), 0u);
  // Bank-0 tiles never carry water; bank-1 tile 512 + 4m + q is quadrant q of metatile m.
  for (int f = 0; f < 4; ++f) {
    for (int tile = 512; tile < kTileIds; ++tile) {
      const int m = (tile - 512) / 4;
      const int q = tile % 4;
      // Tags are looked up per flip state, so one tile can carry water in one orientation and none
      // in another.
      const WaterTag* tag = sampler.tags.water(sampler.tileset, m, f);
      if (tag == nullptr || !tag->enabled) continue;
      const std::uint32_t value = tag->kind == "still" ? kStillWater : kWater;
      for (int py = 0; py < 8; ++py) {
        // The mask has 16 rows of 16 bits for the whole metatile, the lowest bit leftmost. Tile
        // 519 is quadrant 3 of metatile 1 and so reads rows 8 to 15, bits 8 to 15.
        const std::uint16_t row = tag->mask[static_cast<std::size_t>(8 * (q / 2) + py)];
        for (int px = 0; px < 8; ++px) {
          if ((row >> (8 * (q % 2) + px) & 1) != 0) water[water_index(tile, f, px, py)] = value;
        }
      }
    }
  }
}

}  // namespace world_detail

// Reads the words that ground_pass stored, so overrides and swaps count as of the last pass.
// Before the surface is filled, the answer is false.
bool Mode7World::water_at(float fx, float fy) const {
  if (surface.words.empty() || surface.water.empty()) return false;
  const int x = world_detail::fold_x(floor_int(fx));
  const int y = world_detail::fold_y(floor_int(fy));
  const std::uint32_t v = surface.words[static_cast<std::size_t>(
      ((y - kWorldOrigin) / 8) * kWorldTiles + (x - kWorldOrigin) / 8)];
  const int flips = static_cast<int>((v >> 14) & 3);
  int px = x & 7;
  int py = y & 7;
  // The water map holds tiles unflipped, so the pixel is mirrored back before the lookup.
  if ((v & kFlipX) != 0) px = 7 - px;
  if ((v & kFlipY) != 0) py = 7 - py;
  return surface.water[water_index(world_detail::ground_word_tile(v), flips, px, py)] != 0;
}

void Mode7World::refresh_palettes(emu::Wsc& wsc) {
  if (map < 0 || surface.words.empty()) return;
  emu::Wsc& presented = presented_machine(wsc);
  bool ground_changed = false;
  for (int p = 0; p < 16; ++p) {
    for (int c = 0; c < 16; ++c) {
      const std::uint32_t colour = rgb_of(presented.presentation_palette_color(p, c, false, false));
      std::uint32_t& kept = surface.palettes[static_cast<std::size_t>(p * 16 + c)];
      if (colour == kept) continue;
      kept = colour;
      // Any changed colour makes the landmarks stale, but the palette revision below rises only if
      // a palette the ground uses has changed. The loop runs on after a change because each kept
      // colour must be brought up to date.
      landmarks_stale = true;
      ground_changed = ground_changed || ground_palettes[static_cast<std::size_t>(p)];
    }
  }
  if (ground_changed) ++surface.palettes_revision;

  // Sprites use palettes 8 to 15, and a pixel's index holds the palette less 8 above the four
  // colour bits: 0x25 is colour 5 of palette 10.
  std::array<std::uint32_t, 128> table{};
  for (int k = 0; k < 8; ++k) {
    for (int c = 1; c < 16; ++c) {
      table[static_cast<std::size_t>(16 * k + c)] =
          rgb_of(presented.presentation_palette_color(8 + k, c, false, true));
    }
  }
  for (Mode7Sprite& sprite : sprites) {
    if (sprite.pixels == nullptr || sprite.indices == nullptr ||
        sprite.pixels->size() != sprite.indices->size()) {
      continue;
    }
    const std::vector<std::uint32_t>& pixels = *sprite.pixels;
    const std::vector<std::uint8_t>& indices = *sprite.indices;
    const auto recoloured = [&](std::size_t i) {
      // The alpha byte comes from the old picture; only the colour is replaced.
      return (pixels[i] & 0xFF000000u) | table[indices[i] & 0x7F];
    };
    std::size_t first = 0;
    // Looks for the first pixel whose colour would change. If there is none, the sprite keeps its
    // buffer and key, and nothing is copied.
    while (first < pixels.size() && (indices[first] == 0 || pixels[first] == recoloured(first))) {
      ++first;
    }
    if (first == pixels.size()) continue;
    // A new buffer: whoever else holds the old picture (the sprite cache) keeps it.
    auto fresh = std::make_shared<std::vector<std::uint32_t>>(pixels);
    for (std::size_t i = first; i < fresh->size(); ++i) {
      if (indices[i] != 0) (*fresh)[i] = recoloured(i);
    }
    // The key follows the new pixels, so equal pictures get equal keys; the top bit keeps it from
    // ever being 0.
    sprite.key = content_hash(fresh->data(), fresh->size() * sizeof(std::uint32_t)) | (1ull << 63);
    sprite.pixels = std::move(fresh);
  }
}

}  // namespace tamrok::game
