// Battle screens (bank 0x36): the battle menus' cells. Texts, glyphs and digits written as tiles
// into a screen map (glyph words from 0x9000:0x2080, battle digits from 0x8000:0x1150, class
// icons from 0x8000:0x19EC), numbers padded to three places, the menus' tile boxes, blank fills
// of the field and message rows, and the byte copies of the party sort.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine_hooks.h"
#include "game/text/reads/cell_text.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

using emu::V30MZ;

constexpr std::uint8_t kTextEnd = 0xFF;
constexpr std::uint8_t kFirstDigitGlyph = 0xBB;
constexpr std::uint8_t kBlankDigit = 30;
constexpr std::uint8_t kBlankDigitGlyph = 0xD9;
constexpr std::uint8_t kClassMarkGlyph = 0xD1;
constexpr std::uint8_t kBlankFillGlyph = 0xFF;
constexpr std::uint8_t kClassMark = 9;  // the class drawn as glyph 0xD1
constexpr std::uint16_t kDataSegment = 0x8000;
constexpr std::uint16_t kBattleDigitWords = 0x1150;
constexpr std::uint16_t kBattleDigitAttribute = 0x0FC0;
constexpr std::uint16_t kClassIconWords = 0x19EC;
constexpr std::uint16_t kIconIndex = 0x6EE0;  // 0x9000: icon of each code, 0xFF = a label
constexpr std::uint8_t kNoIcon = 0xFF;
constexpr std::uint16_t kIconPalette14 = 0x0E13;
constexpr std::uint16_t kIconPalette30 = 0x1E13;
constexpr std::uint16_t kPaddedDigits = 0xDC83;
constexpr std::uint16_t kSavedLeader = 0xD0E3;
constexpr std::uint16_t kSortScratch = 0xDAFA;
constexpr std::uint16_t kOneCell = 0x0101;
constexpr std::uint16_t kScreenMapBytes = 0x800;  // 32 x 32 cells, each map from a 2 KiB boundary

constexpr FrameTiles kBoxTiles = {0x0FD5, 0x0FD6, 0x0FD7, 0x0FD8, 0x0FD9,
                                  0x0FDA, 0x0FDB, 0x0FDC, 0x0FDD};
constexpr FrameTiles kSecondBoxTiles = {0x0FE6, 0x0FE7, 0x0FE8, 0x0FE9, 0x0FD9,
                                        0x0FEA, 0x0FEB, 0x0FEC, 0x0FED};

std::uint16_t colour_offset(std::uint8_t colour) {
  return colour != 0 ? kAttributePalette7 : kAttributePalette15;
}

// One cell of the screen in the word at 0xDC75 through the library's map copy, the cell word at
// segment:offset plus `offset_word`; AX is left at the screen word, CX, DX, SI and DS as the copy
// had them.
void draw_menu_cell(Machine& m, std::uint16_t segment, std::uint16_t offset,
                    std::uint16_t offset_word) {
  m.regs->ax = m.rd16(0, kDigitScreen);
  m.regs->cx = kOneCell;
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->dx = offset_word;
  draw_tilemap_offset_core(m);
}

// The strings' loop: AL entries from DS:SI (0 repeats 65,536 times, as the cartridge's LOOP
// does), each drawn by `draw_one` from the byte read, one column on; SI and CX kept.
template <class DrawOne>
void draw_menu_string(Machine& m, DrawOne&& draw_one) {
  const std::uint16_t si = m.regs->si;
  const std::uint16_t cx = m.regs->cx;
  const int count = m.al() == 0 ? 0x10000 : m.al();
  for (int i = 0; i < count; ++i) {
    draw_one(m.rd8(m.regs->ds, m.regs->si));
    ++m.regs->si;
    m.set_bl(static_cast<std::uint8_t>(m.bl() + 1));
  }
  m.regs->si = si;
  m.regs->cx = cx;
}

}  // namespace

