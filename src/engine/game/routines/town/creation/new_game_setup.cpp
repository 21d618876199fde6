// The character creation screen, bank 0x34 (0x34AD05): a page of eight creation types with a
// preview of the one under the cursor, the name entry on A, and on an accepted name the member
// written into the party with a fresh progress history holding its creation. A new game's first
// member chooses among page 0 only; the recruitment menu opens on a later page, and from page 6
// on the player may turn pages up to the last (30).

#include <algorithm>

#include "game/data/player_names.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/menus/progress/routines.h"
#include "game/routines/town/creation/creation_internal.h"
#include "game/routines/town/creation/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank35Segment = 0x5000;
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kKeysHeld = 0xC806;
constexpr std::uint16_t kParty = 0xD000;
constexpr std::uint16_t kMemberBytes = 31;
constexpr std::uint16_t kRace = 5;
constexpr std::uint8_t kLastCursor = 7;
constexpr std::uint8_t kFirstTurningPage = 6;
constexpr std::uint8_t kLastPage = 30;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyX1 = 0x10;
constexpr std::uint16_t kKeyX2 = 0x20;
constexpr std::uint16_t kKeyX3 = 0x40;
constexpr std::uint16_t kKeyX4 = 0x80;

// The palette fade lives in bank 0x35: its frame waits return through that bank's trap.
void fade_out(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kBank35Segment;
  fade_palettes_16_core(m);
  m.regs->cs = cs;
}

void load_graphics(Machine& m) {
  struct Copy {
    std::uint16_t first;
    std::uint16_t count;
    std::uint16_t source;
  };
  static constexpr Copy kTiles[] = {
      {0x0100, 0x0100, 0x0080}, {0x0080, 0x0020, 0x2480}, {0x00A0, 0x002C, 0x2AC0}};
  m.regs->ds = kGraphicsSegment;
  m.regs->ax = kTiles[0].first;
  m.regs->cx = kTiles[0].count;
  m.regs->si = kTiles[0].source;
  copy_tiles_core(m);
  m.regs->ax = 0x000F;
  m.regs->cx = 1;
  m.regs->si = 0;
  m.regs->di = 0xC400;
  copy_palettes_core(m);
  for (const Copy& copy : {kTiles[1], kTiles[2]}) {
    m.regs->ax = copy.first;
    m.regs->cx = copy.count;
    m.regs->si = copy.source;
    copy_tiles_core(m);
  }
}

void present(Machine& m) {
  draw_race_icon_cursor_core(m);
  menu_present(m);
}

// The accepted member: the template into the slot, the host name committed, and the slot's
// progress history started with its creation (which also unlocks the type).
void commit_member(Machine& m, std::uint16_t ss) {
  const std::uint8_t slot = m.rd8(ss, kCreationSlot);
  const auto member = static_cast<std::uint16_t>(kParty + kMemberBytes * slot);
  m.regs->ds = ss;
  m.regs->es = ss;
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  for (unsigned i = 0; i < kMemberBytes; ++i) {
    m.wr8(ss, static_cast<std::uint16_t>(member + i),
          m.rd8(ss, static_cast<std::uint16_t>(kCreationTemplate + i)));
  }
  m.regs->ax = static_cast<std::uint16_t>(kMemberBytes * slot);
  m.regs->cx = 0;
  m.regs->si = static_cast<std::uint16_t>(kCreationTemplate + kMemberBytes);
  m.regs->di = static_cast<std::uint16_t>(member + kMemberBytes);

  if (Session* session = Session::find(*m.wsc);
      session != nullptr && session->player_names.in_use == 1) {
    session->player_names.accept(slot);
  }
  m.set_al(slot);
  clear_progress_history_core(m);
  m.set_bl(slot);
  m.set_dl(kMemberBytes);
  m.regs->si = member;
  m.regs->ax = static_cast<std::uint16_t>(0xFF00 | m.rd8(ss, member + kRace));
  append_progress_history_core(m);
}

}  // namespace

void new_game_setup_core(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kCreationSlot, m.al());
  m.wr8(ss, kCreationPage, m.bl());

  m.regs->ax = 0;
  m.regs->ds = 0;
  fade_out(m);
  prepare_field_menu_display_core(m);
  m.regs->ax = 7;
  m.out8(0x00, 0x07);
  m.out8(0x01, 0x00);
  m.set_al(0x32);
  m.out8(0x07, 0x32);
  m.set_al(0x01);
  m.out8(0x04, 0x01);
  load_graphics(m);

  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  m.wr8(ss, kCreationCursor, 0);
  draw_race_icon_cursor_core(m);
  creation::show_type_screen(m);
  creation::show_preview(m);

  hooks::emit(hooks::Event::new_game_menu, m, {1, 0, 0});
  LeaveScope guard(&m, hooks::Event::new_game_menu);
  menu_present(m);

  for (;;) {
    far_read_keypad(m);
    m.regs->ax = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::new_game_keys, m, m.rd16(0, kKeysHeld)));
    const std::uint16_t keys = m.regs->ax;
    if ((keys & kKeyB) != 0) {
      menu_sound(m, kSoundCancel);
      break;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      hooks::emit(hooks::Event::new_game_menu, m, {});
      edit_creation_name_core(m);
      hooks::emit(hooks::Event::new_game_menu, m, {1, 0, 0});
      if ((m.regs->flags & V30MZ::kCF) == 0) {
        commit_member(m, ss);
        break;
      }
      m.regs->ax = 1;
      m.regs->cx = 0x2020;
      m.regs->dx = 0x01FF;
      m.regs->bx = 0;
      fill_screen_rect_core(m);
      creation::show_type_screen(m);
      creation::show_preview(m);
    } else if ((keys & (kKeyX1 | kKeyX3)) != 0) {
      m.regs->si = kCreationCursor;
      menu_move(m, (keys & kKeyX1) != 0, kLastCursor, ss);
      creation::show_preview(m);
      menu_sound(m, kSoundMove);
    } else if (const std::uint8_t page = m.rd8(ss, kCreationPage);
               page >= kFirstTurningPage && (keys & (kKeyX2 | kKeyX4)) != 0) {
      const std::uint8_t turned =
          (keys & kKeyX4) != 0
              ? std::max<std::uint8_t>(static_cast<std::uint8_t>(page - 1), kFirstTurningPage)
              : std::min<std::uint8_t>(static_cast<std::uint8_t>(page + 1), kLastPage);
      m.wr8(ss, kCreationPage, turned);
      m.set_al(turned);
      creation::show_type_screen(m);
      creation::show_preview(m);
      menu_sound(m, kSoundMove);
    }
    present(m);
  }

  fade_out(m);
  restore_field_menu_display_core(m);
  menu_restore(m);
  guard.dismiss();
  hooks::emit(hooks::Event::new_game_menu, m, {});
}

void new_game_setup(Machine& m) {
  new_game_setup_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
