#include "battle.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "art.h"
#include "field_map.h"
#include "game_text.h"
#include "image.h"
#include "tile_art.h"
#include "skin.h"
#include "town.h"

namespace tamrok::cartgen {
// Named, not anonymous: the generator builds in unity batches, where the town's own helpers of
// the same names would meet these.
namespace battle_parts {

// --- Where the game reads the battle ---

constexpr std::uint32_t kRandomTable = 0x340BD7;      // 256 bytes: every draw of the game
constexpr std::uint32_t kFormations = 0x3811C8;       // a word a formation, records in bank 0x38
constexpr std::uint32_t kMonsterPointers = 0x36D1FB;  // a word a monster id, records in bank 0x36
constexpr std::uint32_t kMonsterNames = 0x396FE0;     // 9 bytes a monster id
constexpr std::uint32_t kMonsterPictures = 0x397878;  // picture and palette variant by monster id
constexpr std::uint32_t kActionHandlers = 0x360000;   // a word an action index
constexpr std::uint32_t kItemRecordOffsets = 0x3941E0;
constexpr std::uint16_t kItemRecords = 0x43E0;
constexpr std::uint32_t kItemNames = 0x394BE0;
constexpr std::uint32_t kItemDescriptions = 0x3953E0;
constexpr std::uint32_t kPictureBank = 0x3E0000;      // segment 0xE000: the picture directory
constexpr std::uint32_t kSetDirectory = 0x100000;     // port 0xD0: the formation sets

// --- Where the battle puts what the layout leaves free ---

constexpr std::uint16_t kFormationRecords = 0x1400;   // in bank 0x38, behind the pointers
constexpr std::uint16_t kMonsterRecords = 0xD500;     // in bank 0x36, behind the hero types'
constexpr std::uint16_t kPictureData = 0x4000;        // in bank 0x3E
constexpr std::uint8_t kBackdropBank = 0x11;          // the backdrop's tiles, palettes and map
constexpr std::uint16_t kBackdropTiles = 0x0000;
constexpr std::uint16_t kBackdropPalettes = 0x1000;
constexpr std::uint16_t kBackdropMap = 0x1100;

constexpr std::uint16_t kFlashPalettes = 0xB818;  // an acting group's flash
constexpr std::uint16_t kTintPalettes[3] = {0xBC20, 0xBE80, 0xBD60};

constexpr std::uint16_t kStrengthWeaponHandler = 0x6C28;
constexpr std::uint16_t kElementalMagicHandler = 0x84D7;
constexpr std::uint16_t kPotionHealingHandler = 0x811D;

// --- The random table ---

// A shuffle of 0-255 (a fixed linear congruential sequence), so every value comes up once in
// 256 draws: draws the game repeats until one fits (a usable action slot, a standing target)
// always end.
void write_random_table(std::span<std::uint8_t> rom) {
  std::array<std::uint8_t, 256> table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  std::uint32_t state = 0x2545F491u;
  for (std::size_t i = table.size() - 1; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    std::swap(table[i], table[(state >> 8) % (i + 1)]);
  }
  put(rom, kRandomTable, table);
}

// --- Items and handlers ---

struct ActionItem {
  std::uint8_t id;
  std::uint8_t target;  // bits 5-7: the target class (4: one of the party)
  std::uint8_t action;
  std::uint8_t power;
  std::uint8_t element;
  std::string_view name;
  std::string_view description;
};
constexpr std::uint8_t kUnlimited = 254;
constexpr std::uint8_t kNoItem = 255;
constexpr std::array<ActionItem, 4> kActionItems = {{
    {kLashItem, 0x80, kStrikeAction, 6, 0, "LASH", "A WHIPPING VINE."},
    {kSwordItem, 0x80, kStrikeAction, 10, 0, "SWORD", "A PLAIN BLADE."},
    {kFlameItem, 0x80, kElementAction, kFlamePower, 0x01, "FLAME", "A SPELL OF FIRE."},
    {kFrostItem, 0x80, kElementAction, 8, 0x02, "FROST", "A SPELL OF ICE."},
}};

// The abilities a mutant's growth may teach: 32 entries two bytes apart. Five different items,
// so that a member's four slots can never hold every candidate (the growth draws until it finds
// one the member lacks).
constexpr std::uint32_t kNewAbilities = 0x382FC5;

void write_items(std::span<std::uint8_t> rom) {
  for (const ActionItem& item : kActionItems) {
    const auto record = static_cast<std::uint16_t>(kItemRecords + 8 * item.id);
    put16(rom, kItemRecordOffsets + 2u * item.id, record);
    // flags (bit 0: an action a battler can choose), target, action, uses, power, element.
    const std::uint8_t bytes[8] = {0x01, item.target, item.action, kUnlimited, item.power, item.element, 0, 0};
    put(rom, 0x390000 + record, bytes);
    put(rom, kItemNames + 8u * item.id, game_text_field(item.name, 8));
    put(rom, kItemDescriptions + 27u * item.id, game_description_record(item.description));
  }
  // An empty slot holds item 255: no flags, so a member's empty slots neither act nor count as
  // passive gear (a passive item's bits would make every member proof against every element).
  put16(rom, kItemRecordOffsets + 2u * kNoItem,
        static_cast<std::uint16_t>(kItemRecords + 8 * kNoItem));
  put(rom, 0x390000u + kItemRecords + 8u * kNoItem, std::array<std::uint8_t, 8>{});
  const std::uint8_t learnt[5] = {kFlameItem, kFrostItem, kLashItem, kHerbItem, kTonicItem};
  for (std::uint32_t i = 0; i < 32; ++i) put8(rom, kNewAbilities + 2 * i, learnt[i % 5]);
  put16(rom, kActionHandlers + 2u * kRemedyAction, kPotionHealingHandler);
  put16(rom, kActionHandlers + 2u * kStrikeAction, kStrengthWeaponHandler);
  put16(rom, kActionHandlers + 2u * kElementAction, kElementalMagicHandler);
}

// --- The enemies ---

struct Enemy {
  EnemyKind kind;
  std::string_view name;
  std::uint8_t picture;
  std::array<std::uint8_t, 2> gear;  // 0xFF: none
};
constexpr std::array<Enemy, 2> kEnemies = {{
    {kSprout, "SPROUT", 0, {kLashItem, 0xFF}},
    {kWisp, "WISP", 1, {kFlameItem, kLashItem}},
}};

void write_enemies(std::span<std::uint8_t> rom) {
  for (std::size_t k = 0; k < kEnemies.size(); ++k) {
    const Enemy& e = kEnemies[k];
    const auto record = static_cast<std::uint16_t>(kMonsterRecords + 16 * k);
    put16(rom, kMonsterPointers + 2u * e.kind.id, record);
    std::vector<std::uint8_t> bytes = {0x80,  // a monster row; no meat drops
                                       0x00,
                                       0,  // gear count, below
                                       static_cast<std::uint8_t>(e.kind.hp),
                                       static_cast<std::uint8_t>(e.kind.hp >> 8),
                                       e.kind.strength,
                                       e.kind.defense,
                                       e.kind.agility,
                                       e.kind.magic,
                                       static_cast<std::uint8_t>(e.kind.gold),
                                       static_cast<std::uint8_t>(e.kind.gold >> 8)};
    for (std::uint8_t item : e.gear) {
      if (item == 0xFF) continue;
      bytes.push_back(item);
      ++bytes[2];
    }
    put(rom, 0x360000u + record, bytes);
    std::vector<std::uint8_t> name = game_text_field(e.name, 8);
    name.push_back(0xFF);
    put(rom, kMonsterNames + 9u * e.kind.id, name);
    const std::uint8_t picture[2] = {e.picture, 0};
    put(rom, kMonsterPictures + 2u * e.kind.id, picture);
  }
  // The formation: two groups of exactly one each, and the party may run.
  put16(rom, kFormations + 2u * kSampleFormation, kFormationRecords);
  const std::uint8_t formation[5] = {0x02, kSprout.id, 0x11, kWisp.id, 0x11};
  put(rom, 0x380000u + kFormationRecords, formation);
}

// --- Pictures ---

constexpr int kPictureCells = 4;  // 32 x 32 pixels, 16 tiles

// The sprout: a bulb with two leaves on a stalk; the wisp: a flame-tipped orb with eyes.
// Colour 0 is see-through.
int sprout_pixel(int x, int y) {
  const int dx = x - 16, dy = y - 20;
  if (dx * dx + dy * dy < 90) return (dx == -3 || dx == 3) && dy == -2 ? 4 : (dx + dy) % 5 == 0 ? 2 : 1;
  if (x >= 15 && x <= 16 && y >= 4 && y < 12) return 3;
  const int lx = x - 10, ly = y - 6, rx = x - 22, ry = y - 6;
  if (lx * lx + 3 * ly * ly < 30 || rx * rx + 3 * ry * ry < 30) return 2;
  return 0;
}
int wisp_pixel(int x, int y) {
  const int dx = x - 16, dy = y - 19;
  const int d = dx * dx + dy * dy;
  if (d < 100) {
    if ((dx == -4 || dx == 3) && (dy == -2 || dy == -1)) return 4;
    return d < 30 ? 3 : d < 64 ? 2 : 1;
  }
  if (y < 10 && y >= 2 && std::abs(dx) < (y - 1)) return 2;  // the flame's tip
  return 0;
}

constexpr std::array<std::uint16_t, 16> kSproutColours = {0x000, 0x3A2, 0x6D4, 0x572, 0x111};
constexpr std::array<std::uint16_t, 16> kWispColours = {0x000, 0xD52, 0xF93, 0xFE8, 0x212};

template <typename Pixel>
std::uint16_t write_picture(std::span<std::uint8_t> rom, std::uint8_t picture, std::uint16_t at, Pixel pixel,
                            const std::array<std::uint16_t, 16>& colours) {
  constexpr int kTiles = kPictureCells * kPictureCells;
  const auto tiles = at;
  const auto palettes = static_cast<std::uint16_t>(at + 32 * kTiles);
  const auto map = static_cast<std::uint16_t>(palettes + 32);
  for (int t = 0; t < kTiles; ++t) {
    put(rom, kPictureBank + tiles + 32u * static_cast<std::uint32_t>(t),
        pack_tile(pixel, (t % kPictureCells) * 8, (t / kPictureCells) * 8));
    // Map words name the group's tiles from 0 in the upper tile bank; the drawing adds the
    // group's first tile and palette.
    put16(rom, kPictureBank + map + 2u * static_cast<std::uint32_t>(t), static_cast<std::uint16_t>(0x2000 | t));
  }
  put_colours(rom, kPictureBank + palettes, colours);
  put16(rom, kPictureBank + 6u * picture, tiles);
  put16(rom, kPictureBank + 6u * picture + 2, palettes);
  put16(rom, kPictureBank + 6u * picture + 4, map);
  put16(rom, kPictureBank + 0xD8 + 2u * picture, kTiles);
  put8(rom, kPictureBank + 0x120 + 2u * picture, kPictureCells);
  put8(rom, kPictureBank + 0x121 + 2u * picture, kPictureCells);
  put8(rom, kPictureBank + 0x168 + picture, 1);
  return static_cast<std::uint16_t>(map + 2 * kTiles);
}

void write_pictures(std::span<std::uint8_t> rom) {
  std::uint16_t at = kPictureData;
  at = write_picture(rom, 0, at, sprout_pixel, kSproutColours);
  at = write_picture(rom, 1, at, wisp_pixel, kWispColours);
  if (at > kFlashPalettes) throw std::length_error("the enemy pictures outgrow their room");
  // The acting group flashes white; the effect tints wash it red, blue and grey.
  put_colours(rom, kPictureBank + kFlashPalettes, {0x000, 0xFFF, 0xFFF, 0xFFF, 0xFFF});
  put_colours(rom, kPictureBank + kTintPalettes[0], {0x000, 0xF44, 0xF66, 0xF88, 0x400});
  put_colours(rom, kPictureBank + kTintPalettes[1], {0x000, 0x44F, 0x66F, 0x88F, 0x004});
  put_colours(rom, kPictureBank + kTintPalettes[2], {0x000, 0x888, 0xAAA, 0xCCC, 0x222});
}

// The meadow's backdrop, 30 x 10 cells: sky fading to a pale horizon over the grass.
int backdrop_pixel(int tile, int x, int y) {
  switch (tile) {
    case 0: return 1;                                        // high sky
    case 1: return (x + y) % 4 == 0 ? 2 : 1;                 // the sky lightening
    case 2: return 2;                                        // the horizon
    case 3: return (x * 3 + y * 5) % 7 == 0 ? 4 : 3;         // grass
    default: return 0;
  }
}
constexpr std::array<std::uint16_t, 16> kBackdropColours = {0x000, 0x58D, 0x9BE, 0x4A3, 0x6C4};

void write_backdrop(std::span<std::uint8_t> rom) {
  const std::uint32_t bank = static_cast<std::uint32_t>(kBackdropBank) << 16;
  constexpr int kTiles = 4;
  for (int t = 0; t < kTiles; ++t) {
    put(rom, bank + kBackdropTiles + 32u * static_cast<std::uint32_t>(t),
        pack_tile([t](int x, int y) { return backdrop_pixel(t, x, y); }));
  }
  for (std::uint32_t p = 0; p < 4; ++p) put_colours(rom, bank + kBackdropPalettes + 32 * p, kBackdropColours);
  for (int row = 0; row < 10; ++row) {
    const int tile = row < 3 ? 0 : row < 5 ? 1 : row == 5 ? 2 : 3;
    for (int column = 0; column < 30; ++column) {
      put16(rom, bank + kBackdropMap + 2u * static_cast<std::uint32_t>(row * 30 + column),
            static_cast<std::uint16_t>(0x2000 | tile));
    }
  }
  put8(rom, kSetDirectory + kMeadowBackdrop, static_cast<std::uint8_t>(0xC0 | kBackdropBank));
  put16(rom, kSetDirectory + 47 + 6u * kMeadowBackdrop, kBackdropTiles);
  put16(rom, kSetDirectory + 49 + 6u * kMeadowBackdrop, kBackdropPalettes);
  put16(rom, kSetDirectory + 51 + 6u * kMeadowBackdrop, kBackdropMap);
  put16(rom, kSetDirectory + 329 + 2u * kMeadowBackdrop, kTiles);
}

// The battle screen's own window tiles, which the set-up copies from bank 0x38 (0x68 tiles from
// 0x8000:0x0200 to tile 0x40, 10 from 0x8000:0x1010 to tile 0x3C0) and draws in the menu
// palette: the menu's window blue, darker below, so the command and member windows read as the
// menus' windows.
constexpr std::uint32_t kWindowTiles = 0x380200;  // to tile 0x40
constexpr std::uint32_t kWindowTileCount = 0x68;

void write_battle_windows(std::span<std::uint8_t> rom) {
  const PackedTile window = pack_tile([](int, int y) { return kMenuWindow + (y >= 5 ? 1 : 0); });
  for (std::uint32_t t = 0; t < kWindowTileCount; ++t) put(rom, kWindowTiles + 32 * t, window);
}

// --- The top menu's commands ---

// The top menu, before each round, draws its two commands as a picture: 19 tiles from
// 0x9000:0x3A70 copied to tiles 0-18 and 9 x 3 map words from 0x9000:0x3CD0, each plus 0x041E,
// at cell (4, 11) of the text layer, which the battle shows 4 lines up. The command cursor's hand
// stands over the picture's first two columns, its finger on the second row for the first
// command and on the third for the second; the names follow it on those rows, in the menu font's
// ink and shadow, so they read as the battle's other text does. Elsewhere the picture is colour 0,
// clear in the display's 4-bit mode: the message window beneath shows through, its stripes
// unbroken.
constexpr std::uint32_t kTopMenuTiles = 0x393A70;
constexpr std::uint32_t kTopMenuMap = 0x393CD0;
constexpr std::size_t kTopMenuTileCount = 19;
constexpr std::uint16_t kTopMenuOffset = 0x041E;  // the drawing's addition to every word
constexpr std::uint16_t kMenuPaletteWord = 0x1E00;  // palette 15, the menu font's, lower bank
constexpr std::array<std::string_view, 2> kTopMenuCommands = {"FIGHT", "RUN"};

void write_top_menu(std::span<std::uint8_t> rom) {
  constexpr int kColumns = 9, kRows = 3;
  Bitmap ink(kColumns * 8, kRows * 8);
  for (std::size_t c = 0; c < kTopMenuCommands.size(); ++c) {
    draw_text(ink, 17, 8 * static_cast<int>(c + 1), kTopMenuCommands[c], 1);
  }
  Bitmap picture(kColumns * 8, kRows * 8);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto inked = [&ink](int px, int py) { return px >= 0 && py >= 0 && ink.at(px, py) != 0; };
      if (inked(x, y)) {
        picture.set(x, y, kMenuInk);
      } else if (inked(x - 1, y) || inked(x, y - 1)) {
        picture.set(x, y, kMenuShadow);
      }
    }
  }
  // Words that the drawing's addition turns into tiles 0-18 in the menu palette.
  const TiledPicture tiled = tile_picture(picture, kTopMenuTileCount, 0,
                                          static_cast<std::uint16_t>(kMenuPaletteWord - kTopMenuOffset));
  put_tiles(rom, kTopMenuTiles, tiled.tiles);
  put_map(rom, kTopMenuMap, tiled.map);
}

