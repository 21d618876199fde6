#include "creation.h"

#include <string>
#include <vector>

#include "art.h"
#include "image.h"
#include "intro.h"
#include "texts.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint32_t kTypePage = 0x34C703;        // creation type index -> type
constexpr std::uint32_t kNamePlaces = 0x34AF94;      // 8 x {screen, row/column} of the names
constexpr std::uint32_t kTypeCursor = 0x34AED2;      // 8 x cursor position word (y high, x low)
constexpr std::uint32_t kIconMaps = 0x34B2F9;        // 2 x 2 map words per icon
constexpr std::uint32_t kSheetRows = 0x34B70C;       // 9 x {screen, row/column} of the sheet rows
constexpr std::uint32_t kSheetCursorX = 0x34B58C;    // 10 x pixel x of the name entry cursor
constexpr std::uint32_t kSheetCursorY = 0x34B596;    // 9 x pixel y
constexpr std::uint32_t kMonsterPointers = 0x36D1FB; // offsets in bank 0x36, 2 per type
constexpr std::uint16_t kMonsterRecords = 0xD38B;    // where the records of the table begin
constexpr std::uint32_t kMonsterNames = 0x396FE0;    // 9 bytes per type
constexpr std::uint32_t kTypeGraphics = 0x3976E8;    // graphics entry word per type
constexpr std::uint32_t kGraphicsSegments = 0x393F70;  // 4 bytes per entry: segment
constexpr std::uint32_t kGraphicsOffsets = 0x3940B0;   // 4 bytes per entry: tiles, palettes
// The figures lie in bank 0x3A (segment 0xA000), clear of the menu art of bank 0x39.
constexpr std::uint16_t kFigureSegment = 0xA000;
constexpr std::uint32_t kFigureBank = 0x3A0000;
constexpr std::uint16_t kFigures = 0xF000;           // 16 tiles per type
constexpr std::uint16_t kFigurePalettes = 0xF800;    // one palette per type
constexpr std::uint32_t kBank39 = 0x390000;
// The story intro's player: graphics entry 5, its poses below the heroes' figures.
constexpr std::uint32_t kIntroEntry = 5;
constexpr std::uint32_t kIntroPoses = 18;
constexpr std::uint16_t kIntroFigure = 0xE000;
constexpr std::uint16_t kIntroFigurePalette = 0xE900;

// The sheet stands in the screen's right window (22 columns from column 7: its ten columns span
// the window's twenty inner cells), the keys' legend in the strip left of it (columns 2-6).
constexpr int kSheetTop = 5;   // screen row of the sheet's first row
constexpr int kSheetLeft = 8;  // screen column of each row's first character

// A 16 x 16 figure: head, body in the type's colour, legs; as the four 8 x 8 tiles of a
// 16 x 16 sprite (top left, top right, bottom left, bottom right).
std::vector<Tile> figure_tiles() {
  Bitmap figure(16, 16, 0);
  figure.fill(5, 1, 6, 5, 1);   // head
  figure.fill(6, 3, 1, 1, 3);   // eyes
  figure.fill(9, 3, 1, 1, 3);
  figure.fill(4, 6, 8, 6, 2);   // body
  figure.fill(2, 7, 2, 4, 1);   // arms
  figure.fill(12, 7, 2, 4, 1);
  figure.fill(5, 12, 2, 4, 3);  // legs
  figure.fill(9, 12, 2, 4, 3);
  return {tile_at(figure, 0, 0), tile_at(figure, 1, 0), tile_at(figure, 0, 1), tile_at(figure, 1, 1)};
}

}  // namespace

