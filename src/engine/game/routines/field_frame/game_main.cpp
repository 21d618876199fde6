// The field's main loop, bank 0x35 (0x350564): entered once per entry into the field from the
// game's main routine, it builds the field and then makes one iteration per player move or idle
// frame without end; only a field event that moves control to another bank leaves it.

#include "game/routines/field_frame/routines.h"
#include "game/routines/field_loading/routines.h"
#include "game/routines/field_people/routines.h"
#include "game/routines/field_state/routines.h"
#include "game/routines/field_walk/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kHeldKeys = 0xC800;
constexpr std::uint16_t kAnimationSpeed = 0xD528;
// Not yet translated: reached at their ROM addresses.
constexpr std::uint32_t kAttemptPlayerStep = 0x350676;   // far
constexpr std::uint32_t kFinishPlayerMove = 0x350904;    // far
constexpr std::uint32_t kProcessPlayerCell = 0x35098B;   // near
constexpr std::uint32_t kProcessFieldAction = 0x350AC3;  // near
constexpr std::uint32_t kDispatchFieldEvent = 0x3580FA;  // far

// The direction keys in the order the loop tests them (X1, X3, X4, X2) and their direction codes.
struct DirectionKey {
  std::uint16_t key;
  std::uint16_t direction;
};
constexpr DirectionKey kDirections[] = {{0x10, 1}, {0x40, 0}, {0x80, 2}, {0x20, 3}};

void stand(Machine& m) {
  m.set_al(1);
  m.wr8(m.regs->ss, kAnimationSpeed, 1);
}

// One iteration; false when a field event has moved control out of the field.
bool run_field_iteration(Machine& m) {
  stand(m);
  m.call_far(kLibrarySegment, kReadKeypad);
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kFieldSegment;
  npc_ai_trigger_move_core(m);
  hooks::emit(hooks::Event::field_step, m, {0, 0, 0});
  m.regs->ax = m.rd16(m.regs->ss, kHeldKeys);
  bool stepped = false;
  for (const DirectionKey& k : kDirections) {
    if ((m.regs->ax & k.key) == 0) continue;
    m.regs->bx = k.direction;
    attempt_player_step_core(m);
    stepped = true;
    break;
  }
  if (!stepped) stand(m);
  m.call_near_at(kProcessPlayerCell);
  m.call_near_at(kProcessFieldAction);
  m.regs->cs = kFieldSegment;
  m.call_far_at(kDispatchFieldEvent);
  if (m.regs->cs != kFieldSegment) return false;
  m.regs->cs = cs;
  hooks::emit(hooks::Event::field_step, m, {1, 0, 0});
  finish_player_move_core(m);
  return true;
}

}  // namespace

void game_main(Machine& m) {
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
