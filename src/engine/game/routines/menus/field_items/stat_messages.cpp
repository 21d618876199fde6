// The stat-increase messages of field item use, bank 0x34 (0x348534, 0x348560, 0x34858C): the
// strength source's, the agility source's and the maximum-HP items' one-line message on screen 1,
// row 16, with the amount gained drawn after it as digits. The effects of bank 0x35 call them
// with a far call and BX = the amount.

#include "game/routines/menus/field_items/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kMessageCell = 0x1002;  // screen 1, row 16, column 2
constexpr std::int32_t kStatIncrease = 3;       // the item-message hook's kind

struct StatMessage {
  TextKey key;
  std::uint16_t digits;
  std::uint16_t digit_cell;  // the amount's last digit
};

constexpr StatMessage kStrength{text_keys::show_strength_increase_message_1, 2, 0x1008};
constexpr StatMessage kAgility{text_keys::show_agility_increase_message_1, 2, 0x1008};
constexpr StatMessage kMaxHp{text_keys::show_max_hp_increase_message_1, 3, 0x1007};

void show_stat_increase(Machine& m, const StatMessage& message) {
  const std::uint16_t amount = m.regs->bx;
  hooks::emit(hooks::Event::item_message, m, {kStatIncrease, message.key, amount});
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  // PUSH CS, POP DS: the game's own text lies in this bank; the amount takes the pushed word.
  computed::push(m, m.regs->cs);
  m.regs->ds = computed::pop(m);
  computed::push(m, m.regs->bx);
  const std::uint32_t t = text(m, message.key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 1;
  m.regs->bx = kMessageCell;
  {
    TextValues values;
    values.set(U"amount", decimal_text(amount, message.digits));
    draw_text_core(m);
    text_done(m, message.key);
  }
  m.regs->dx = computed::pop(m);
  m.regs->bx = m.regs->dx;
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = 1;
  m.regs->cx = message.digits;
  m.regs->bx = message.digit_cell;
  // A translation that places the amount inside its text has shown it already.
  if (!has_value_tokens(m, message.key)) draw_bcd_number_core(m);
  m.regs->ss = computed::pop(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
  computed::restore_registers(m);
}

// The messages' far return, only when the effect called them in bank 0x34.
void return_in_bank(Machine& m) {
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

void show_native(Machine& m, const StatMessage& message) {
  if (!texts_or_decline(m, {message.key})) return;
  show_stat_increase(m, message);
  return_in_bank(m);
}

}  // namespace

void show_strength_increase_message_core(Machine& m) {
  show_stat_increase(m, kStrength);
}
void show_strength_increase_message(Machine& m) {
  show_native(m, kStrength);
}
void show_agility_increase_message_core(Machine& m) {
  show_stat_increase(m, kAgility);
}
void show_agility_increase_message(Machine& m) {
  show_native(m, kAgility);
}
void show_max_hp_increase_message_core(Machine& m) {
  show_stat_increase(m, kMaxHp);
}
void show_max_hp_increase_message(Machine& m) {
  show_native(m, kMaxHp);
}

}  // namespace tamrok::game
