// The equipment transfer panel's choices, bank 0x34 (0x3440C4-0x3442D2): two records exchanged
// under the key-item and stat rules, a record picked twice moved to the first free place of the
// other side, and the stat rule's one-line refusal with its buzz and key wait.

#include <cstdint>
#include <utility>

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/equipment_items/routines.h"
#include "game/routines/menus/equipment_transfer/routines.h"
#include "game/routines/menus/equipment_transfer/transfer_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using namespace transfer;

// Ids that belong among the key items when they leave a member's slots.
bool is_key_item(std::uint8_t id) {
  return (id >= 17 && id <= 26) || id == 30 || id == 31;
}

bool is_tower_key(std::uint8_t id) {
  return id >= 17 && id <= 19;
}

// The refusal buzz: AX = 42, sound 42, CF = 1.
void refuse(Machine& m) {
  m.regs->ax = kSoundRefused;
  trigger_sound_effect_core(m);
  set_carry(m, true);
}

// After a rule check that sets CF to refuse: a refusal shows the panel's message and leaves
// CF = 1; otherwise the two records change places and CF = 0.
void swap_unless_refused(Machine& m) {
  if (carry(m)) {
    wait_equipment_transfer_error_core(m);
    set_carry(m, true);
    return;
  }
  swap_equipment_records_core(m);
  set_carry(m, false);
}

}  // namespace

void apply_equipment_transfer_choice_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->si = selected_item_pointer(m, kFirstChoiceList, kFirstChoice, true);
  const std::uint16_t cursor = byte_is(m, kListSelector, 0) ? kRowCursor : kBagCursor;
  m.regs->di = selected_item_pointer(m, kListSelector, cursor, true);
  computed::compare<std::uint16_t>(m, m.regs->si, m.regs->di);
  if (m.regs->si == m.regs->di) {
    auto_transfer_equipment_item_core(m);
    return;
  }
  validate_key_item_transfer_core(m);
  if (carry(m)) {
    refuse(m);
    return;
  }
  prepare_equipment_transfer_core(m);
  swap_unless_refused(m);
}

void apply_equipment_transfer_choice(Machine& m) {
  if (!panel_texts_or_decline(m)) return;
  apply_equipment_transfer_choice_core(m);
  computed::near_return(m);
}

void auto_transfer_equipment_item_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  computed::compare<std::uint8_t>(m, m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)), kEmpty);
  if (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) == kEmpty) {
    // An empty record: the cursor changes sides and nothing moves.
    if (!byte_is(m, kSlotsLocked, 0)) {
      refuse(m);
      return;
    }
    const auto side = computed::bit_xor<std::uint8_t>(m, byte_at(m, kListSelector), 1);
    put_byte(m, kListSelector, side);
    if (side != 0 && byte_is(m, kBagView, 0) && byte_is(m, kBagCursor, 8)) {
      put_byte(m, kBagCursor, 7);
    }
    set_carry(m, true);
    return;
  }
  m.set_al(m.rd8(ss, m.regs->si));
  const std::uint8_t id = m.al();
  const bool from_member = byte_is(m, kListSelector, 0);
  if (from_member) {
    // Key items go back among the key items, anything else into the bag.
    const bool key_item = is_key_item(id);
    m.regs->di = key_item ? kKeyItems : kBagItems;
    m.regs->cx = key_item ? 9 : 8;
    put_byte(m, kBagView, key_item ? 1 : 0);
    computed::push(m, m.regs->di);
    computed::push(m, m.regs->cx);
    draw_equipment_edit_screen_core(m);
    m.regs->cx = computed::pop(m);
    m.regs->di = computed::pop(m);
  } else {
    if (!byte_is(m, kBagView, 0) && !is_tower_key(id)) {
      refuse(m);
      return;
    }
    m.set_dl(31);
    m.set_al(byte_at(m, kSelectedMember));
    m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
    m.regs->bx = computed::add<std::uint16_t>(m, m.regs->ax, kMemberRecords, 0);
    const std::uint8_t flags = m.rd8(ss, static_cast<std::uint16_t>(m.regs->bx + kEquipmentFlags));
    m.set_al(flags);
    if ((flags & kAllSlots) != 0) {
      m.regs->di = static_cast<std::uint16_t>(m.regs->bx + 15);
      m.regs->cx = 8;
    } else if ((flags & kLastFourSlots) != 0) {
      m.regs->di = static_cast<std::uint16_t>(m.regs->bx + 15 + 8);
      m.regs->cx = 4;
    } else {
      refuse(m);
      return;
    }
  }
  // The first free place (LOOP on CX).
  for (;;) {
    const std::uint8_t uses = m.rd8(ss, static_cast<std::uint16_t>(m.regs->di + 1));
    computed::compare<std::uint8_t>(m, uses, kEmpty);
    if (uses == kEmpty) break;
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 2);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
    if (m.regs->cx == 0) {
      refuse(m);
      return;
    }
  }
  // The stat rule takes SI as the member's slot and DI as the record arriving there.
  if (!from_member) std::swap(m.regs->si, m.regs->di);
  replace_equipment_stats_core(m);
  swap_unless_refused(m);
}

void auto_transfer_equipment_item(Machine& m) {
  if (!panel_texts_or_decline(m)) return;
  auto_transfer_equipment_item_core(m);
  computed::near_return(m);
}

void wait_equipment_transfer_error_core(Machine& m) {
  computed::push(m, m.regs->ds);
  const std::uint32_t line = text(m, text_keys::wait_equipment_transfer_error_1);
  m.regs->ds = pointer_segment(line);
  m.regs->si = pointer_offset(line);
  m.regs->ax = kErrorScreen;
  m.regs->bx = kErrorCell;
  draw_text_core(m);
  text_done(m, text_keys::wait_equipment_transfer_error_1);
  m.regs->ds = computed::pop(m);
  m.regs->ax = kSoundRefused;
  trigger_sound_effect_core(m);
  hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::item_message, {2, 0, 0}, {0, 0, 0});
  wait_menu_key(m);
  scope.dismiss();
  hooks::emit(hooks::Event::item_message, m, {0, 0, 0});
}

void wait_equipment_transfer_error(Machine& m) {
  if (!texts_or_decline(m, {text_keys::wait_equipment_transfer_error_1})) return;
  wait_equipment_transfer_error_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