// --- The member boxes' digits and the item list's icons ---

// A member under a status or a lowered stat shows its hit points in the battle digits: the word
// at 0x8000:0x1150 + 2d plus 0x0FC0 for digit d. The set-up copies the ten digit tiles from
// 0x8000:0x1010 to tiles 0x3C0-0x3C9, which the words reach through the upper tile bank (bit 13):
// 0x2000 + d becomes tile 0x3C0 + d in the menus' palette 7. The digits are the menu font's
// colours (ink, shadow, the window's blues) in a face of their own, so they read as the box's
// other text does.
constexpr std::uint32_t kBattleDigitTiles = 0x381010;
constexpr std::uint32_t kBattleDigitWords = 0x381150;
constexpr std::array<std::array<const char*, 7>, 10> kDigitFace = {{
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},
}};

// The pixel (x, y) of an 8 x 8 cell holding a 5 x 7 picture at (1, 0), its marks in ink with a
// shadow below and to the right, on the window's ground.
int face_pixel(const std::array<const char*, 7>& face, int x, int y) {
  const auto mark = [&face](int fx, int fy) {
    return fx >= 0 && fx < 5 && fy >= 0 && fy < 7 && face[static_cast<std::size_t>(fy)][fx] == '#';
  };
  if (mark(x - 1, y)) return kMenuInk;
  if (mark(x - 2, y - 1) || mark(x - 1, y - 1)) return kMenuShadow;
  return kMenuWindow + (y >= 5 ? 1 : 0);
}

