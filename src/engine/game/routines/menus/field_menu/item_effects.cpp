// Item use from the inventory, the town menus' refusal messages, the Y-key category chooser of
// the options screen and the display put back after a menu screen, bank 0x34 (0x347079,
// 0x3485B8, 0x3491E1, 0x349545).

#include <algorithm>

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kItemSegment = 0x9000;
// Two bytes per id, low byte first: id 0x10 has its pointer at 0x41E0 + 0x20 = 0x4200.
constexpr std::uint16_t kItemPointers = 0x41E0;         // 0x9000: a record offset per item id
constexpr std::uint16_t kUseHandlers = 0x8604;          // CS: a handler offset per handler index
constexpr std::uint16_t kUnusableItemMessage = 0x281F;  // far
constexpr std::uint8_t kUsableOnField = 0x02;

constexpr std::uint16_t kClearInnMessage = 0x959A;
constexpr std::uint16_t kMessagePointers = 0x9586;  // CS: messages 10 on, a text offset each
constexpr std::uint16_t kMessageCell = 0x0E05;      // map 1, row 14, column 5
constexpr int kServiceMessage = 13;                 // Event 30's kind for these messages

constexpr std::uint16_t kOptionsCursorTable = 0x7126;
constexpr std::uint16_t kOptionsSecondaryCursor = 0x7242;
constexpr std::uint16_t kDialogueMemberList = 0x76C7;
constexpr std::uint8_t kLastCategoryEntry = 8;  // nine categories a Y key can open

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeysUpDown = 0x50;

// The ten error keys are consecutive, so the number is added to the first. Numbers above 9 are
// held at 9, which keeps the key passed to hooks and text checks within that run.
TextKey error_key(std::uint8_t number) {
  return static_cast<TextKey>(text_keys::menu_error_0 + std::min<std::uint8_t>(number, 9));
}

void set_carry(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);
}

// Expects DS:SI on the text and overwrites AX and BX, so anything the caller needs from those two
// must be saved first.
void draw_message_line(Machine& m) {
  m.regs->ax = 1;
  m.regs->bx = kMessageCell;
  draw_text_core(m);
}

void draw_assignment_cursor(Machine& m) {
  m.regs->di = kOptionsCursorTable;
  m.call_near(kOptionsSecondaryCursor);
}

}  // namespace

// SS:SI points at the item's id. The id leads through a pointer table to the item's record, whose
// first byte decides between the refusal message and a handler. The registers saved here are put
// back by menu_restore at the end, so a path that stays in the menu must reach it with the stack
// balanced.
void apply_selected_item_effect_core(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  m.regs->ax = kItemSegment;
  m.regs->es = kItemSegment;
  const std::uint8_t id = m.rd8(m.regs->ss, m.regs->si);
  const auto pointer_at = static_cast<std::uint16_t>(kItemPointers + 2 * id);
  m.regs->bx = static_cast<std::uint16_t>(
      table_at(m, Table::items, kItemSegment, pointer_at) |
      table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(pointer_at + 1)) << 8);
  m.set_al(table_at(m, Table::items, kItemSegment, m.regs->bx));
  computed::test<std::uint8_t>(m, m.al(), kUsableOnField);
  if ((m.al() & kUsableOnField) == 0) {
    m.regs->ax = 0;
    m.regs->cs = kBank34Segment;
    if (text_available(m, text_keys::wait_unusable_item_message_1)) {
      wait_unusable_item_message_core(m);
    } else {
      m.call_far(kBank34Segment, kUnusableItemMessage);  // the cartridge's box and line
    }
    // Whichever way the message was shown, CS must be bank 0x34's again, because the native
    // wrapper makes its near return only then.
    m.regs->cs = kBank34Segment;
    set_carry(m);
  } else {
    // Ids 0x7A-0x7F share the handlers of ids 0x14-0x19, ids from 0x80 those from 0x18.
    m.set_al(id);
    computed::compare<std::uint8_t>(m, id, 0x7A);
    if (id >= 0x7A) {
      computed::compare<std::uint8_t>(m, id, 0x80);
      m.set_al(computed::subtract<std::uint8_t>(m, id, id < 0x80 ? 0x66 : 0x68, 0));
    }
    // BX is borrowed to index the handler table, then popped so that it holds the record's offset
    // again when the handler starts.
    computed::push(m, m.regs->bx);
    // The index is widened to 16 bits before doubling, so no bit is lost: id 0xFF becomes 0x97,
    // then 0x12E. Id 0x7A becomes 0x14, then 0x28, and its handler offset is read at CS:0x862C.
    m.regs->ax = computed::shift_left<std::uint16_t>(m, m.al(), 1);
    m.regs->bx = computed::add<std::uint16_t>(m, m.regs->ax, kUseHandlers, 0);
    m.regs->ax = m.rd16(m.regs->cs, m.regs->bx);
    m.regs->bx = computed::pop(m);
    dispatch_computed_handler_core(m, m.regs->ax);
    // The handler left the menu for another bank's code: nothing is put back.
    if (m.regs->cs != kBank34Segment) return;
  }
  menu_restore(m);
}

void apply_selected_item_effect(Machine& m) {
  apply_selected_item_effect_core(m);
  // When a handler has moved CS to another bank, execution continues there, and a near return
  // would take a word off the stack that is not this call's return address.
  if (m.regs->cs == 0x4000) computed::near_return(m);
}

