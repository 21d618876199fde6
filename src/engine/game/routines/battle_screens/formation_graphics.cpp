// Battle screens, bank 0x36: the enemies on the battle screen. The formation set's background,
// the group picture records built from Table 6 and the picture directory at segment 0xE000, the
// group pictures with the host's portrait hook, the comparison view of two pictures, the front
// layer the tremble animation copies, and the palette copies and tints of the selected group.

#include <cstdint>

#include "core/debug_log.h"
#include "game/data/reads/table_reads.h"
#include "game/routines/battle_screens/battle_frame_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::game {

namespace formation_screens = battle_screens;

namespace {

using formation_screens::kGroupRecords;
using formation_screens::kPictureSegment;

constexpr std::uint16_t kSetDirectorySegment = 0x2000;
constexpr std::uint8_t kSetDirectoryBank = 0xD0;
constexpr std::uint16_t kSetEntries = 47;      // 6 bytes a set: tiles, palettes, map
constexpr std::uint16_t kSetTileCounts = 329;  // a word a set
constexpr std::uint16_t kSetIndex = 0xD6CE;
constexpr std::uint16_t kSetTiles = 0xD551;  // tiles, palettes, map offsets, tile count
constexpr std::uint16_t kSetBank = 0xD559;
constexpr std::uint16_t kSetFirstTile = 512;

constexpr std::uint16_t kPictureTileCounts = 0xD8;  // a word a picture
constexpr std::uint16_t kPictureSizes = 0x120;      // width and height in cells
constexpr std::uint16_t kPicturePaletteCounts = 0x168;
constexpr std::uint16_t kTypeSegment = 0x9000;
constexpr std::uint16_t kTypePictures = 0x7878;  // Table 6: picture number, palette variant
constexpr std::uint8_t kPictureCount = 36;       // pictures 0-35 in the directory at 0xE000
constexpr std::uint16_t kLastPicture = 0xD717;
constexpr std::uint16_t kLastVariant = 0xD718;

constexpr std::uint16_t kFormationGroupCount = 0xD6D4;
constexpr std::uint16_t kSelectedGroup = 0xD70D;
constexpr std::uint16_t kPaletteCopyFlag = 0xD70F;
constexpr std::uint16_t kFrontLayer = 0xD524;

// Group pictures by group count n and group g at 3(n - 1) + g, all on row 3.
constexpr std::uint8_t kColumns[9] = {12, 0, 0, 7, 17, 0, 4, 12, 20};
constexpr std::uint8_t kPictureRow = 3;
constexpr std::uint16_t kGroupMapWord = 0x0900;  // + 0x228 a group
constexpr std::uint16_t kGroupMapStep = 0x228;

constexpr std::uint16_t kFormationPaletteBlock = 0xB818;
constexpr std::uint16_t kTintBlocks[3] = {0xBC20, 0xBE80, 0xBD60};

std::uint16_t plus(std::uint16_t a, unsigned b) {
  return static_cast<std::uint16_t>(a + b);
}

// A group byte: 1 and 2 select those groups, anything else group 0.
int group_of(std::uint8_t value) {
  return value == 1 || value == 2 ? value : 0;
}

std::uint16_t record_of(int group) {
  return plus(kGroupRecords, formation_screens::kGroupRecordSize * group);
}

// Where a record's palettes start in segment 0xE000: its palette offset plus 32 x its variant.
std::uint16_t palette_source(const Machine& m, std::uint16_t record) {
  const std::uint16_t ss = m.regs->ss;
  return plus(m.rd16(ss, plus(record, formation_screens::kRecordPalettes)),
              32u * m.rd8(ss, plus(record, formation_screens::kRecordVariant)));
}

// A picture's cell map on screen 1 at BX with DX added to every word; DX comes back.
bool draw_picture_map(Machine& m, std::uint16_t record, std::uint16_t map_word) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t dx = m.regs->dx;
  m.set_cl(m.rd8(ss, plus(record, formation_screens::kRecordWidth)));
  m.set_ch(m.rd8(ss, plus(record, formation_screens::kRecordHeight)));
  m.set_al(1);
  m.regs->ds = kPictureSegment;
  m.regs->si = m.rd16(ss, plus(record, formation_screens::kRecordMap));
  m.regs->dx = map_word;
  if (!formation_screens::library(m, draw_tilemap_offset_core)) return false;
  m.regs->dx = dx;
  return true;
}