// A member knocked out shows this text in place of its hit points (0x8000:0x1948, drawn up to
// its end mark from the box's second row): four cells at most, the box's width.
constexpr std::uint32_t kKnockedOutText = 0x381948;

void write_battle_digits(std::span<std::uint8_t> rom) {
  std::vector<std::uint8_t> down = game_text("DOWN");
  down.push_back(0xFF);
  put(rom, kKnockedOutText, down);
  for (std::uint32_t d = 0; d < kDigitFace.size(); ++d) {
    put(rom, kBattleDigitTiles + 32 * d,
        pack_tile([&face = kDigitFace[d]](int x, int y) { return face_pixel(face, x, y); }));
    put16(rom, kBattleDigitWords + 2 * d, static_cast<std::uint16_t>(0x2000 + d));
  }
}

// The party's figures in the member boxes: the set-up loads a member's sixteen figure tiles
// (the first eight from its graphics entry's tiles, where the sample's figures keep two copies of
// their four quarters) and the boxes draw, at their left, the 2 x 2 words of a pose map in
// segment 0xA000: standing, the commanded member's blink, ailing, knocked out. Left erased,
// every word is 0xFFFF and all four cells name one tile that is no quarter of the figure: the
// handheld shows an empty tile and the Game Boy level the same quarter of its figure four times.
constexpr std::uint32_t kFigurePoseMaps = 0x3A09E0;
constexpr std::uint16_t kFigurePoses[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};

