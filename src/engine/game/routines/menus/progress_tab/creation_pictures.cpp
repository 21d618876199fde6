// The pictures of the creation types in the progress tab's unlock browser, bank 0x34
// (0x345B3C-0x345E05): the small icons of the grid (plain, or highlighted under the cursor), the
// palettes and tiles they are drawn with, and the large picture of the type beside the grid.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/progress_tab/creation_drawing.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using namespace creation_drawing;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kPictureSegment = 0xE000;
constexpr std::uint16_t kColumn = 0xD843;
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kWorkingPalettes = 0xC400;

// Segment 0x9000: four-byte entries by graphics index, the type's segment and its offsets.
constexpr std::uint16_t kGraphicsSegments = 0x3F70;
constexpr std::uint16_t kGraphicsTiles = 0x40B0;
constexpr std::uint16_t kGraphicsPalettes = 0x40B2;
constexpr std::uint16_t kSeventhPalette = 6 * 32;  // the browser's plain colours of a type

// CS: the icons' screen cells by column and row, and their 2 x 2 maps by screen row.
constexpr std::uint16_t kIconColumns = 0x5C3F;
constexpr std::uint16_t kIconRows = 0x5C46;
constexpr std::uint16_t kPlainIcons = 0x5DD5;
constexpr std::uint16_t kHighlightedIcons = 0x5E2A;
constexpr std::uint16_t kIconSize = 0x0202;
constexpr std::uint8_t kHighlightPalette = 10;
constexpr std::uint8_t kRowPaletteBase = 4;
constexpr std::uint16_t kRaceTileBase = 16;

// Segment 0xE000, by large-picture entry b: six-byte records {tiles, palettes, map}, tile
// counts and map sizes (low byte width, high byte height).
constexpr std::uint16_t kCreationPictureEntries = 0x7878;  // 0x9000: Table 6, by type
constexpr std::uint16_t kPictureTileCounts = 0xD8;
constexpr std::uint16_t kPictureMapSizes = 0x120;
constexpr std::uint16_t kPictureTile = 0x28;
constexpr std::uint8_t kPicturePalette = 11;
constexpr std::uint16_t kPictureCellBase = 0x1628;  // tile 0x28, palette 11
constexpr std::uint8_t kFullPictureWidth = 6;
constexpr std::uint16_t kBlankCell = 0x01FF;

// The icon of the type under the cursor: its colours (`palette` from the palette offset, or the
// variant's own when `own_variant`) to `palette_slot`, then, unlocked, the map at `maps`.
void cursor_icon(Machine& m, bool own_variant, std::uint8_t palette_slot, std::uint16_t maps) {
  const emu::V30MZRegisters saved = *m.regs;
  creation_type_index_core(m);
  creation_palette_source_core(m);
  if (!own_variant) {
    m.regs->si = plus(m.rd16(m.regs->es, plus(m.regs->bp, kGraphicsPalettes)), kSeventhPalette);
  }
  if (palette_slot != 0) m.regs->ax = palette_slot;
  copy_palettes_core(m);
  creation_type_index_core(m);
  creation_type_unlocked_core(m);
  if ((m.regs->flags & emu::V30MZ::kZF) == 0) {
    creation_icon_position_core(m);
    const std::uint8_t row = m.rd8(m.regs->ss, kRow);
    m.regs->ds = m.regs->cs;
    m.regs->si = static_cast<std::uint16_t>(maps + 8 * row);
    m.regs->ax = 1;
    m.regs->cx = kIconSize;
    draw_tilemap_core(m);
  }
  put_back_registers(m, saved);
}

}  // namespace

void creation_icon_position_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t column = m.rd8(ss, kColumn);
  const std::uint8_t row = m.rd8(ss, kRow);
  m.regs->ax = static_cast<std::uint16_t>(m.rd8(kBank34Segment, plus(kIconRows, row)) << 8 |
                                          m.rd8(kBank34Segment, plus(kIconColumns, column)));
  m.regs->bx = m.regs->ax;
}

void creation_icon_position(Machine& m) {
  creation_icon_position_core(m);
  computed::near_return(m);
}

void creation_palette_source_core(Machine& m) {
  char_type_to_gfx_index_core(m);
  const std::uint8_t variant = m.ah();
  m.regs->bp = static_cast<std::uint16_t>(4 * m.al());
  m.regs->es = kRecordSegment;
  m.regs->ds = m.rd16(kRecordSegment, plus(kGraphicsSegments, m.regs->bp));
  m.regs->si = plus(m.rd16(kRecordSegment, plus(kGraphicsPalettes, m.regs->bp)), 32 * variant);
  m.regs->di = kWorkingPalettes;
  m.regs->ax = static_cast<std::uint16_t>(kRowPaletteBase + m.rd8(m.regs->ss, kRow));
  m.regs->cx = 1;
}

