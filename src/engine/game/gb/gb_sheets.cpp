// The Game Boy edition's sprite, object, hand and corpse sheets, its monster pictures and the
// metatiles of its field tilesets, decoded from the 2-bit tiles in the cartridge.

#include <algorithm>
#include <array>
#include <map>

#include "game/gb/gb_art.h"
#include "game/gb/gb_layout.h"

namespace tamrok::game {
namespace gb {

// Indexed by the Game Boy pixel value itself: 0 is the lightest, 3 is black.
const std::vector<std::uint32_t> kGreys = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
// Value 0 takes the magenta key and dark grey is absent, so values 1, 2 and 3 show as white, light
// grey and black.
const std::vector<std::uint32_t> kKeyedSpriteGreys = {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x000000};
// Keeps pixel values 0-3 at their own indices and puts the magenta key after them, at 4.
const std::vector<std::uint32_t> kGreysKeyLast = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000, 0xFF00FF};
// The key comes first, so a pixel value v is stored as v + 1, as add_monsters does.
const std::vector<std::uint32_t> kGreysKeyFirst = {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x555555,
                                                   0x000000};

std::vector<std::uint8_t> to_bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A tile is 16 bytes, two a row: the low bit plane, then the high one. All 16 bytes from `at` must
// lie inside `rom`, and `out` is written in eight runs of 8 bytes, `stride` apart. Row bytes 0x80
// and 0x80 make the leftmost pixel 3 and the rest 0.
void decode_tile(std::span<const std::uint8_t> rom, std::uint32_t at, std::uint8_t* out, int stride,
                 bool mirror, bool flip) {
  for (int y = 0; y < 8; ++y) {
    const std::uint32_t row = at + 2u * static_cast<std::uint32_t>(flip ? 7 - y : y);
    const std::uint8_t low = rom[row];
    const std::uint8_t high = rom[row + 1];
    for (int x = 0; x < 8; ++x) {
      // Bit 7 is the leftmost pixel, so an unmirrored row counts the bits down.
      const int bit = mirror ? x : 7 - x;
      out[y * stride + x] = static_cast<std::uint8_t>(((high >> bit) & 1) * 2 + ((low >> bit) & 1));
    }
  }
}

namespace {

// The four tiles of a 16 × 16 picture, starting at `at`, at (x, y) of `image`: top-left,
// top-right, bottom-left, bottom-right.
void put_quad(std::span<const std::uint8_t> rom, std::uint32_t at, IndexedImage& image, int x,
              int y) {
  // Bit 0 of q picks the column and bit 1 the row: q = 3 reads the tile at `at` + 48 and lands 8
  // pixels right and 8 down.
  for (int q = 0; q < 4; ++q) {
    std::uint8_t* cell =
        &image.pixels[static_cast<std::size_t>((y + 8 * (q >> 1)) * image.width + x + 8 * (q & 1))];
    decode_tile(rom, at + 16u * static_cast<std::uint32_t>(q), cell, image.width);
  }
}

IndexedImage blank(int width, int height, std::uint8_t value = 0) {
  return IndexedImage{width, height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), value)};
}

// How a row's poses choose their 64-byte groups of four tiles. kAttributes picks each quarter's
// tile on its own, so add_objects handles it without pose_group.
enum class PoseRule { kPlain, kFirstEmpty, kFourthGroup3, kGroup0, kAttributes };

struct ObjectRow {
  int set;
  int poses;
  std::uint32_t tiles;
  PoseRule rule;
};

