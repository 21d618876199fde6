// The map loader, bank 0x35 (0x351334): a map's record of the maps table, its tileset's tiles,
// palettes and tile palette table, the map's flag tables of bank 0xE6, the 256 metatiles built
// in battery RAM in the order their flip bits ask, and the cell and attribute grids unpacked
// after them. The music fades out only when the map's differs from the one playing.

#include "game/data/reads/table_reads.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/story/title.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kSceneSegment = 0xC000;
constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kBankSegment = 0x2000;  // the bank port 0xC2 maps here
constexpr std::uint16_t kMapSegment = 0x1000;   // battery RAM: metatiles and grids

constexpr std::uint16_t kTowerCounter = 0xD0DA;
constexpr std::uint16_t kByteDb = 0xD0DB;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kMapX = 0xD0DD;
constexpr std::uint16_t kMapY = 0xD0DE;
constexpr std::uint16_t kMusicRequest = 0xC820;
constexpr std::uint16_t kCurrentMusic = 0xC822;
constexpr std::uint16_t kStepCounter = 0xD52A;
constexpr std::uint16_t kDataBank = 0xD52D;
constexpr std::uint16_t kCellGrid = 0xD52E;
constexpr std::uint16_t kMetatileTiles = 0xD530;
constexpr std::uint16_t kMetatileFlips = 0xD532;
constexpr std::uint16_t kAttributeGrid = 0xD534;
constexpr std::uint16_t kTileGraphics = 0xD536;
constexpr std::uint16_t kTilesetPalettes = 0xD538;
constexpr std::uint16_t kTileset = 0xD53A;
constexpr std::uint16_t kFlagWords = 0xD53B;
constexpr std::uint16_t kFlagBytes = 0xD57B;
constexpr std::uint16_t kDashAllowed = 0xD59C;
constexpr std::uint16_t kCameraX = 0xD59D;
constexpr std::uint16_t kCameraY = 0xD59F;
constexpr std::uint16_t kTilePalettes = 0xD6FE;
constexpr std::uint16_t kMetatiles = 0x1900;
constexpr std::uint16_t kAttributes = 0x2100;
// tamrok: the most a grid may decode. The decoder itself has no bound, and a mod's maps table or
// region file could unpack over the save records at battery RAM 0x3301-0x4C63, which the save
// writer would then store: the cell grid gets its 80 x 80 cells, the attributes what lies
// between 0x2100 and 0x3100.
constexpr std::uint32_t kCellGridLimit = 6400;
constexpr std::uint32_t kAttributeLimit = 4096;

constexpr std::uint16_t kMapsTable = 0xA830;
constexpr std::uint16_t kMapRecordSize = 18;
constexpr std::uint16_t kTilesetsTable = 0xB718;
constexpr std::uint16_t kTilesetRecordSize = 8;
constexpr std::uint8_t kFlagBank = 0xE6;
constexpr std::uint8_t kPaletteBank = 0xCF;
constexpr std::uint16_t kFlagBytesOffset = 0x34C0;

constexpr std::uint16_t kEmptyTile = 0x01FF;
constexpr std::uint16_t kBlankMetatile = 0x1FEF;
constexpr std::uint8_t kTowerMap = 200;

// The achievement vignettes of bank 0x3C, shown on entering these maps.
// The cartridge reaches them with a near call although they end in RETF; their bodies are called
// here with CS = 0xC000 instead, so that no return goes through a wrong stack.
struct Vignette {
  std::uint8_t map;
  void (*show)(Machine&);
};
constexpr Vignette kVignettes[] = {{0x58, show_achievement_vignette_one_core},
                                   {0x66, show_achievement_vignette_two_core},
                                   {0x7A, show_achievement_vignette_three_core},
                                   {0x88, show_achievement_vignette_four_core}};

// Record position of tile j (top-left, top-right, bottom-left, bottom-right) by flip bits.
constexpr std::uint8_t kFlipOrder[4][4] = {{0, 2, 4, 6}, {2, 0, 6, 4}, {4, 6, 0, 2}, {6, 4, 2, 0}};

void fill_both_screens(Machine& m, std::uint16_t tile) {
  for (const std::uint8_t screen : {0, 1}) {
    m.set_al(screen);
    m.regs->bx = 0;
    m.regs->cx = 0x2020;
    m.regs->dx = tile;
    fill_screen_rect_core(m);
  }
}

// The music channels fade out over 32 frames (sound driver entry with AL = 2, CX = 0x0201).
void fade_out_music(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  m.set_al(2);
  m.regs->cx = 0x0201;
  m.regs->cs = kSoundSegment;
  sound_channel_reset_entry_core(m);
  m.regs->cs = cs;
  m.regs->cx = 32;
  wait_frames_core(m);
  m.regs->ax = 0;
}

