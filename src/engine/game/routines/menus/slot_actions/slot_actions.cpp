// The inventory tab's slot actions, bank 0x34 (0x3420E7, 0x342383, 0x3423FD): once a row of the
// items or key items list is picked, the player picks a second row; the pair uses, discards or
// swaps, and a used item runs the action its id names.

#include "game/routines/field/key_items/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/item_use/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
// CS for the length of a bank-0x35 body; the caller's value comes back afterwards.
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kListCursorDrawer = 0x28E4;
constexpr std::uint16_t kPressedKeys = 0xC806;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeysUpDown = 0x50;

// Both values are tested against a record's second byte, its uses; either one makes the row
// unusable.
constexpr std::uint8_t kSpent = 0;
constexpr std::uint8_t kEmpty = 0xFF;

// The bank-0x35 bodies of the key items the menu runs.
struct FieldItemBody {
  std::uint16_t offset;
  void (*core)(Machine&);
};
// The offsets must match those `key_item_field_body` returns: one without an entry here runs
// nothing, yet the dispatch still reports CF 0.
constexpr FieldItemBody kFieldItemBodies[] = {
    {0xB9B9, use_first_tower_key_core},         {0xB9CC, use_second_tower_key_core},
    {0xB9DE, use_third_tower_key_core},         {0xBA8E, use_first_progression_item_core},
    {0xBA93, use_second_progression_item_core}, {0xBAFD, use_special_progression_item_core},
};

// Changes CF alone, so ZF and the other flags of the last compare or call survive.
void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>(carry ? m.regs->flags | V30MZ::kCF : m.regs->flags & ~V30MZ::kCF);
}

// Ids 10 and 11 lie inside the first range but open selectors of their own. Id 16 passes, while 20
// fits no group and ends at the unusable-item box.
bool used_on_a_member(std::uint8_t id) {
  return (id <= 16 && id != 10 && id != 11) || (id >= 122 && id <= 125);
}

}  // namespace

std::uint16_t key_item_field_body(std::uint8_t id) {
  switch (id) {
    case 17:
      return 0xB9B9;
    case 18:
      return 0xB9CC;
    case 19:
      return 0xB9DE;
    case 21:
      return 0xBA8E;
    case 22:
      return 0xBA93;
    case 23:
      return 0xBAFD;
    default:
      return 0;
  }
}

// Bodies are matched by offset, and an unknown offset leaves the registers untouched.
void menu_field_item(Machine& m, std::uint16_t offset) {
  for (const FieldItemBody& body : kFieldItemBodies) {
    if (body.offset != offset) continue;
    const std::uint16_t cs = m.regs->cs;
    m.regs->cs = kFieldSegment;
    body.core(m);
    m.regs->cs = cs;
    return;
  }
}

// Stores the picked row in `kFirstChoice`, then lets the same list cursor move to the second row;
// `apply_inventory_slot_choice_core` compares the two. B leaves without applying anything.
void select_class_action_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint8_t row = m.rd8(ds, m.regs->si);
  m.set_al(row);
  m.wr8(ds, kFirstChoice, row);
  show_secondary_menu_cursor_core(m);
  const std::uint8_t list = m.rd8(ds, kListSelector);
  computed::compare<std::uint8_t>(m, list, 0);
  if (list == 0) {
    computed::compare<std::uint8_t>(m, row, kCrystalRow);
    // The items list's row 8 acts at once and takes no second row. In the key items list, 8 is an
    // ordinary row.
    if (row == kCrystalRow) {
      hooks::EventScope scope =
          hooks::EventScope::open(m, hooks::Event::item_selector, {5, 0, 0}, {0, 0, 0});
      select_direction_destination_core(m);
      hide_secondary_menu_cursor_core(m);
      return;
    }
  }
  draw_menu_selection_description_core(m);
  for (;;) {
    menu_cursor_display(m, kListCursorDrawer);
    far_read_keypad(m);
    const std::uint16_t keys = m.rd16(m.regs->ds, kPressedKeys);
    m.regs->ax = keys;
    // The selector gives both the last row and the cursor address: 9 for the items, 8 for the key
    // items. DL and SI are loaded again on every pass because the cursor move takes them as its
    // input.
    const bool items = m.rd8(m.regs->ds, kListSelector) == 0;
    m.set_dl(items ? kTrashRow : kCrystalRow);
    m.regs->si = items ? kRowCursor : kSecondCursor;
    if ((keys & kKeyB) != 0) {
      hide_secondary_menu_cursor_core(m);
      menu_sound(m, kSoundCancel);
      return;
    }
    // B is tested first, so A and B together cancel. The carry from the apply step is not tested
    // here: a refused pair closes the second cursor just as an accepted one does.
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      hooks::emit(hooks::Event::inventory_tab, m, {0, 0, 0});
      apply_inventory_slot_choice_core(m);
      hide_secondary_menu_cursor_core(m);
      return;
    }
    if ((keys & kKeysUpDown) != 0) {
      // Both keys at once move the cursor down.
      menu_move(m, (keys & kKeyDown) == 0, m.dl(), -1);
      menu_sound(m, kSoundMove);
      draw_menu_selection_description_core(m);
    }
  }
}