void creation_palette_source(Machine& m) {
  creation_palette_source_core(m);
  computed::near_return(m);
}

void draw_creation_type_alternate_icon_call_core(Machine& m) {
  cursor_icon(m, false, 0, kPlainIcons);
}

void draw_creation_type_alternate_icon(Machine& m) {
  draw_creation_type_alternate_icon_call_core(m);
  computed::near_return(m);
}

void creation_walking_icon_core(Machine& m) {
  cursor_icon(m, true, kHighlightPalette, kHighlightedIcons);
}

void draw_creation_type_walking_icon(Machine& m) {
  creation_walking_icon_core(m);
  computed::near_return(m);
}

void draw_unlocked_creation_icon(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  creation_type_unlocked_core(m);
  if ((m.regs->flags & emu::V30MZ::kZF) == 0) {
    m.regs->ds = m.regs->cs;
    m.regs->si = static_cast<std::uint16_t>(kHighlightedIcons + 8 * saved.dx);
    m.regs->ax = 1;
    m.regs->cx = kIconSize;
    draw_tilemap_core(m);
  }
  m.regs->ax = saved.ax;
  m.regs->cx = saved.cx;
  m.regs->dx = saved.dx;
  m.regs->bx = saved.bx;
  m.regs->ds = saved.ds;
  computed::near_return(m);
}

void load_creation_race_sprite_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const auto screen_row = static_cast<std::uint8_t>(saved.dx);
  // The row's first type stands for the race: its tiles and its plain colours.
  m.set_al(static_cast<std::uint8_t>(saved.ax * 6));
  char_type_to_gfx_index_core(m);
  const auto entry = static_cast<std::uint16_t>(4 * m.al());
  const std::uint16_t segment = m.rd16(kRecordSegment, plus(kGraphicsSegments, entry));
  m.regs->ds = segment;
  m.regs->si = m.rd16(kRecordSegment, plus(kGraphicsTiles, entry));
  m.regs->ax = static_cast<std::uint16_t>(kRaceTileBase + 4 * screen_row);
  m.regs->cx = 4;
  copy_tiles_core(m);
  m.regs->ds = segment;
  m.regs->si = plus(m.rd16(kRecordSegment, plus(kGraphicsPalettes, entry)), kSeventhPalette);
  m.regs->ax = static_cast<std::uint16_t>(kRowPaletteBase + screen_row);
  m.regs->cx = 1;
  m.regs->di = kWorkingPalettes;
  copy_palettes_core(m);
  put_back_registers(m, saved);
}

void load_creation_race_sprite(Machine& m) {
  load_creation_race_sprite_core(m);
  computed::near_return(m);
}

void creation_large_graphic_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const auto entry_at = static_cast<std::uint16_t>(kCreationPictureEntries + 2 * m.al());
  const std::uint8_t b = table_at(m, Table::monster_descriptors, kRecordSegment, entry_at);
  const std::uint8_t v = table_at(m, Table::monster_descriptors, kRecordSegment, plus(entry_at, 1));
  const auto record = static_cast<std::uint16_t>(6 * b);
  m.regs->ds = kPictureSegment;
  m.regs->es = kPictureSegment;

  m.regs->si = m.rd16(kPictureSegment, record);
  m.regs->cx = m.rd16(kPictureSegment, plus(kPictureTileCounts, 2 * b));
  m.regs->ax = kPictureTile;
  copy_tiles_core(m);

  m.regs->si = plus(m.rd16(kPictureSegment, plus(record, 2)), 32 * v);
  m.regs->ax = kPicturePalette;
  m.regs->cx = 1;
  m.regs->di = kWorkingPalettes;
  copy_palettes_core(m);

  m.regs->ax = 1;
  m.regs->bx = at(3, 3);
  m.regs->cx = 0x0606;
  m.regs->dx = kBlankCell;
  fill_screen_rect_core(m);

  m.regs->cx = m.rd16(kPictureSegment, plus(kPictureMapSizes, 2 * b));
  // A picture narrower (or wider) than the frame stands one column in.
  m.regs->bx = m.cl() == kFullPictureWidth ? at(3, 3) : at(3, 4);
  m.regs->ax = 1;
  m.regs->si = m.rd16(kPictureSegment, plus(record, 4));
  m.regs->dx = kPictureCellBase;
  masked_character_tilemap_core(m);
  put_back_registers(m, saved);
}

void draw_creation_large_graphic(Machine& m) {
  creation_large_graphic_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
