// The compact party panel of the town services and the monster history screen, bank 0x34
// (0x34923C, 0x34935B): each member's small picture (four tiles from tile 0xD4 + 4 x member, one
// palette) loaded from its character type's graphics, and drawn as a 2 x 2 tile map.

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

// Loading and drawing are separate steps. load_compact_party_graphics_core walks all four member
// records and copies each one's tiles and palette, while draw_compact_member_icon_core maps a
// single member's 2 x 2 cells and skips an empty place. The source helpers copy nothing: they
// leave an address in DS and SI for the copy routine that follows, and the tile helper is the one
// that sets DS.
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kTileSegments = 0x3F70;  // per graphics index: 4 bytes
// Interleaved with kPaletteOffsets: each four-byte entry holds the tile offset, then the palette
// offset.
constexpr std::uint16_t kTileOffsets = 0x40B0;
constexpr std::uint16_t kPaletteOffsets = 0x40B2;
constexpr std::uint16_t kWorkingPalettes = 0xC400;
constexpr std::uint16_t kCompactTiles = 0xD4;
constexpr std::uint8_t kCompactPalettes[4] = {8, 4, 5, 6};
constexpr std::uint16_t kIconMaps = 0x926F;  // CS: 2 x 2 cell words per member

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

}  // namespace

void load_member_tiles_source(Machine& m, std::uint8_t graphics) {
  const auto at = static_cast<std::uint16_t>(4 * graphics);
  m.regs->ds = m.rd16(kGraphicsSegment, plus(kTileSegments, at));
  m.regs->si = m.rd16(kGraphicsSegment, plus(kTileOffsets, at));
}

// Moves SI on from the plain picture, so load_member_tiles_source must have set it first. Frames
// lie 0x80 bytes apart in update_party_swap_tiles_core, which makes 0x800 sixteen frames on and
// 0x880 seventeen. Death wins: a status of 0x05 adds 0x880 only.
void offset_member_tiles_by_status(Machine& m, std::uint8_t status) {
  computed::test<std::uint8_t>(m, status, 0x01);  // dead
  if ((status & 0x01) != 0) {
    m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, 0x880, 0);
    return;
  }
  computed::test<std::uint8_t>(m, status, 0x0C);  // cursed or blind
  if ((status & 0x0C) != 0) m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, 0x800, 0);
}

void member_palette_source(Machine& m, std::uint8_t graphics, std::uint8_t variant,
                           std::uint8_t status) {
  const auto at = static_cast<std::uint16_t>(4 * graphics);
  const std::uint16_t base = m.rd16(kGraphicsSegment, plus(kPaletteOffsets, at));
  computed::test<std::uint8_t>(m, status, 0x02);  // stone
  // Stone ignores the variant and takes the palette 0xC0 bytes on, six palettes of 32 bytes;
  // otherwise variant 2 reads at base + 64.
  m.regs->si = (status & 0x02) != 0 ? computed::add<std::uint16_t>(m, base, 0xC0, 0)
                                    : computed::add<std::uint16_t>(m, base, 32 * variant, 0);
}

void load_compact_party_graphics_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t record = member_record(i);
    const std::uint8_t status = m.rd8(ss, record);
    m.set_al(m.rd8(ss, plus(record, 5)));
    char_type_to_gfx_index_core(m);
    // Both results are kept in locals because AX is loaded with the tile number before the palette
    // is looked up.
    const std::uint8_t graphics = m.al();
    const std::uint8_t variant = m.ah();
    load_member_tiles_source(m, graphics);
    offset_member_tiles_by_status(m, status);
    // Member 2 gets tiles 0xDC to 0xDF.
    m.regs->ax = static_cast<std::uint16_t>(kCompactTiles + 4 * i);
    m.regs->cx = 4;
    copy_tiles_core(m);
    member_palette_source(m, graphics, variant, status);
    m.regs->di = kWorkingPalettes;
    m.regs->cx = 1;
    m.regs->ax = kCompactPalettes[i];
    copy_palettes_core(m);
    m.regs->ds = 0;
    // Reproduces the flags of a counted loop's closing compare, so the routine ends with zero set.
    computed::compare<std::uint8_t>(m, static_cast<std::uint8_t>(i + 1), 4);
  }
}

void load_compact_party_graphics_call_core(Machine& m) {
  load_compact_party_graphics_core(m);
}

void load_compact_party_graphics(Machine& m) {
  load_compact_party_graphics_core(m);
  computed::near_return(m);
}

// DL is the member, 0 to 3, and is not range-checked. AX and BX reach draw_tilemap_core as the
// caller set them.
void draw_compact_member_icon_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t member = m.dl();
  m.regs->si = static_cast<std::uint16_t>(kMemberRecordBytes * member);
  const std::uint8_t status = m.rd8(m.regs->ss, plus(m.regs->si, kMemberRecords));
  computed::compare<std::uint8_t>(m, status, kEmptyMember);
  if (status != kEmptyMember) {
    // The icon maps lie in the code segment; member 3's starts at 0x926F + 24 = 0x9287.
    m.regs->ds = m.regs->cs;
    m.regs->si = plus(kIconMaps, 8 * member);
    m.regs->cx = 0x0202;
    draw_tilemap_core(m);
  }
  // SI and FLAGS are not put back, so a caller must not count on them.
  m.regs->ax = saved.ax;
  m.regs->cx = saved.cx;
  m.regs->dx = saved.dx;
  m.regs->bx = saved.bx;
  m.regs->ds = saved.ds;
}

void draw_compact_member_icon_call_core(Machine& m) {
  draw_compact_member_icon_core(m);
}

void draw_compact_member_icon(Machine& m) {
  draw_compact_member_icon_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
