// The crystal chooser of the field menu's items list, bank 0x34 (0x3421E3, 0x34229A): up to four
// crystals two by two; one the party owns starts the tower warp of the field and closes the menu.

#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/progress/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kChooseTowerDestination = 0xB900;  // bank 0x35, far
constexpr std::uint16_t kCrystalCursorDrawer = 0x22C2;
constexpr std::uint8_t kCrystalCount = 10;  // progress nibble 10: the crystals owned

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeysAcross = 0xA0;  // X2, X4: the other column
constexpr std::uint16_t kKeysDown = 0x50;    // X1, X3: the other row

void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>(carry ? m.regs->flags | V30MZ::kCF : m.regs->flags & ~V30MZ::kCF);
}

void toggle_cursor(Machine& m, std::uint8_t bit) {
  const std::uint8_t cursor = m.rd8(m.regs->ds, m.regs->si);
  m.wr8(m.regs->ds, m.regs->si, computed::bit_xor<std::uint8_t>(m, cursor, bit));
  menu_sound(m, kSoundMove);
}

}  // namespace

void select_direction_destination_core(Machine& m) {
  draw_direction_choices_core(m);
  m.wr8(m.regs->ds, kFirstChoice, 0);
  std::uint8_t sound = kSoundCancel;
  for (;;) {
    menu_cursor_display(m, kCrystalCursorDrawer);
    far_read_keypad(m);
    const std::uint16_t keys = menu_keys(m, false);
    m.set_dl(3);
    m.regs->si = kFirstChoice;
    if ((keys & kKeyB) != 0) break;
    if ((keys & kKeyA) != 0) {
      accept_direction_choice_core(m);
      if ((m.regs->flags & V30MZ::kCF) == 0) {
        sound = kSoundAccept;
        break;
      }
      menu_sound(m, kSoundRefused);
      continue;
    }
    if ((keys & kKeysAcross) != 0) {
      toggle_cursor(m, 1);
    } else if ((keys & kKeysDown) != 0) {
      toggle_cursor(m, 2);
    }
  }
  hide_secondary_menu_cursor_core(m);
  menu_sound(m, sound);
  // The chooser's box on screen 1 is cleared; AX keeps the sound.
  m.regs->ax = 1;
  m.regs->bx = 7 << 8 | 11;
  m.regs->cx = 6 << 8 | 8;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
  m.regs->ax = sound;
}

void select_direction_destination(Machine& m) {
  select_direction_destination_core(m);
  computed::near_return(m);
}

void accept_direction_choice_core(Machine& m) {
  m.regs->ax = kCrystalCount;
  read_menu_progress_nibble_core(m);
  const std::uint8_t owned = m.al();
  const std::uint8_t cursor = m.rd8(m.regs->ds, kFirstChoice);
  computed::bit_or<std::uint8_t>(m, owned, owned);
  bool refused = owned == 0;
  if (!refused) {
    computed::compare<std::uint8_t>(m, owned, 4);
    refused = owned > 4;
  }
  if (!refused) {
    computed::compare<std::uint8_t>(m, cursor, owned);
    refused = cursor >= owned;
  }
  if (refused) {
    set_carry(m, true);
    return;
  }
  const auto crystal = static_cast<std::uint8_t>(cursor + 1);
  m.set_al(crystal);
  m.wr8(m.regs->ds, kMenuExit, crystal);
  m.set_al(cursor);
  m.call_far(kFieldSegment, kChooseTowerDestination);
  m.regs->cs = kBank34Segment;
  set_carry(m, false);
}

void accept_direction_choice(Machine& m) {
  accept_direction_choice_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