// The position here is the sheet row, written to the table as such, so a new order moves the
// pictures. The 14 rows and at most 8 poses fill the 128 × 224 sheet exactly; another row or a
// ninth pose needs a larger one.
constexpr std::array<ObjectRow, 14> kObjectRows = {{
    {43, 4, 0x327500, PoseRule::kPlain},
    {44, 6, 0x327600, PoseRule::kFirstEmpty},
    {45, 4, 0x327800, PoseRule::kPlain},
    {46, 6, 0x327900, PoseRule::kFourthGroup3},
    {47, 4, 0x327A00, PoseRule::kPlain},
    {48, 8, 0x327B00, PoseRule::kAttributes},
    {49, 8, 0x327C00, PoseRule::kAttributes},
    {50, 8, 0x327D00, PoseRule::kAttributes},
    {52, 1, 0x327E80, PoseRule::kPlain},
    {57, 1, 0x327E40, PoseRule::kPlain},
    {69, 1, 0x327E00, PoseRule::kPlain},
    {72, 2, 0x327F00, PoseRule::kPlain},
    {74, 2, 0x327EC0, PoseRule::kGroup0},
    {73, 4, 0x327700, PoseRule::kPlain},
}};

// The tile group pose `pose` shows under `rule`, or -1 for an empty pose.
int pose_group(PoseRule rule, int pose) {
  switch (rule) {
    case PoseRule::kPlain:
      return pose;
    case PoseRule::kFirstEmpty:
      // Poses 1-4 show groups 0-3; of the row's six poses, 0 and 5 stay empty.
      return pose >= 1 && pose <= 4 ? pose - 1 : -1;
    case PoseRule::kFourthGroup3:
      // Poses 0-2 show their own groups and pose 4 shows group 3; poses 3 and 5 stay empty.
      return pose <= 2 ? pose : pose == 4 ? 3 : -1;
    case PoseRule::kGroup0:
      return 0;
    case PoseRule::kAttributes:
      return -1;
  }
  return -1;
}

void add_png(GbFiles& out, const std::string& name, const IndexedImage& image,
             const std::vector<std::uint32_t>& palette) {
  out[name] = encode_indexed_png(image, palette);
}

}  // namespace

void add_sprites(std::span<const std::uint8_t> rom, GbFiles& out) {
  IndexedImage sheet = blank(64, 336);
  for (int s = 0; s < 21; ++s) {
    for (int p = 0; p < 4; ++p) {
      // A sprite is 256 bytes, four poses of 64: sprite 2, pose 1 starts 576 bytes in and lands at
      // (16, 32).
      put_quad(rom, kSpriteTiles + 256u * static_cast<std::uint32_t>(s) + 64u * p, sheet, 16 * p,
               16 * s);
    }
  }
  add_png(out, "gb/sprites.png", sheet, kKeyedSpriteGreys);
  std::string types = "type,gb\n";
  for (int t = 0; t < kTypes; ++t) {
    // Only the high four bits count: a type byte of 0x53 is written as 5.
    types += std::to_string(t) + "," + std::to_string(rom[kCharacterTypes + t] >> 4) + "\n";
  }
  out["gb/sprite_types.csv"] = to_bytes(types);
}

void add_objects(std::span<const std::uint8_t> rom, GbFiles& out) {
  IndexedImage sheet = blank(128, 224);
  std::string sets = "set,row,poses\n";
  for (int r = 0; r < static_cast<int>(kObjectRows.size()); ++r) {
    const ObjectRow& row = kObjectRows[static_cast<std::size_t>(r)];
    sets +=
        std::to_string(row.set) + "," + std::to_string(r) + "," + std::to_string(row.poses) + "\n";
    for (int p = 0; p < row.poses; ++p) {
      if (row.rule != PoseRule::kAttributes) {
        const int group = pose_group(row.rule, p);
        // An empty pose keeps the sheet's 0, which is the key colour.
        if (group >= 0) put_quad(rom, row.tiles + 64u * group, sheet, 16 * p, 16 * r);
        continue;
      }
      // Rows 5-7 share one table of four attribute bytes a pose in bank 0.
      for (int q = 0; q < 4; ++q) {
        // The index holds the pose and quarter but not the row, so the three rows differ only in
        // the tiles they draw from.
        const std::uint8_t attribute = rom[kObjectAttributes + 4u * p + q];
        std::uint8_t* cell = &sheet.pixels[static_cast<std::size_t>(
            (16 * r + 8 * (q >> 1)) * sheet.width + 16 * p + 8 * (q & 1))];
        // The low four bits pick one of the row's 16 tiles, 0x20 mirrors it left to right and 0x40
        // turns it upside down: 0x23 is tile 3 mirrored.
        decode_tile(rom, row.tiles + 16u * (attribute & 0x0F), cell, sheet.width,
                    (attribute & 0x20) != 0, (attribute & 0x40) != 0);
      }
    }
  }
  add_png(out, "gb/objects.png", sheet, kKeyedSpriteGreys);
  out["gb/object_sets.csv"] = to_bytes(sets);
  IndexedImage hand = blank(16, 16);
  put_quad(rom, kHandTiles, hand, 0, 0);
  add_png(out, "gb/hand.png", hand, kKeyedSpriteGreys);
  IndexedImage corpse = blank(16, 16);
  put_quad(rom, kCorpseTiles, corpse, 0, 0);
  add_png(out, "gb/corpse.png", corpse, kKeyedSpriteGreys);
}

