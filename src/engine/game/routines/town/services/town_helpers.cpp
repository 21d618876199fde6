// The town services' shared helpers (bank 0x34): party panels and the party screen, place
// cursors, windows, texts, sounds, the menu error message, and the key step of their menus.

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game::town {

// Wraps the screen, text, sound and key routines for the town services: a helper loads the
// registers a core routine expects and calls it. The party panel and the party screen put the
// registers back afterwards, but the smaller helpers leave theirs changed, so callers can't count
// on AX, BX or SI after them. Positions are packed with the row in the high byte and the column in
// the low byte. The menu helpers work as a pair: read_menu_keys leaves the last row in DL, and
// wrap_menu_cursor takes its limit from there.
void draw_party_panel(Machine& m, std::uint8_t column) {
  const emu::V30MZRegisters saved = *m.regs;
  load_compact_party_graphics_core(m);
  for (int i = 0; i < 4; ++i) {
    // Member 3 gets row 10: with column 3 the icon goes to 0x0A03 and the summary to 0x0A05.
    const auto row = static_cast<std::uint16_t>((4 + 2 * i) << 8);
    m.regs->ax = 1;
    m.regs->dx = static_cast<std::uint16_t>(i);
    m.regs->bx = static_cast<std::uint16_t>(row | column);
    draw_compact_member_icon_core(m);
    m.regs->ds = 0;
    m.regs->ax = 1;
    m.regs->bx = static_cast<std::uint16_t>(row | (column + 2));
    m.regs->si = member_record(i);
    draw_inn_member_summary_core(m);
  }
  // FLAGS are carried over the restore, so the caller sees those left by the last draw.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_place_cursor(Machine& m, std::uint16_t cursor, std::uint16_t places) {
  const std::uint8_t row = m.rd8(m.regs->ss, cursor);
  // The place table is read through CS and the cursor byte through SS. With the table at 0x9745
  // and the cursor on 2, the word comes from 0x9749.
  m.regs->bx = m.rd16(m.regs->cs, static_cast<std::uint16_t>(places + 2 * row));
  m.regs->ax = 0;
  m.regs->dx = 0x3FFB;  // the blank tile: the cursor's picture comes from the service's tiles
  set_sprite_16x16_core(m);
}

void window(Machine& m, std::uint8_t screen, std::uint16_t at, std::uint16_t size) {
  m.regs->ax = screen;
  m.regs->bx = at;
  m.regs->cx = size;
  draw_window_core(m);
}

void draw_key(Machine& m, TextKey key, std::uint16_t at) {
  // The key resolves to a far pointer, split into DS and SI for the draw. text_done follows with
  // the same key only after the text has been drawn.
  const std::uint32_t t = text(m, key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 1;
  m.regs->bx = at;
  draw_text_core(m);
  text_done(m, key);
}

void play_sound(Machine& m, std::uint8_t id) {
  m.regs->ax = id;
  play_sound_effect_core(m, id);
}

void show_menu_error(Machine& m, std::uint8_t message) {
  m.set_al(message);
  if (menu_error_texts_available(m, message)) {
    wait_menu_error_message_core(m);
  } else {
    m.call_near_at(0x349545);  // the cartridge's own message box, from its own texts
  }
}

void set_carry(Machine& m, bool carry) {
  m.regs->flags = static_cast<std::uint16_t>(carry ? m.regs->flags | emu::V30MZ::kCF
                                                   : m.regs->flags & ~emu::V30MZ::kCF);
}

void gold_window(Machine& m, TextKey key) {
  // The window's corner is row 10, column 19, and the text starts one cell further in, at row 11,
  // column 20. The gold is formatted before the text that shows it is drawn.
  window(m, 1, 0x0A13, 0x030A);
  format_gold_core(m);
  gold_text(m, key, 1, 0x0B14);
}

void restore_map1(Machine& m, std::uint16_t at, std::uint16_t size) {
  m.regs->bx = at;
  m.regs->cx = size;
  m.regs->si = 0x2800;
  m.regs->di = 0x1800;
  copy_screen_rectangle_core(m);
}

std::uint16_t read_menu_keys(Machine& m, std::uint16_t cursor, std::uint8_t last_row, bool filter) {
  constexpr std::uint16_t kPressedKeys = 0xC806;
  m.call_far(kBank34Segment, 0x005C);  // read_keypad
  std::uint16_t keys = m.rd16(m.regs->ss, kPressedKeys);
  if (filter) {
    // The filtered keys go to AX and to the caller only; the word at kPressedKeys keeps what the
    // keypad read stored.
    keys = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::service_confirm_keys, m, keys, {0, 0, 0}));
  }
  m.regs->ax = keys;
  m.set_dl(last_row);
  m.regs->si = cursor;
  return keys;
}

void wrap_menu_cursor(Machine& m, std::uint16_t cursor, bool up) {
  // DL must still hold the last row, so nothing that changes DX may run between read_menu_keys and
  // this. With DL at 3, Up from 0 gives 3 and Down from 3 gives 0.
  const std::uint8_t row = m.rd8(m.regs->ss, cursor);
  if (up) {
    m.set_al(row == 0 ? m.dl() : static_cast<std::uint8_t>(row - 1));
  } else {
    m.set_al(row + 1 > m.dl() ? 0 : static_cast<std::uint8_t>(row + 1));
  }
  m.wr8(m.regs->ss, cursor, m.al());
}

void draw_party_screen(Machine& m, std::uint16_t title_size, TextKey title,
                       void (*messages)(Machine&)) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t cs = m.regs->cs;
  window(m, 1, 0x0001, title_size);
  draw_key(m, title, 0x0102);
  window(m, 0, 0x0302, 0x0A0B);
  // The same rectangle is opened on both screen maps, rows 3 to 12, so it ends just above the
  // message box at row 13.
  window(m, 1, 0x0302, 0x0A0B);
  draw_party_panel(m, 3);
  if (m.regs->cs == cs) {
    window(m, 1, 0x0D01, 0x051C);
    messages(m);
  }
  const std::uint16_t flags = m.regs->flags;
  // CS is kept out of the restore because run_service_visit compares it after the draw to learn
  // whether the bank was left.
  const std::uint16_t now_cs = m.regs->cs;
  *m.regs = saved;
  m.regs->flags = flags;
  m.regs->cs = now_cs;
}

}  // namespace tamrok::game::town
