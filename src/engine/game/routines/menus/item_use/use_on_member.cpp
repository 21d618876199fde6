// The target selector and the use of an item on a party member, bank 0x34 (0x3426B9, 0x3434E7,
// 0x342761, 0x343586): the cursor walks over the members present; A applies the item's effect,
// counts the use (the host may decline the count, VB 0), removes a spent item and ends the
// selection once the item is gone.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/item_use/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

// Lets the player pick a party member and uses the chosen item on that member.
// item_target_selector runs frame by frame, moves the target cursor and calls use_item_on_actor on
// A. The answer comes back in the carry flag: set ends the selection, clear keeps it open, so an
// item with uses left can be applied again. An item record is a word with the id in its low byte
// and the remaining uses in its high byte.
constexpr std::uint16_t kMembers = 0xD000;
constexpr std::uint16_t kMemberLists = 0xD00F;
constexpr std::uint8_t kMemberSize = 31;
constexpr std::uint16_t kTargetCursorDrawer = 0x2978;
constexpr std::uint16_t kEquipmentRowsCell = 0x0703;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeysUpDown = 0x50;

// In the uses byte this means the item is never counted down.
constexpr std::uint8_t kUncounted = 0xFE;
constexpr std::uint16_t kEmptyRecord = 0xFFFF;

// Changes the carry bit alone and leaves the other FLAGS bits as the last operation set them.
void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>(carry ? m.regs->flags | V30MZ::kCF : m.regs->flags & ~V30MZ::kCF);
}

// For ids 12 to 16 a declined count ends the selection. For other ids it only leaves the uses as
// they were.
bool counted_by_host_only(std::uint8_t id) {
  return id >= 12 && id <= 16;
}

// The owner's list in the member variant: DL = 31, AX = 31 x owner, SI = its first record.
std::uint16_t owner_list(Machine& m) {
  // Callers rely on AX still holding 31 x owner afterwards: use_item_on_actor adds it to kMembers
  // to find the owner's own record.
  m.set_dl(kMemberSize);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(m.regs->ds, kSelectedMember), kMemberSize);
  return computed::add<std::uint16_t>(m, kMemberLists, m.regs->ax, 0);
}

// The list the item is in, redrawn; SI back on the item's record.
void redraw_list(Machine& m, bool equipment) {
  const std::uint16_t record = m.regs->si;
  computed::push(m, m.regs->si);
  if (equipment) {
    m.regs->si = owner_list(m);
    m.regs->ax = 0;
    m.regs->cx = 8;
    m.regs->bx = kEquipmentRowsCell;
    draw_item_entry_rows_entry_core(m);
  } else {
    draw_inventory_items_core(m);
  }
  m.regs->si = computed::pop(m);
  m.regs->si = record;
}

}  // namespace