namespace {

struct MonsterPicture {
  int width;  // in tiles
  int height;
  std::uint32_t at;
};

// Marks the value-0 pixels reachable from the border through value-0 pixels.
std::vector<std::uint8_t> outside(const std::vector<std::uint8_t>& grid, int width, int height) {
  std::vector<std::uint8_t> marked(grid.size(), 0);
  std::vector<int> stack;
  // Marks a pixel as it is pushed, so each enters the stack at most once and the walk ends.
  auto seed = [&](int x, int y) {
    const int i = y * width + x;
    if (grid[static_cast<std::size_t>(i)] == 0 && !marked[static_cast<std::size_t>(i)]) {
      marked[static_cast<std::size_t>(i)] = 1;
      stack.push_back(i);
    }
  };
  for (int x = 0; x < width; ++x) {
    seed(x, 0);
    seed(x, height - 1);
  }
  for (int y = 0; y < height; ++y) {
    seed(0, y);
    seed(width - 1, y);
  }
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % width;
    const int y = i / width;
    // Only the four side neighbours are followed, so a value-0 area that touches the outside just
    // at a corner stays unmarked.
    if (x > 0) seed(x - 1, y);
    if (x + 1 < width) seed(x + 1, y);
    if (y > 0) seed(x, y - 1);
    if (y + 1 < height) seed(x, y + 1);
  }
  return marked;
}

}  // namespace

