// Battle screens (bank 0x36): the battle menus' sprites. The command cursor (sprites 0-3), the
// target cursor (4-7), the marker (8) and the item list's scroll marks (9, 10) take their tile
// words from the glyph table; the menus place them, blink the command cursor, and hide the
// cursors and the row of menu sprites 27-56.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint16_t kCursorGlyphs = glyph_word(0xFB);  // four words, 0xFB-0xFE
constexpr std::uint16_t kMarkerGlyph = glyph_word(0xEE);
constexpr std::uint16_t kUpperMarkGlyph = glyph_word(0xF0);
constexpr std::uint16_t kLowerMarkGlyph = glyph_word(0xF1);
constexpr std::uint16_t kIconRowGlyph = glyph_word(0xF2);
constexpr std::uint16_t kSpriteFlags = 0x2000;
constexpr std::uint16_t kCursorBlink = 0xDD74;  // bit 0: the command cursor shows
constexpr int kCommandCursor = 0;
constexpr int kTargetCursor = 4;
constexpr int kUpperMark = 9;
constexpr int kLowerMark = 10;
constexpr int kFirstMenuSprite = 27;
constexpr int kMenuSprites = 30;
constexpr int kIconSprites = 20;
constexpr std::uint8_t kLastScroll = 5;
constexpr std::uint8_t kMarksX = 84;

// A sprite's attribute word from the glyph word at 0x9000:`si`, as the loaders form it.
std::uint16_t menu_sprite_word(Machine& m, std::uint16_t si) {
  return static_cast<std::uint16_t>((m.rd16(kGlyphSegment, si) + kSpriteAttribute) | kSpriteFlags);
}

// The loaders' loop: `count` glyph words from 0x9000:`si` into the sprites from 0:`di`, with the
// registers as the loop leaves them.
void load_sprite_words(Machine& m, std::uint16_t si, std::uint16_t di, int count) {
  m.regs->es = kGlyphSegment;
  m.regs->dx = kSpriteAttribute;
  for (int i = 0; i < count; ++i) {
    m.regs->ax = menu_sprite_word(m, si);
    m.wr16(0, di, m.regs->ax);
    di = static_cast<std::uint16_t>(di + 4);
    si = static_cast<std::uint16_t>(si + 2);
  }
  m.regs->si = si;
  m.regs->di = di;
  m.regs->cx = 0;
}

}  // namespace

void draw_battle_cursor_tiles_core(Machine& m, std::uint16_t di) {
  load_sprite_words(m, kCursorGlyphs, di, 4);
}

void draw_battle_cursor_tiles(Machine& m) {
  draw_battle_cursor_tiles_core(m, sprite_entry(kCommandCursor));
  computed::far_return(m);
}

void draw_battle_cursor_tiles_alt_core(Machine& m) {
  load_sprite_words(m, kCursorGlyphs, sprite_entry(kTargetCursor), 4);
}

void draw_battle_cursor_tiles_alt(Machine& m) {
  draw_battle_cursor_tiles_alt_core(m);
  computed::far_return(m);
}

void draw_battle_marker_sprite_core(Machine& m) {
  load_sprite_words(m, kMarkerGlyph, sprite_entry(8), 1);
}

void draw_battle_marker_sprite(Machine& m) {
  draw_battle_marker_sprite_core(m);
  computed::far_return(m);
}

void draw_battle_marker_sprite_alt_core(Machine& m) {
  load_sprite_words(m, kUpperMarkGlyph, sprite_entry(kUpperMark), 1);
}

void draw_battle_marker_sprite_alt(Machine& m) {
  draw_battle_marker_sprite_alt_core(m);
  computed::far_return(m);
}

void draw_battle_marker_sprite_alt2_core(Machine& m) {
  load_sprite_words(m, kLowerMarkGlyph, sprite_entry(kLowerMark), 1);
}

void draw_battle_marker_sprite_alt2(Machine& m) {
  draw_battle_marker_sprite_alt2_core(m);
  computed::far_return(m);
}

