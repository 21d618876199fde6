// The tags proposed at start-up and written into the resource archive: the reviewed lights of
// the field tilesets, and the waters found in the cartridge's own maps, collision roles, tile
// animations and pixel colours.

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/maps/map_data.h"
#include "game/scene/light_tags.h"

namespace tamrok::game {
namespace {

// The size of the supported cartridge; only its image holds the data read here.
constexpr std::size_t kCartridgeSize = 0x400000;
constexpr int kTilesets = 64;
constexpr int kMetatiles = 128;  // a frame shows metatiles 0-127 only (tiles 512-1023)
// Little-endian 16-bit words, indexed by map number without subtracting 1, so map 1 is read at
// offset 2.
constexpr std::uint32_t kAnimationWords = 0x3593D5;  // per map: its display-effect handler
// Records are 8 bytes each: tileset 3 starts at 0x35B718 + 24 = 0x35B730.
constexpr std::uint32_t kTilesetRecords = 0x35B718;
constexpr std::uint32_t kPaletteBank = 0x0F;

struct Decision {
  int tileset;
  int metatile;
  const char* type;
  int anchor;
  int direction;
  // Since 0 is replaced by 0xFFFFFF in `seed`, this field cannot ask for black.
  std::uint32_t color;  // 0: white
};

// The reviewed lights, ascending by tileset and metatile.
constexpr Decision kDecisions[] = {
    {0, 85, "harsh_electric", 5, 5, 0},
    {1, 0, "flame", 5, 5, 0},
    {1, 1, "flame", 5, 5, 0},
    {1, 2, "flame", 5, 5, 0},
    {2, 68, "pulse", 5, 5, 0},
    {3, 0, "soft_glow", 6, 5, 0},
    {3, 1, "soft_glow", 4, 5, 0},
    {3, 2, "soft_glow", 6, 5, 0},
    {3, 3, "soft_glow", 4, 5, 0},
    {3, 4, "soft_glow", 6, 5, 0},
    {3, 5, "soft_glow", 6, 5, 0},
    {3, 6, "soft_glow", 4, 5, 0},
    {3, 7, "soft_glow", 6, 5, 0},
    {3, 8, "soft_glow", 4, 5, 0},
    {3, 36, "pulse", 2, 5, 0},
    {4, 6, "soft_glow", 2, 5, 0},
    {4, 9, "soft_glow", 8, 5, 0},
    {4, 27, "harsh_electric", 5, 5, 0},
    {4, 84, "soft_glow", 5, 5, 0},
    {4, 111, "soft_glow", 5, 5, 0},
    {5, 0, "soft_glow", 5, 5, 0},
    {5, 1, "soft_glow", 5, 5, 0},
    {5, 2, "soft_glow", 5, 5, 0},
    {5, 3, "soft_glow", 5, 5, 0},
    {5, 4, "soft_glow", 5, 5, 0},
    {5, 5, "soft_glow", 5, 5, 0},
    {5, 8, "flame", 5, 5, 0},
    {5, 13, "pulse", 5, 5, 0},
    {5, 27, "soft_glow", 5, 5, 0},
    {5, 28, "soft_glow", 5, 5, 0},
    {5, 29, "soft_glow", 5, 5, 0},
    {5, 30, "soft_glow", 5, 5, 0},
    {5, 31, "soft_glow", 5, 5, 0},
    {5, 32, "soft_glow", 5, 5, 0},
    {6, 51, "pulse", 5, 5, 0},
    {7, 38, "pulse", 5, 5, 0},
    {8, 0, "soft_glow", 3, 5, 0},
    {8, 1, "soft_glow", 9, 5, 0},
    {8, 2, "soft_glow", 3, 5, 0},
    {8, 3, "soft_glow", 1, 5, 0},
    {8, 4, "soft_glow", 9, 5, 0},
    {8, 5, "soft_glow", 7, 5, 0},
    {16, 8, "soft_glow", 3, 5, 0},
    {16, 9, "soft_glow", 1, 5, 0},
    {16, 12, "soft_glow", 3, 5, 0},
    {16, 13, "soft_glow", 1, 5, 0},
    {16, 14, "soft_glow", 1, 5, 0},
    {16, 19, "soft_glow", 2, 5, 0},
    {16, 21, "soft_glow", 9, 5, 0},
    {16, 22, "soft_glow", 7, 5, 0},
    {16, 25, "soft_glow", 9, 5, 0},
    {16, 26, "soft_glow", 7, 5, 0},
    {16, 27, "soft_glow", 7, 5, 0},
    {16, 32, "soft_glow", 8, 5, 0},
    {16, 103, "soft_glow", 1, 5, 0},
    {16, 105, "soft_glow", 3, 5, 0},
    {16, 106, "soft_glow", 7, 5, 0},
    {16, 108, "soft_glow", 9, 5, 0},
    {18, 0, "flame", 2, 5, 0},
    {20, 0, "flame", 5, 5, 0},
    {20, 1, "flame", 5, 5, 0},
    {29, 27, "pulse", 5, 5, 0},
    {29, 28, "pulse", 5, 5, 0},
    {32, 0, "flame", 5, 5, 0},
    {32, 111, "harsh_electric", 5, 5, 0},
    {36, 109, "beacon", 8, 5, 0xFF1A10},
    {37, 0, "soft_glow", 6, 5, 0},
    {37, 1, "soft_glow", 4, 5, 0},
    {38, 54, "soft_glow", 5, 5, 0},
    {38, 71, "soft_glow", 5, 5, 0},
    {38, 86, "soft_glow", 5, 5, 0},
    {38, 91, "harsh_electric", 5, 5, 0},
    {38, 97, "soft_glow", 5, 5, 0},
    {40, 5, "harsh_electric", 3, 5, 0},
    {40, 6, "harsh_electric", 1, 5, 0},
    {40, 9, "harsh_electric", 3, 5, 0},
    {40, 10, "harsh_electric", 1, 5, 0},
    {40, 11, "harsh_electric", 1, 5, 0},
    {40, 15, "harsh_electric", 1, 5, 0},
    {40, 17, "harsh_electric", 3, 5, 0},
    {40, 18, "harsh_electric", 3, 5, 0},
    {40, 19, "harsh_electric", 9, 5, 0},
    {40, 20, "harsh_electric", 7, 5, 0},
    {40, 24, "harsh_electric", 7, 5, 0},
    {40, 25, "harsh_electric", 7, 5, 0},
    {40, 29, "harsh_electric", 7, 5, 0},
    {40, 31, "harsh_electric", 9, 5, 0},
    {40, 32, "harsh_electric", 9, 5, 0},
    {42, 0, "soft_glow", 8, 5, 0},
    {43, 89, "harsh_electric", 2, 5, 0},
    {43, 90, "harsh_electric", 2, 5, 0},
    {43, 91, "harsh_electric", 3, 5, 0},
    {43, 92, "harsh_electric", 2, 5, 0},
    {43, 93, "harsh_electric", 2, 5, 0},
    {43, 94, "harsh_electric", 3, 5, 0},
    {43, 122, "harsh_electric", 2, 5, 0},
    {46, 10, "pulse", 5, 5, 0},
    {49, 50, "pulse", 5, 5, 0},
    {50, 52, "pulse", 5, 5, 0},
    {51, 52, "pulse", 5, 5, 0},
    {53, 0, "soft_glow", 2, 5, 0},
    {53, 1, "soft_glow", 8, 5, 0},
    {55, 5, "soft_glow", 3, 5, 0},
    {55, 6, "soft_glow", 4, 5, 0},
    {55, 9, "soft_glow", 3, 5, 0},
    {55, 10, "soft_glow", 1, 5, 0},
    {55, 11, "soft_glow", 1, 5, 0},
    {55, 16, "soft_glow", 2, 5, 0},
    {55, 18, "soft_glow", 9, 5, 0},
    {55, 19, "soft_glow", 7, 5, 0},
    {55, 22, "soft_glow", 9, 5, 0},
    {55, 23, "soft_glow", 7, 5, 0},
    {55, 24, "soft_glow", 7, 5, 0},
    {55, 29, "soft_glow", 8, 5, 0},
    {55, 80, "soft_glow", 1, 5, 0},
    {55, 82, "soft_glow", 3, 5, 0},
    {55, 83, "soft_glow", 7, 5, 0},
    {55, 85, "soft_glow", 9, 5, 0},
    {56, 5, "soft_glow", 3, 5, 0},
    {56, 9, "soft_glow", 3, 5, 0},
    {56, 10, "soft_glow", 1, 5, 0},
    {56, 11, "soft_glow", 1, 5, 0},
    {56, 18, "soft_glow", 9, 5, 0},
    {56, 22, "soft_glow", 9, 5, 0},
    {56, 23, "soft_glow", 7, 5, 0},
    {56, 24, "soft_glow", 7, 5, 0},
    {56, 84, "soft_glow", 1, 5, 0},
    {56, 86, "soft_glow", 3, 5, 0},
    {56, 87, "soft_glow", 7, 5, 0},
    {56, 89, "soft_glow", 9, 5, 0},
    {57, 6, "soft_glow", 3, 5, 0},
    {57, 7, "soft_glow", 1, 5, 0},
    {57, 10, "soft_glow", 3, 5, 0},
    {57, 11, "soft_glow", 1, 5, 0},
    {57, 12, "soft_glow", 1, 5, 0},
    {57, 20, "soft_glow", 9, 5, 0},
    {57, 21, "soft_glow", 7, 5, 0},
    {57, 24, "soft_glow", 9, 5, 0},
    {57, 25, "soft_glow", 7, 5, 0},
    {57, 26, "soft_glow", 7, 5, 0},
    {57, 88, "soft_glow", 4, 5, 0},
    {57, 91, "soft_glow", 7, 5, 0},
    {58, 5, "soft_glow", 3, 5, 0},
    {58, 6, "soft_glow", 1, 5, 0},
    {58, 9, "soft_glow", 3, 5, 0},
    {58, 10, "soft_glow", 1, 5, 0},
    {58, 11, "soft_glow", 1, 5, 0},
    {58, 16, "soft_glow", 2, 5, 0},
    {58, 18, "soft_glow", 9, 5, 0},
    {58, 19, "soft_glow", 7, 5, 0},
    {58, 22, "soft_glow", 9, 5, 0},
    {58, 23, "soft_glow", 7, 5, 0},
    {58, 24, "soft_glow", 7, 5, 0},
    {58, 29, "soft_glow", 8, 5, 0},
    {58, 83, "soft_glow", 1, 5, 0},
    {58, 85, "soft_glow", 3, 5, 0},
    {58, 86, "soft_glow", 7, 5, 0},
    {58, 88, "soft_glow", 9, 5, 0},
    {59, 5, "soft_glow", 3, 5, 0},
    {59, 6, "soft_glow", 2, 5, 0},
    {59, 9, "soft_glow", 3, 5, 0},
    {59, 10, "soft_glow", 1, 5, 0},
    {59, 11, "soft_glow", 1, 5, 0},
    {59, 16, "soft_glow", 2, 5, 0},
    {59, 18, "soft_glow", 9, 5, 0},
    {59, 19, "soft_glow", 7, 5, 0},
    {59, 22, "soft_glow", 9, 5, 0},
    {59, 23, "soft_glow", 7, 5, 0},
    {59, 24, "soft_glow", 7, 5, 0},
    {59, 29, "soft_glow", 8, 5, 0},
    {59, 83, "soft_glow", 1, 5, 0},
    {59, 85, "soft_glow", 3, 5, 0},
    {59, 86, "soft_glow", 7, 5, 0},
    {59, 88, "soft_glow", 9, 5, 0},
};
// Stops the build when a row slips in or out unnoticed; an intended change to the table has to
// change this number too.
static_assert(std::size(kDecisions) == 174);

struct ReviewedWater {
  int tileset;
  int first;  // metatiles first to last
  int last;
  // The row {13, 14, 18, 9} clears pixel rows 0 to 8 of metatiles 14 to 18, so their masks start
  // at row 9.
  int cut_rows;  // the top rows that are not water
};

// The metatiles reviewed as water, ascending.
constexpr ReviewedWater kReviewedWater[] = {
    {0, 0, 6, 0},      {2, 0, 1, 0},      {3, 9, 11, 0},     {4, 11, 11, 0},    {7, 0, 2, 0},
    {9, 20, 26, 0},    {9, 32, 35, 0},    {9, 39, 53, 0},    {9, 55, 56, 0},    {9, 58, 59, 0},
    {9, 62, 62, 0},    {9, 64, 65, 0},    {11, 33, 41, 0},   {11, 46, 47, 0},   {12, 58, 59, 0},
    {12, 61, 61, 0},   {12, 65, 65, 0},   {12, 80, 82, 0},   {13, 14, 18, 9},   {13, 36, 40, 0},
    {13, 54, 57, 0},   {13, 66, 67, 0},   {13, 81, 86, 0},   {13, 97, 99, 0},   {13, 107, 107, 0},
    {13, 110, 112, 0}, {15, 1, 3, 0},     {15, 11, 14, 0},   {15, 18, 22, 0},   {15, 28, 32, 0},
    {15, 37, 37, 0},   {15, 56, 63, 0},   {15, 65, 66, 0},   {15, 68, 68, 0},   {15, 93, 94, 0},
    {15, 100, 100, 0}, {15, 102, 103, 0}, {15, 107, 107, 0}, {15, 115, 119, 0}, {15, 121, 123, 0},
    {15, 125, 126, 0}, {19, 18, 20, 0},   {19, 23, 28, 0},   {19, 33, 33, 0},   {19, 37, 37, 0},
    {19, 42, 42, 0},   {19, 46, 48, 0},   {19, 62, 62, 0},   {19, 72, 74, 0},   {22, 3, 3, 0},
    {22, 5, 15, 0},    {22, 19, 19, 0},   {22, 24, 25, 0},   {22, 27, 28, 0},   {22, 30, 30, 0},
    {22, 32, 32, 0},   {22, 34, 34, 0},   {22, 37, 52, 0},   {22, 54, 54, 0},   {22, 59, 63, 0},
    {22, 69, 70, 0},   {22, 72, 72, 0},   {23, 62, 63, 0},   {23, 68, 69, 0},   {23, 72, 74, 0},
    {23, 85, 85, 0},   {24, 41, 41, 0},   {24, 53, 53, 0},   {25, 15, 17, 0},   {25, 24, 27, 0},
    {25, 38, 41, 0},   {25, 50, 52, 0},   {25, 121, 123, 0}, {26, 0, 0, 0},     {26, 2, 15, 0},
    {26, 20, 21, 0},   {26, 25, 26, 0},   {26, 29, 38, 0},   {26, 43, 43, 0},   {26, 45, 45, 0},
    {26, 49, 52, 0},   {26, 54, 55, 0},   {26, 60, 65, 0},   {26, 69, 73, 0},   {26, 76, 78, 0},
    {26, 81, 82, 0},   {26, 86, 90, 0},   {27, 1, 4, 0},     {27, 90, 91, 0},   {28, 38, 39, 0},
    {28, 41, 42, 0},   {28, 44, 49, 0},   {28, 55, 60, 0},   {28, 64, 66, 0},   {28, 72, 76, 0},
    {28, 81, 81, 0},   {28, 84, 85, 0},   {28, 87, 95, 0},   {28, 97, 98, 0},   {28, 101, 101, 0},
    {28, 104, 108, 0}, {28, 111, 114, 0}, {28, 118, 122, 0}, {28, 124, 125, 0}, {36, 8, 9, 0},
    {36, 15, 17, 0},   {36, 25, 26, 0},   {44, 4, 5, 0},     {53, 2, 22, 0},
};

// A single row here switches its whole tileset to listed mode: the colours given replace the blue
// test entirely, and mask growth asks for three water neighbours instead of two. Colours are
// 12-bit with red in the top four bits, the form `draw_metatile` returns.
struct WaterColor {
  int tileset;
  std::uint32_t color;
};

// The colours that count as water in tilesets whose water is not blue.
constexpr WaterColor kWaterColors[] = {
    {24, 0x446}, {24, 0x458}, {24, 0x77B}, {24, 0x345}, {53, 0x427},
    {53, 0x736}, {53, 0xA77}, {53, 0x9CA}, {53, 0x566}, {53, 0x144},
};

struct Strip {
  int first;
  int count;
  int frames;
  // One frame is 128 bytes, four tiles of 32. All frames of a metatile lie together before those
  // of the next: in {0, 7, 4, 0xD0700}, metatile 2 starts at 0xD0700 + 4 * 2 * 128 = 0xD0B00 and
  // its frame 1 at 0xD0B80.
  std::uint32_t source;  // frames of metatile first + i at source + frames * i * 128
};

struct AnimatedStrips {
  std::uint16_t handler;  // offset in bank 0x35 of the map's display-effect handler
  std::vector<Strip> strips;
};

// The strips of metatiles that each tile-animating handler changes.
const std::vector<AnimatedStrips>& animated_strips() {
  // Built once on the first call and kept until the program ends, which is what lets `strips_of`
  // hand out pointers into it.
  static const std::vector<AnimatedStrips> table = {
      {0x957E, {{0, 7, 4, 0xD0700}}},
      {0x95DB, {{0, 3, 4, 0xB0000}, {3, 1, 2, 0xD0000}}},
      {0x9679, {{0, 2, 2, 0xD0100}}},
      {0x96D8, {{0, 9, 2, 0xCF580}, {9, 3, 2, 0xD0300}}},
      {0x9776, {{0, 5, 8, 0xB0600}, {5, 6, 2, 0xB2E00}, {11, 1, 2, 0xD0600}}},
      {0x984B, {{0, 9, 4, 0xB2E00}}},
      {0x98A8, {{0, 3, 8, 0xB4000}}},
      {0x9905, {{0, 2, 8, 0xB6000}}},
      {0x9962, {{0, 4, 8, 0xB6800}}},
      {0x99BF, {{0, 2, 8, 0xB8800}}},
      {0x9A1C, {{0, 5, 8, 0xB0000}}},
      {0x9A79, {{0, 3, 16, 0xB2800}}},
      {0x9AD6, {{0, 6, 2, 0xB6D00}}},
      {0x9B33, {{0, 3, 16, 0xD1500}}},
      {0x9B90, {{0, 2, 4, 0xCF180}}},
      {0x9BED, {{0, 2, 4, 0xB4000}}},
      {0x9C4A, {{0, 1, 4, 0xD0000}}},
      {0x9DFC, {{0, 3, 16, 0xD2D00}, {3, 7, 8, 0xD4500}}},
      {0x9E93, {{0, 1, 4, 0xCEF80}}},
      {0x9EF0, {{0, 1, 32, 0xB9800}}},
      {0xA0E9, {{0, 6, 2, 0xDB300}}},
  };
  return table;
}

// Null means the handler is not in the table, so the map contributes no strips. The pointer stays
// valid because the table is static.
const std::vector<Strip>* strips_of(std::uint16_t handler) {
  for (const AnimatedStrips& entry : animated_strips()) {
    if (entry.handler == handler) return &entry.strips;
  }
  return nullptr;
}

// What the maps say about one metatile of a tileset.
struct Evidence {
  // Cells whose collision word passes the role test in `seed_water`; a subset of the cells counted
  // below, which cover every map that shows the tileset.
  int role_cells = 0;
  int cells = 0;
  bool touches_water = false;
  // A set, because the map number is inserted once per cell while the evidence text wants the
  // number of different maps.
  std::set<std::uint32_t> maps;
  // Holds the strips of the last map that had some; a later map without strips leaves them in
  // place.
  std::vector<Strip> strips;
};

using Reviewed = std::array<std::array<int, kMetatiles>, kTilesets>;  // cut rows + 1, 0: not

// Expands the ranges into a table for direct lookup. Storing the cut plus one keeps 0 free for
// "not reviewed": an uncut metatile holds 1, one with nine cut rows holds 10, and `seed_water`
// subtracts the 1 again.
Reviewed reviewed_water() {
  Reviewed reviewed{};
  for (const ReviewedWater& row : kReviewedWater) {
    for (int m = row.first; m <= row.last; ++m) reviewed[row.tileset][m] = row.cut_rows + 1;
  }
  return reviewed;
}

// The tileset's four words: metatiles x 4, tile graphics offset in bank tileset / 4, palettes
// and per-tile palette numbers in bank 0x0F. An edited record stands in for the ROM's.
std::array<std::uint16_t, 4> tileset_words(int t, const emu::Wsc& wsc, const DataTables* tables) {
  std::array<std::uint8_t, 8> bytes{};
  const std::vector<std::uint8_t>* edited = nullptr;
  if (tables != nullptr) {
    const auto& records = tables->records[static_cast<int>(Table::tilesets)];
    // A table that is too short or an empty record means no edit for this tileset, so the ROM's
    // record is used.
    if (static_cast<std::size_t>(t) < records.size() && !records[t].empty()) edited = &records[t];
  }
  // A record shorter than 8 bytes cannot fill the four words and also falls back to the ROM; bytes
  // past the eighth are ignored.
  if (edited != nullptr && edited->size() >= 8) {
    std::copy_n(edited->begin(), 8, bytes.begin());
  } else {
    std::copy_n(wsc.rom.begin() + kTilesetRecords + 8 * t, 8, bytes.begin());
  }
  std::array<std::uint16_t, 4> words{};
  // Low byte first: bytes 0x34, 0x12 become 0x1234.
  for (int i = 0; i < 4; ++i)
    words[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return words;
}

using Pixels = std::array<std::uint16_t, 256>;

// The 12-bit colours of a metatile's 16 x 16 pixels as the cartridge draws them.
Pixels draw_metatile(const emu::Wsc& wsc, int tileset, const std::array<std::uint16_t, 4>& w,
                     int metatile) {
  Pixels pixels{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // A metatile is four consecutive 8 x 8 tiles: top left, top right, bottom left, bottom
      // right. Pixel (9, 3) of metatile 2 is in tile 4 * 2 + 1 = 9.
      const std::uint32_t t = 4 * metatile + (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
      const int p = bank_byte(wsc, kPaletteBank, w[3] + t) & 3;
      // Each tile row takes 4 bytes with two pixels per byte. For pixel (9, 3) in tile 9 the
      // offset is w[1] + 288 + 12 + 0, and since x is odd the low half of that byte is its colour
      // index; even columns use the high half.
      const std::uint8_t b = bank_byte(wsc, static_cast<std::uint32_t>(tileset / 4),
                                       w[1] + 32 * t + 4 * (y & 7) + ((x & 7) >> 1));
      const int i = (x & 1) ? b & 15 : b >> 4;
      // A palette is 16 colours of 2 bytes, hence 32 bytes per palette number. The mask drops the
      // top four bits so that the result compares equal to the 12-bit colours in the sets.
      const std::uint32_t at = w[2] + 32 * p + 2 * i;
      pixels[y * 16 + x] = static_cast<std::uint16_t>(
          (bank_byte(wsc, kPaletteBank, at) | bank_byte(wsc, kPaletteBank, at + 1) << 8) & 0xFFF);
    }
  }
  return pixels;
}

// Blue must be at least 5, lead red by 2 and not fall below green, and green must not fall below
// red. 0x458 passes (4, 5, 8); grey 0x777 fails for want of a lead over red, and 0x736 fails
// because blue is below red.
bool bluish(std::uint16_t c) {
  const int r = c >> 8 & 15, g = c >> 4 & 15, b = c & 15;
  return b >= 5 && b >= r + 2 && b >= g && g >= r;
}

// Bytes of the strip frames 1 to F - 1 of metatile m that differ from frame 0.
int changing_bytes(const emu::Wsc& wsc, const Strip& strip, int m) {
  // With a single frame there is nothing to compare against.
  if (strip.frames < 2) return 0;
  const std::uint32_t base =
      strip.source + static_cast<std::uint32_t>(strip.frames * (m - strip.first) * 128);
  int changing = 0;
  for (int k = 1; k < strip.frames; ++k) {
    for (std::uint32_t i = 0; i < 128; ++i) {
      // Counts per frame, not per position: a byte that differs from frame 0 in three frames adds
      // three. The result lies between 0 and (frames - 1) * 128.
      changing += wsc.rom[base + 128 * k + i] != wsc.rom[base + i];
    }
  }
  return changing;
}

// The metatile's water pixels: the water colours, grown by three passes over pixels with enough
// water neighbours.
std::array<std::uint16_t, 16> water_mask(const Pixels& pixels,
                                         const std::set<std::uint16_t>& colors, bool listed,
                                         int cut_rows) {
  std::array<bool, 256> water{};
  for (int i = 0; i < 256; ++i) {
    const bool in_set = colors.count(pixels[i]) != 0;
    // In listed mode membership alone decides. Otherwise the pixel must be bluish, and the set
    // narrows that further only when the caller found colours to put in it; an empty set accepts
    // all bluish pixels.
    water[i] = listed ? in_set : bluish(pixels[i]) && (colors.empty() || in_set);
  }
  const int threshold = listed ? 3 : 2;
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass reads this copy, so water spreads by one pixel per pass. Reading the array being
    // written would let it run along a whole row in one scan.
    const std::array<bool, 256> before = water;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int i = y * 16 + x;
        // Unlisted tilesets grow only into bluish pixels, while listed ones may fill in a pixel of
        // any colour, which is why they need the higher threshold.
        if (before[i] || (!listed && !bluish(pixels[i]))) continue;
        // Neighbours beyond the metatile's edge count as dry. A corner pixel has only two
        // neighbours, so in listed mode, with its threshold of 3, it is never filled by growth.
        const int around = (x > 0 && before[i - 1]) + (x < 15 && before[i + 1]) +
                           (y > 0 && before[i - 16]) + (y < 15 && before[i + 16]);
        if (around >= threshold) water[i] = true;
      }
    }
  }
  std::array<std::uint16_t, 16> mask{};
  // The cut comes after the growth, so water pixels in the cut rows still count as neighbours for
  // the rows below them.
  for (int y = cut_rows; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Bit x stands for column x, with the leftmost column in bit 0: water in columns 0 and 3
      // gives 0x0009.
      if (water[y * 16 + x]) mask[y] = static_cast<std::uint16_t>(mask[y] | 1 << x);
    }
  }
  return mask;
}

}  // namespace