// The text test comes before any state changes, so a declined call leaves the cartridge's code to
// start afresh.
void select_class_action(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_class_action_core(m);
  computed::near_return(m);
}

// Sorts the pair into use, discard or swap. AL holds the second row, BL the first and SI the
// list's base for the record routines.
void apply_inventory_slot_choice_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const bool items = m.rd8(ds, kListSelector) == 0;
  m.regs->si = items ? kRowCursor : kSecondCursor;
  const std::uint8_t second = m.rd8(ds, m.regs->si);
  const std::uint8_t first = m.rd8(ds, kFirstChoice);
  m.set_al(second);
  m.set_bl(first);
  computed::compare<std::uint8_t>(m, second, first);
  if (first == second) {
    // Trash picked twice has no record to use and is refused.
    if (items && first == kTrashRow) return set_carry(m, true);
    m.regs->si = items ? kBagItems : kKeyItems;
    dispatch_inventory_item_action_core(m);
    return;
  }
  // The order of the pair does not matter: 3 then 9 puts 3 in AL, and 9 then 3 already has it
  // there, so row 3 is erased either way.
  if (items && (first == kTrashRow || second == kTrashRow)) {
    if (second == kTrashRow) m.set_al(first);
    // Row 8 of the items list can be neither discarded nor, further down, swapped.
    if (m.al() == kCrystalRow) return set_carry(m, true);
    m.regs->si = kBagItems;
    erase_item_record_core(m);
    set_carry(m, false);
    return;
  }
  if (items) {
    if (first == kCrystalRow || second == kCrystalRow) return set_carry(m, true);
    m.regs->si = kBagItems;
  } else {
    m.regs->si = kKeyItems;
  }
  swap_item_records_core(m);
  // Set after the call, so that the result does not depend on the flags the swap leaves.
  set_carry(m, false);
}

void apply_inventory_slot_choice(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  apply_inventory_slot_choice_core(m);
  computed::near_return(m);
}

// A record is two bytes, id then uses, so row 3 lies at base + 6. The shift works on AL widened to
// a word, which makes AH irrelevant.
void dispatch_inventory_item_action_core(Machine& m) {
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.al(), 1);
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->ax, 0);
  const std::uint16_t record = m.regs->si;
  const std::uint8_t uses = m.rd8(m.regs->ds, static_cast<std::uint16_t>(record + 1));
  m.set_al(uses);
  computed::compare<std::uint8_t>(m, uses, kSpent);
  // SI already points at the record here, so a refusal returns it too.
  if (uses == kSpent) return set_carry(m, true);
  computed::compare<std::uint8_t>(m, uses, kEmpty);
  if (uses == kEmpty) return set_carry(m, true);
  const std::uint8_t id = m.rd8(m.regs->ds, record);
  m.set_al(id);
  if (id == 10) {
    select_inventory_refill_core(m);
  } else if (id == 11) {
    select_inventory_destination_core(m);
  } else if (const std::uint16_t body = key_item_field_body(id); body != 0) {
    menu_field_item(m, body);
  } else if (used_on_a_member(id)) {
    select_inventory_item_target_core(m);
  } else {
    // CF is still 0 after the box: an item with no use on the field counts as handled, not
    // refused.
    m.regs->ax = 0;
    m.regs->cs = kBank34Segment;
    wait_unusable_item_message_core(m);
  }
  // The item routines may move SI, so the record address is put back for the caller.
  m.regs->si = record;
  set_carry(m, false);
}

void dispatch_inventory_item_action(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  dispatch_inventory_item_action_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