bool copy_picture_tiles(Machine& m, std::uint16_t record, std::uint16_t first_tile) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = kPictureSegment;
  m.regs->ax = first_tile;
  m.regs->cx = m.rd16(ss, plus(record, formation_screens::kRecordTileCount));
  m.regs->si = m.rd16(ss, plus(record, formation_screens::kRecordTiles));
  return formation_screens::library(m, copy_tiles_core);
}

// `count` palettes from 0xE000:`source` into palette `first` of the set at `destination`.
bool copy_picture_palettes(Machine& m, std::uint16_t source, std::uint8_t first, std::uint8_t count,
                           std::uint16_t destination) {
  m.regs->ds = kPictureSegment;
  m.regs->ax = first;
  m.regs->cx = count;
  m.regs->si = source;
  m.regs->di = destination;
  return formation_screens::library(m, copy_palettes_core);
}

std::uint8_t palette_count(const Machine& m, std::uint16_t record) {
  return m.rd8(m.regs->ss, plus(record, formation_screens::kRecordPaletteCount));
}

// The group pictures move by their width: 9 cells two columns left and two rows up, 6 one
// column left. The front layer has a rule of its own.
std::uint16_t shifted_position(std::uint16_t position, std::uint8_t width) {
  if (width == 9) return plus(position, 0x10000u - 0x0202);
  if (width == 6) return plus(position, 0x10000u - 1);
  return position;
}

// AX, BX, CX, DX, SI, DI and DS back as `around` held them, the cartridge's pushes and pops.
void keep_picture_registers(Machine& m, const emu::V30MZRegisters& around) {
  m.regs->ax = around.ax;
  m.regs->bx = around.bx;
  m.regs->cx = around.cx;
  m.regs->dx = around.dx;
  m.regs->si = around.si;
  m.regs->di = around.di;
  m.regs->ds = around.ds;
}

void far_return_in_bank(Machine& m) {
  if (m.regs->cs == formation_screens::kBattleScreensSegment) computed::far_return(m);
}

// The selected group's palettes (RAM 0xD70D) from 0xE000:`block`, into the working set; DS kept.
void load_formation_tint_core(Machine& m, std::uint16_t block) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kPaletteCopyFlag, 0);
  const int g = group_of(m.rd8(ss, kSelectedGroup));
  m.regs->bx = static_cast<std::uint16_t>(4 + g);
  if (!copy_picture_palettes(m, block, static_cast<std::uint8_t>(4 + g),
                             palette_count(m, record_of(g)), formation_screens::kWorkingPalettes))
    return;
  m.regs->ds = ds;
}

// The group's own palettes into palette 4 + g of `destination`; BX = 4 + g, DX = CX = the count.
bool load_group_own_palettes(Machine& m, int g, std::uint16_t destination) {
  const std::uint16_t record = record_of(g);
  const std::uint8_t count = palette_count(m, record);
  m.regs->bx = static_cast<std::uint16_t>(4 + g);
  if (!copy_picture_palettes(m, palette_source(m, record), static_cast<std::uint8_t>(4 + g), count,
                             destination))
    return false;
  m.regs->cx = count;
  m.regs->dx = count;
  return true;
}

}  // namespace

namespace battle_screens {

bool load_portrait_palette_core(Machine& m, std::uint16_t record, std::uint8_t palette) {
  const std::uint8_t count = palette_count(m, record);
  if (!copy_picture_palettes(m, palette_source(m, record), palette, count, kWorkingPalettes))
    return false;
  m.regs->cx = count;
  return true;
}

}  // namespace battle_screens

