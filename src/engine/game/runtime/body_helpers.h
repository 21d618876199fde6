#pragma once

// Helpers private to the translated routine bodies (each including file gets its own copy):
// the common epilogue of the battle and menu routines that open with PUSHA, PUSH DS, PUSH ES,
// PUSH SS, the call of another bank's body, and the comparison and add/and/subtract flags of the field menu's equipment
// replacement.

#include <cstdint>

#include "emu/v30mz/v30mz.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace tamrok::game {
namespace {

// PUSHA, PUSH DS, PUSH ES, PUSH SS: the 22-byte frame `menu_restore` takes off again.
[[maybe_unused]] inline void menu_save(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
}

// POP SS, POP ES (read with the new SS), POP DS, POPA.
[[maybe_unused]] inline void menu_restore(Machine& m) {
  m.regs->ss = computed::pop(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
  computed::restore_registers(m);
}

// Runs `body`, a routine of another bank, with CS = `segment` as the cartridge's far call into
// that bank does. False when the callee left through another CS (the game's restart jump): the
// caller then returns at once, leaving CS where the callee put it. Otherwise CS is the caller's
// again and the result is true.
template <class Body>
[[nodiscard]] inline bool bank_call(Machine& m, std::uint16_t segment, Body&& body) {
  const std::uint16_t caller = m.regs->cs;
  m.regs->cs = segment;
  body(m);
  if (m.regs->cs != segment) return false;
  m.regs->cs = caller;
  return true;
}

// CMP a, b at `width` bits (8 or 16): the flags of a - b; true when a equals b.
[[maybe_unused]] inline bool misc_cmp(Machine& m, std::uint16_t a, std::uint16_t b, int width) {
  using emu::V30MZ;
  const std::uint32_t mask = width == 8 ? 0xFF : 0xFFFF;
  const std::uint32_t top = width == 8 ? 0x80 : 0x8000;
  const std::uint32_t difference = std::uint32_t{a} - b;
  const std::uint32_t r = difference & mask;
  std::uint16_t f = computed::detail::parity(r);
  if (a < b) f |= V30MZ::kCF;
  if ((a ^ b) & (a ^ r) & top) f |= V30MZ::kOF;
  if ((a ^ b ^ difference) & 0x10) f |= V30MZ::kAF;
  if (r == 0) f |= V30MZ::kZF;
  if (r & top) f |= V30MZ::kSF;
  computed::detail::set_flags(m, computed::detail::kKeepArithmetic, f);
  return a == b;
}

// ADD ('+'), AND ('&') or SUB ('-') of a and b at `width` bits (8 or 16), with their flags. AND
// clears CF, OF and AF; any other `op` is taken as a subtraction.
[[maybe_unused]] inline std::uint16_t misc_alu_flags(Machine& m, std::uint16_t a, std::uint16_t b,
                                                     int width, char op) {
  using emu::V30MZ;
  const std::uint32_t mask = width == 8 ? 0xFF : 0xFFFF;
  const std::uint32_t top = width == 8 ? 0x80 : 0x8000;
  std::uint32_t r = 0;
  std::uint16_t f = 0;
  if (op == '&') {
    r = std::uint32_t{a} & b;
  } else if (op == '+') {
    r = std::uint32_t{a} + b;
    if (r > mask) f |= V30MZ::kCF;
    if (~(a ^ b) & (a ^ (r & mask)) & top) f |= V30MZ::kOF;
  } else {
    r = std::uint32_t{a} - b;
    if (a < b) f |= V30MZ::kCF;
    if ((a ^ b) & (a ^ (r & mask)) & top) f |= V30MZ::kOF;
  }
  if (op != '&' && ((a ^ b ^ r) & 0x10)) f |= V30MZ::kAF;
  const std::uint32_t result = r & mask;
  f |= computed::detail::parity(result);
  if (result == 0) f |= V30MZ::kZF;
  if (result & top) f |= V30MZ::kSF;
  computed::detail::set_flags(m, computed::detail::kKeepArithmetic, f);
  return static_cast<std::uint16_t>(result);
}

}  // namespace

// The registers a body keeps across its work (AX, BX, CX, DX, BP, SI, DI, ES, DS, SS), taken
// without touching the stack: the pushes the cartridge makes lie below SP once popped, where no
// caller reads them. The field's routines and the battle animations keep these.
struct KeptRegisters {
  emu::V30MZRegisters saved;
  static KeptRegisters of(const Machine& m) { return {*m.regs}; }
  void restore(Machine& m) const {
    auto& r = *m.regs;
    r.ax = saved.ax;
    r.bx = saved.bx;
    r.cx = saved.cx;
    r.dx = saved.dx;
    r.bp = saved.bp;
    r.si = saved.si;
    r.di = saved.di;
    r.es = saved.es;
    r.ds = saved.ds;
    r.ss = saved.ss;
  }
};

}  // namespace tamrok::game
