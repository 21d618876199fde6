// The equipment transfer panel, bank 0x34 (0x343CBE, 0x343EC3): one function in two modes. The
// first-choice panel resets the cursors, draws the edit screen and, on A, runs itself again in
// second-choice mode, whose A applies the two choices (transfer_choice.cpp). Y2 and Y4 change the
// member while the first choice is open and while a second choice is made for an item from the
// bag.

#include <cstdint>

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/equipment_transfer/routines.h"
#include "game/routines/menus/equipment_transfer/transfer_internal.h"
#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using namespace transfer;

// The first-choice panel's full redraw.
void full_redraw(Machine& m) {
  equipment_slot_bounds_core(m);
  draw_equipment_selection_cursor_core(m);
  draw_equipment_edit_screen_core(m);
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  dma_palettes_core(m);
  menu_display_ports(m);
  draw_menu_selection_description_core(m);
}

// What the top of the loop draws before the next frame: nothing, the description of the row under
// the cursor, or the whole screen, which includes that description.
enum class Redraw { none, description, full };

// Y2: the next member (0 past the highest occupied place), Y4: the previous one (3 from 0); both
// step over empty places only.
void change_member(Machine& m, bool next) {
  m.regs->si = kSelectedMember;
  if (next) {
    m.set_al(computed::increment<std::uint8_t>(m, byte_at(m, kSelectedMember), false));
    // AL holds the candidate place while DL receives the highest occupied one, so AX is kept
    // across the call. With DL = 2, Y2 on member 2 gives 3, which is past DL and becomes 0.
    const std::uint16_t ax = m.regs->ax;
    find_last_party_member_core(m);
    m.regs->ax = ax;
    computed::compare<std::uint8_t>(m, m.al(), m.dl());
    if (m.al() > m.dl()) m.set_al(0);
    put_byte(m, kSelectedMember, m.al());
    m.regs->si = kSelectedMember;
    select_next_party_member_core(m);
  } else {
    m.set_al(byte_at(m, kSelectedMember));
    computed::compare<std::uint8_t>(m, m.al(), 0);
    // From 0 the byte goes straight to 3, whether or not that place is occupied; the call below
    // then steps back over the empty places.
    m.set_al(m.al() == 0 ? 3 : computed::increment<std::uint8_t>(m, m.al(), true));
    put_byte(m, kSelectedMember, m.al());
    select_previous_party_member_core(m);
  }
}

// The cursor byte at SI within DL..DH, wrapping both ways.
void move_cursor(Machine& m, bool down) {
  std::uint8_t cursor = m.rd8(m.regs->ds, m.regs->si);
  if (down) {
    // The bound is tested after the step: with DL = 0 and DH = 7, row 7 becomes 8, which is above
    // DH, and wraps to 0.
    cursor = computed::increment<std::uint8_t>(m, cursor, false);
    computed::compare<std::uint8_t>(m, cursor, m.dh());
    if (cursor > m.dh()) cursor = m.dl();
  } else {
    // Zero counts as the top even when DL is higher, so a cursor still at 0 goes to DH and is
    // never decremented to 0xFF.
    computed::compare<std::uint8_t>(m, cursor, 0);
    bool top = cursor == 0;
    if (!top) {
      computed::compare<std::uint8_t>(m, cursor, m.dl());
      top = cursor == m.dl();
    }
    cursor = top ? m.dh() : computed::increment<std::uint8_t>(m, cursor, true);
  }
  m.set_al(cursor);
  m.wr8(m.regs->ds, m.regs->si, cursor);
}

// The inventory has rows 0-7, the key items 0-8.
void bag_cursor_within_inventory(Machine& m) {
  if (byte_is(m, kBagView, 0) && byte_is(m, kBagCursor, 8)) put_byte(m, kBagCursor, 7);
}

