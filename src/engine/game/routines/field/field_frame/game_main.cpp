// The field's main loop, bank 0x35 (0x350564): entered once per entry into the field from the
// game's main routine, it builds the field and then makes one iteration per player move or idle
// frame without end; only a field event that moves control to another bank leaves it.

#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kAnimationSpeed = 0xD528;

// One iteration; false when a field event has moved control out of the field.
bool run_field_iteration(Machine& m) {
  m.set_al(1);
  m.wr8(m.regs->ss, kAnimationSpeed, 1);
  m.call_far(kLibrarySegment, kReadKeypad);
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kFieldSegment;
  npc_ai_trigger_move_core(m);
  hooks::emit(hooks::Event::field_step, m, {0, 0, 0});
  // The held direction keys: the same code as the walk's own entry.
  process_field_direction_entry_core(m);
  process_player_cell_entry_core(m);
  process_field_action_core(m);
  m.regs->cs = kFieldSegment;
  dispatch_field_event_core(m);
  if (m.regs->cs != kFieldSegment) return false;
  m.regs->cs = cs;
  hooks::emit(hooks::Event::field_step, m, {1, 0, 0});
  finish_player_move_core(m);
  return true;
}

}  // namespace

void game_main(Machine& m) {
  if (Session* session = Session::find(*m.wsc)) session->field_menu_rebuild = 0;
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kFieldSegment;
  initialize_field_controls_core(m);
  reset_field_state_core(m);
  initialize_field_display_core(m);
  fade_field_to_target_core(m);
  m.regs->cs = cs;
  while (run_field_iteration(m)) {
  }
  // The event left CS:IP where the interpreter goes on; the loop never returns.
}

}  // namespace tamrok::game