void LightTags::seed(const emu::Wsc& wsc, const DataTables* tables) {
  // Cleared before the size test, so an image of another size leaves the tables empty rather than
  // holding old tags. `seed_water` only appends and relies on this clearing too.
  lookup.clear();
  lights.clear();
  waters.clear();
  if (wsc.rom.size() != kCartridgeSize) return;
  // Indexing creates the entry, so a tileset without a reviewed light still has an empty list.
  for (int t = 0; t < kTilesets; ++t) lights[t];
  for (const Decision& row : kDecisions) {
    LightTag light;
    light.metatile = row.metatile;
    light.mirror = -1;
    light.type = row.type;
    light.evidence = "Reviewed light";
    light.anchor = row.anchor;
    light.direction = row.direction;
    light.color = row.color == 0 ? 0xFFFFFF : row.color;
    light.offset_x = anchor_offset_x(row.anchor);
    light.offset_y = anchor_offset_y(row.anchor);
    // A std::string makes the comparisons below compare text; with the const char* they would
    // compare addresses.
    const std::string type = row.type;
    light.radius = type == "beacon" ? 20.0f : 32.0f;
    // The last value, 0.18, serves both "flame" and "harsh_electric"; a new type added to the
    // table would silently get it as well.
    light.intensity = type == "beacon"      ? 1.0f
                      : type == "soft_glow" ? 0.15f
                      : type == "pulse"     ? 0.14f
                                            : 0.18f;
    light.confidence = 1;
    light.enabled = true;
    lights[row.tileset].push_back(std::move(light));
  }
  seed_water(wsc, tables);
}

