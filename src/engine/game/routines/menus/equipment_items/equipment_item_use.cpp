// The use of a member's own item by its id and the member's refill, bank 0x34 (0x3431E2,
// 0x34333A). A member's list has items the inventory has not (the travel item 134, ids 128-133
// used on a member); the second tower key, used from a member's list, also takes its effect off
// the member. A refill item the member carries gives its full uses back to an item of the
// member's list or of the bag.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/equipment_items/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/item_use/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kMemberLists = 0xD00F;
constexpr std::uint8_t kMemberSize = 31;
constexpr std::uint16_t kEquipmentRowsCell = 0x0703;
constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;  // 0x9000: a record offset per item id
constexpr std::uint16_t kFullUses = 3;           // byte 3 of an item record

constexpr std::uint8_t kRefillItem = 10;
constexpr std::uint8_t kSecondTowerKey = 18;
constexpr std::uint8_t kUncounted = 0xFE;
constexpr std::uint16_t kEmptyRecord = 0xFFFF;

void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>(carry ? m.regs->flags | V30MZ::kCF : m.regs->flags & ~V30MZ::kCF);
}

bool used_on_a_member(std::uint8_t id) {
  return id <= 9 || (id >= 12 && id <= 16) || (id >= 122 && id <= 125) || (id >= 128 && id <= 133);
}

std::uint8_t full_uses(const Machine& m, std::uint8_t id) {
  const auto pointer_at = static_cast<std::uint16_t>(kItemPointers + 2 * id);
  const auto record = static_cast<std::uint16_t>(
      table_at(m, Table::items, kItemSegment, pointer_at) |
      table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(pointer_at + 1)) << 8);
  return table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(record + kFullUses));
}

// The second tower key went in from a member's list: its effect is taken off the member by
// replacing it with an empty pair kept in the bag-view bytes, then the record is emptied.
void remove_second_tower_key(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.wr8(ds, m.regs->si, kSecondTowerKey);
  m.wr8(ds, static_cast<std::uint16_t>(m.regs->si + 1), kUncounted);
  // The game's quirk: 0xD855 (the bag view) and 0xD856 hold the scratch pair.
  m.wr16(ds, kBagView, kEmptyRecord);
  m.regs->di = kBagView;
  replace_equipment_stats_core(m);
  m.wr16(ds, m.regs->si, kEmptyRecord);
}

}  // namespace

void dispatch_equipment_item_action_core(Machine& m) {
  const std::uint8_t id = m.rd8(m.regs->ds, m.regs->si);
  m.set_al(id);
  if (id == kRefillItem) {
    select_equipment_refill_core(m);
  } else if (id == 11 || id == 134) {
    select_equipment_destination_core(m);
  } else if (id == kSecondTowerKey) {
    // From a member's slots the second tower key also leaves the member when it was used.
    menu_field_item(m, key_item_field_body(id));
    if ((m.regs->flags & V30MZ::kCF) == 0) remove_second_tower_key(m);
  } else if (const std::uint16_t body = key_item_field_body(id); body != 0) {
    menu_field_item(m, body);
  } else if (used_on_a_member(id)) {
    select_equipment_item_target_core(m);
  } else {
    m.regs->ax = 0;
    m.regs->cs = kBank34Segment;
    wait_unusable_item_message_core(m);
  }
}

void dispatch_equipment_item_action(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  dispatch_equipment_item_action_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void refill_selected_equipment_item_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.set_dl(kMemberSize);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(ds, kSelectedMember), kMemberSize);
  m.regs->si = computed::add<std::uint16_t>(m, kMemberLists, m.regs->ax, 0);
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.rd8(ds, kFirstChoice), 1);
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->ax, 0);
  const std::uint16_t refill = m.regs->si;
  const std::uint16_t cursor = m.rd8(ds, kListSelector) != 0 ? kSecondCursor : kRowCursor;
  m.regs->di = selected_item_pointer(m, kListSelector, cursor, false);
  m.regs->si = refill;
  const std::uint16_t target = m.regs->di;
  const std::uint8_t target_id = m.rd8(ds, target);
  // Unlike the inventory's refill, nothing from 0x80 (a member's equipment) is refilled.
  if (refill == target || target_id == kRefillItem || target_id >= 0x80 ||
      m.rd8(ds, static_cast<std::uint16_t>(target + 1)) == 0xFF) {
    return set_carry(m, true);
  }
  const std::uint8_t full = full_uses(m, target_id);
  m.set_al(full);
  m.wr8(ds, static_cast<std::uint16_t>(target + 1), full);
  const std::uint8_t refill_id = m.rd8(ds, refill);
  // The refill's own count goes down whatever it holds, 0xFE included.
  if (hooks::should(hooks::VB::consume_item_use, m, true, {2, -1, refill_id})) {
    const auto uses_at = static_cast<std::uint16_t>(refill + 1);
    m.wr8(ds, uses_at, static_cast<std::uint8_t>(m.rd8(ds, uses_at) - 1));
  }
  m.set_dl(kMemberSize);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(ds, kSelectedMember), kMemberSize);
  m.regs->si = computed::add<std::uint16_t>(m, kMemberLists, m.regs->ax, 0);
  m.regs->ax = 0;
  m.regs->cx = 8;
  m.regs->bx = kEquipmentRowsCell;
  draw_item_entry_rows_entry_core(m);
  m.regs->si = refill;
  if (m.rd8(ds, static_cast<std::uint16_t>(refill + 1)) == 0) m.wr16(ds, refill, kEmptyRecord);
  if (m.rd8(ds, kListSelector) != 0) {
    draw_refill_inventory_core(m);
    wait_menu_key(m);
  }
  set_carry(m, false);
}

void refill_selected_equipment_item(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  refill_selected_equipment_item_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
