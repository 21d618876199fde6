// The visit loop the town services share, bank 0x34 (the inn 0x348D57, the temple 0x3495C9,
// recruitment 0x34987A): the field frozen under the service's screen, the service's tiles, and
// a cursor moved frame by frame until the player leaves with B.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game::town {

namespace {

constexpr std::uint16_t kServiceTiles = 0xC89B;  // CS: twelve tiles of cursor and frame

}  // namespace

void run_service_visit(Machine& m, const ServiceVisit& visit) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(visit.scene));
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t ss = m.regs->ss;
  const auto leave = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  const auto here = [&m, cs] { return m.regs->cs == cs; };
  if (visit.entry_al != 0) m.wr8(ss, visit.entry_al, m.al());

  m.regs->ax = 0;
  m.regs->ds = 0;
  save_field_display_for_menu_core(m);
  if (!here()) return leave();
  m.regs->ds = kBank34Segment;
  m.regs->ax = 0x00E4;
  m.regs->cx = 0x000C;
  m.regs->si = kServiceTiles;
  copy_tiles_core(m);
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = 0;
  m.wr8(ss, visit.cursor, 0);
  visit.draw_cursor(m);
  if (!here()) return leave();
  visit.draw_screen(m);
  if (!here()) return leave();
  menu_present(m);

  for (;;) {
    const std::uint16_t keys = read_menu_keys(m, visit.cursor, visit.last_row, visit.filter_keys);
    if ((keys & kKeyB) != 0) {
      play_sound(m, 148);
      break;
    }
    if ((keys & kKeyA) != 0) {
      const bool over = visit.press_a(m);
      if (!here()) return leave();
      if (over) break;
      visit.draw_screen(m);
      if (!here()) return leave();
    } else if ((keys & (kKeyUp | kKeyDown)) != 0) {
      const bool up = (keys & kKeyUp) != 0;
      wrap_menu_cursor(m, visit.cursor, up);
      if (visit.skip_absent) advance_member_selection_core(m, up ? -1 : 1, false);
      play_sound(m, 146);
    }
    visit.draw_cursor(m);
    if (!here()) return leave();
    menu_present(m);
  }
  restore_saved_menu_buffers_call_core(m);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  leave();
}

}  // namespace tamrok::game::town
