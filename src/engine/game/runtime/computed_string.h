#pragma once

// The string instructions, one element or repeated, as the V30MZ does them: the source is
// `source`:SI (DS unless the instruction has a segment override), the destination ES:DI; SI and
// DI step by the element's size, downwards when DF is set, wrapping within their segments. A
// repeated form does nothing when CX is 0; otherwise it runs an element, counts CX down and, for
// the compares, stops early as REPE (while equal) or REPNE (while different) says.
//
// `copy_words` (REP MOVSW from DS) is in computed.h.

#include <cstdint>

#include "game/runtime/computed_bits.h"
#include "game/runtime/computed_detail.h"

namespace tamrok::game::computed {

namespace detail {

template <Operand T>
T read_element(Machine& m, std::uint16_t segment, std::uint16_t offset) {
  if constexpr (sizeof(T) == 1) {
    return m.rd8(segment, offset);
  } else {
    return m.rd16(segment, offset);
  }
}

template <Operand T>
void write_element(Machine& m, std::uint16_t segment, std::uint16_t offset, T value) {
  if constexpr (sizeof(T) == 1) {
    m.wr8(segment, offset, value);
  } else {
    m.wr16(segment, offset, value);
  }
}

template <Operand T>
std::uint16_t element_step(const Machine& m) {
  return static_cast<std::uint16_t>((m.regs->flags & V30MZ::kDF) ? -int{sizeof(T)}
                                                                 : int{sizeof(T)});
}

inline void advance(std::uint16_t& index, std::uint16_t step) {
  index = static_cast<std::uint16_t>(index + step);
}

}  // namespace detail

// MOVSB / MOVSW.
template <Operand T>
void move_string(Machine& m, std::uint16_t source) {
  detail::write_element<T>(m, m.regs->es, m.regs->di,
                           detail::read_element<T>(m, source, m.regs->si));
  detail::advance(m.regs->si, detail::element_step<T>(m));
  detail::advance(m.regs->di, detail::element_step<T>(m));
}

// STOSB / STOSW: AL or AX to ES:DI.
template <Operand T>
void store_string(Machine& m) {
  detail::write_element<T>(m, m.regs->es, m.regs->di, static_cast<T>(m.regs->ax));
  detail::advance(m.regs->di, detail::element_step<T>(m));
}

// LODSB / LODSW: AL or AX from source:SI.
template <Operand T>
void load_string(Machine& m, std::uint16_t source) {
  const T value = detail::read_element<T>(m, source, m.regs->si);
  if constexpr (sizeof(T) == 1) {
    m.set_al(value);
  } else {
    m.regs->ax = value;
  }
  detail::advance(m.regs->si, detail::element_step<T>(m));
}

// CMPSB / CMPSW: the flags of source:SI minus ES:DI.
template <Operand T>
void compare_string(Machine& m, std::uint16_t source) {
  const T a = detail::read_element<T>(m, source, m.regs->si);
  compare<T>(m, a, detail::read_element<T>(m, m.regs->es, m.regs->di));
  detail::advance(m.regs->si, detail::element_step<T>(m));
  detail::advance(m.regs->di, detail::element_step<T>(m));
}

// SCASB / SCASW: the flags of AL or AX minus ES:DI.
template <Operand T>
void scan_string(Machine& m) {
  compare<T>(m, static_cast<T>(m.regs->ax), detail::read_element<T>(m, m.regs->es, m.regs->di));
  detail::advance(m.regs->di, detail::element_step<T>(m));
}

// REP MOVS.
template <Operand T>
void repeat_move_string(Machine& m, std::uint16_t source) {
  for (; m.regs->cx != 0; --m.regs->cx) move_string<T>(m, source);
}

// REP STOS.
template <Operand T>
void repeat_store_string(Machine& m) {
  for (; m.regs->cx != 0; --m.regs->cx) store_string<T>(m);
}

// REPE CMPS (`while_equal`) or REPNE CMPS.
template <Operand T>
void repeat_compare_string(Machine& m, std::uint16_t source, bool while_equal) {
  while (m.regs->cx != 0) {
    compare_string<T>(m, source);
    --m.regs->cx;
    if (((m.regs->flags & emu::V30MZ::kZF) != 0) != while_equal) break;
  }
}

// REPE SCAS (`while_equal`) or REPNE SCAS.
template <Operand T>
void repeat_scan_string(Machine& m, bool while_equal) {
  while (m.regs->cx != 0) {
    scan_string<T>(m);
    --m.regs->cx;
    if (((m.regs->flags & emu::V30MZ::kZF) != 0) != while_equal) break;
  }
}

}  // namespace tamrok::game::computed
