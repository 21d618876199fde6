// The equipment item menu, bank 0x34 (0x342E5B, 0x343024, 0x343126): a member's status page with
// the member's eight items; Y2 and Y4 step to the next or previous member who can act, A picks a
// row and a second A on the same row uses the item.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/equipment_items/routines.h"
#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/item_use/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

// CS value while bank 0x34 code is running; it is compared after an item was used to learn whether
// control is still here.
constexpr std::uint16_t kBank34Segment = 0x4000;
// Slot words of member 0: the record at 0xD000 plus 15. With a stride of 31, member 1's slots
// start at 0xD02E.
constexpr std::uint16_t kMemberLists = 0xD00F;
constexpr std::uint8_t kMemberSize = 31;
constexpr std::uint16_t kActionCursorDrawer = 0x36E2;
constexpr std::uint8_t kSprites = 28;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeysUpDown = 0x50;
constexpr std::uint16_t kKeyY2 = 0x200;
constexpr std::uint16_t kKeyY4 = 0x800;

constexpr std::uint8_t kEmpty = 0xFF;

// Changes CF alone and leaves the other flags as the last computed operation set them.
void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>(carry ? m.regs->flags | V30MZ::kCF : m.regs->flags & ~V30MZ::kCF);
}

// The cursor of the list the cursor is in.
std::uint16_t current_cursor(Machine& m) {
  // Returns the address of the cursor byte, not the row in it, so callers can pass it on in SI or
  // read it later.
  return m.rd8(m.regs->ds, kListSelector) != 0 ? kSecondCursor : kRowCursor;
}

// Stores the already stepped index before calling step, because step starts from the byte at SI
// and moves on only while that member cannot be chosen.
void member_step(Machine& m, std::uint8_t member, void (*step)(Machine&)) {
  m.set_al(member);
  m.wr8(m.regs->ds, kSelectedMember, member);
  m.regs->si = kSelectedMember;
  step(m);
  menu_sound(m, kSoundMove);
}

}  // namespace

// Address of the two-byte item word (id, then uses) that a list selector and a row name. Selector
// 0 means the selected member's slots, anything else the bag, or the key items when key_items is
// set and the bag view is on. Member 2, row 3 gives 0xD00F + 62 + 6 = 0xD053. AX is overwritten,
// and DL too for a member's list.
std::uint16_t selected_item_pointer(Machine& m, std::uint16_t selector_address,
                                    std::uint16_t row_address, bool key_items) {
  const std::uint16_t ds = m.regs->ds;
  std::uint16_t base = kBagItems;
  if (m.rd8(ds, selector_address) == 0) {
    m.set_dl(kMemberSize);
    m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(ds, kSelectedMember), kMemberSize);
    base = computed::add<std::uint16_t>(m, kMemberLists, m.regs->ax, 0);
  } else if (key_items && m.rd8(ds, kBagView) != 0) {
    base = kKeyItems;
  }
  m.regs->ax = computed::shift_left<std::uint16_t>(m, m.rd8(ds, row_address), 1);
  return computed::add<std::uint16_t>(m, base, m.regs->ax, 0);
}

// The outer loop draws the whole screen and the inner loop handles one frame of keys at a time.
// Keys are tested in the order Y2, Y4, B, A, up or down, and only the first match acts in a frame.
void run_equipment_item_menu_core(Machine& m) {
  hooks::emit(hooks::Event::party_menu, m, hooks::scene_open(0));
  UiSceneScope scope{&m, hooks::Event::party_menu};
  m.regs->ds = 0;
  m.regs->ax = 0;
  // Has to come before the first draw and the first key: the selector, cursors and exit flag are
  // shared RAM and may still hold values from an earlier menu.
  clear_bytes(m, {kFirstChoice, kRowCursor, kSecondCursor, kTargetCursor, kListSelector,
                  kFirstChoiceList, kMenuExit});
  m.regs->ax = 1;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
  for (;;) {
    draw_equipment_action_cursor_core(m);
    draw_equipment_review_screen_core(m);
    dma_sprite_table_core(m);
    far_wait_vblank(m);
    dma_palettes_core(m);
    menu_display_ports(m);
    draw_menu_selection_description_core(m);
    for (;;) {
      hooks::emit(hooks::Event::party_menu, m, hooks::scene_update(3));
      item_menu_frame(m, kActionCursorDrawer, kSprites);
      // Kept in a local because the calls below reuse AX.
      const std::uint16_t keys = m.regs->ax;
      m.regs->dx = 0x0307;
      // Input for the A branch: select_equipment_item_action_core reads the picked row through SI.
      m.regs->si = current_cursor(m);
      const std::uint8_t member = m.rd8(m.regs->ds, kSelectedMember);
      if ((keys & kKeyY2) != 0) {
        auto next = static_cast<std::uint8_t>(member + 1);
        find_last_party_member_core(m);
        // DL holds the last member's index here. With last member 2, stepping from 2 gives 3,
        // which wraps to 0; the step routine then passes over members who cannot act.
        if (next > m.dl()) next = 0;
        member_step(m, next, select_next_equipment_member_core);
        draw_menu_selection_description_core(m);
        continue;
      }
      if ((keys & kKeyY4) != 0) {
        // Going back from 0 wraps to 3 whatever the party size, and the step routine walks down
        // from there: with only members 0 and 1 present, 3 and 2 are passed over and 1 is chosen.
        member_step(m, member == 0 ? 3 : static_cast<std::uint8_t>(member - 1),
                    select_previous_equipment_member_core);
        continue;
      }
      if ((keys & kKeyB) != 0) {
        menu_sound(m, kSoundCancel);
        close_scene(m, scope, hooks::Event::party_menu);
        return;
      }
      if ((keys & kKeyA) != 0) {
        menu_sound(m, kSoundAccept);
        hooks::emit(hooks::Event::party_menu, m, {0, 2, 0});
        select_equipment_item_action_core(m);
        // An item may have left the menu for another bank's code: the scope closes the scene.
        if (m.regs->cs != kBank34Segment) return;
        // A used item can ask for the whole menu to close through this byte, which is why it is
        // read after the action and not only at the start.
        if (m.rd8(m.regs->ds, kMenuExit) != 0) {
          close_scene(m, scope, hooks::Event::party_menu);
          return;
        }
        // Leaves only the key loop, so the outer loop redraws the screen after a use, a refusal or
        // a cancel.
        break;
      }
      if ((keys & kKeysUpDown) != 0) {
        // The second argument is true for up. It tests the down bit alone, so down wins if both
        // bits are set. Rows run from 0 to 7, one for each slot.
        menu_move(m, (keys & kKeyDown) == 0, 7, -1);
        menu_sound(m, kSoundMove);
        draw_menu_selection_description_core(m);
      }
    }
  }
}

