// The refill and travel selectors of the field menu's items, bank 0x34 (0x34248A, 0x343286,
// 0x342576, 0x3433FF, 0x34263B, 0x3434C4): a refill item asks which item gets its full uses
// back, a travel item asks for a tower floor between 1 and the highest floor reached.

#include "game/routines/field/key_items/routines.h"
#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/equipment_items/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/item_use/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

// Runs the two loops in which the player picks the item to refill or the tower floor to travel to,
// then starts that action. Each loop draws its screen parts and takes one frame at a time from
// item_menu_frame, which leaves the keys in AX. B ends the loop, A acts and ends it, and up or
// down moves a cursor byte in work RAM. The travel routines find the item through such row bytes,
// not through arguments. The plain-named routines are the entries around the _core bodies and add
// the text check and the near return.
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kMemberLists = 0xD00F;  // member m's eight records at + 31 m
constexpr std::uint8_t kMemberSize = 31;

constexpr std::uint16_t kInventoryRefillCursor = 0x2941;
constexpr std::uint16_t kEquipmentRefillCursor = 0x3688;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeyDown = 0x40;
// The up and down bits together, 0x10 | 0x40, so one test catches either direction.
constexpr std::uint16_t kKeysUpDown = 0x50;

constexpr std::uint16_t kFloorNumberCell = 0x080F;  // row 8, column 15
constexpr std::uint16_t kFloorBoxCell = 0x0808;
constexpr std::uint16_t kFloorBoxSize = 0x030D;  // 3 rows of 13 cells

std::uint8_t sprites_of(bool equipment) {
  return equipment ? 28 : 24;
}

// The warp of bank 0x35 for the travel item at SI, as the game's far call runs it.
void travel(Machine& m) {
  // CS holds the field segment only during the call and is put back afterwards. Nothing here
  // touches FLAGS after the call, so the carry it leaves reaches the caller.
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kFieldSegment;
  use_destination_travel_item_core(m);
  m.regs->cs = cs;
}

}  // namespace

// B is tested before A, so pressing both cancels. After A the loop ends whatever the refill did,
// because its result is not looked at here.
void item_refill_selector(Machine& m, bool equipment) {
  const int variant = equipment ? 1 : 0;
  // The first value tells the selectors apart (1 target, 2 refill, 3 floor) and the second tells
  // the list, 0 for the inventory and 1 for a member's.
  hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::item_selector, {2, variant, 0}, {0, 0, 0});
  show_refill_menu_cursor_core(m);
  if (equipment) {
    draw_refill_inventory_core(m);
    // While this byte is nonzero the arrow keys move kSecondCursor in the inventory just drawn, so
    // kRowCursor keeps its row.
    m.wr8(m.regs->ds, kListSelector, 1);
  }
  draw_refill_instructions_core(m);
  for (;;) {
    item_menu_frame(m, equipment ? kEquipmentRefillCursor : kInventoryRefillCursor,
                    sprites_of(equipment));
    const std::uint16_t keys = m.regs->ax;
    // DL (the last row, 7) and SI (the cursor's address) are loaded before any key is tested, so
    // every branch below starts with them.
    m.set_dl(7);
    m.regs->si = equipment && m.rd8(m.regs->ds, kListSelector) != 0 ? kSecondCursor : kRowCursor;
    if ((keys & kKeyB) != 0) {
      hide_secondary_menu_cursor_core(m);
      // The member's list cancels with the move sound.
      menu_sound(m, equipment ? kSoundMove : kSoundCancel);
      break;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      if (equipment) {
        refill_selected_equipment_item_core(m);
      } else {
        refill_inventory_item_core(m);
      }
      hide_secondary_menu_cursor_core(m);
      break;
    }
    if ((keys & kKeysUpDown) != 0) {
      // The second argument means up. It is false whenever down is held, so down wins if both keys
      // are reported.
      menu_move(m, (keys & kKeyDown) == 0, 7, -1);
      menu_sound(m, kSoundMove);
    }
  }
  // Both ways out of the loop pass here. A selector byte left at 1 would make use_item_on_actor
  // return at once without using the item.
  if (equipment) m.wr8(m.regs->ds, kListSelector, 0);
}

void select_inventory_refill_core(Machine& m) {
  item_refill_selector(m, false);
}

// When the text check returns false, neither the body nor the near return runs. The other entries
// keep the same order.
void select_inventory_refill(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_inventory_refill_core(m);
  computed::near_return(m);
}