void load_formation_set_core(Machine& m) {
  const bool into_working = m.al() != 0;
  const std::uint16_t ss = m.regs->ss;
  m.set_al(kSetDirectoryBank);
  m.out8(0xC2, kSetDirectoryBank);
  m.regs->ds = kSetDirectorySegment;
  const std::uint8_t set = m.rd8(ss, kSetIndex);
  const std::uint8_t bank = m.rd8(kSetDirectorySegment, set);
  m.wr8(ss, kSetBank, bank);
  const auto entry = plus(kSetEntries, 6u * set);
  for (unsigned i = 0; i < 3; ++i)
    m.wr16(ss, plus(kSetTiles, 2 * i), m.rd16(kSetDirectorySegment, plus(entry, 2 * i)));
  m.wr16(ss, plus(kSetTiles, 6), m.rd16(kSetDirectorySegment, plus(kSetTileCounts, 2u * set)));
  m.set_al(bank);
  m.out8(0xC2, bank);

  m.regs->ax = kSetFirstTile;
  m.regs->cx = m.rd16(ss, plus(kSetTiles, 6));
  m.regs->si = m.rd16(ss, kSetTiles);
  if (!formation_screens::library(m, copy_tiles_core)) return;
  m.regs->ds = kSetDirectorySegment;
  m.regs->ax = 0;
  m.regs->cx = 4;
  m.regs->si = m.rd16(ss, plus(kSetTiles, 2));
  m.regs->di =
      into_working ? formation_screens::kWorkingPalettes : formation_screens::kTargetPalettes;
  if (!formation_screens::library(m, copy_palettes_core)) return;
  m.regs->ds = kSetDirectorySegment;
  m.set_al(0);
  m.regs->bx = 0;
  m.regs->cx = 0x0A1E;  // 30 x 10 cells
  m.regs->si = m.rd16(ss, plus(kSetTiles, 4));
  formation_screens::library(m, draw_tilemap_core);
}
void load_formation_set(Machine& m) {
  load_formation_set_core(m);
  far_return_in_bank(m);
}

void build_formation_layer_record_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t di = m.regs->di;
  const auto entry = plus(kTypePictures, 2u * m.al());
  m.regs->ds = kTypeSegment;
  std::uint8_t c = table_at(m, Table::monster_descriptors, kTypeSegment, entry);
  const std::uint8_t v = table_at(m, Table::monster_descriptors, kTypeSegment, plus(entry, 1));
  // tamrok: a mod's row may name a picture past the directory's last; its "tile count" would
  // then be other data, and the group's tile copy would run over the game's RAM. The last
  // picture is drawn instead.
  if (c >= kPictureCount) {
    debug_log::warnf("game",
                     "tables/monster_types.csv, row %u: descriptor picture %u is past the last "
                     "picture, %u; picture %u is drawn",
                     m.al(), c, kPictureCount - 1, kPictureCount - 1);
    c = kPictureCount - 1;
  }
  m.wr8(ss, kLastPicture, c);
  m.wr8(ss, kLastVariant, v);
  m.wr8(ss, plus(di, formation_screens::kRecordVariant), v);

  m.regs->ds = kPictureSegment;
  for (unsigned i = 0; i < 3; ++i)
    m.wr16(ss, plus(di, 2 * i), m.rd16(kPictureSegment, plus(6u * c, 2 * i)));
  m.wr16(ss, plus(di, formation_screens::kRecordTileCount),
         m.rd16(kPictureSegment, plus(kPictureTileCounts, 2u * c)));
  m.wr8(ss, plus(di, formation_screens::kRecordWidth),
        m.rd8(kPictureSegment, plus(kPictureSizes, 2u * c)));
  m.wr8(ss, plus(di, formation_screens::kRecordHeight),
        m.rd8(kPictureSegment, plus(kPictureSizes, 2u * c + 1)));
  const std::uint16_t counts = plus(kPicturePaletteCounts, c);
  const std::uint8_t count = m.rd8(kPictureSegment, counts);
  m.wr8(ss, plus(di, formation_screens::kRecordPaletteCount), count);
  m.regs->ax = count;
  m.regs->dx = static_cast<std::uint16_t>(v << 8 | c);
  m.regs->si = counts;
  m.set_cl(0);
}
void build_formation_layer_record(Machine& m) {
  build_formation_layer_record_core(m);
  computed::near_return(m);
}

