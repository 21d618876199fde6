// The equipment and refill screens' item lists and the member selection, bank 0x34 (0x343ACF,
// 0x343B45, 0x343B76, 0x344706, 0x34472F, 0x3449AF, 0x344A06, 0x344A1E): a member's slot rows (the
// first four marked as fixed for a member who cannot change them), the bag or the key items
// beside them on the edit screen, the refill screen's bag, and the steps that skip the places
// a screen may not show.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBag = 0xD07C;
constexpr std::uint16_t kKeyItems = 0xD08C;
constexpr std::uint16_t kKeyItemMode = 0xD855;
constexpr std::uint16_t kEquipmentFlags = 10;
constexpr std::uint16_t kSlots = 15;
constexpr std::uint8_t kFirstFourFixed = 0x20;
constexpr std::uint8_t kNoMember = 0xFF;
constexpr std::uint8_t kCannotAct = 0x03;  // status bits 0 and 1

std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF));
}

}  // namespace

// Moves the index byte at SS:SI by `step` until it names a place the screen shows: a member,
// and one who can act when `skip_disabled`; four steps at most, which bring it back.
void advance_member_selection_core(Machine& m, int step, bool skip_disabled) {
  const std::uint16_t ss = m.regs->ss;
  for (int pass = 0; pass < 4; ++pass) {
    const std::uint8_t index = m.rd8(ss, m.regs->si);
    const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(0xD000 + 31 * index));
    if (status != kNoMember && !(skip_disabled && (status & kCannotAct) != 0)) return;
    m.wr8(ss, m.regs->si, static_cast<std::uint8_t>((index + step) & 3));
  }
}

void equipment_rows_core(Machine& m) {
  const std::uint8_t flags =
      m.rd8(m.regs->ds, static_cast<std::uint16_t>(m.regs->si + kEquipmentFlags));
  if ((flags & kFirstFourFixed) != 0) {
    // The fixed mark in the count column of slots 0-3; an empty slot leaves it showing.
    computed::save_registers(m);
    computed::push(m, m.regs->ds);
    const std::uint16_t ax = m.regs->ax;
    const int row = m.bh();
    const int column = m.bl();
    m.regs->ds = m.regs->cs;
    for (int j = 0; j < 4; ++j) {
      draw_key_text(m, text_keys::draw_member_equipment_rows_1, ax, cell(row + j, column + 9));
    }
    m.regs->ds = computed::pop(m);
    computed::restore_registers(m);
  }
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, kSlots, 0);
  draw_item_entry_rows_core(m);
}

void draw_member_equipment_rows(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_member_equipment_rows_1})) return;
  equipment_rows_core(m);
  computed::near_return(m);
}

void draw_equipment_inventory_core(Machine& m) {
  const bool key_items = m.rd8(m.regs->ss, kKeyItemMode) == 1;
  draw_key_text(
      m, key_items ? text_keys::draw_equipment_inventory_2 : text_keys::draw_equipment_inventory_1,
      0, cell(6, 16));
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.regs->bx = cell(7, 16);
  m.regs->cx = key_items ? 9 : 8;
  m.regs->si = key_items ? kKeyItems : kBag;
  draw_item_entry_rows_core(m);
}

void draw_equipment_inventory(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_equipment_inventory_1, text_keys::draw_equipment_inventory_2})) {
    return;
  }
  draw_equipment_inventory_core(m);
  computed::near_return(m);
}

void draw_equipment_inventory_rows_core(Machine& m) {
  draw_item_entry_rows_core(m);
}

void draw_equipment_inventory_rows(Machine& m) {
  draw_equipment_inventory_rows_core(m);
  computed::near_return(m);
}

void draw_refill_inventory_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.regs->bx = cell(5, 15);
  m.regs->cx = cell(11, 14);
  draw_window_core(m);
  const std::uint32_t t = text(m, text_keys::draw_refill_inventory_1);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 0;
  m.regs->bx = cell(6, 16);
  m.regs->cx = 4;
  draw_text_n_white_core(m);
  text_done(m, text_keys::draw_refill_inventory_1);
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.regs->cx = 8;
  m.regs->bx = cell(7, 17);
  m.regs->si = kBag;
  draw_item_entry_rows_core(m);
}

void draw_refill_inventory(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_refill_inventory_1})) return;
  draw_refill_inventory_core(m);
  computed::near_return(m);
}

void select_next_equipment_member_core(Machine& m) {
  advance_member_selection_core(m, 1, true);
}

void select_next_equipment_member(Machine& m) {
  select_next_equipment_member_core(m);
  computed::near_return(m);
}

void select_previous_equipment_member_core(Machine& m) {
  advance_member_selection_core(m, -1, true);
}

void select_previous_equipment_member(Machine& m) {
  select_previous_equipment_member_core(m);
  computed::near_return(m);
}

void select_next_party_member_core(Machine& m) {
  advance_member_selection_core(m, 1, false);
}

void select_next_party_member(Machine& m) {
  select_next_party_member_core(m);
  computed::near_return(m);
}

void select_previous_party_member_core(Machine& m) {
  advance_member_selection_core(m, -1, false);
}

void select_previous_party_member(Machine& m) {
  select_previous_party_member_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
