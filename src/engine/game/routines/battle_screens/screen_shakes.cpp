// Battle screens, bank 0x36: the three screen shakes the effect animations play (one diagonal
// pass, two diagonal passes, two horizontal passes), each ending at the battle screen's rest
// scroll with every register kept.

#include <cstdint>
#include <span>

#include "game/routines/battle_screens/battle_frame_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace shake_screens = battle_screens;

namespace {

constexpr shake_screens::ScrollStep kOnceDiagonally[] = {
    {5, 0xFD, 0xFD, 0}, {12, 4, 4, 8}, {4, 0xFC, 0xFC, 0xFF}};
// Screen 0's Y stays 0; screen 1's Y moves between 4 and 3 as the words 0x0400 +- 3 and +- 4
// split into bytes.
constexpr shake_screens::ScrollStep kHorizontally[] = {
    {11, 0, 3, 4}, {5, 0, 0xFD, 3}, {12, 0, 4, 4}, {4, 0, 0xFC, 3}};

// One pass: each step and a frame, the working palettes uploaded after the pass's first frame
// when `upload`, then the rest position. False when a library call transferred control.
bool shake_pass(Machine& m, std::span<const shake_screens::ScrollStep> steps, bool upload) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    shake_screens::write_scroll(m, steps[i]);
    shake_screens::wait_one_frame(m);
    if (i == 0 && upload && !shake_screens::library(m, dma_palettes_core)) return false;
  }
  shake_screens::write_scroll(m, shake_screens::kRestScroll);
  return true;
}

// The two-pass shakes count their passes in CX from 3, decremented before each pass until it
// reaches 0; the last decrement's flags are the ones the caller finds.
void repeated_shake(Machine& m, std::span<const shake_screens::ScrollStep> steps) {
  shake_screens::keeping_registers(m, [&m, steps] {
    m.regs->cx = 3;
    for (;;) {
      m.regs->cx = computed::increment<std::uint16_t>(m, m.regs->cx, true);
      if (m.regs->cx == 0) break;
      const std::uint16_t passes = m.regs->cx;
      if (!shake_pass(m, steps, true)) return;
      m.regs->cx = passes;
    }
  });
}

}  // namespace

void shake_battle_screen_once_diagonally_core(Machine& m) {
  shake_screens::keeping_registers(m, [&m] { shake_pass(m, kOnceDiagonally, false); });
}
void shake_battle_screen_once_diagonally(Machine& m) {
  shake_battle_screen_once_diagonally_core(m);
  computed::far_return(m);
}

void shake_battle_screen_repeated_diagonally_core(Machine& m) {
  repeated_shake(m, shake_screens::kDiagonalShake);
}
void shake_battle_screen_repeated_diagonally(Machine& m) {
  shake_battle_screen_repeated_diagonally_core(m);
  if (m.regs->cs == shake_screens::kBattleScreensSegment) computed::far_return(m);
}

void shake_battle_screen_repeated_horizontally_core(Machine& m) {
  repeated_shake(m, kHorizontally);
}
void shake_battle_screen_repeated_horizontally(Machine& m) {
  shake_battle_screen_repeated_horizontally_core(m);
  if (m.regs->cs == shake_screens::kBattleScreensSegment) computed::far_return(m);
}

}  // namespace tamrok::game