// Finds the record, the target and the owner, applies the effect, counts the use, then refreshes
// the display before reporting in CF. A failed effect returns before the count, so it costs no
// use.
void use_item_on_actor(Machine& m, bool equipment) {
  hooks::emit(hooks::Event::item_message, m, {0, 0, 0});
  hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::audio_context,
                              {static_cast<int>(hooks::AudioContext::item_use), 0, 0}, {0, 0, 0});
  const std::uint16_t ds = m.regs->ds;
  const std::uint8_t list = m.rd8(ds, kListSelector);
  computed::compare<std::uint8_t>(m, list, 0);
  // With the second list active nothing is used, and the clear carry keeps the selection open.
  if (list != 0) return set_carry(m, false);
  if (equipment) {
    m.regs->si = owner_list(m);
    m.regs->bp = computed::add<std::uint16_t>(m, kMembers, m.regs->ax, 0);
  } else {
    m.regs->si = kBagItems;
  }
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.rd8(ds, kFirstChoice), 1);
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->ax, 0);
  // Kept in a local so that the later reads and writes of the record do not depend on what the
  // calls leave in SI.
  const std::uint16_t record = m.regs->si;
  const std::uint8_t target = m.rd8(ds, kTargetCursor);
  m.set_al(target);
  // Target 2 gives 0xD000 + 62 = 0xD03E. A target of 4 or more falls back to the first member.
  m.regs->di = target < 4 ? static_cast<std::uint16_t>(kMembers + kMemberSize * target) : kMembers;
  // An inventory item has no owner, so BP takes the target's record as well.
  if (!equipment) m.regs->bp = m.regs->di;

  apply_selected_item_effect_core(m);
  if ((m.regs->flags & V30MZ::kCF) != 0) {
    // No effect on this member: marked, and the selection stays.
    draw_item_error_tiles_core(m);
    redraw_list(m, equipment);
    return set_carry(m, false);
  }

  const std::uint8_t id = m.rd8(ds, record);
  const std::uint8_t uses = m.rd8(ds, static_cast<std::uint16_t>(record + 1));
  bool refused_count = false;
  if (uses != kUncounted) {
    // The count goes ahead by default, and the hook can decline it.
    const bool count = hooks::should(hooks::VB::consume_item_use, m, true, {1, -1, id});
    refused_count = !count && counted_by_host_only(id);
    if (count) {
      const auto left = static_cast<std::uint8_t>(uses - 1);
      m.wr8(ds, static_cast<std::uint16_t>(record + 1), left);
      // Drawn after the new count is stored but before a spent record is emptied, so a last use
      // leaves the row drawn from a count of 0, not from an empty slot.
      redraw_list(m, equipment);
      // Spent items go, but a member's equipment (ids 0x80-0xFA) stays with 0 uses.
      if (left == 0 && (id < 0x80 || (equipment && id > 250))) {
        m.set_al(id);
        m.wr16(ds, record, kEmptyRecord);
      }
    }
  }

  // The DMA routines leave AX = 0x0280, so without this save the AL tested below would be lost.
  computed::push(m, m.regs->ax);
  computed::push(m, m.regs->si);
  draw_item_targets_core(m);
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  far_wait_vblank(m);
  m.regs->si = computed::pop(m);
  m.regs->ax = computed::pop(m);

  // An emptied record reads 0xFF in its uses byte, so it counts as gone and not as spent.
  const bool gone = m.rd16(ds, record) == kEmptyRecord;
  const bool spent = m.rd8(ds, static_cast<std::uint16_t>(record + 1)) == 0;
  // Holds the refreshed screen until a key is pressed, since the selection may close right after.
  if (gone || spent || counted_by_host_only(m.al()) || refused_count) wait_menu_key(m);
  m.regs->si = record;
  set_carry(m, gone || (equipment && spent) || refused_count);
}

// B leaves without using anything. A leaves only when the use reports CF = 1, otherwise the loop
// goes on with the same target.
void item_target_selector(Machine& m, bool equipment) {
  const int variant = equipment ? 1 : 0;
  hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::item_selector, {1, variant, 0}, {0, 0, 0});
  draw_item_targets_core(m);
  for (;;) {
    item_menu_frame(m, kTargetCursorDrawer, equipment ? 28 : 24);
    const std::uint16_t keys = m.regs->ax;
    m.set_dl(3);
    m.regs->si = kTargetCursor;
    if ((keys & kKeyB) != 0) {
      hide_secondary_menu_cursor_core(m);
      menu_sound(m, kSoundCancel);
      return;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      use_item_on_actor(m, equipment);
      // Tested straight after the use, before another call can change FLAGS.
      if ((m.regs->flags & V30MZ::kCF) != 0) {
        hide_secondary_menu_cursor_core(m);
        return;
      }
      continue;
    }
    if ((keys & kKeysUpDown) != 0) {
      const bool down = (keys & kKeyDown) != 0;
      // The cursor moves first, within 0 to 3, and the call after it then settles it on a member
      // who is present, going the same way.
      menu_move(m, !down, 3, -1);
      if (down) {
        select_next_party_member_core(m);
      } else {
        select_previous_party_member_core(m);
      }
      menu_sound(m, kSoundMove);
    }
  }
}

void select_inventory_item_target_core(Machine& m) {
  item_target_selector(m, false);
}

void select_inventory_item_target(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_inventory_item_target_core(m);
  computed::near_return(m);
}

void select_equipment_item_target_core(Machine& m) {
  item_target_selector(m, true);
}

void select_equipment_item_target(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_equipment_item_target_core(m);
  computed::near_return(m);
}

// Runs a single use without the selector loop, taking the row and target already in work RAM.
void use_inventory_item_on_actor_core(Machine& m) {
  use_item_on_actor(m, false);
}

void use_inventory_item_on_actor(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  use_inventory_item_on_actor_core(m);
  computed::near_return(m);
}

void use_equipment_item_on_actor_core(Machine& m) {
  use_item_on_actor(m, true);
}

void use_equipment_item_on_actor(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  use_equipment_item_on_actor_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