void build_formation_layer_records_core(Machine& m) {
  m.regs->ds = 0;
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t n = m.rd8(ss, kFormationGroupCount);
  const int groups = n == 2 || n == 3 ? n : 1;
  for (int g = 0; g < groups; ++g) {
    m.set_al(m.rd8(ss, plus(kGroupMonsters, 2 * g)));
    m.regs->di = record_of(g);
    build_formation_layer_record_core(m);
  }
}
void build_formation_layer_records(Machine& m) {
  build_formation_layer_records_core(m);
  computed::far_return(m);
}

void draw_enemy_group_portrait_core(Machine& m) {
  const int g = group_of(m.al());
  m.regs->ax = static_cast<std::uint16_t>(g);
  const std::uint16_t record = record_of(g);
  const std::uint16_t flags = m.regs->dx;
  if (flags >> 8 != 1) {
    if (!copy_picture_tiles(m, record, static_cast<std::uint16_t>(768 + 40 * g))) return;
    const std::uint16_t set = (flags & 0xFF) == 1 ? formation_screens::kWorkingPalettes
                                                  : formation_screens::kTargetPalettes;
    if (!copy_picture_palettes(m, palette_source(m, record), static_cast<std::uint8_t>(4 + g),
                               palette_count(m, record), set))
      return;
    m.regs->dx = flags;
  }
  const std::uint8_t width = m.rd8(m.regs->ss, plus(record, formation_screens::kRecordWidth));
  m.regs->bx = shifted_position(m.regs->bx, width);
  const std::uint16_t position = m.regs->bx;
  if (!draw_picture_map(m, record, plus(kGroupMapWord, kGroupMapStep * g))) return;
  if (m.hooks != nullptr && m.hooks->enemy_portrait_hook != nullptr)
    m.hooks->enemy_portrait_hook(m, g, position);
}
void draw_enemy_group_portrait(Machine& m) {
  draw_enemy_group_portrait_core(m);
  far_return_in_bank(m);
}

void draw_enemy_group_portraits_core(Machine& m) {
  m.regs->dx = m.regs->ax;
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t n = m.rd8(ss, kFormationGroupCount);
  const int groups = n == 2 || n == 3 ? n : 1;
  for (int g = 0; g < groups; ++g) {
    if (m.rd8(ss, plus(kGroupStanding, 2 * g)) == 0) continue;
    m.regs->ax = static_cast<std::uint16_t>(g);
    m.regs->bx = static_cast<std::uint16_t>(kPictureRow << 8 | kColumns[3 * (groups - 1) + g]);
    const std::uint16_t flags = m.regs->dx;
    draw_enemy_group_portrait_core(m);
    if (m.regs->cs != formation_screens::kBattleScreensSegment) return;
    m.regs->dx = flags;
  }
}
void draw_enemy_group_portraits(Machine& m) {
  draw_enemy_group_portraits_core(m);
  far_return_in_bank(m);
}

void draw_formation_comparison_portraits_core(Machine& m) {
  const emu::V30MZRegisters around = *m.regs;
  const std::uint16_t first = record_of(1);
  const std::uint16_t second = record_of(0);
  if (!copy_picture_tiles(m, first, 808) ||
      !formation_screens::load_portrait_palette_core(m, first, 5))
    return;
  // The cartridge places this picture by CL as the palette load leaves it: its palette count,
  // not its width.
  const std::uint8_t count = m.cl();
  m.regs->bx = count == 9 ? 0xFF01 : count == 6 ? 0x0102 : 0x0103;
  if (!draw_picture_map(m, first, plus(kGroupMapWord, kGroupMapStep))) return;
  if (!copy_picture_tiles(m, second, 768) ||
      !formation_screens::load_portrait_palette_core(m, second, 4))
    return;
  const std::uint8_t width = m.rd8(m.regs->ss, plus(second, formation_screens::kRecordWidth));
  m.regs->bx = width == 9 ? 0xFF13 : width == 6 ? 0x0114 : 0x0115;
  if (!draw_picture_map(m, second, kGroupMapWord)) return;
  keep_picture_registers(m, around);
}
void draw_formation_comparison_portraits(Machine& m) {
  draw_formation_comparison_portraits_core(m);
  far_return_in_bank(m);
}

