#include "world_map.h"

#include <array>
#include <string_view>

#include "field_map.h"
#include "image.h"
#include "layout.h"
#include "songs.h"

namespace tamrok::cartgen {
namespace {

// --- Where the game reads the exits ---

constexpr std::uint32_t kFirstExits = 0x35910D;      // a word a map: index of its first exit
constexpr std::uint32_t kExits = 0x358945;           // 4 bytes an exit: map, x, y, facing

// --- Where the world puts what the layout leaves free ---

constexpr std::uint8_t kDataBank = 0x15;  // port value of the map's packed data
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

int island_cell(int x, int y) { return plan_cell(kIsland, kIslandLeft, kIslandTop, x, y, '~'); }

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

void write_grids_and_tileset(std::span<std::uint8_t> rom) {
  FieldMap f;
  f.name = "the world";
  f.map = kWorldMap;
  f.tileset = kWorldTileset;
  f.data_bank = kDataBank;
  f.space = kWorldSpace;
  f.song = kTownSong;
  f.metatiles = kMetatiles;
  f.filler = kSea;
  f.palettes = kPalettes;
  f.tile_palettes = kTilePalettes;
  f.colours = kWorldColours;
  f.cell = [](int x, int y) { return static_cast<std::uint8_t>(world_metatile_at(x, y)); };
  f.attribute = [](int x, int y) { return static_cast<std::uint8_t>(attribute_at(x, y)); };
  // Blocked cells: kBlockedCellFlags. The town's word is a step-on event (bit 15) with code 14
  // (leave the area) and the world's exit 0.
  f.flag_word = [](int a) { return static_cast<std::uint16_t>(a == kOpen ? 0x0000 : a == kGate ? 0x8E00 : kBlockedCellFlags); };
  f.pixel = world_pixel;
  write_field_map(rom, f);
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
  write_grids_and_tileset(rom);
  write_exits(rom);
}

}  // namespace tamrok::cartgen