void write_figure_poses(std::span<std::uint8_t> rom) {
  std::uint32_t at = kFigurePoseMaps;
  for (const auto& pose : kFigurePoses) {
    for (const std::uint16_t word : pose) {
      put16(rom, at, word);
      at += 2;
    }
  }
}

// The item list draws before each item's name the icon its class byte (0x9000:0x6EE0 + item)
// names: the word at 0x8000:0x19EC + 2e plus 0x0E13 or 0x1E13, that is tile 0x13 + the word.
// The sample's battle items draw the last tiles of the battle's own window block (tiles
// 0xA4-0xA7, which no battle screen draws as window); items without a class byte show their
// label, a blank cell.
constexpr std::uint32_t kItemClasses = 0x396EE0;
constexpr std::uint32_t kClassIconWords = 0x3819EC;
constexpr std::uint16_t kIconTileBase = 0x13;  // the offset's tile
struct ItemIcon {
  std::uint8_t item;
  std::array<const char*, 7> face;
};
constexpr std::array<ItemIcon, 4> kItemIcons = {{
    {kSwordItem, {"....#", "...#.", "..#..", "##...", ".#...", "#.#..", "....."}},
    {kLashItem, {"##...", "..#..", "..#..", ".#...", "#....", "#...#", ".###."}},
    {kFlameItem, {"..#..", ".##..", ".###.", "##.##", "#...#", "#...#", ".###."}},
    {kFrostItem, {"..#..", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "..#.."}},
}};
constexpr std::uint32_t kFirstIconTile = 0xA4;