// The near return is made only if CS is still bank 0x34's; after an item has moved control to
// another bank, returning here would disturb that bank's flow.
void run_equipment_item_menu(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  run_equipment_item_menu_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

// Handles the first A: records the picked row and list, then waits for a second A to confirm or B
// to cancel. SI must hold the address of the current cursor on entry.
void select_equipment_item_action_core(Machine& m) {
  const std::uint16_t cursor = m.regs->si;
  draw_equipment_left_marker_core(m);
  draw_equipment_right_marker_core(m);
  // Restored because the marker drawing may change SI, and the row is read through it next.
  m.regs->si = cursor;
  const std::uint16_t ds = m.regs->ds;
  m.set_al(m.rd8(ds, m.regs->si));
  // The row and its list are saved together, since accept_equipment_item_action_core needs both to
  // rebuild the first pick's address.
  m.wr8(ds, kFirstChoice, m.al());
  m.set_al(m.rd8(ds, kListSelector));
  m.wr8(ds, kFirstChoiceList, m.al());
  show_secondary_menu_cursor_core(m);
  // The game compares the list selector (0 or 1 here) with the Crystal row, so the crystal
  // chooser never opens from this screen.
  computed::compare<std::uint8_t>(m, m.al(), kCrystalRow);
  if (m.al() == kCrystalRow) {
    select_direction_destination_core(m);
    hide_secondary_menu_cursor_core(m);
    return;
  }
  draw_menu_selection_description_core(m);
  hooks::emit(hooks::Event::party_menu, m, hooks::scene_update(9));
  for (;;) {
    item_menu_frame(m, kActionCursorDrawer, kSprites);
    const std::uint16_t keys = m.regs->ax;
    m.set_dl(7);
    m.regs->si = current_cursor(m);
    // B is tested before A, so a frame with both keys cancels and no item is used.
    if ((keys & kKeyB) != 0) {
      hide_secondary_menu_cursor_core(m);
      menu_sound(m, kSoundCancel);
      return;
    }
    if ((keys & kKeyA) != 0) break;
  }
  menu_sound(m, kSoundAccept);
  hooks::emit(hooks::Event::party_menu, m, {0, 2, 0});
  accept_equipment_item_action_core(m);
  hide_secondary_menu_cursor_core(m);
}

void select_equipment_item_action(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  select_equipment_item_action_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

// Turns both picks into addresses and uses the item only when they are equal, meaning the same
// list and the same row. CF = 0 when the item was dispatched, 1 when nothing was done.
void accept_equipment_item_action_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  const std::uint16_t first = selected_item_pointer(m, kFirstChoiceList, kFirstChoice, false);
  m.regs->si = first;
  m.regs->di = selected_item_pointer(m, kListSelector, current_cursor(m), false);
  // dispatch_equipment_item_action_core reads the item id at DS:SI, so SI must point to the picked
  // word.
  m.regs->si = first;
  computed::compare<std::uint16_t>(m, m.regs->si, m.regs->di);
  if (m.regs->si == m.regs->di) {
    const std::uint8_t uses = m.rd8(m.regs->ds, static_cast<std::uint16_t>(m.regs->si + 1));
    // For member 1, row 2 the word is at 0xD032 and its uses at 0xD033. A count of 0 or the empty
    // mark 0xFF stops the use; 0xFE passes.
    if (uses != 0 && uses != kEmpty) {
      dispatch_equipment_item_action_core(m);
      // Set after the dispatch because the item's code changes the flags; CF = 0 therefore says
      // that the item was tried, not that it had an effect.
      set_carry(m, false);
      return;
    }
  }
  set_carry(m, true);
}

void accept_equipment_item_action(Machine& m) {
  if (!item_menu_texts_or_decline(m)) return;
  accept_equipment_item_action_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