void update_battle_marker_highlight_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->bx = m.rd8(0, kCurrentMember);
  const std::uint8_t scroll = m.rd8(0, static_cast<std::uint16_t>(kCommandScrolls + m.regs->bx));
  // The lower mark goes at the list's last scroll, the upper one at its first.
  if (scroll == kLastScroll) {
    hide_sprite(m, kLowerMark);
  } else {
    place_sprite(m, kLowerMark, 108, kMarksX);
  }
  draw_battle_marker_sprite_alt2_core(m);
  if (scroll == 0) {
    hide_sprite(m, kUpperMark);
  } else {
    place_sprite(m, kUpperMark, 76, kMarksX);
  }
  draw_battle_marker_sprite_alt_core(m);
}

void update_battle_marker_highlight(Machine& m) {
  update_battle_marker_highlight_core(m);
  computed::near_return(m);
}

void draw_battle_command_cursor_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->bx = m.rd8(0, kCurrentMember);
  const std::uint8_t row = m.rd8(0, static_cast<std::uint16_t>(kCommandRows + m.regs->bx));
  const std::uint8_t y = row == 0 ? 84 : row == 1 ? 92 : 100;
  place_cursor_sprites(m, kCommandCursor, y, 0);
  draw_battle_cursor_tiles_core(m, sprite_entry(kCommandCursor));
}

void draw_battle_command_cursor(Machine& m) {
  draw_battle_command_cursor_core(m);
  computed::near_return(m);
}

void blink_battle_command_cursor_core(Machine& m) {
  const auto shown = static_cast<std::uint8_t>(m.rd8(0, kCursorBlink) ^ 1);
  m.wr8(0, kCursorBlink, shown);
  m.set_al(shown);
  if (shown == 1) {
    draw_battle_command_cursor_core(m);
    return;
  }
  m.regs->ax = kHiddenPosition;
  for (int i = 0; i < 4; ++i) hide_sprite(m, kCommandCursor + i);
}

void blink_battle_command_cursor(Machine& m) {
  blink_battle_command_cursor_core(m);
  computed::near_return(m);
}

void hide_and_redraw_battle_cursors_core(Machine& m) {
  m.regs->ds = 0;
  for (int i = 0; i < 4; ++i) hide_sprite(m, kTargetCursor + i);
  draw_battle_cursor_tiles_alt_core(m);
  hide_sprite(m, 8);
  draw_battle_marker_sprite_core(m);
}

void hide_and_redraw_battle_cursors(Machine& m) {
  hide_and_redraw_battle_cursors_core(m);
  computed::far_return(m);
}

void hide_battle_menu_sprites_core(Machine& m) {
  for (int i = 0; i < kMenuSprites; ++i) hide_sprite(m, kFirstMenuSprite + i);
  m.regs->di = sprite_entry(kFirstMenuSprite + kMenuSprites);
  m.regs->cx = 0;
  m.regs->bx = kHiddenPosition;
}

void hide_battle_menu_sprites(Machine& m) {
  hide_battle_menu_sprites_core(m);
  computed::far_return(m);
}

void draw_battle_status_icon_tiles_core(Machine& m) {
  const std::uint16_t word = menu_sprite_word(m, kIconRowGlyph);
  for (int k = 0; k < kIconSprites; ++k) {
    m.wr16(0, sprite_entry(kFirstMenuSprite + k), word);
    place_sprite(m, kFirstMenuSprite + k, 8, static_cast<std::uint8_t>(8 + 8 * k));
  }
  m.regs->es = kGlyphSegment;
  m.regs->si = kIconRowGlyph;
  m.regs->di = sprite_entry(kFirstMenuSprite + kIconSprites);
  m.regs->cx = 0;
  m.regs->dx = kSpriteAttribute;
  m.regs->bx = (8 + 8 * kIconSprites) << 8 | 8;  // BH the next X, BL the Y
  m.regs->ax = word;
}

void draw_battle_status_icon_tiles(Machine& m) {
  draw_battle_status_icon_tiles_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
