// The cartridge's start (bank 0x3F): the reset vector, the cold start that silences and clears
// the display and sound hardware, and the colour-hardware test it performs before handing the
// processor to the game's main routine at ROM 0x340EE0.

#include "game/routines/story/interrupt_handlers.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {
namespace {

// An offset of bank 0x3F in the current code segment, as the code computes it.
std::uint16_t bank3f_offset(const Machine& m, std::uint32_t linear) {
  return static_cast<std::uint16_t>(linear - std::uint32_t{m.regs->cs} * 16);
}

// IN AL, 0xA0 and TEST AL, 2: ZF (and PF) set on a monochrome handheld.
bool colour_test(Machine& m) {
  using emu::V30MZ;
  m.set_al(m.in8(0xA0));
  const bool colour = (m.al() & 2) != 0;
  auto flags = static_cast<std::uint16_t>(m.regs->flags & ~(V30MZ::kCF | V30MZ::kPF | V30MZ::kAF |
                                                            V30MZ::kZF | V30MZ::kSF | V30MZ::kOF));
  if (!colour) flags |= V30MZ::kZF | V30MZ::kPF;
  m.regs->flags = flags;
  return colour;
}

}  // namespace

void reset_vector(Machine& m) {
  m.regs->cs = 0xFC00;
  m.regs->ip = 0;
}

void reset(Machine& m) {
  auto& r = *m.regs;
  r.flags = static_cast<std::uint16_t>(r.flags & ~emu::V30MZ::kIF);
  r.ss = r.ds = r.es = 0;
  r.ax = r.cx = r.dx = r.bx = 0;
  r.sp = 0x2000;
  r.bp = 0;
  for (const std::uint16_t port : {0xB2, 0x00, 0x01, 0x04, 0x05, 0x06}) m.out8(port, 0);
  m.set_al(0x32);
  m.out8(0x07, 0x32);
  m.set_al(0);
  for (std::uint16_t port = 0x10; port <= 0x13; ++port) m.out8(port, 0);
  for (std::uint16_t port = 0x08; port <= 0x0F; ++port) m.out8(port, 0);
  m.out8(0x1C, 0xCF);  // the LCD shade pool
  m.out8(0x1D, 0x8A);
  m.out8(0x1E, 0x46);
  m.out8(0x1F, 0x02);
  for (std::uint16_t port = 0x20; port <= 0x3F; ++port) m.out8(port, 0);
  // Sound off; the cold start writes ports 0x89-0x8B twice each.
  for (const std::uint16_t port : {0x90, 0x91, 0x88, 0x89, 0x89, 0x8A, 0x8A, 0x8B, 0x8B, 0x8C}) {
    m.out8(port, 0);
  }
  for (std::uint16_t port = 0x80; port <= 0x87; ++port) m.out8(port, 0);
  r.ax = 0;
  computed::save_registers(m);
  computed::push(m, r.ds);
  computed::push(m, r.es);
  computed::push(m, r.ss);
  computed::push(m, bank3f_offset(m, 0xFC0DC));
  if (!colour_test(m)) {  // a monochrome handheld: the cartridge's own code takes over
    r.ip = bank3f_offset(m, 0xFC7B7);
    return;
  }
  computed::pop(m);
  menu_restore(m);
  m.set_al(0);
  m.out8(0xC1, 0);
  r.cs = 0x4000;
  r.ip = 0x0EE0;
}

void boot_color_check(Machine& m) {
  if (colour_test(m)) {
    computed::near_return(m);
  } else {
    m.regs->ip = bank3f_offset(m, 0xFC7B7);
  }
}

}  // namespace tamrok::game