void draw_text_alt_core(Machine& m) {
  if (m.hooks != nullptr && m.hooks->text_watch != nullptr) m.hooks->text_watch(m, "draw_text_alt");
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  std::uint16_t cell = screen_map_offset(m.al(), m.regs->bx);
  const std::uint8_t attribute = text_colour_attribute(m) >> 8;
  m.set_ah(attribute);
  if (const std::u32string* host = proportional_text(m); host != nullptr) {
    const int cells =
        draw_table_text(m, cell, static_cast<std::uint16_t>(attribute << 8), *host, -1);
    skip_text(m);
    m.set_al(kTextEnd);
    m.set_bl(static_cast<std::uint8_t>(m.bl() + cells));
    return;
  }
  // tamrok: a text without its end byte stops at the end of the screen map it starts in. The
  // cartridge reads on until it meets a 0xFF; with none in the segment its cells would lap RAM
  // twice, over the stack. SI is left on the first character not drawn.
  const auto map_end =
      static_cast<std::uint32_t>((cell & ~(kScreenMapBytes - 1)) + kScreenMapBytes);
  for (std::uint32_t at = cell; at < map_end; at += 2) {
    const std::uint8_t c = m.rd8(m.regs->ds, m.regs->si);
    if (c == kTextEnd) break;
    m.wr16(0, cell, static_cast<std::uint16_t>(attribute << 8 | c));
    cell = static_cast<std::uint16_t>(cell + 2);
    ++m.regs->si;
    m.set_bl(static_cast<std::uint8_t>(m.bl() + 1));
  }
  m.set_al(kTextEnd);
}

void draw_text_alt(Machine& m) {
  draw_text_alt_core(m);
  computed::far_return(m);
}

void draw_glyph_tile_core(Machine& m) {
  const std::uint16_t si = m.regs->si;
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t dx = m.regs->dx;
  const std::uint16_t ds = m.regs->ds;
  draw_menu_cell(m, kGlyphSegment, glyph_word(m.al()), colour_offset(m.dl()));
  m.regs->si = si;
  m.regs->cx = cx;
  m.regs->dx = dx;
  m.regs->ds = ds;
}

void draw_glyph_tile(Machine& m) {
  draw_glyph_tile_core(m);
  computed::far_return(m);
}

void draw_glyph_string_core(Machine& m) {
  if (m.regs->ax == 0) return;
  draw_menu_string(m, [&m](std::uint8_t code) {
    m.set_al(code);
    draw_glyph_tile_core(m);
  });
}

void draw_glyph_string(Machine& m) {
  draw_glyph_string_core(m);
  computed::far_return(m);
}

void draw_numeral_string_core(Machine& m) {
  draw_menu_string(m, [&m](std::uint8_t digit) {
    m.set_al(static_cast<std::uint8_t>(kFirstDigitGlyph + digit));
    draw_glyph_tile_core(m);
  });
}

void draw_numeral_string(Machine& m) {
  draw_numeral_string_core(m);
  computed::far_return(m);
}

void blank_pad_and_extract_digits_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  bool leading = true;
  for (std::uint16_t k = 0; k < 5; ++k) {
    const std::uint8_t digit = m.rd8(ds, static_cast<std::uint16_t>(kDigitScratch + k));
    if (digit != 0) leading = false;
    const bool blank = digit == 0 && leading && k != 4;
    m.wr8(ds, static_cast<std::uint16_t>(kPaddedDigits + k), blank ? kBlankDigit : digit);
  }
  for (std::uint16_t k = 0; k < 3; ++k) {
    m.wr8(ds, static_cast<std::uint16_t>(kDigitScratch + k),
          m.rd8(ds, static_cast<std::uint16_t>(kPaddedDigits + 2 + k)));
  }
  m.regs->ax = 3;
}

void blank_pad_and_extract_digits(Machine& m) {
  blank_pad_and_extract_digits_core(m);
  computed::near_return(m);
}

void draw_battle_digit_tile_core(Machine& m) {
  keeping_registers(m, [&m] {
    if (m.regs->ax == kBlankDigit) {
      draw_menu_cell(m, kGlyphSegment, glyph_word(kBlankDigitGlyph), colour_offset(m.dl()));
    } else {
      draw_menu_cell(m, kDataSegment,
                     static_cast<std::uint16_t>(kBattleDigitWords + 2 * m.regs->ax),
                     kBattleDigitAttribute);
    }
  });
}

void draw_battle_digit_tile(Machine& m) {
  draw_battle_digit_tile_core(m);
  computed::far_return(m);
}

void draw_battle_digit_row_core(Machine& m) {
  draw_menu_string(m, [&m](std::uint8_t digit) {
    m.regs->ax = digit;
    draw_battle_digit_tile_core(m);
  });
}

void draw_battle_digit_row(Machine& m) {
  draw_battle_digit_row_core(m);
  computed::far_return(m);
}

