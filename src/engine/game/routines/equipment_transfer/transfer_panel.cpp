// The equipment transfer panel, bank 0x34 (0x343CBE-0x3442D2): one function in two modes. The
// first-choice panel resets the cursors, draws the edit screen and, on A, runs itself again in
// second-choice mode; the second choice's A exchanges the two records, or, on the row picked
// first, moves the item to the first free place of the other side. Y2 and Y4 change the member
// while the first choice is open and while a second choice is made for an item from the bag.

#include <cstdint>
#include <utility>

#include "game/routines/equipment/routines.h"
#include "game/routines/equipment_transfer/routines.h"
#include "game/routines/field_menu/menu_internal.h"
#include "game/routines/field_menu/routines.h"
#include "game/routines/game_state/routines.h"
#include "game/routines/inventory/routines.h"
#include "game/routines/library/routines.h"
#include "game/routines/menu_services/routines.h"
#include "game/routines/party/routines.h"
#include "game/routines/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBagCursor = 0xD843;     // the right list's cursor
constexpr std::uint16_t kListSelector = 0xD852;  // 0 the member's slots, 1 the bag
constexpr std::uint16_t kSelectedMember = 0xD853;
constexpr std::uint16_t kFirstChoiceList = 0xD854;  // 0xFF while no first choice is held
constexpr std::uint16_t kBagView = 0xD855;          // 0 the inventory, 1 the key items
constexpr std::uint16_t kSlotsLocked = 0xD856;      // the member has no usable slot
constexpr std::uint16_t kPressedKeys = 0xC806;

constexpr std::uint16_t kFirstSlot = 0xD00F;  // member 0's equipment
constexpr std::uint16_t kEquipmentFlags = 10;
constexpr std::uint8_t kAllSlots = 0x80;       // equipment_flags bit 7
constexpr std::uint8_t kLastFourSlots = 0x20;  // bit 5
constexpr std::uint8_t kEmpty = 0xFF;
constexpr std::uint8_t kNoFirstChoice = 0xFF;
constexpr std::uint8_t kCrystalRow = 8;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeysUpDown = 0x50;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeyRight = 0x20;
constexpr std::uint16_t kKeyLeft = 0x80;
constexpr std::uint16_t kKeyY2 = 0x200;
constexpr std::uint16_t kKeysY2Y4 = 0xA00;

// The position of the refusal line: screen 1, row 16, column 2.
constexpr std::uint16_t kErrorScreen = 1;
constexpr std::uint16_t kErrorCell = 0x1002;

bool carry(const Machine& m) {
  return (m.regs->flags & V30MZ::kCF) != 0;
}

void set_carry(Machine& m, bool value) {
  m.regs->flags =
      static_cast<std::uint16_t>((m.regs->flags & ~V30MZ::kCF) | (value ? V30MZ::kCF : 0));
}

std::uint8_t byte_at(Machine& m, std::uint16_t address) {
  return m.rd8(m.regs->ds, address);
}

void put_byte(Machine& m, std::uint16_t address, std::uint8_t value) {
  m.wr8(m.regs->ds, address, value);
}

// CMP BYTE [address], value: true when equal.
bool byte_is(Machine& m, std::uint16_t address, std::uint8_t value) {
  const std::uint8_t held = byte_at(m, address);
  computed::compare<std::uint8_t>(m, held, value);
  return held == value;
}

// Ids that belong among the key items when they leave a member's slots.
bool is_key_item(std::uint8_t id) {
  return (id >= 17 && id <= 26) || id == 30 || id == 31;
}

bool is_tower_key(std::uint8_t id) {
  return id >= 17 && id <= 19;
}

// The record a list selector and a row point at (as the equipment item menu finds it): the
// member's slots when the selector is 0 (DL = 31 and AX = 31 x member on the way), else the bag,
// whose key items count only with `key_items` set; AX := 2 x row.
std::uint16_t selected_item_pointer(Machine& m, std::uint16_t selector, std::uint16_t row,
                                    bool key_items) {
  std::uint16_t base = kBagItems;
  if (byte_is(m, selector, 0)) {
    m.set_dl(31);
    m.set_al(byte_at(m, kSelectedMember));
    m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
    base = computed::add<std::uint16_t>(m, m.regs->ax, kFirstSlot, 0);
  } else if (key_items && !byte_is(m, kBagView, 0)) {
    base = kKeyItems;
  }
  m.set_al(byte_at(m, row));
  m.set_ah(0);
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->ax, 0);
  return computed::add<std::uint16_t>(m, base, m.regs->ax, 0);
}

// The refusal buzz: AX = 42, sound 42, CF = 1.
void refuse(Machine& m) {
  m.regs->ax = kSoundRefused;
  trigger_sound_effect_core(m);
  set_carry(m, true);
}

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

enum class Redraw { none, description, full };

