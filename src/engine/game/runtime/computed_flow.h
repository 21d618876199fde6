#pragma once

// The returns a native performs after its body, and FLAGS on the stack, as the V30MZ does them.
// FLAGS loaded from the stack keeps only the bits the chip has (0x0FD5); a pushed copy reads
// bits 1 and 12-15 as set.

#include <cstdint>

#include "game/runtime/computed.h"

namespace tamrok::game::computed {

// RET, or RET n: IP = pop, then `release` bytes of arguments dropped.
inline void near_return(Machine& m, std::uint16_t release = 0) {
  m.regs->ip = pop(m);
  m.regs->sp = static_cast<std::uint16_t>(m.regs->sp + release);
}

// RETF, or RETF n: IP = pop, CS = pop, then `release` bytes dropped.
inline void far_return(Machine& m, std::uint16_t release = 0) {
  m.regs->ip = pop(m);
  m.regs->cs = pop(m);
  m.regs->sp = static_cast<std::uint16_t>(m.regs->sp + release);
}

// IRET: IP = pop, CS = pop, FLAGS = pop.
inline void interrupt_return(Machine& m) {
  m.regs->ip = pop(m);
  m.regs->cs = pop(m);
  m.regs->flags = static_cast<std::uint16_t>(pop(m) & emu::V30MZ::kFlagsMask);
}

// PUSHF.
inline void push_flags(Machine& m) {
  push(m, static_cast<std::uint16_t>(m.regs->flags | emu::V30MZ::kFlagsFixed));
}

// POPF. When it sets IF the chip takes no interrupt before the next instruction; for a native
// that next instruction is its own return, after which the machine's tick may take one, as
// after the ROM's POPF and RET.
inline void pop_flags(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(pop(m) & emu::V30MZ::kFlagsMask);
}

}  // namespace tamrok::game::computed