// AL is the message number. The message is drawn and stays until a key is pressed, then a second
// text is drawn at the same cell. DS is changed for each text and comes back from the stack at the
// end.
void wait_menu_error_message_core(Machine& m) {
  const std::uint8_t number = m.al();
  const TextKey key = error_key(number);
  hooks::EventScope scope = hooks::EventScope::open(
      m, hooks::Event::service_menu, {kServiceMessage, 1, static_cast<std::int32_t>(key)},
      hooks::kSceneClose);
  computed::push(m, m.regs->ds);
  m.regs->ds = m.regs->cs;
  // The clearing routine runs from the ROM with DS on this bank; AX is kept around it because it
  // still holds the message number.
  computed::push(m, m.regs->ax);
  m.call_near(kClearInnMessage);
  m.regs->ax = computed::pop(m);
  if (number <= 9) {
    const std::uint32_t t = text(m, key);
    m.regs->ds = pointer_segment(t);
    m.regs->si = pointer_offset(t);
  } else {
    m.regs->ds = m.regs->cs;
    m.regs->si = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kMessagePointers + 2 * number));
  }
  draw_message_line(m);
  text_done(m, key);
  wait_menu_key(m);
  const std::uint32_t after = text(m, text_keys::wait_menu_error_message_1);
  m.regs->ds = pointer_segment(after);
  m.regs->si = pointer_offset(after);
  draw_message_line(m);
  text_done(m, text_keys::wait_menu_error_message_1);
  m.regs->ds = computed::pop(m);
  // The scope is dismissed before the close event is emitted by hand, so that leaving the function
  // does not close the scene a second time.
  scope.dismiss();
  hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
}

// Asks for the same two texts that the native needs before it runs.
bool menu_error_texts_available(Machine& m, std::uint8_t number) {
  return text_available(m, error_key(number)) &&
         text_available(m, text_keys::wait_menu_error_message_1);
}

void wait_menu_error_message(Machine& m) {
  if (!texts_or_decline(m, {error_key(m.al()), text_keys::wait_menu_error_message_1})) return;
  wait_menu_error_message_core(m);
  computed::near_return(m);
}

// The second cursor picks which key's byte is edited. That byte counts from 1 and the list cursor
// from 0: a byte of 3 opens the list on entry 2, and accepting entry 2 writes 3 back.
void select_field_menu_assignment_core(Machine& m) {
  m.regs->bx = static_cast<std::uint16_t>(kPartyOrder + m.rd8(m.regs->ds, kSecondCursor));
  // An unassigned key (0) opens the list with the cursor on 0xFF, as the cartridge does.
  m.set_al(computed::increment<std::uint8_t>(m, m.rd8(m.regs->ds, m.regs->bx), true));
  m.wr8(m.regs->ds, kThirdCursor, m.al());
  draw_assignment_cursor(m);
  draw_field_menu_label_core(m);
  m.call_near(kDialogueMemberList);
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  dma_palettes_core(m);
  for (;;) {
    far_read_keypad(m);
    const std::uint16_t keys = menu_keys(m, false);
    m.regs->dx = kLastCategoryEntry;
    // menu_move is given the direction, last entry and segment but no cursor offset, so SI must
    // hold it beforehand.
    m.regs->si = kThirdCursor;
    // B is tested before A, so pressing both cancels and leaves the key's byte unchanged.
    if ((keys & kKeyB) != 0) {
      menu_sound(m, kSoundCancel);
      return;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      // The key's byte gets entry + 1 (1-9).
      m.regs->bx = m.rd8(m.regs->ds, kSecondCursor);
      m.set_al(computed::increment<std::uint8_t>(m, m.rd8(m.regs->ds, kThirdCursor), false));
      m.wr8(m.regs->ds, static_cast<std::uint16_t>(kPartyOrder + m.regs->bx), m.al());
      return;
    }
    if ((keys & kKeysUpDown) != 0) {
      menu_move(m, (keys & kKeyUp) != 0, kLastCategoryEntry, m.regs->ss);
      menu_sound(m, kSoundMove);
    }
    draw_assignment_cursor(m);
    menu_present(m);
  }
}

void select_field_menu_assignment(Machine& m) {
  const std::uint8_t row = m.rd8(m.regs->ss, kRowCursor);
  // Only rows 0-5 have a label key to check; a higher row would index past them, so it skips the
  // check and runs the core.
  if (row < 6 &&
      !texts_or_decline(m, {static_cast<TextKey>(text_keys::field_menu_label_0 + row)})) {
    return;
  }
  select_field_menu_assignment_core(m);
  computed::near_return(m);
}

void restore_field_menu_display_core(Machine& m) {
  // Port 0x06 is the sprite count, so 0 hides the sprites. The next four set both screens' scroll
  // to x 8, y 0, whereas the open menu keeps the second screen's y at 0xFC.
  menu_port(m, 0x06, 0);
  menu_port(m, 0x10, 8);
  menu_port(m, 0x11, 0);
  menu_port(m, 0x12, 8);
  menu_port(m, 0x13, 0);
  m.regs->ax = 8;
}

void restore_field_menu_display(Machine& m) {
  restore_field_menu_display_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