// Y2: the next member (0 past the highest occupied place), Y4: the previous one (3 from 0); both
// step over empty places only.
void change_member(Machine& m, bool next) {
  m.regs->si = kSelectedMember;
  if (next) {
    m.set_al(computed::increment<std::uint8_t>(m, byte_at(m, kSelectedMember), false));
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
    m.set_al(m.al() == 0 ? 3 : computed::increment<std::uint8_t>(m, m.al(), true));
    put_byte(m, kSelectedMember, m.al());
    select_previous_party_member_core(m);
  }
}

// The cursor byte at SI within DL..DH, wrapping both ways.
void move_cursor(Machine& m, bool down) {
  std::uint8_t cursor = m.rd8(m.regs->ds, m.regs->si);
  if (down) {
    cursor = computed::increment<std::uint8_t>(m, cursor, false);
    computed::compare<std::uint8_t>(m, cursor, m.dh());
    if (cursor > m.dh()) cursor = m.dl();
  } else {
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
    put_byte(m, kFirstChoiceList, kNoFirstChoice);
    m.regs->ax = 1;
    m.regs->bx = 0;
    m.regs->cx = 0x2020;
    m.regs->dx = 0x01FF;
    fill_screen_rect_core(m);
  } else {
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
  const auto redraw_screen = [&] {
    if (!destination) return Redraw::full;
    draw_equipment_edit_screen_core(m);
    return Redraw::description;
  };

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
    equipment_slot_bounds_core(m);
    m.regs->ax = keys;
    m.regs->si = kRowCursor;
    if (!byte_is(m, kListSelector, 0)) {
      m.regs->si = kBagCursor;
      m.regs->dx = byte_is(m, kBagView, 0) ? 0x0700 : 0x0800;
    }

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
    computed::compare<std::uint8_t>(m, m.dl(), 8);
    if (m.dl() == 8) continue;  // a member without usable slots: only B, Y2 and Y4
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      hooks::emit(hooks::Event::party_menu, m, {0, 2, 0});
      if (!destination) {
        select_equipment_transfer_destination_core(m);
        put_byte(m, kFirstChoiceList, kNoFirstChoice);
        if (!byte_is(m, kMenuExit, 0)) {
          end();
          return;
        }
        redraw = Redraw::full;
        continue;
      }
      apply_equipment_transfer_choice_core(m);
      if (carry(m)) continue;
      hide_secondary_menu_cursor_core(m);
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
        if (first_from_bag()) continue;
        menu_sound(m, kSoundMove);
        put_byte(m, kBagView, computed::bit_xor<std::uint8_t>(m, byte_at(m, kBagView), 1));
        bag_cursor_within_inventory(m);
        redraw = redraw_screen();
        continue;
      }
      menu_sound(m, kSoundMove);
      bag_cursor_within_inventory(m);
      put_byte(m, kListSelector, 1);
      if (!first_from_bag()) draw_equipment_inventory_arrow_core(m);
      redraw = Redraw::description;
      continue;
    }
    if ((keys & kKeyLeft) != 0) {
      if (!byte_is(m, kSlotsLocked, 0) || byte_is(m, kListSelector, 0)) continue;
      put_byte(m, kListSelector, 0);
      clear_equipment_inventory_arrow_core(m);
      menu_sound(m, kSoundMove);
      redraw = Redraw::description;
    }
  }
}

// The texts the panel's drawers show: without them the natives leave the panel to the
// cartridge's code.
bool panel_texts_or_decline(Machine& m) {
  for (int k = 0; k < 10; ++k) {
    if (!texts_or_decline(m, {static_cast<TextKey>(text_keys::draw_equipment_edit_member_1 + k)})) {
      return false;
    }
  }
  return texts_or_decline(
      m, {text_keys::wait_equipment_transfer_error_1, text_keys::draw_equipment_edit_screen_1,
          text_keys::draw_equipment_inventory_1, text_keys::draw_equipment_inventory_2,
          text_keys::draw_member_equipment_rows_1, text_keys::draw_inventory_item_description_1,
          text_keys::draw_inventory_item_description_2,
          text_keys::draw_inventory_command_description_1, text_keys::field_menu_label_0,
          text_keys::field_menu_label_1, text_keys::field_menu_label_2,
          text_keys::field_menu_label_3});
}

}  // namespace

void run_equipment_transfer_menu_core(Machine& m) {
  equipment_transfer_panel(m, false);
}

void run_equipment_transfer_menu(Machine& m) {
  if (!panel_texts_or_decline(m)) return;
  run_equipment_transfer_menu_core(m);
  computed::near_return(m);
}

void select_equipment_transfer_destination_core(Machine& m) {
  equipment_transfer_panel(m, true);
}

void select_equipment_transfer_destination(Machine& m) {
  if (!panel_texts_or_decline(m)) return;
  select_equipment_transfer_destination_core(m);
  computed::near_return(m);
}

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
  if (carry(m)) {
    wait_equipment_transfer_error_core(m);
    set_carry(m, true);
    return;
  }
  swap_equipment_records_core(m);
  set_carry(m, false);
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
  if (carry(m)) {
    wait_equipment_transfer_error_core(m);
    set_carry(m, true);
    return;
  }
  swap_equipment_records_core(m);
  set_carry(m, false);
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
