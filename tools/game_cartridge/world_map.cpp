#include "world_map.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "game/data/lz.h"
#include "game/data/maps/map_data.h"
#include "image.h"
#include "layout.h"
#include "songs.h"
#include "tile_art.h"

namespace tamrok::cartgen {
namespace {

// --- Where the game reads what a map is made of ---

constexpr std::uint32_t kMapRecords = 0x35A830;      // 18 bytes a map
constexpr std::uint32_t kTilesetRecords = 0x35B718;  // 8 bytes a tileset
constexpr std::uint32_t kFrameEffects = 0x35A302;    // a word a map: 0 = none
constexpr std::uint32_t kDisplayEffects = 0x3593D5;  // a word a map: 0 = none
constexpr std::uint32_t kPaletteBank = 0x0F0000;     // port 0xCF
constexpr std::uint32_t kFlagBank = 0x260000;        // port 0xE6
constexpr std::uint32_t kFirstExits = 0x35910D;      // a word a map: index of its first exit
constexpr std::uint32_t kExits = 0x358945;           // 4 bytes an exit: map, x, y, facing

// --- Where the world puts what the layout leaves free ---

constexpr std::uint8_t kDataBank = 0x15;  // port value of the map's packed data
constexpr std::uint16_t kCells = 0x0000;
constexpr std::uint16_t kAttributes = 0x4000;
constexpr std::uint16_t kMetatileTiles = 0x8000;
constexpr std::uint16_t kMetatileFlips = 0x8100;
constexpr std::uint16_t kTileGraphics = 0x0000;  // in tileset 36's bank 9
constexpr std::uint16_t kPalettes = 0x5000;      // in bank 0x0F, clear of the town's
constexpr std::uint16_t kTilePalettes = 0x5100;  // in bank 0x0F

// The exit records: the town's gate (the town's first exit), then the world's way back in.
// Indices 1 and 8 on belong to the other maps' exits.
constexpr std::uint16_t kTownFirstExit = 0;
constexpr std::uint16_t kWorldFirstExit = 2;

// --- The world's grounds ---

// The metatiles, numbered as tileset 36 numbers them: the world view's tables know 8 and 9 as
// water, 48, 66 and 71 as bare ground, and 109, 110 and 113 as the cells of the tower that
// stands up (its top carrying the beacon).
enum Metatile : std::uint8_t {
  kSea = 8,
  kLake = 9,
  kWoods = 20,
  kGrass = 48,
  kTown = 50,
  kSand = 66,
  kMeadow = 71,
  kTowerTop = 109,
  kTowerShaft = 110,
  kTowerFoot = 113,
};
constexpr int kMetatiles = 114;

enum Attribute : std::uint8_t { kOpen = 0, kBlocked = 1, kWater = 2, kGate = 3 };

// The island, in cells from (22, 40): '~' the sea, ',' grass, '.' sand, 'w' woods, 'o' the lake,
// 'T' the town, 't' the tower's cells, ';' meadow.
constexpr int kIslandLeft = 22;
constexpr int kIslandTop = 40;
constexpr std::array<std::string_view, 22> kIsland = {
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~",  // y 40
    "~~~~~,,,,,,,,,,,,,,,,,,,~~~~",  // y 41
    "~~~,,,,wwww,,,,,,,,wwww,,~~~",  // y 42
    "~~,,,,wwwww,,,,,,,,,www,,,~~",  // y 43
    "~~,,,,,www,,,,,,,,,,,,,,,,~~",  // y 44
    "~,,,,,,,,,,,,;;;;,,,,,,,,,,~",  // y 45
    "~,,,,,,,,,,,,;;;;,,,,,,,,,,~",  // y 46
    "~,,,ooo,,,,,,,,,,,,,,,,,,,,~",  // y 47
    "~,,ooooo,,,,,,,,,,,,,,www,,~",  // y 48
    "~,,ooooo,,,,,t,,,,,,,wwww,,~",  // y 49 (the tower's top at x 35)
    "~,,,ooo,,,,,,t,,,,,,,,ww,,,~",  // y 50
    "~,,,,,,,,,,,,t,,,,,,,,,,,,,~",  // y 51 (its foot)
    "~,,,,,,,,,,,,.,,,,,,,,,,,,,~",  // y 52
    "~,,,,,,,,,,,,.....,,,oooo,,~",  // y 53 (the party lands at x 35)
    "~,,,,,,,,,.......,,,oooooo,~",  // y 54
    "~,,,,,,,,T.,,,,,,,,,oooooo,~",  // y 55 (the town at x 31)
    "~~,,,,,,,,,,,,,,,,,,,oooo,,~",  // y 56
    "~~,,,ww,,,,,,,,,,,,,,,,,,,~~",  // y 57
    "~~~,,www,,,,,,,,,,,,,ww,,~~~",  // y 58
    "~~~~,,,,,,,,,,,,,,,,,,,,~~~~",  // y 59
    "~~~~~~,,,,,,,,,,,,,,,,~~~~~~",  // y 60
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~",  // y 61
};

int island_cell(int x, int y) {
  const int column = x - kIslandLeft;
  const int row = y - kIslandTop;
  if (row < 0 || row >= static_cast<int>(kIsland.size()) || column < 0 ||
      column >= static_cast<int>(kIsland[0].size())) {
    return '~';
  }
  return kIsland[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

Attribute attribute_at(int x, int y) {
  switch (island_cell(x, y)) {
    case ',': case '.': case ';': return kOpen;
    case '~': case 'o': return kWater;
    case 'T': return kGate;
    default: return kBlocked;
  }
}

// Colours of the world's palette: index 0 is the field's backdrop. The sea and the lake are
// blue enough to read as water; the tower is red and white, its lamp a brighter red.
constexpr std::array<std::uint16_t, 16> kWorldColours = {
    0x000, kWorldGrassColour, 0x282, 0xDC8, kWorldSeaColour, 0x48E, 0x141, 0x531,
    kTowerRedColour, kTowerWhiteColour, 0xF31, 0xA52, 0xCB9, 0x5A4, 0x333, 0xFFF};

// The colour index of pixel (x, y) (0-15 each) of metatile m's 16 x 16 picture.
std::uint8_t world_pixel(int m, int x, int y) {
  const int h = (x * 5 + y * 11 + x * y) % 13;  // a fixed scatter
  switch (m) {
    case kSea: return h == 0 ? 5 : 4;
    case kLake: return (y % 8 == 3 && x % 6 < 3) ? 5 : 4;
    case kWoods: {
      const int dx = x - 8, dy = y - 7;
      if (dx * dx + dy * dy < 40) return h < 3 ? 2 : 6;
      return (x >= 7 && x <= 8 && y >= 13) ? 7 : 1;
    }
    case kGrass: return h == 0 ? 2 : 1;
    case kMeadow: return h < 2 ? 13 : 1;
    case kSand: return h == 4 ? 12 : 3;
    case kTown: {  // roofs over a wall, a gate in the middle
      if (y < 3 || x < 1 || x > 14) return 1;
      if (y < 8) return (x + y) % 4 < 2 ? 11 : 8;
      if (x >= 6 && x <= 9 && y >= 11) return 14;
      return 12;
    }
    case kTowerTop:  // the lamp at the top, the lattice narrowing below it
      if (y <= 3 && x >= 6 && x <= 9) return 10;
      if (y > 3 && x >= 6 && x <= 9) return (y / 2) % 2 == 0 ? 8 : 9;
      return 1;
    case kTowerShaft:
      if (x >= 5 && x <= 10) return (y / 2) % 2 == 0 ? 8 : 9;
      return 1;
    case kTowerFoot: {
      const int half = 3 + y / 3;  // the legs spread toward the ground
      if (x >= 8 - half && x <= 7 + half) return (x == 8 - half || x == 7 + half || y % 4 == 0) ? 8 : 9;
      return 1;
    }
    default: return h == 0 ? 2 : 1;  // unused metatiles show grass
  }
}

void put_colours(std::span<std::uint8_t> rom, std::uint32_t at, const std::array<std::uint16_t, 16>& colours) {
  for (std::size_t i = 0; i < colours.size(); ++i) put16(rom, at + 2 * static_cast<std::uint32_t>(i), colours[i]);
}

void write_grids(std::span<std::uint8_t> rom) {
  const std::uint32_t record = kMapRecords + 18u * kWorldMap;
  const std::uint8_t header[18] = {kWorldTileset, kDataBank,
                                   static_cast<std::uint8_t>(kCells), kCells >> 8,
                                   static_cast<std::uint8_t>(kMetatileTiles), kMetatileTiles >> 8,
                                   static_cast<std::uint8_t>(kMetatileFlips), kMetatileFlips >> 8,
                                   static_cast<std::uint8_t>(kAttributes), kAttributes >> 8,
                                   0, 0, 0, 0, 0, 0,  // no encounters
                                   kTownSong,
                                   1};  // dashing allowed
  put(rom, record, header);
  put16(rom, kFrameEffects + 2u * kWorldMap, 0);
  put16(rom, kDisplayEffects + 2u * kWorldMap, 0);

  // The grids: cell (x, y) at (x + 8) + (y + 8) x 80; attribute (x, y) at x + y x 64. A cell's
  // value is its metatile (the metatile table below is the identity).
  std::vector<std::uint8_t> cells(game::kMapCells * game::kMapCells);
  for (int row = 0; row < static_cast<int>(game::kMapCells); ++row) {
    for (int column = 0; column < static_cast<int>(game::kMapCells); ++column) {
      cells[static_cast<std::size_t>(row * 80 + column)] =
          static_cast<std::uint8_t>(world_metatile_at(column - 8, row - 8));
    }
  }
  std::vector<std::uint8_t> attributes(game::kMapAttributes * game::kMapAttributes);
  for (int y = 0; y < static_cast<int>(game::kMapAttributes); ++y) {
    for (int x = 0; x < static_cast<int>(game::kMapAttributes); ++x) {
      attributes[static_cast<std::size_t>(y * 64 + x)] = attribute_at(x, y);
    }
  }
  const std::uint32_t bank = static_cast<std::uint32_t>(kDataBank) << 16;
  const std::vector<std::uint8_t> packed_cells = game::lz_pack(cells);
  const std::vector<std::uint8_t> packed_attributes = game::lz_pack(attributes);
  if (packed_cells.size() > kAttributes - kCells || packed_attributes.size() > kMetatileTiles - kAttributes ||
      !kWorldSpace.holds(bank, kMetatileFlips + 64)) {
    throw std::length_error("the world's packed grids outgrow their room");
  }
  put(rom, bank + kCells, packed_cells);
  put(rom, bank + kAttributes, packed_attributes);
  for (std::uint32_t m = 0; m < 256; ++m) {
    put8(rom, bank + kMetatileTiles + m, static_cast<std::uint8_t>(m < kMetatiles ? m : kSea));
  }
  for (std::uint32_t k = 0; k < 64; ++k) put8(rom, bank + kMetatileFlips + k, 0);

  // Flag words by attribute class: bit 14 cannot be stepped on; the gate's word is a step-on
  // event (bit 15) with code 14 (leave the area) and the world's exit 0.
  const std::uint32_t flag_words = kFlagBank + (kWorldMap - 1u) * 64;
  const std::uint32_t flag_bytes = kFlagBank + 0x34C0 + (kWorldMap - 1u) * 32;
  for (std::uint32_t a = 0; a < 32; ++a) {
    const std::uint16_t word = a == kOpen ? 0x0000 : a == kGate ? 0x8E00 : 0x4000;
    put16(rom, flag_words + 2 * a, word);
    put8(rom, flag_bytes + a, 0);
  }
}

void write_tileset(std::span<std::uint8_t> rom) {
  const std::uint32_t tileset = kTilesetRecords + 8u * kWorldTileset;
  put16(rom, tileset, 4 * kMetatiles);
  put16(rom, tileset + 2, kTileGraphics);
  put16(rom, tileset + 4, kPalettes);
  put16(rom, tileset + 6, kTilePalettes);
  const std::uint32_t tile_bank = static_cast<std::uint32_t>(kWorldTileset >> 2) << 16;
  for (int m = 0; m < kMetatiles; ++m) {
    for (int j = 0; j < 4; ++j) {
      const auto tile = pack_quarter([m](int x, int y) { return world_pixel(m, x, y); }, j);
      put(rom, tile_bank + kTileGraphics + 32u * static_cast<std::uint32_t>(4 * m + j), tile);
    }
  }
  for (std::uint32_t p = 0; p < 4; ++p) put_colours(rom, kPaletteBank + kPalettes + 32 * p, kWorldColours);
  for (std::uint32_t t = 0; t < 512; ++t) put8(rom, kPaletteBank + kTilePalettes + t, 0);
}

void write_exits(std::span<std::uint8_t> rom) {
  const auto exit = [&rom](std::uint16_t index, std::uint8_t map, std::uint8_t x, std::uint8_t y,
                           std::uint8_t facing) {
    const std::uint8_t record[4] = {map, x, y, facing};
    put(rom, kExits + 4u * index, record);
  };
  constexpr std::uint8_t kUp = 1;
  constexpr std::uint8_t kRight = 3;
  put16(rom, kFirstExits + 2u * 1, kTownFirstExit);  // the town is map 1
  exit(kTownFirstExit + kTownWorldExit, kWorldMap, kWorldArrivalX, kWorldArrivalY, kUp);
  put16(rom, kFirstExits + 2u * kWorldMap, kWorldFirstExit);
  exit(kWorldFirstExit, 1, kTownGateX + 1, kTownGateY, kRight);
}

}  // namespace

int world_metatile_at(int x, int y) {
  switch (island_cell(x, y)) {
    case ',': return kGrass;
    case '.': return kSand;
    case ';': return kMeadow;
    case 'w': return kWoods;
    case 'o': return kLake;
    case 'T': return kTown;
    case 't':
      return y == kTowerTopY ? kTowerTop : y == kTowerTopY + 1 ? kTowerShaft : kTowerFoot;
    default: return kSea;
  }
}

bool world_water_at(int x, int y) {
  const int m = world_metatile_at(x, y);
  return m == kSea || m == kLake;
}

void write_world_map(std::span<std::uint8_t> rom) {
  write_grids(rom);
  write_tileset(rom);
  write_exits(rom);
}

}  // namespace tamrok::cartgen
