// The town services' shared helpers (bank 0x34): party panels, place cursors, windows, texts,
// sounds and the menu error message.

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game::town {

void draw_party_panel(Machine& m, std::uint8_t column) {
  const emu::V30MZRegisters saved = *m.regs;
  load_compact_party_graphics_core(m);
  for (int i = 0; i < 4; ++i) {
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
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_place_cursor(Machine& m, std::uint16_t cursor, std::uint16_t places) {
  const std::uint8_t row = m.rd8(m.regs->ss, cursor);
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

}  // namespace tamrok::game::town