void write_creation(std::span<std::uint8_t> rom) {
  const std::vector<Tile> figure = figure_tiles();
  const std::uint16_t body_colours[4] = {rgb(12, 2, 2), rgb(3, 4, 13), rgb(2, 10, 3), rgb(12, 8, 1)};
  for (std::size_t i = 0; i < kHeroTypes.size(); ++i) {
    const std::uint8_t type = kHeroTypes[i];
    const HeroType& hero = kHeroes[i];
    const auto entry = static_cast<std::uint32_t>(i + 1);  // graphics entry of the type
    // The monsters table's record: flags (a person: every equipment slot), unused, the count of
    // its items, hit points, the four stats, two unused bytes, then the items a new hero of the
    // type starts with.
    const std::uint16_t record = static_cast<std::uint16_t>(kMonsterRecords + 16 * i);
    put16(rom, kMonsterPointers + 2u * type, record);
    const std::uint8_t bytes[13] = {0x10, 0x00, static_cast<std::uint8_t>(kStartingGear.size()),
                                    static_cast<std::uint8_t>(hero.hp), static_cast<std::uint8_t>(hero.hp >> 8),
                                    hero.stats[0], hero.stats[1], hero.stats[2], hero.stats[3], 0, 0,
                                    kStartingGear[0], kStartingGear[1]};
    put(rom, 0x360000u + record, bytes);
    std::vector<std::uint8_t> name = game_bytes(hero.name);
    name.resize(8, 0xD9);
    name.push_back(0xFF);
    put(rom, kMonsterNames + 9u * type, name);

    put16(rom, kTypeGraphics + 2u * type, static_cast<std::uint16_t>(entry));
    put16(rom, kGraphicsSegments + 4u * entry, kFigureSegment);
    put16(rom, kGraphicsSegments + 4u * entry + 2, 0);
    const std::uint16_t tiles = static_cast<std::uint16_t>(kFigures + 0x200 * i);
    const std::uint16_t palette = static_cast<std::uint16_t>(kFigurePalettes + 32 * i);
    put16(rom, kGraphicsOffsets + 4u * entry, tiles);
    put16(rom, kGraphicsOffsets + 4u * entry + 2, palette);
    // Sixteen tiles: the figure in every pose the field may ask for.
    for (std::uint32_t pose = 0; pose < 4; ++pose) put_tiles(rom, kFigureBank + tiles + 128 * pose, figure);
    Palette colours{};
    colours[1] = rgb(15, 12, 9);
    colours[2] = body_colours[i];
    colours[3] = rgb(2, 1, 1);
    put_palette(rom, kFigureBank + palette, colours);
  }

  // The story intro's field scenes draw the player as types of their own, in poses beyond the
  // field's four (9 and 11 while the townsfolk walk, 0x11 in the last scene): an entry of their
  // own holds the first hero's figure in every pose up to those.
  put16(rom, kGraphicsSegments + 4u * kIntroEntry, kFigureSegment);
  put16(rom, kGraphicsSegments + 4u * kIntroEntry + 2, 0);
  put16(rom, kGraphicsOffsets + 4u * kIntroEntry, kIntroFigure);
  put16(rom, kGraphicsOffsets + 4u * kIntroEntry + 2, kIntroFigurePalette);
  for (std::uint32_t pose = 0; pose < kIntroPoses; ++pose) {
    put_tiles(rom, kFigureBank + kIntroFigure + 128 * pose, figure);
  }
  Palette intro_colours{};
  intro_colours[1] = rgb(15, 12, 9);
  intro_colours[2] = body_colours[0];
  intro_colours[3] = rgb(2, 1, 1);
  put_palette(rom, kFigureBank + kIntroFigurePalette, intro_colours);
  for (const std::uint8_t type : kIntroPlayerTypes) put16(rom, kTypeGraphics + 2u * type, kIntroEntry);

  for (std::uint32_t e = 0; e < 8; ++e) {
    put8(rom, kTypePage + e, kHeroTypes[e % kHeroTypes.size()]);
    const std::uint16_t row = static_cast<std::uint16_t>(4 + e);
    put16(rom, kNamePlaces + 4 * e, 0);                          // screen 0
    put16(rom, kNamePlaces + 4 * e + 2, static_cast<std::uint16_t>(row << 8 | 3));
    put16(rom, kTypeCursor + 2 * e, static_cast<std::uint16_t>((row * 8 - 4) << 8 | 4));
  }
  // The preview's icon: the four figure tiles the preview loads to tile 0xD4, in palette 8.
  const std::uint16_t icon[4] = {0x10D4, 0x10D5, 0x10D6, 0x10D7};
  for (int i = 0; i < 4; ++i) put16(rom, kIconMaps + 2u * static_cast<std::uint32_t>(i), icon[i]);

  // The name entry's rows of characters and the cursor's pixel positions over them: ten columns
  // at +0, +2, ..., +8, +11, ..., +19 from the row's start, nine rows.
  for (std::uint32_t r = 0; r < 9; ++r) {
    put16(rom, kSheetRows + 4 * r, 1);  // screen 1
    put16(rom, kSheetRows + 4 * r + 2, static_cast<std::uint16_t>((kSheetTop + r) << 8 | kSheetLeft));
    put8(rom, kSheetCursorY + r, static_cast<std::uint8_t>((kSheetTop + static_cast<int>(r)) * 8 - 4));
  }
  for (std::uint32_t c = 0; c < 10; ++c) {
    const int column = kSheetLeft + static_cast<int>(2 * c + (c >= 5 ? 1 : 0));
    put8(rom, kSheetCursorX + c, static_cast<std::uint8_t>(column * 8 - 14));
  }
  // The screens' two marks (2 x 2 map words in segment 0x9000) and the tiles they copy from
  // segment 0x9000 (32 at 0x2480, 44 at 0x2AC0): blank, as this sample draws no marks.
  for (std::uint32_t i = 0; i < 8; ++i) {
    put16(rom, kBank39 + 0x3068 + 2 * i, 0x01FF);
  }
  const std::vector<std::uint8_t> blank(32 * 32, 0);
  put(rom, kBank39 + 0x2480, blank);
  const std::vector<std::uint8_t> blank44(44 * 32, 0);
  put(rom, kBank39 + 0x2AC0, blank44);
}

}  // namespace tamrok::cartgen