// Both modes share the work bytes at 0xD843-0xD856, and the second runs nested inside the first
// one's A key. The first mode sets DS to 0 and resets the bytes; the second relies on that DS and
// on SI pointing at the cursor byte of the current list.
void equipment_transfer_panel(Machine& m, bool destination) {
  hooks::emit(hooks::Event::party_menu, m, hooks::scene_open(0));
  UiSceneScope scope{&m, hooks::Event::party_menu};
  const int kind = destination ? 6 : 5;
  Redraw redraw = Redraw::full;
  if (!destination) {
    m.regs->ds = 0;
    m.regs->ax = 0;
    clear_bytes(m, {kFirstChoice, kRowCursor, kBagCursor, kListSelector, kBagView, kSlotsLocked,
                    kMenuExit});
    // 0 already names the member's slots, so "no first choice" needs a value of its own, 0xFF.
    put_byte(m, kFirstChoiceList, kNoFirstChoice);
    m.regs->ax = 1;
    m.regs->bx = 0;
    m.regs->cx = 0x2020;
    m.regs->dx = 0x01FF;
    fill_screen_rect_core(m);
  } else {
    // The first choice is copied as a row and a list, so both cursors can move on while it stays
    // fixed. Its record address is worked out from these two bytes only when the choices are
    // applied.
    m.set_al(m.rd8(m.regs->ds, m.regs->si));
    put_byte(m, kFirstChoice, m.al());
    m.set_al(byte_at(m, kListSelector));
    put_byte(m, kFirstChoiceList, m.al());
    computed::compare<std::uint8_t>(m, m.al(), 0);
    if (m.al() != 0) {
      clear_equipment_inventory_arrow_core(m);
    } else {
      clear_equipment_left_marker_core(m);
      clear_equipment_right_marker_core(m);
    }
    show_secondary_menu_cursor_core(m);
    // As on the equipment item menu: the list selector, never 8 here, would open the crystal
    // chooser.
    m.set_al(byte_at(m, kListSelector));
    computed::compare<std::uint8_t>(m, m.al(), kCrystalRow);
    if (m.al() == kCrystalRow) {
      select_direction_destination_core(m);
      close_scene(m, scope, hooks::Event::party_menu);
      return;
    }
    redraw = Redraw::description;
  }
  const auto end = [&] { close_scene(m, scope, hooks::Event::party_menu); };
  // In second-choice mode the member may change only for an item taken from the bag.
  const auto first_from_bag = [&] { return destination && !byte_is(m, kFirstChoiceList, 0); };
  // The second mode draws the edit screen at once and leaves the description to the next pass; the
  // first mode leaves everything to the full redraw.
  const auto redraw_screen = [&] {
    if (!destination) return Redraw::full;
    draw_equipment_edit_screen_core(m);
    return Redraw::description;
  };

  // Each pass is one frame: draw what is due, wait for the blank, read the keys, then act on the
  // first test that matches, in the order Y2/Y4, B, A, up/down, right, left.
  for (;;) {
    if (redraw == Redraw::full) full_redraw(m);
    if (redraw == Redraw::description) draw_menu_selection_description_core(m);
    redraw = Redraw::none;

    menu_sprite_window(m, 28);
    equipment_slot_bounds_core(m);
    draw_equipment_selection_cursor_core(m);
    dma_sprite_table_core(m);
    far_wait_vblank(m);
    dma_palettes_core(m);
    menu_display_ports(m);
    hooks::emit(hooks::Event::party_menu, m, hooks::scene_update(kind));
    far_read_keypad(m);
    const std::uint16_t keys = m.rd16(m.regs->ds, kPressedKeys);
    // DL and DH are set again after the frame's drawing and key read, because the tests below take
    // them as the first and last row.
    equipment_slot_bounds_core(m);
    m.regs->ax = keys;
    m.regs->si = kRowCursor;
    // The right list has bounds of its own, DH:DL = 7:0 for the inventory and 8:0 for the key
    // items, and they replace the member's.
    if (!byte_is(m, kListSelector, 0)) {
      m.regs->si = kBagCursor;
      m.regs->dx = byte_is(m, kBagView, 0) ? 0x0700 : 0x0800;
    }

    // A first choice from the member's slots is looked up through the selected member when
    // applied: changing from member 0 to member 1 would turn slot 2 of the one into slot 2 of the
    // other. When the change is not allowed, the other keys of the frame are still tested.
    if ((keys & kKeysY2Y4) != 0 && (!destination || first_from_bag())) {
      change_member(m, (keys & kKeyY2) != 0);
      menu_sound(m, kSoundMove);
      redraw = redraw_screen();
      continue;
    }
    if ((keys & kKeyB) != 0) {
      if (destination) hide_secondary_menu_cursor_core(m);
      menu_sound(m, kSoundCancel);
      if (destination && !byte_is(m, kListSelector, 0)) draw_equipment_inventory_arrow_core(m);
      end();
      return;
    }
    // DL is 0 whenever the right list is current, so this stops only the left list.
    computed::compare<std::uint8_t>(m, m.dl(), 8);
    if (m.dl() == 8) continue;  // a member without usable slots: only B, Y2 and Y4
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      hooks::emit(hooks::Event::party_menu, m, {0, 2, 0});
      if (!destination) {
        // SI still has to name the current cursor byte here, since the nested panel reads the
        // chosen row through it.
        select_equipment_transfer_destination_core(m);
        put_byte(m, kFirstChoiceList, kNoFirstChoice);
        // The mark is cleared whether the second choice was applied or cancelled; a nonzero exit
        // byte then closes this panel as well, otherwise the lists are drawn afresh.
        if (!byte_is(m, kMenuExit, 0)) {
          end();
          return;
        }
        redraw = Redraw::full;
        continue;
      }
      apply_equipment_transfer_choice_core(m);
      // CF = 1 covers a refusal and also an empty record picked twice, which only moves the cursor
      // to the other side. Either way the second choice stays open with the first one kept.
      if (carry(m)) continue;
      hide_secondary_menu_cursor_core(m);
      // Only for an item that went from the member's slots to the right list, and only if the hook
      // agrees, does the cursor return to the left. The selector is changed before the test below,
      // so the arrow just cleared is not drawn again.
      if (byte_is(m, kFirstChoiceList, 0) && byte_is(m, kListSelector, 1) &&
          hooks::should(hooks::VB::equipment_transfer_arrow, m, false, {0, 0, 0})) {
        put_byte(m, kListSelector, 0);
        clear_equipment_inventory_arrow_core(m);
      }
      if (!byte_is(m, kListSelector, 0)) draw_equipment_inventory_arrow_core(m);
      end();
      return;
    }
    if ((keys & kKeysUpDown) != 0) {
      move_cursor(m, (keys & kKeyDown) != 0);
      menu_sound(m, kSoundMove);
      redraw = Redraw::description;
      continue;
    }
    if ((keys & kKeyRight) != 0) {
      if (!byte_is(m, kListSelector, 0)) {
        // The bag view takes part in looking up a first choice made in the bag, so switching views
        // now would make the same row name a record in the other list.
        if (first_from_bag()) continue;
        menu_sound(m, kSoundMove);
        put_byte(m, kBagView, computed::bit_xor<std::uint8_t>(m, byte_at(m, kBagView), 1));
        // Leaving the key items on row 8 puts the cursor on row 7, the inventory's last.
        bag_cursor_within_inventory(m);
        redraw = redraw_screen();
        continue;
      }
      menu_sound(m, kSoundMove);
      bag_cursor_within_inventory(m);
      put_byte(m, kListSelector, 1);
      // The arrow is left out while the first choice is from the bag, when Right cannot change the
      // view.
      if (!first_from_bag()) draw_equipment_inventory_arrow_core(m);
      redraw = Redraw::description;
      continue;
    }
    if ((keys & kKeyLeft) != 0) {
      // With the slots locked the cursor must stay in the right list.
      if (!byte_is(m, kSlotsLocked, 0) || byte_is(m, kListSelector, 0)) continue;
      put_byte(m, kListSelector, 0);
      clear_equipment_inventory_arrow_core(m);
      menu_sound(m, kSoundMove);
      redraw = Redraw::description;
    }
  }
}

}  // namespace

