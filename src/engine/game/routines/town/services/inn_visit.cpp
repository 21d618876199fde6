// The inn's visit, bank 0x34 (0x348D57): the field frozen, the inn's tiles loaded, and the
// two-row choice run frame by frame until the player leaves with B, cancels, or stays the night.

#include "game/routines/registry.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kInnCursor = 0xD841;
constexpr std::uint16_t kChoiceHandlers = 0x8DED;  // CS: one word per row
constexpr int kInnScene = 8;

// A runs the row's handler from the cartridge's table; CF = 1 from it closes the inn.
bool choose_row(Machine& m) {
  m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(m.regs->ss, kInnCursor));
  m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kChoiceHandlers + m.regs->bx));
  dispatch_computed_handler_core(m, m.regs->ax);
  return (m.regs->flags & V30MZ::kCF) != 0;
}

}  // namespace

void run_inn_menu_core(Machine& m) {
  town::run_service_visit(m, {.scene = kInnScene,
                              .cursor = kInnCursor,
                              .last_row = 1,
                              .filter_keys = true,
                              .draw_cursor = draw_inn_confirmation_cursor_call_core,
                              .draw_screen = draw_inn_screen_call_core,
                              .press_a = choose_row});
}

void run_inn_menu(Machine& m) {
  run_inn_menu_core(m);
  if (m.regs->cs == town::kBank34Segment) computed::far_return(m);
}

}  // namespace tamrok::game
