// The field's dialogue drawing and key wait, bank 0x35 (0x35459C and 0x3549B1): glyphs typed into
// the window rows 14-16 of screen map 2 at the message speed, line breaks with the window's
// scroll, page clears, and the blinking prompt that waits for A. Event 29 lets a host-drawn box
// follow the text glyph by glyph.

#include "core/debug_log.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/scripts/dialogue/dialogue_ram.h"
#include "game/routines/scripts/dialogue/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::game {

using namespace dialogue;

namespace {

constexpr std::uint16_t kMessageSpeed = 0xD0E6;
constexpr std::uint8_t kNoDelaySpeed = 10;
constexpr std::uint16_t kFrameCounter = 0xC80C;
constexpr std::uint16_t kGlyphCells = 0x1F00;  // tile 0x100 + glyph, palette 15
constexpr std::uint16_t kBlankCell = 0x1FD9;
constexpr std::uint16_t kTextEnd = 0x0440;       // past row 16
constexpr std::uint16_t kScreen2End = 0x0800;    // screen map 3 begins
constexpr std::uint16_t kScrollCursor = 0x0402;  // row 16, column 1

bool keys_have_a(const Machine& m) {
  return (m.rd16(m.regs->ss, kNewKeys) & kKeyA) != 0;
}

void new_line(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->bx =
      static_cast<std::uint16_t>(((m.rd16(ss, kCursor) + 0x40) & 0x07C0) | 6);  // column 3
  if (m.regs->bx < kTextEnd) {
    m.wr16(ss, kCursor, m.regs->bx);
    return;
  }
  // Rows 15 and 16 move up; row 16's text columns are blanked.
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  for (std::uint16_t i = 0; i < 64; ++i) {
    m.wr16(ss, static_cast<std::uint16_t>(0x2380 + 2 * i),
           m.rd16(ss, static_cast<std::uint16_t>(0x23C0 + 2 * i)));
  }
  m.regs->ax = kBlankCell;
  for (std::uint16_t i = 0; i < 26; ++i) {
    m.wr16(ss, static_cast<std::uint16_t>(0x2402 + 2 * i), kBlankCell);
  }
  m.regs->bx = kScrollCursor;
  m.wr16(ss, kCursor, kScrollCursor);
}

bool clear_page(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  m.regs->ax = 0x0002;  // screen 2
  m.regs->cx = 0x031A;  // 26 columns, 3 rows
  m.regs->dx = kBlankCell;
  m.regs->bx = 0x0E01;  // row 14, column 1
  if (!field_items::library_call(m, fill_screen_rect_core)) return false;
  m.wr16(m.regs->ss, kCursor, kFirstCursor);
  m.wr8(m.regs->ss, kFastText, 0);
  kept.restore(m);
  return true;
}

// The typing delay: speed + 1 passes of two field frames around a key read, cut short by A or
// by speed 10. False when the game went elsewhere meanwhile.
bool typing_delay(Machine& m, std::uint16_t cs) {
  const std::uint16_t ss = m.regs->ss;
  if (m.rd8(ss, kFastText) != 0) {
    m.wr8(ss, kFastText, 1);
    return true;
  }
  m.set_cl(static_cast<std::uint8_t>(m.rd8(ss, kMessageSpeed) + 1));
  for (;;) {
    update_field_frame_core(m);
    if (m.regs->cs != cs) return false;
    m.call_far(kLibrarySegment, kReadKeypad);
    if (m.regs->cs != cs) return false;
    if (keys_have_a(m)) {
      m.wr8(ss, kFastText, 1);
      return true;
    }
    update_field_frame_core(m);
    if (m.regs->cs != cs) return false;
    if (m.rd8(ss, kMessageSpeed) == kNoDelaySpeed) {
      m.wr8(ss, kFastText, 1);
      return true;
    }
    m.set_cl(static_cast<std::uint8_t>(m.cl() - 1));
    if (m.cl() == 0) return true;
  }
}

void draw_glyph(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t ss = m.regs->ss;
  m.regs->dx = m.regs->ax;
  if (!typing_delay(m, cs)) return;
  if (m.rd8(ss, kWindowOpen) == 0) return;
  const std::uint8_t glyph = m.dl();
  Session* session = Session::find(*m.wsc);
  if (session != nullptr) {
    hooks::emit(hooks::Event::field_dialogue, m,
                {2, 0, static_cast<std::int32_t>(session->dialogue_character(glyph))});
  }
  // tamrok: a line without breaks (a translation's) would type on over screen map 3, the tiles,
  // the palettes and the game state; past screen map 2 the cursor moves but nothing is stored.
  const bool inside = m.rd16(ss, kCursor) < kScreen2End;
  if (inside && session != nullptr && session->dialogue_glyph(m, glyph)) {
    m.regs->bx = m.rd16(ss, kCursor);
    m.set_dh(0x1F);
    return;
  }
  m.regs->bx = m.rd16(ss, kCursor);
  m.set_dh(0x1F);
  if (inside) {
    m.wr16(ss, static_cast<std::uint16_t>(kScreen2 + m.regs->bx), m.regs->dx);
  } else if (m.regs->bx < kScreen2End + 2) {
    warn_script(m, "a line runs past the dialogue's screen map; its glyphs are not stored");
  }
  m.regs->bx = static_cast<std::uint16_t>(m.regs->bx + 2);
  m.wr16(ss, kCursor, m.regs->bx);
}

}  // namespace

void draw_field_dialogue_token_core(Machine& m) {
  if (m.regs->ax > 0x00FF) hooks::emit(hooks::Event::field_dialogue, m, {2, m.ah(), 0});
  switch (m.ah()) {
    case 0x0A:
    case 0x0D:
      new_line(m);
      break;
    case 0x0E:
      clear_page(m);
      break;
    default:  // a glyph; 0x0C places glyph 0
      draw_glyph(m);
      break;
  }
}

void draw_field_dialogue_token(Machine& m) {
  draw_field_dialogue_token_core(m);
  if (m.regs->cs == kDialogueSegment) computed::near_return(m);
}

void wait_field_dialogue_acknowledgement_core(Machine& m) {
  hooks::emit(hooks::Event::field_dialogue, m, {3, 1, 0});
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kFastText, 0);
  m.regs->ds = 0x9000;
  m.regs->si = 0x3418;
  m.regs->ax = 0x01F3;
  m.regs->cx = 8;
  if (!field_items::library_call(m, copy_tiles_core)) return;
  do {
    m.regs->dx = (m.rd16(ss, kFrameCounter) & 0x20) != 0 ? 0x2FF7 : 0x2FF3;
    m.regs->bx = 0x7CD0;
    if (!field_items::library_call(m, append_sprite_16x16_core)) return;
    update_field_frame_core(m);
    if (m.regs->cs != cs) return;
    m.call_far(kLibrarySegment, kReadKeypad);
    if (m.regs->cs != cs) return;
  } while (!keys_have_a(m));
  update_field_frame_core(m);
  if (m.regs->cs != cs) return;
  kept.restore(m);
  hooks::emit(hooks::Event::field_dialogue, m, {3, 0, 0});
}

void wait_field_dialogue_acknowledgement(Machine& m) {
  wait_field_dialogue_acknowledgement_core(m);
  if (m.regs->cs == kDialogueSegment) computed::far_return(m);
}

}  // namespace tamrok::game