// REP MOVSW of `words` words from the bank window to RAM, stepping as DF says.
void copy_bank_words(Machine& m, std::uint16_t from, std::uint16_t to, std::uint16_t words) {
  m.regs->ds = kBankSegment;
  m.regs->si = from;
  m.regs->es = m.regs->ss;
  m.regs->di = to;
  m.regs->cx = words;
  computed::copy_words(m);
}

std::uint8_t map_byte(const Machine& m, std::uint8_t record, std::uint16_t at) {
  return table_at(m, Table::maps, kFieldSegment,
                  static_cast<std::uint16_t>(kMapsTable + kMapRecordSize * record + at));
}
std::uint16_t map_word(const Machine& m, std::uint8_t record, std::uint16_t at) {
  return static_cast<std::uint16_t>(map_byte(m, record, at) | map_byte(m, record, at + 1) << 8);
}
std::uint16_t tileset_word(const Machine& m, std::uint8_t tileset, std::uint16_t at) {
  const auto offset =
      static_cast<std::uint16_t>(kTilesetsTable + kTilesetRecordSize * tileset + at);
  return static_cast<std::uint16_t>(
      table_at(m, Table::tilesets, kFieldSegment, offset) |
      table_at(m, Table::tilesets, kFieldSegment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void load_blank_map(Machine& m) {
  fade_out_music(m);
  m.wr8(m.regs->ss, kMusicRequest, 0);
  fill_both_screens(m, kBlankMetatile);
  for (std::uint16_t i = 0; i < 32; ++i) {
    m.wr16(m.regs->ss, static_cast<std::uint16_t>(kFlagWords + 2 * i), 0x000F);
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(kFlagBytes + i), 0x80);
  }
}

// The record index of the map, after the special ids' effects on `map`, `byte_db` and
// `tower_counter`.
std::uint8_t record_of_map(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t map = m.rd8(ss, kMap);
  if (map == 1) {
    m.set_al(0);
    read_packed_progress_core(m);
    if (m.regs->ax >= 2) {
      m.wr8(ss, kMap, kTowerMap);
      m.wr8(ss, kByteDb, 1);
      return kTowerMap;
    }
  }
  if (map >= 1 && map <= 23) {
    m.wr8(ss, kByteDb, map);
    if (m.rd8(ss, kTowerCounter) < map) m.wr8(ss, kTowerCounter, map);
  } else if (map == 0x55) {
    m.wr8(ss, kByteDb, 13);
  }
  return map;
}

void change_music(Machine& m, std::uint8_t music) {
  const std::uint16_t ss = m.regs->ss;
  fade_out_music(m);
  m.wr8(ss, kMusicRequest, 0);
  m.wr8(ss, kCurrentMusic, 0);
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kSoundSegment;
  m.set_al(0);
  sound_request_core(m);
  m.set_al(0);
  play_sound_effect_entry_core(m);
  m.regs->cs = cs;
  m.call_far(kLibrarySegment, kWaitVblank);
  m.call_far(kLibrarySegment, kWaitVblank);
  m.regs->ax = music;
  m.wr8(ss, kMusicRequest, music);  // sent by the next VBlank wait
}

void load_tileset(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t tileset = m.rd8(ss, kTileset);
  m.out8(0xC2, static_cast<std::uint8_t>(0xC0 | tileset >> 2));
  m.regs->ds = kBankSegment;
  m.wr16(ss, kTileGraphics, tileset_word(m, tileset, 2));
  m.wr16(ss, kTilesetPalettes, tileset_word(m, tileset, 4));
  m.regs->ax = 0x200;
  m.regs->cx = tileset_word(m, tileset, 0);
  m.regs->si = tileset_word(m, tileset, 2);
  copy_tiles_core(m);

  m.out8(0xC2, kPaletteBank);
  copy_bank_words(m, tileset_word(m, tileset, 6), kTilePalettes, 256);
  m.regs->ds = kBankSegment;
  m.regs->si = tileset_word(m, tileset, 4);
  m.regs->ax = 0;
  m.regs->cx = 4;
  m.regs->di = 0xC600;
  copy_palettes_core(m);
}

void load_flag_tables(Machine& m) {
  const std::uint8_t map = m.rd8(m.regs->ss, kMap);
  const auto index = static_cast<std::uint16_t>(map - 1);
  m.out8(0xC2, kFlagBank);
  copy_bank_words(m, static_cast<std::uint16_t>(index * 64), kFlagWords, 32);
  copy_bank_words(m, static_cast<std::uint16_t>(kFlagBytesOffset + index * 32), kFlagBytes, 16);
}

// Metatile i: the four tiles 4t..4t+3 of its base tile t in tile bank 1, each with its palette
// from the tileset's table and the metatile's flip bits, stored in the order the flips need.
void build_metatiles(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t tiles = m.rd16(ss, kMetatileTiles);
  const std::uint16_t flips = m.rd16(ss, kMetatileFlips);
  for (unsigned i = 0; i < 256; ++i) {
    const std::uint8_t t = m.rd8(kBankSegment, static_cast<std::uint16_t>(tiles + i));
    const std::uint8_t flip_byte = m.rd8(kBankSegment, static_cast<std::uint16_t>(flips + i / 4));
    const unsigned f = (flip_byte >> (6 - 2 * (i % 4))) & 3;
    const auto record = static_cast<std::uint16_t>(kMetatiles + 8 * i);
    for (unsigned j = 0; j < 4; ++j) {
      const unsigned tile = 4 * t + j;
      const std::uint8_t palette = m.rd8(ss, static_cast<std::uint16_t>(kTilePalettes + tile));
      const auto high = static_cast<std::uint8_t>(f << 6 | t >> 6 | palette << 1 | 0x20);
      m.wr16(kMapSegment, static_cast<std::uint16_t>(record + kFlipOrder[f][j]),
             static_cast<std::uint16_t>(high << 8 | (tile & 0xFF)));
    }
  }
}

void unpack_grids(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = kBankSegment;
  m.regs->es = kMapSegment;
  // The decoder's ring is not cleared: it starts with the tile palette table copied above, and
  // the attribute grid starts with the ring the cell grid left.
  m.regs->si = m.rd16(ss, kCellGrid);
  m.regs->di = 0;
  m.regs->cx = 0x0C80;
  decompress_field_map_core(m, kCellGridLimit);
  m.regs->si = m.rd16(ss, kAttributeGrid);
  m.regs->di = kAttributes;
  m.regs->cx = 0x0800;
  decompress_field_map_core(m, kAttributeLimit);
}

void load_map(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t map = m.rd8(ss, kMap);
  for (const Vignette& v : kVignettes) {
    if (v.map != map) continue;
    // tamrok: a direct call of the card's body in place of the cartridge's near call.
    if (!bank_call(m, kSceneSegment, v.show)) return;
  }
  for (const std::uint16_t at : {0xD51A, 0xD51C, 0xD51E}) m.wr8(ss, at, 0);
  m.wr8(ss, 0xD51F, 1);
  m.wr8(ss, 0xD51B, 0x10);
  m.wr8(ss, 0xD51D, 0x10);
  m.wr8(ss, kStepCounter, 0);
  fill_both_screens(m, kEmptyTile);
  for (std::uint16_t i = 0; i < 1024; ++i) {
    m.wr16(kMapSegment, static_cast<std::uint16_t>(kMetatiles + 2 * i), kBlankMetatile);
  }
  if (map == 0) {
    load_blank_map(m);
    return;
  }

  const std::uint8_t record = record_of_map(m);
  const auto x = static_cast<std::uint16_t>(m.rd8(ss, kMapX) * 16 - 0x68);
  const auto y = static_cast<std::uint16_t>(m.rd8(ss, kMapY) * 16 - 0x40);
  m.wr16(ss, kCameraX, static_cast<std::uint16_t>(x & 0xFFF8));
  m.wr16(ss, kCameraY, static_cast<std::uint16_t>(y & 0xFFF0));

  const std::uint8_t bank = map_byte(m, record, 1);
  m.wr8(ss, kDataBank, bank);
  if (bank == 0) return;
  m.wr16(ss, kCellGrid, map_word(m, record, 2));
  m.wr16(ss, kMetatileTiles, map_word(m, record, 4));
  m.wr16(ss, kMetatileFlips, map_word(m, record, 6));
  m.wr16(ss, kAttributeGrid, map_word(m, record, 8));
  m.wr8(ss, kDashAllowed, map_byte(m, record, 17));
  // The encounter settings go to two arrays of three: first bytes, then second bytes.
  constexpr std::uint16_t kEncounterPlaces[6] = {0xD6EF, 0xD6F2, 0xD6F0, 0xD6F3, 0xD6F1, 0xD6F4};
  for (std::uint16_t k = 0; k < 6; ++k) {
    m.wr8(ss, kEncounterPlaces[k], map_byte(m, record, static_cast<std::uint16_t>(10 + k)));
  }

  const std::uint8_t music = map_byte(m, record, 16);
  if (music != m.rd8(ss, kCurrentMusic)) change_music(m, music);

  m.wr8(ss, kTileset, map_byte(m, record, 0));
  load_tileset(m);
  load_flag_tables(m);
  m.out8(0xC2, m.rd8(ss, kDataBank));
  build_metatiles(m);
  unpack_grids(m);
}

}  // namespace

void load_field_map_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  load_map(m);
  kept.restore(m);
}

void load_field_map(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  load_field_map_core(m);
  if (m.regs->cs == cs) computed::far_return(m);  // not after the game's restart in a card
}

}  // namespace tamrok::game