void write_item_icons(std::span<std::uint8_t> rom) {
  static_assert(kFirstIconTile + kItemIcons.size() <= 0x40 + kWindowTileCount);
  for (std::uint32_t e = 0; e < kItemIcons.size(); ++e) {
    const std::uint32_t tile = kFirstIconTile + e;
    put(rom, kWindowTiles + 32 * (tile - 0x40),
        pack_tile([&face = kItemIcons[e].face](int x, int y) { return face_pixel(face, x, y); }));
    put16(rom, kClassIconWords + 2 * e, static_cast<std::uint16_t>(tile - kIconTileBase));
    put8(rom, kItemClasses + kItemIcons[e].item, static_cast<std::uint8_t>(e));
  }
}

// --- The battle messages' glyphs ---

// The message window draws a character code c as the tile word at 0x9000:0x2080 + 2c plus
// 0x1F00, and clears its cells with code 0xFF's word: each word is the code itself, so that the
// cell shows the menu font's glyph (tiles 0x100-0x1FF) in the menu palette, 15. Left erased,
// every word would be 0xFFFF, and every cell tile 0xFF in colour 15.
constexpr std::uint32_t kMessageGlyphWords = 0x392080;

// The item list's marks are sprites of this table's words too: its lower scroll mark (code 0xF1),
// which the menu font has no glyph for, takes the font's down arrow, and the row of 20 sprites
// over the description line (code 0xF2) the clear glyph, so the line shows.
constexpr std::uint8_t kClearGlyph = 0xFF;
constexpr std::array<std::array<std::uint8_t, 2>, 2> kMarkGlyphs = {
    {{0xF1, 0xF6}, {0xF2, kClearGlyph}}};