void load_formation_front_layer_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = kPictureSegment;
  m.regs->ax = 0;
  m.regs->cx = m.rd16(ss, kFrontLayer + 8);
  m.regs->si = m.rd16(ss, kFrontLayer + 2);
  if (!formation_screens::library(m, copy_tiles_core)) return;
  const std::uint16_t source = plus(m.rd16(ss, kFrontLayer + 4), 32u * m.rd8(ss, kFrontLayer + 10));
  if (!copy_picture_palettes(m, source, 12, m.rd8(ss, kFrontLayer + 13),
                             formation_screens::kWorkingPalettes))
    return;
  const std::uint8_t width = m.rd8(ss, kFrontLayer + 11);
  m.set_cl(width);
  m.set_ch(m.rd8(ss, kFrontLayer + 12));
  std::uint16_t position = m.rd16(ss, kFrontLayer);
  // Unlike the group pictures, every width but 4 and 9 moves one column left.
  if (width == 9) {
    position = plus(position, 0x10000u - 0x0202);
  } else if (width != 4) {
    position = plus(position, 0x10000u - 1);
  }
  m.regs->bx = position;
  m.wr16(ss, kFrontLayer, position);
}
void load_formation_front_layer(Machine& m) {
  load_formation_front_layer_core(m);
  far_return_in_bank(m);
}

void load_formation_layer_target_palette_core(Machine& m) {
  load_group_own_palettes(m, group_of(m.al()), formation_screens::kTargetPalettes);
  m.regs->ds = kPictureSegment;
}
void load_formation_layer_target_palette(Machine& m) {
  load_formation_layer_target_palette_core(m);
  far_return_in_bank(m);
}

void copy_formation_palette_core(Machine& m) {
  formation_screens::keeping_registers(
      m, [&m] { load_formation_tint_core(m, kFormationPaletteBlock); });
}
void copy_formation_palette(Machine& m) {
  copy_formation_palette_core(m);
  far_return_in_bank(m);
}

void copy_formation_palette_next_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kPaletteCopyFlag, 0);
  if (!load_group_own_palettes(m, group_of(m.rd8(ss, kSelectedGroup)),
                               formation_screens::kWorkingPalettes))
    return;
  m.regs->ds = ds;
}
void copy_formation_palette_next(Machine& m) {
  copy_formation_palette_next_core(m);
  far_return_in_bank(m);
}

void apply_formation_portrait_tint1_core(Machine& m) {
  load_formation_tint_core(m, kTintBlocks[0]);
}
void apply_formation_portrait_tint1(Machine& m) {
  apply_formation_portrait_tint1_core(m);
  far_return_in_bank(m);
}
void apply_formation_portrait_tint2_core(Machine& m) {
  load_formation_tint_core(m, kTintBlocks[1]);
}
void apply_formation_portrait_tint2(Machine& m) {
  apply_formation_portrait_tint2_core(m);
  far_return_in_bank(m);
}
void apply_formation_portrait_tint3_core(Machine& m) {
  load_formation_tint_core(m, kTintBlocks[2]);
}
void apply_formation_portrait_tint3(Machine& m) {
  apply_formation_portrait_tint3_core(m);
  far_return_in_bank(m);
}

void restore_formation_portrait_palette_core(Machine& m) {
  const emu::V30MZRegisters around = *m.regs;
  const int g = group_of(m.al());
  if (!formation_screens::load_portrait_palette_core(m, record_of(g),
                                                     static_cast<std::uint8_t>(4 + g)))
    return;
  keep_picture_registers(m, around);
}
void restore_formation_portrait_palette(Machine& m) {
  restore_formation_portrait_palette_core(m);
  far_return_in_bank(m);
}

}  // namespace tamrok::game
