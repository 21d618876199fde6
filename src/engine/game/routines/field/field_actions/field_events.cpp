// Field events, bank 0x35 (0x3580FA): the event queued at RAM 0xC825-0xC827 by a step, the A
// button, a talk or an encounter is handed to its handler from the table at ROM 0x358147. While
// the handler runs the player may not dash; a handler that leaves the field (CS no longer the
// field's bank) ends the dispatch where it stands.

#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventNumber = 0xC826;
constexpr std::uint16_t kEventRunning = 0xD52C;  // also holds the dash back
constexpr std::uint16_t kFoundPerson = 0xD5A1;
constexpr std::uint16_t kBattleSecond = 0xD6EE;
constexpr std::uint16_t kEventHandlers = 0x8147;  // ROM 0x358147: 16 words

}  // namespace

void dispatch_field_event_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.set_al(m.rd8(ss, kEventPending));
  if (m.regs->ax == 0) {
    kept.restore(m);
    return;
  }
  m.wr8(ss, kEventPending, 0);
  const std::uint8_t running = m.rd8(ss, kEventRunning);
  m.wr8(ss, kEventRunning, 1);
  const std::uint16_t cs = m.regs->cs;
  const auto slot =
      static_cast<std::uint16_t>(kEventHandlers + 2 * (m.rd8(ss, kEventNumber) & 0x0F));
  const std::uint16_t handler = m.rd16(cs, slot);
  m.regs->bx = handler;
  dispatch_computed_handler_core(m, handler);
  if (m.regs->cs != cs) return;
  m.wr8(ss, kEventRunning, running);
  m.regs->ax = 0;
  m.wr16(ss, kFoundPerson, 0);
  m.wr8(ss, kBattleSecond, 0);
  kept.restore(m);
}

void dispatch_field_event(Machine& m) {
  dispatch_field_event_core(m);
  if (m.regs->cs == kFieldSegment) computed::far_return(m);
}

}  // namespace tamrok::game