void write_message_glyphs(std::span<std::uint8_t> rom) {
  for (std::uint32_t code = 0; code < 256; ++code) {
    put16(rom, kMessageGlyphWords + 2 * code, static_cast<std::uint16_t>(code));
  }
  for (const auto& [code, glyph] : kMarkGlyphs) put16(rom, kMessageGlyphWords + 2u * code, glyph);
}

// --- The effect animations the sample's actions play ---

// Each effect copies its tiles from the start of tile RAM, one palette of its table (by the effect
// palette byte the action sets) into working palette 12, and per step one tile word for each
// sprite of its grid (tile 0 clear; palette field 0, which the animation turns into palette 12).
struct EffectBlock {
  std::uint32_t palettes;  // the palette table
  std::uint32_t tiles;
  std::uint32_t words;  // the step words
  int columns, rows;    // the grid
  int steps;
};
// The weapon hit (bank 0xD7): a 10 x 10 grid over the targeted group, 8 steps, palette 0 for
// the sword.
constexpr EffectBlock kHitEffect{0x170000, 0x170120, 0x170640, 10, 10, 8};
constexpr int kHitTiles = 41;
// The healing glow (bank 0xD8): a 7 x 4 grid over the target's party column, 14 steps; the
// herb sets palette 10, other remedies 1 or 2.
constexpr EffectBlock kGlowEffect{0x18AD80, 0x18AEE0, 0x18BAA0, 7, 4, 14};
constexpr int kGlowTiles = 94;
constexpr int kGlowPalettes = 11;
// The seven palettes the glow tints the battle's own toward before its steps (0x8000:0x4380).
constexpr std::uint32_t kGlowTint = 0x384380;

// The hit: a white and yellow burst, small (tiles 1-16) then large (17-32), 32 x 32 pixels in the
// middle of the grid.
int burst_pixel(bool large, int x, int y) {
  const int dx = std::abs(2 * x - 31), dy = std::abs(2 * y - 31);
  const int reach = large ? 31 : 17;
  if (dx + dy > 2 * reach || (dx > 5 && dy > 5 && std::abs(dx - dy) > 6)) return 0;
  return dx + dy < reach ? 1 : dx < 4 || dy < 4 ? 2 : 3;
}
constexpr std::array<std::uint16_t, 16> kHitColours = {0x000, 0xFFF, 0xFF4, 0xF80};