void add_monsters(std::span<const std::uint8_t> rom, GbFiles& out) {
  std::map<int, MonsterPicture> pictures;
  for (std::uint32_t k = 0; k < 5; ++k) {
    const int w = rom[kSizeClasses + 2 * k];
    const int h = rom[kSizeClasses + 2 * k + 1];
    const std::uint32_t start = u16(rom, kSizeClassStarts + 2 * k);
    // Starts are relative to kMonsterTiles; a class runs to the next one's start, and the last to
    // 0x8000.
    const std::uint32_t end = k < 4 ? u16(rom, kSizeClassStarts + 2 * (k + 1)) : 0x8000;
    // tamrok: a width or height of 0 would divide by zero, 9 or more would write past the
    // 64-pixel cell; such a class, or one that ends before it starts, holds no picture.
    if (w < 1 || w > 8 || h < 1 || h > 8 || start > end) continue;
    const std::uint32_t size = static_cast<std::uint32_t>(w * h * 16);
    // The division drops a remainder too short for a whole picture.
    const std::uint32_t count = (end - start) / size;
    for (std::uint32_t j = 0; j < count; ++j) {
      const std::uint32_t number = 16 * k + j;
      // tamrok: no type byte names a picture above 255, and more rows would pass the PNG
      // reader's side limit.
      if (number > 255) break;
      // Numbers step by 16 a class, so a class with more than 16 pictures runs into the next one's
      // numbers; the later class then replaces the earlier entry.
      pictures[static_cast<int>(number)] = {w, h, kMonsterTiles + start + j * size};
    }
  }
  // The sheet has eight cells a row and at least one row, even with no pictures: a highest number
  // of 17 gives three rows, 192 pixels.
  const int highest = pictures.empty() ? 0 : pictures.rbegin()->first;
  IndexedImage sheet = blank(512, 64 * (highest / 8 + 1));
  std::string pics = "pic,width,height\n";
  for (const auto& [number, picture] : pictures) {
    const int width = 8 * picture.width;
    const int height = 8 * picture.height;
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(width * height));
    for (int t = 0; t < picture.width * picture.height; ++t) {
      decode_tile(rom, picture.at + 16u * static_cast<std::uint32_t>(t),
                  &grid[static_cast<std::size_t>(8 * (t / picture.width) * width +
                                                 8 * (t % picture.width))],
                  width);
    }
    // Value 0 is both the background and the white inside a figure; only the part joined to the
    // border becomes transparent.
    const std::vector<std::uint8_t> marked = outside(grid, width, height);
    const int cell_x = 64 * (number % 8);
    const int cell_y = 64 * (number / 8);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * width + x);
        // Marked pixels take the key at 0 and the others move up by one, so an enclosed 0 is
        // stored as 1, white.
        sheet.pixels[static_cast<std::size_t>((cell_y + y) * sheet.width + cell_x + x)] =
            marked[i] ? 0 : static_cast<std::uint8_t>(grid[i] + 1);
      }
    }
    pics += std::to_string(number) + "," + std::to_string(picture.width) + "," +
            std::to_string(picture.height) + "\n";
  }
  add_png(out, "gb/monsters.png", sheet, kGreysKeyFirst);
  out["gb/monster_pics.csv"] = to_bytes(pics);
  std::string types = "type,pic\n";
  for (int t = 0; t < kTypes; ++t) {
    const int picture = rom[kMonsterPictures + static_cast<std::uint32_t>(t)];
    // A type whose picture was not decoded gets no row.
    if (pictures.count(picture)) types += std::to_string(t) + "," + std::to_string(picture) + "\n";
  }
  out["gb/monster_types.csv"] = to_bytes(types);
}

}  // namespace gb

// Metatile m fills 256 bytes from 256 m, one byte a pixel. The tileset's record opens with two
// bytes holding four tile group numbers, high half first, followed by four tile codes for each of
// the 32 metatiles.
std::array<std::uint8_t, 8192> gb_tileset_metatiles(std::span<const std::uint8_t> rom,
                                                    int tileset) {
  std::array<std::uint8_t, 8192> metatiles{};
  const std::uint32_t record =
      gb::offset(2, gb::u16(rom, gb::kTilesetPointers + 2u * static_cast<std::uint32_t>(tileset)));
  const int groups[4] = {rom[record] >> 4, rom[record] & 15, rom[record + 1] >> 4,
                         rom[record + 1] & 15};
  for (std::uint32_t m = 0; m < 32; ++m) {
    for (std::uint32_t q = 0; q < 4; ++q) {
      const std::uint8_t code = rom[record + 2 + 4 * m + q];
      // The code's top two bits pick one of the four groups and the low six a tile in it: 0x85 is
      // tile 5 of groups[2], 80 bytes into that group.
      const std::uint32_t tile = gb::kTileGroups +
                                 0x400u * static_cast<std::uint32_t>(groups[code >> 6]) +
                                 16u * (code & 63);
      gb::decode_tile(rom, tile, &metatiles[256 * m + 16 * 8 * (q >> 1) + 8 * (q & 1)], 16);
    }
  }
  return metatiles;
}

std::uint8_t gb_room_tileset(std::span<const std::uint8_t> rom, int room) {
  const std::uint32_t pointer = gb::kRoomPointers + 2u * static_cast<std::uint32_t>(room);
  // The pointer's two bytes must both lie in the image before u16 reads them; a negative room or a
  // pointer past the end gives tileset 0.
  if (room < 0 || pointer + 1 >= rom.size()) return 0;
  const std::uint32_t record = gb::offset(2, gb::u16(rom, pointer));
  // The tileset is the third byte of the room's record.
  return record + 2 < rom.size() ? rom[record + 2] : 0;
}

}  // namespace tamrok::game