void select_equipment_refill_core(Machine& m) {
  item_refill_selector(m, true);
}

void select_equipment_refill(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_equipment_refill_core(m);
  computed::near_return(m);
}

// Keeps the offered floor in kFloorCursor, starting from kTowerStart on each opening rather than
// from the floor chosen last time. Both exits lead to the fill that covers the floor box.
void item_destination_selector(Machine& m, bool equipment) {
  const int variant = equipment ? 1 : 0;
  hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::item_selector, {3, variant, 0}, {0, 0, 0});
  const std::uint16_t ds = m.regs->ds;
  m.set_al(m.rd8(ds, kTowerStart));
  m.wr8(ds, kFloorCursor, m.al());
  draw_tower_destination_entry_core(m);
  draw_tower_instructions_core(m);
  hide_primary_menu_cursor_core(m);
  for (;;) {
    item_menu_frame(m, 0, sprites_of(equipment));
    const std::uint16_t keys = m.regs->ax;
    // Read again on each frame, so the limit used for moving up is the current one.
    const std::uint8_t top = m.rd8(m.regs->ds, kTowerTop);
    m.set_dl(top);
    m.regs->si = kFloorCursor;
    if ((keys & kKeyB) != 0) {
      hide_secondary_menu_cursor_core(m);
      menu_sound(m, kSoundCancel);
      break;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      if (equipment) {
        use_equipment_destination_core(m);
      } else {
        use_inventory_destination_core(m);
      }
      hide_secondary_menu_cursor_core(m);
      break;
    }
    if ((keys & kKeysUpDown) == 0) continue;
    std::uint8_t floor = m.rd8(m.regs->ds, kFloorCursor);
    if ((keys & kKeyUp) != 0) {
      // Stepping up stops at the top: with a top of 30, floor 30 becomes 31 and is set back to 30.
      // Up is tested first here, so it wins over down.
      floor = computed::increment<std::uint8_t>(m, floor, false);
      computed::compare<std::uint8_t>(m, floor, top);
      if (floor > top) floor = top;
    } else {
      // Floors 1 and 2 both go to 1; a floor of 0 wraps to 0xFF.
      floor = computed::increment<std::uint8_t>(m, floor, true);
      computed::compare<std::uint8_t>(m, floor, 0);
      if (floor == 0) floor = 1;
    }
    m.set_al(floor);
    m.wr8(m.regs->ds, kFloorCursor, floor);
    m.regs->ax = 1;
    m.regs->bx = kFloorNumberCell;
    draw_tower_destination_number_core(m);
    menu_sound(m, kSoundMove);
  }
  // Fills rows 8-10, columns 8-20, which include the number's cell at row 8, column 15.
  m.regs->ax = 1;
  m.regs->bx = kFloorBoxCell;
  m.regs->cx = kFloorBoxSize;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
}

void select_inventory_destination_core(Machine& m) {
  item_destination_selector(m, false);
}

void select_inventory_destination(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_inventory_destination_core(m);
  computed::near_return(m);
}

void select_equipment_destination_core(Machine& m) {
  item_destination_selector(m, true);
}

void select_equipment_destination(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_equipment_destination_core(m);
  computed::near_return(m);
}

// The exit flag is written before the warp runs and is not changed here afterwards, whatever the
// warp reports. Item records are words, so row 3 lies 6 bytes into the bag.
void use_inventory_destination_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.wr8(ds, kMenuExit, kTravelExit);
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.rd8(ds, kRowCursor), 1);
  m.regs->si = computed::add<std::uint16_t>(m, kBagItems, m.regs->ax, 0);
  travel(m);
}

void use_inventory_destination(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  use_inventory_destination_core(m);
  computed::near_return(m);
}

void use_equipment_destination_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.wr8(ds, kMenuExit, kTravelExit);
  m.set_dl(kMemberSize);
  // Member 2, row 3 gives 0xD00F + 62 + 6 = 0xD053. The row comes from kFirstChoice here, not from
  // kRowCursor as in the inventory variant.
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(ds, kSelectedMember), kMemberSize);
  m.regs->si = computed::add<std::uint16_t>(m, kMemberLists, m.regs->ax, 0);
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.rd8(ds, kFirstChoice), 1);
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, m.regs->ax, 0);
  travel(m);
}

void use_equipment_destination(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  use_equipment_destination_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