// The glow: green sparkles rising through the member's column; tile 1 + k is sparkle phase k.
int sparkle_pixel(int phase, int x, int y) {
  const int cx = 3 + phase % 2, cy = 3 + phase / 2 % 2;
  const int dx = std::abs(x - cx), dy = std::abs(y - cy);
  if (dx + dy == 0) return 3;
  if ((dx == 0 && dy <= 2) || (dy == 0 && dx <= 2)) return 2;
  return (x + y + phase) % 3 == 0 ? 1 : 0;
}
constexpr std::array<std::uint16_t, 16> kGlowColours = {0x000, 0x9F9, 0x5E7, 0xCFC};

void write_effect_words(std::span<std::uint8_t> rom, const EffectBlock& e, auto word) {
  for (int s = 0; s < e.steps; ++s) {
    for (int r = 0; r < e.rows; ++r) {
      for (int c = 0; c < e.columns; ++c) {
        const auto at = e.words + 2u * static_cast<std::uint32_t>((s * e.rows + r) * e.columns + c);
        put16(rom, at, static_cast<std::uint16_t>(word(s, r, c)));
      }
    }
  }
}

void write_effects(std::span<std::uint8_t> rom) {
  const PackedTile clear{};
  put(rom, kHitEffect.tiles, clear);
  for (int t = 0; t < 32; ++t) {
    put(rom, kHitEffect.tiles + 32u * static_cast<std::uint32_t>(1 + t),
        pack_tile([large = t >= 16](int x, int y) { return burst_pixel(large, x, y); },
                  (t % 16 % 4) * 8, (t % 16 / 4) * 8));
  }
  for (int t = 33; t < kHitTiles; ++t)
    put(rom, kHitEffect.tiles + 32u * static_cast<std::uint32_t>(t), clear);
  put_colours(rom, kHitEffect.palettes, kHitColours);
  // Steps 0-1 and 6-7 the small burst, 2-5 the large one, in the grid's middle 4 x 4 sprites.
  write_effect_words(rom, kHitEffect, [](int s, int r, int c) {
    if (r < 3 || r > 6 || c < 3 || c > 6) return 0;
    return 1 + (s >= 2 && s <= 5 ? 16 : 0) + (r - 3) * 4 + (c - 3);
  });

  put(rom, kGlowEffect.tiles, clear);
  for (int t = 1; t < kGlowTiles; ++t) {
    put(rom, kGlowEffect.tiles + 32u * static_cast<std::uint32_t>(t),
        pack_tile([phase = (t - 1) % 4](int x, int y) { return sparkle_pixel(phase, x, y); }));
  }
  for (std::uint32_t p = 0; p < kGlowPalettes; ++p)
    put_colours(rom, kGlowEffect.palettes + 32 * p, kGlowColours);
  // Every sprite of the grid sparkles, its phase moving up a row each step.
  write_effect_words(rom, kGlowEffect, [](int s, int r, int c) { return 1 + (r + s + c) % 4; });
  std::array<std::uint16_t, 16> tint;
  tint.fill(0x8E8);
  for (std::uint32_t p = 0; p < 7; ++p) put_colours(rom, kGlowTint + 32 * p, tint);
}

// --- The Game Boy edition's battle effect ---

// The Game Boy edition's action records (flags, then the effect number at byte 6) and the effect
// player the program runs, without its routines, to capture each effect as the Game Boy edition
// played it: at 0xF000:0x8B1E, called near with AX = the effect, over a canvas of pattern tiles
// on screen 1 (map 0x1800) in its 2-bit colour mode.
constexpr std::uint32_t kGbActionRecords = 0x33B700;
constexpr std::uint32_t kGbEffectPlayer = 0x3F8B1E;
constexpr std::uint32_t kGbEffectData = 0x3F8C00;  // 0xF000:0x8C00: tiles, sprites, palettes
constexpr int kGbEffectFrames = 8;

std::array<std::uint8_t, 16> gb_sprite_tile(int left, int top) {
  std::array<std::uint8_t, 16> tile{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int v = game_boy_cross_pixel(left + x, top + y);
      tile[static_cast<std::size_t>(2 * y)] |= static_cast<std::uint8_t>((v & 1) << (7 - x));
      tile[static_cast<std::size_t>(2 * y + 1)] |= static_cast<std::uint8_t>((v >> 1) << (7 - x));
    }
  }
  return tile;
}

}  // namespace battle_parts

