#pragma once

// The loaded test map 5 with every cell's attribute 0, so that one flag word (RAM 0xD53B) is the
// flag word of every cell; the tests write the cell's flags there.

#include <cstdint>

#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"

namespace tamrok::test::field_actions {

inline void one_flag_word(field_world::World& w, std::uint16_t flags) {
  game::load_field_map_core(w.m);
  for (std::uint16_t i = 0; i < 0x800; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
  w.rig.set_ram16(0xD53B, flags);
}

// The registers a kept-registers routine must hand back, set before the call.
inline void mark_registers(game::Machine& m) {
  m.regs->ax = 0x1111;
  m.regs->bx = 0x2222;
  m.regs->cx = 0x3333;
  m.regs->dx = 0x4444;
  m.regs->si = 0x5555;
  m.regs->di = 0x6666;
  m.regs->bp = 0x7777;
  m.regs->ds = 0x0123;
}
inline ::testing::AssertionResult registers_kept(const game::Machine& m) {
  const auto& r = *m.regs;
  if (r.ax == 0x1111 && r.bx == 0x2222 && r.cx == 0x3333 && r.dx == 0x4444 && r.si == 0x5555 &&
      r.di == 0x6666 && r.bp == 0x7777 && r.ds == 0x0123) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hex << "registers changed: AX " << r.ax << " BX " << r.bx << " CX " << r.cx
         << " DX " << r.dx << " SI " << r.si << " DI " << r.di << " BP " << r.bp << " DS " << r.ds;
}

}  // namespace tamrok::test::field_actions
