// The unusable-item box, bank 0x34 (0x34281F): the field menu and the field's item routines show
// it when an item has no use on the field; one line at the bottom of the screen, a refusal sound,
// and the box stays until a key is newly pressed.

#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBoxCell = 0x0E09;    // row 14, column 9
constexpr std::uint16_t kBoxSize = 0x020C;    // 2 rows of 12 cells
constexpr std::uint16_t kTextCell = 0x0E0A;   // row 14, column 10
constexpr std::uint16_t kClearSize = 0x020B;  // the window's frame on map 1 is 11 cells wide
constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kTextLength = 10;

}  // namespace

void wait_unusable_item_message_core(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  m.regs->ax = 0;
  m.regs->bx = kBoxCell;
  m.regs->cx = kBoxSize;
  draw_window_core(m);
  const std::uint32_t line = text(m, text_keys::wait_unusable_item_message_1);
  m.regs->ds = pointer_segment(line);
  m.regs->si = pointer_offset(line);
  m.regs->ax = 1;
  m.regs->bx = kTextCell;
  m.regs->cx = kTextLength;
  draw_text_n_white_core(m);
  text_done(m, text_keys::wait_unusable_item_message_1);
  menu_sound(m, kSoundRefused);
  {
    hooks::EventScope scope =
        hooks::EventScope::open(m, hooks::Event::item_message, {1, 0, 0}, {0, 0, 0});
    wait_menu_key(m);
  }
  m.regs->ax = 1;
  m.regs->bx = kBoxCell;
  m.regs->cx = kClearSize;
  m.regs->dx = kBlankCell;
  fill_screen_rect_core(m);
  menu_restore(m);
}

void wait_unusable_item_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::wait_unusable_item_message_1})) return;
  wait_unusable_item_message_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