void write_battle_game_boy_effects(std::span<std::uint8_t> rom) {
  using namespace battle_parts;
  put8(rom, kGbActionRecords + 8u * kSwordItem + 1, 0x80);  // plays a Game Boy effect
  put8(rom, kGbActionRecords + 8u * kSwordItem + 6, kSwordGameBoyEffect);

  const std::uint8_t frames = kGbEffectFrames;
  // clang-format off
  const std::uint8_t player[] = {
      0x0E, 0x1F, 0xFC,                    // push cs; pop ds; cld
      0xBE, 0x00, 0x8C,                    // mov si, 0x8C00
      0xBF, 0x10, 0x20, 0xB9, 0x80, 0x00,  // mov di, 0x2010 (tiles 1-16); mov cx, 128
      0xF3, 0xA5,                          // rep movsw
      0xBF, 0x00, 0x0E, 0xB9, 0x20, 0x00,  // mov di, 0x0E00 (16 sprites); mov cx, 32
      0xF3, 0xA5,                          // rep movsw
      0xBF, 0x00, 0xFE, 0xB9, 0x04, 0x00,  // mov di, 0xFE00 (palette 0); mov cx, 4
      0xF3, 0xA5,                          // rep movsw
      0xBF, 0x80, 0xFF, 0xB9, 0x04, 0x00,  // mov di, 0xFF80 (palette 12); mov cx, 4
      0xF3, 0xA5,                          // rep movsw
      0xB0, 0x80, 0xE6, 0x60,              // colour, 2-bit tiles
      0xB0, 0x03, 0xE6, 0x07,              // screen 1's map at 0x1800
      0xB0, 0x07, 0xE6, 0x04,              // the sprite table at 0x0E00
      0x30, 0xC0, 0xE6, 0x10, 0xE6, 0x11,  // screen 1 unscrolled
      0xE6, 0x01, 0xE6, 0x05,              // backdrop colour 0 of palette 0; sprites from 0
      0xB0, 0x10, 0xE6, 0x06,              // 16 sprites
      0xB0, 0x05, 0xE6, 0x00,              // screen 1 and the sprites shown
      0xB3, frames,                        // mov bl, frames
      0xE4, 0x02, 0x3C, 0x90, 0x75, 0xFA,  // wait for line 144
      0xE4, 0x02, 0x3C, 0x90, 0x74, 0xFA,  // and past it: a frame
      0xFE, 0xCB, 0x75, 0xF0,              // dec bl; jnz
      0xC3};                               // ret
  // clang-format on
  static_assert(sizeof player <= kGbEffectData - kGbEffectPlayer);
  put(rom, kGbEffectPlayer, player);

  std::uint32_t at = kGbEffectData;
  for (int t = 0; t < 16; ++t, at += 16) put(rom, at, gb_sprite_tile(8 * (t % 4), 8 * (t / 4)));
  // Centred on the effect's canvas (112, 32), where the program centres it on the struck enemy.
  for (int t = 0; t < 16; ++t, at += 4) {
    const std::uint8_t sprite[4] = {static_cast<std::uint8_t>(1 + t), 0x28,  // palette 12, in front
                                    static_cast<std::uint8_t>(16 + 8 * (t / 4)),
                                    static_cast<std::uint8_t>(96 + 8 * (t % 4))};
    put(rom, at, sprite);
  }
  const std::uint16_t palettes[8] = {0xAAA, 0xAAA, 0x555, 0x000,   // the field's flash
                                     0x000, 0xFFF, 0xAAA, 0x000};  // the cross
  for (const std::uint16_t colour : palettes) {
    put16(rom, at, colour);
    at += 2;
  }
}

void write_battle(std::span<std::uint8_t> rom) {
  battle_parts::write_random_table(rom);
  battle_parts::write_items(rom);
  battle_parts::write_enemies(rom);
  battle_parts::write_pictures(rom);
  battle_parts::write_backdrop(rom);
  battle_parts::write_battle_windows(rom);
  battle_parts::write_top_menu(rom);
  battle_parts::write_battle_digits(rom);
  battle_parts::write_figure_poses(rom);
  battle_parts::write_item_icons(rom);
  battle_parts::write_message_glyphs(rom);
  battle_parts::write_effects(rom);
}

}  // namespace tamrok::cartgen