void LightTags::seed_water(const emu::Wsc& wsc, const DataTables* tables) {
  if (wsc.rom.size() != kCartridgeSize) return;  // every offset below lies in that image
  const Reviewed reviewed = reviewed_water();

  // Evidence by (tileset, metatile), from every map with data. Tilesets past 63 (an edited
  // record's) and metatiles past 127 are never shown, and their tags would fail the reader.
  std::map<int, std::map<int, Evidence>> evidence;
  for (std::uint32_t map = 1; map <= kLastMap; ++map) {
    if (!map_has_data(map, wsc, tables)) continue;
    const int t = header_row(map, wsc, tables)[0];
    if (t >= kTilesets) continue;
    const MapData data = extract_map(map, wsc);
    const std::uint32_t word = kAnimationWords + 2 * map;
    // The word is stored low byte first. The result is null for a map whose handler animates no
    // listed strip.
    const auto* strips =
        strips_of(static_cast<std::uint16_t>(wsc.rom[word] | wsc.rom[word + 1] << 8));
    // The cell grid carries a border of 8 cells around the 64 x 64 map, hence the shift in both
    // directions. The cell value is then translated to a metatile through data.tile.
    auto metatile_at = [&](int x, int y) {
      return int{data.tile[data.cells[(y + 8) * kMapCells + x + 8]]};
    };
    auto& of_tileset = evidence[t];
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const int m = metatile_at(x, y);
        if (m >= kMetatiles) continue;
        Evidence& e = of_tileset[m];
        e.maps.insert(map);
        ++e.cells;
        const std::uint8_t type = data.attributes[y * 64 + x];
        // Attribute types from 32 up have no flag word and count as 0, which fails the role test
        // below.
        const std::uint16_t w = type < 32 ? data.word_flags[type] : 0;
        // Bit 0 must be set, bits 10 and 12 to 15 must be clear, and a low byte of exactly 0x0F is
        // excluded. So 0x0003 counts, while 0x0401 and 0x000F do not.
        if ((w & 0xF401) == 0x0001 && (w & 0xFF) != 0x0F) ++e.role_cells;
        if (strips != nullptr) e.strips = *strips;
        // Contact is tracked for reviewed metatiles only, so every other tag ends up with the kind
        // "still".
        if (reviewed[t][m] == 0) continue;
        auto water_next = [&](int nx, int ny) {
          // Cells outside the 64 x 64 map are treated as dry, even though the border around the
          // grid could be read.
          if (nx < 0 || nx >= 64 || ny < 0 || ny >= 64) return false;
          const int n = metatile_at(nx, ny);
          return n < kMetatiles && reviewed[t][n] != 0;
        };
        if (water_next(x - 1, y) || water_next(x + 1, y) || water_next(x, y - 1) ||
            water_next(x, y + 1)) {
          // One contact in any map settles it for the metatile everywhere, and a neighbour showing
          // the same metatile counts.
          e.touches_water = true;
        }
      }
    }
  }

  // Both maps iterate in ascending key order, so each tileset's tags are appended in ascending
  // metatile order.
  for (const auto& [t, metatiles] : evidence) {
    const auto w = tileset_words(t, wsc, tables);
    std::set<std::uint16_t> colors;
    for (const WaterColor& row : kWaterColors) {
      if (row.tileset == t) colors.insert(static_cast<std::uint16_t>(row.color));
    }
    const bool listed = !colors.empty();
    if (!listed) {
      for (int m = 0; m < kMetatiles; ++m) {
        if (reviewed[t][m] == 0) continue;
        const Pixels pixels = draw_metatile(wsc, t, w, m);
        // At least 240 of 256 pixels, 15 in 16, must be bluish before a reviewed metatile may
        // supply colours; one mixed with shore would bring in blues that are not water. The few
        // other colours copied along do no harm, since `water_mask` still requires a bluish pixel
        // in this mode. If no metatile qualifies, the set stays empty.
        if (std::count_if(pixels.begin(), pixels.end(), bluish) >= 240) {
          colors.insert(pixels.begin(), pixels.end());
        }
      }
    }
    for (const auto& [m, e] : metatiles) {
      // The first word is the metatile count times four: 400 admits metatiles 0 to 99. Higher
      // numbers seen in a map have no graphics in this tileset.
      if (m >= w[0] / 4) continue;
      const Strip* strip = nullptr;
      for (const Strip& s : e.strips) {
        if (s.first <= m && m < s.first + s.count) strip = &s;
      }
      const bool is_reviewed = reviewed[t][m] != 0;
      // Undoes the plus one of `reviewed_water`.
      const int cut = is_reviewed ? reviewed[t][m] - 1 : 0;
      WaterTag tag;
      tag.mask = water_mask(draw_metatile(wsc, t, w, m), colors, listed, cut);
      int n = 0;
      for (std::uint16_t row : tag.mask) n += __builtin_popcount(row);
      // An unreviewed metatile needs at least four water pixels and one cell with the collision
      // role to be proposed at all. A reviewed one always gets a tag, even with an empty mask.
      if (!is_reviewed && (n < 4 || e.role_cells < 1)) continue;
      tag.metatile = m;
      tag.mirror = -1;
      // Only a reviewed metatile with some water left in its mask starts enabled. Unreviewed
      // candidates, and reviewed ones with no water pixels, are stored disabled at confidence 0.3.
      tag.enabled = is_reviewed && n > 0;
      tag.confidence = tag.enabled ? 1.0f : 0.3f;
      tag.kind = e.touches_water ? "flowing" : "still";
      tag.evidence = std::to_string(e.role_cells) + "/" + std::to_string(e.cells) +
                     " cells have water/vehicle collision role; " + std::to_string(n) +
                     "/256 water pixels; reused in " + std::to_string(e.maps.size());
      // The strip only adds to the evidence text; it changes neither the mask nor whether the tag
      // is enabled.
      if (strip != nullptr) {
        tag.evidence += "; " + std::to_string(strip->frames) + "-frame source strip, " +
                        std::to_string(changing_bytes(wsc, *strip, m)) + " changing bytes";
      }
      if (!is_reviewed) {
        tag.evidence += "; not reviewed as water";
      } else {
        tag.evidence += "; reviewed water";
        if (!e.touches_water) tag.evidence += "; never touches other water: still puddle";
      }
      // The tileset's entry is created here on its first tag, so unlike the lights, a tileset
      // without water gets no entry.
      waters[t].push_back(std::move(tag));
    }
  }
}

}  // namespace tamrok::game