// The texts the panel's drawers show: without them the natives leave the panel to the
// cartridge's code.
bool transfer::panel_texts_or_decline(Machine& m) {
  // On false the native has already declined, so its entry must return at once, without the near
  // return.
  if (equipment_transfer_texts_available(m)) return true;
  decline_native(m);
  return false;
}

bool equipment_transfer_texts_available(Machine& m) {
  // The ten member texts are reached by counting up from the first, so their keys must stay
  // consecutive.
  for (int k = 0; k < 10; ++k) {
    if (!text_available(m, static_cast<TextKey>(text_keys::draw_equipment_edit_member_1 + k))) {
      return false;
    }
  }
  // A text added to one of the panel's drawers belongs in this list too, or the native would start
  // without knowing that it is available.
  return texts_available(
      m, {text_keys::wait_equipment_transfer_error_1, text_keys::draw_equipment_edit_screen_1,
          text_keys::draw_equipment_inventory_1, text_keys::draw_equipment_inventory_2,
          text_keys::draw_member_equipment_rows_1, text_keys::draw_inventory_item_description_1,
          text_keys::draw_inventory_item_description_2,
          text_keys::draw_inventory_command_description_1, text_keys::field_menu_label_0,
          text_keys::field_menu_label_1, text_keys::field_menu_label_2,
          text_keys::field_menu_label_3});
}

void run_equipment_transfer_menu_core(Machine& m) {
  equipment_transfer_panel(m, false);
}

void run_equipment_transfer_menu(Machine& m) {
  // The check comes before the body writes any work byte, so a declined call leaves the panel's
  // state as it was.
  if (!panel_texts_or_decline(m)) return;
  run_equipment_transfer_menu_core(m);
  computed::near_return(m);
}

// Called directly by the first-choice panel, with no text check and no near return; those belong
// to the entry below.
void select_equipment_transfer_destination_core(Machine& m) {
  equipment_transfer_panel(m, true);
}

void select_equipment_transfer_destination(Machine& m) {
  if (!panel_texts_or_decline(m)) return;
  select_equipment_transfer_destination_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