void draw_class_icon_or_label_core(Machine& m) {
  const std::uint8_t colour = m.rd8(0, kTextColourFlag);
  if (m.dl() == kClassMark) {
    m.wr16(0, kDigitScreen, 1);
    m.regs->dx = colour;
    m.set_al(kClassMarkGlyph);
    draw_glyph_tile_core(m);
    return;
  }
  const std::uint8_t icon = m.rd8(kGlyphSegment, static_cast<std::uint16_t>(kIconIndex + m.dl()));
  if (icon == kNoIcon) {
    m.regs->ax = 1;
    const std::uint32_t label = text(m, text_keys::draw_class_icon_or_label_1);
    m.regs->ds = pointer_segment(label);
    m.regs->si = pointer_offset(label);
    draw_text_alt_core(m);
    text_done(m, text_keys::draw_class_icon_or_label_1);
    return;
  }
  const std::uint16_t word =
      m.rd16(kDataSegment, static_cast<std::uint16_t>(kClassIconWords + 2 * icon));
  m.wr16(0, screen_map_offset(1, m.regs->bx),
         static_cast<std::uint16_t>(word + (colour != 0 ? kIconPalette14 : kIconPalette30)));
}

void draw_class_icon_or_label(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_class_icon_or_label_1})) return;
  keeping_registers(m, [&m] { draw_class_icon_or_label_core(m); });
  computed::near_return(m);
}

void draw_tile_box_border_core(Machine& m) {
  draw_frame_tiles(m, 0, kBoxTiles);
}

void draw_tile_box_border(Machine& m) {
  draw_tile_box_border_core(m);
  computed::far_return(m);
}

void draw_tile_box_border_alt_core(Machine& m) {
  draw_frame_tiles(m, 0, kSecondBoxTiles);
}

void draw_tile_box_border_alt(Machine& m) {
  draw_tile_box_border_alt_core(m);
  computed::far_return(m);
}

void fill_blank_tile_rect_core(Machine& m, std::uint8_t last_column, std::uint8_t last_row) {
  m.regs->ds = kGlyphSegment;
  m.regs->si = glyph_word(kBlankFillGlyph);
  m.regs->dx = kAttributePalette15;
  m.regs->cx = kOneCell;
  for (;;) {
    m.regs->ax = 1;
    draw_tilemap_offset_core(m);
    m.regs->ax = m.regs->bx;
    m.set_bl(static_cast<std::uint8_t>(m.bl() + 1));
    if (m.al() < last_column) continue;
    m.set_bl(0);
    m.set_bh(static_cast<std::uint8_t>(m.bh() + 1));
    if (m.ah() >= last_row) break;
  }
}

void clear_battle_field_tiles_core(Machine& m) {
  m.regs->bx = cell_position(1, 1);
  fill_blank_tile_rect_core(m, 29, 1);
}

void clear_battle_field_tiles(Machine& m) {
  clear_battle_field_tiles_core(m);
  computed::far_return(m);
}

void clear_battle_message_box_core(Machine& m) {
  m.regs->bx = cell_position(1, 10);
  fill_blank_tile_rect_core(m, 29, 13);
}

void clear_battle_message_box(Machine& m) {
  clear_battle_message_box_core(m);
  computed::far_return(m);
}

void copy_byte_advance_stride_core(Machine& m) {
  m.set_al(m.rd8(m.regs->ss, m.regs->di));
  m.wr8(m.regs->ss, m.regs->si, m.al());
  m.regs->di = static_cast<std::uint16_t>(m.regs->di + kMemberSize);
  ++m.regs->si;
}

void copy_byte_advance_stride(Machine& m) {
  copy_byte_advance_stride_core(m);
  computed::near_return(m);
}

void stride_copy_row_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t slot = m.al();
  m.set_dh(slot);
  m.set_al(m.rd8(ss, m.regs->si));
  if (m.al() == m.dl()) m.wr8(ss, kSavedLeader, slot);
  const std::uint16_t si = m.regs->si;
  const std::uint16_t di = m.regs->di;
  const std::uint16_t ds = m.regs->ds;
  m.regs->si = static_cast<std::uint16_t>(kSortScratch + kMemberSize * m.bh());
  m.regs->di = static_cast<std::uint16_t>(kMembers + kMemberSize * slot);
  m.regs->ax = ss;
  m.regs->ds = ss;
  m.set_cl(kMemberSize);
  copy_bytes_ds_si_to_ss_di_core(m);
  m.regs->si = static_cast<std::uint16_t>(si + 1);
  m.regs->di = di;
  m.regs->ds = ds;
}

void stride_copy_row(Machine& m) {
  stride_copy_row_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
