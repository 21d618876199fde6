#pragma once

// One instruction of the machine's loop taken from the table of decoded instructions
// (v30mz_decoded.h), expanded in place in `Wsc::run_steps` as `step_running<true>` is: the same
// bookkeeping and prefetch-queue cycle model, without fetching and decoding the code bytes.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_decoded.h"
#include "emu/v30mz/v30mz_step.h"

namespace tamrok::emu {

namespace v30mz {

// The operand source of the forms (v30mz_forms.h) for a decoded instruction: the modrm operand
// worked out from the entry, with whether it names memory known when the form is compiled, and
// the immediate read from it. The operand's address stays here, not in the CPU's decode state.
template <bool kMemory>
struct DecodedOperands {
  const V30MZDecoded& decoded;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  [[gnu::always_inline]] void modrm(V30MZ& cpu) {
    if constexpr (kMemory) {
      offset = static_cast<std::uint16_t>((cpu.reg16(decoded.base) & decoded.base_mask) +
                                          (cpu.reg16(decoded.index) & decoded.index_mask) +
                                          decoded.displacement);
      segment = cpu.sreg(decoded.operand_segment);
    }
  }
  [[gnu::always_inline]] std::uint8_t imm8(V30MZ&) const {
    return static_cast<std::uint8_t>(decoded.immediate);
  }
  [[gnu::always_inline]] std::uint16_t imm16(V30MZ&) const { return decoded.immediate; }
  [[gnu::always_inline]] static constexpr bool memory(const V30MZ&) { return kMemory; }
  [[gnu::always_inline]] int reg(const V30MZ&) const { return (decoded.modrm >> 3) & 7; }
  [[gnu::always_inline]] int rm(const V30MZ&) const { return decoded.modrm & 7; }
  [[gnu::always_inline]] std::uint8_t rm8(V30MZ& cpu) const {
    if constexpr (kMemory) return cpu.rd8(segment, offset);
    return cpu.reg8(decoded.modrm & 7);
  }
  [[gnu::always_inline]] std::uint16_t rm16(V30MZ& cpu) const {
    if constexpr (kMemory) return cpu.rd16(segment, offset);
    return cpu.reg16(decoded.modrm & 7);
  }
  [[gnu::always_inline]] void set_rm8(V30MZ& cpu, std::uint8_t value) const {
    if constexpr (kMemory) {
      cpu.wr8(segment, offset, value);
    } else {
      cpu.set_reg8(decoded.modrm & 7, value);
    }
  }
  [[gnu::always_inline]] void set_rm16(V30MZ& cpu, std::uint16_t value) const {
    if constexpr (kMemory) {
      cpu.wr16(segment, offset, value);
    } else {
      cpu.set_reg16(decoded.modrm & 7, value);
    }
  }
};

}  // namespace v30mz

// The opcodes the decoder runs decoded (v30mz_decoded.cpp), each as `execute` runs it. The entry's
// handler is the opcode, with 0x100 added where a modrm operand names memory, so each form with a
// modrm operand has a copy for a register and one for memory.
[[gnu::always_inline]] inline void V30MZ::execute_decoded(std::uint16_t handler,
                                                          const V30MZDecoded& decoded) {
  const v30mz::DecodedOperands<false> reg_src{decoded};
  const v30mz::DecodedOperands<true> mem_src{decoded};
  const auto op = static_cast<std::uint8_t>(handler);
  const std::uint16_t imm = decoded.immediate;
  // clang-format off
// Both copies of a form with a modrm operand.
#define TAMROK_MODRM_FORM(code, form)          \
  case code: form<code>(*this, reg_src); break; \
  case 0x100 | code: form<code>(*this, mem_src); break;
  switch (handler) {
    TAMROK_MODRM_FORM(0x00, v30mz::alu_rm) TAMROK_MODRM_FORM(0x01, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x02, v30mz::alu_rm) TAMROK_MODRM_FORM(0x03, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x08, v30mz::alu_rm) TAMROK_MODRM_FORM(0x09, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x0A, v30mz::alu_rm) TAMROK_MODRM_FORM(0x0B, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x10, v30mz::alu_rm) TAMROK_MODRM_FORM(0x11, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x12, v30mz::alu_rm) TAMROK_MODRM_FORM(0x13, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x18, v30mz::alu_rm) TAMROK_MODRM_FORM(0x19, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x1A, v30mz::alu_rm) TAMROK_MODRM_FORM(0x1B, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x20, v30mz::alu_rm) TAMROK_MODRM_FORM(0x21, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x22, v30mz::alu_rm) TAMROK_MODRM_FORM(0x23, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x28, v30mz::alu_rm) TAMROK_MODRM_FORM(0x29, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x2A, v30mz::alu_rm) TAMROK_MODRM_FORM(0x2B, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x30, v30mz::alu_rm) TAMROK_MODRM_FORM(0x31, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x32, v30mz::alu_rm) TAMROK_MODRM_FORM(0x33, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x38, v30mz::alu_rm) TAMROK_MODRM_FORM(0x39, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x3A, v30mz::alu_rm) TAMROK_MODRM_FORM(0x3B, v30mz::alu_rm)
    TAMROK_MODRM_FORM(0x80, v30mz::alu_imm) TAMROK_MODRM_FORM(0x81, v30mz::alu_imm)
    TAMROK_MODRM_FORM(0x82, v30mz::alu_imm) TAMROK_MODRM_FORM(0x83, v30mz::alu_imm)
    TAMROK_MODRM_FORM(0x88, v30mz::mov_rm) TAMROK_MODRM_FORM(0x89, v30mz::mov_rm)
    TAMROK_MODRM_FORM(0x8A, v30mz::mov_rm) TAMROK_MODRM_FORM(0x8B, v30mz::mov_rm)
    TAMROK_MODRM_FORM(0xC0, v30mz::shift_rm) TAMROK_MODRM_FORM(0xC1, v30mz::shift_rm)
    TAMROK_MODRM_FORM(0xD0, v30mz::shift_rm) TAMROK_MODRM_FORM(0xD1, v30mz::shift_rm)
    TAMROK_MODRM_FORM(0xD2, v30mz::shift_rm) TAMROK_MODRM_FORM(0xD3, v30mz::shift_rm)
    TAMROK_MODRM_FORM(0x84, v30mz::test_rm) TAMROK_MODRM_FORM(0x85, v30mz::test_rm)
    TAMROK_MODRM_FORM(0xC6, v30mz::mov_imm_rm) TAMROK_MODRM_FORM(0xC7, v30mz::mov_imm_rm)
    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x34: case 0x3C: {
      const int operation = (op >> 3) & 7;
      const std::uint8_t r = alu8(operation, static_cast<std::uint8_t>(ax), static_cast<std::uint8_t>(imm));
      if (operation != 7) set_reg8(0, r);
      base_cycles += 1; break;
    }
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x35: case 0x3D: {
      const int operation = (op >> 3) & 7;
      const std::uint16_t r = alu16(operation, ax, imm);
      if (operation != 7) ax = r;
      base_cycles += 1; break;
    }
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
      set_reg16(op & 7, inc16(reg16(op & 7))); base_cycles += 1; break;
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
      set_reg16(op & 7, dec16(reg16(op & 7))); base_cycles += 1; break;
    case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
      sp = static_cast<std::uint16_t>(sp - 2); wr16(ss, sp, reg16(op & 7)); base_cycles += 1; break;
    case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E: case 0x5F: {
      const std::uint16_t value = pop();
      set_reg16(op & 7, value); base_cycles += 1; break;
    }
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F:
      if (condition(op & 0x0F)) {
        ip = static_cast<std::uint16_t>(ip + static_cast<std::int8_t>(imm));
        base_cycles += 4;
      } else {
        base_cycles += 1;
      }
      break;
    case 0x90: base_cycles += 1; break;
    case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97: {
      const std::uint16_t value = reg16(op & 7);
      set_reg16(op & 7, ax); ax = value; base_cycles += 3; break;
    }
    case 0x98: ax = static_cast<std::uint16_t>(static_cast<std::int8_t>(ax)); base_cycles += 1; break;
    case 0x99: dx = (ax & 0x8000) ? 0xFFFF : 0x0000; base_cycles += 1; break;
    case 0xA0: set_reg8(0, rd8(data_segment(), imm)); base_cycles += 1; break;
    case 0xA1: ax = rd16(data_segment(), imm); base_cycles += 1; break;
    case 0xA2: wr8(data_segment(), imm, static_cast<std::uint8_t>(ax)); base_cycles += 1; break;
    case 0xA3: wr16(data_segment(), imm, ax); base_cycles += 1; break;
    case 0xA4: v30mz::string_op<0xA4>(*this); break;
    case 0xA5: v30mz::string_op<0xA5>(*this); break;
    case 0xA6: v30mz::string_op<0xA6>(*this); break;
    case 0xA7: v30mz::string_op<0xA7>(*this); break;
    case 0xA8: alu8(4, static_cast<std::uint8_t>(ax), static_cast<std::uint8_t>(imm)); base_cycles += 1; break;
    case 0xA9: alu16(4, ax, imm); base_cycles += 1; break;
    case 0xAA: v30mz::string_op<0xAA>(*this); break;
    case 0xAB: v30mz::string_op<0xAB>(*this); break;
    case 0xAC: v30mz::string_op<0xAC>(*this); break;
    case 0xAD: v30mz::string_op<0xAD>(*this); break;
    case 0xAE: v30mz::string_op<0xAE>(*this); break;
    case 0xAF: v30mz::string_op<0xAF>(*this); break;
    case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB4: case 0xB5: case 0xB6: case 0xB7:
      set_reg8(op & 7, static_cast<std::uint8_t>(imm)); base_cycles += 1; break;
    case 0xB8: case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBD: case 0xBE: case 0xBF:
      set_reg16(op & 7, imm); base_cycles += 1; break;
    case 0xC2: case 0xC3: {
      const std::uint16_t release = op == 0xC2 ? imm : 0;
      ip = pop();
      sp = static_cast<std::uint16_t>(sp + release);
      base_cycles += 6; break;
    }
    case 0xE0: v30mz::loop<0xE0>(*this, reg_src); break;
    case 0xE1: v30mz::loop<0xE1>(*this, reg_src); break;
    case 0xE2: v30mz::loop<0xE2>(*this, reg_src); break;
    case 0xE3: v30mz::loop<0xE3>(*this, reg_src); break;
    case 0xE8: push(ip); ip = static_cast<std::uint16_t>(ip + imm); base_cycles += 5; break;
    case 0xE9: ip = static_cast<std::uint16_t>(ip + imm); base_cycles += 4; break;
    case 0xEB: ip = static_cast<std::uint16_t>(ip + static_cast<std::int8_t>(imm)); base_cycles += 4; break;
    default: op_flag(op); break;  // 0xF5, 0xF8-0xFD
      // clang-format on
  }
#undef TAMROK_MODRM_FORM
}

template <bool kQueued>
[[gnu::always_inline]] inline int V30MZ::step_decoded(const V30MZDecoded& decoded,
                                                      std::uint32_t start, V30MZDecoded** follow) {
  // A resumed repeated instruction keeps its prefixes; its entry is the bare opcode's. Otherwise
  // the prefix state is the entry's with the instruction's start, written as one object.
  const bool resuming = repeat_resume;
  if (!resuming) [[likely]] {
    V30MZPrefixState state = decoded.prefix_state;
    state.instruction_start = ip;
    static_cast<V30MZPrefixState&>(*this) = state;
  } else {
    interrupt_inhibit = false;
    repeat_resume = false;
  }
  int penalty = 0;
  if (!kQueued && start != expected_fetch) {
    queue_fill = (start & ~1u) + 2;
    penalty = 1;
  }
  mem_cycles = 0;
  misaligned = 0;
  base_cycles = decoded.prefixes;
  // `fetched`, `opcode` and the modrm operand stay the fetching step's: only a step's own cycle
  // model reads them, and this one takes them from the entry.
  // Every instruction takes all its bytes before it changes IP or memory.
  const auto following = static_cast<std::uint16_t>(ip + decoded.length);
  ip = following;
  decoded.run(*this, decoded);

  const std::uint32_t end = start + decoded.length;
  // An instruction that ran in sequence with aligned words: the queue's effect was worked out
  // when it was decoded, for the queue's lead over its first byte (1 to 8 bytes after any step).
  // In the machine's loop every step leaves the queue 1 to 8 bytes ahead and the loop starts
  // with it so (wsc_timing.cpp); elsewhere it is asked.
  const std::uint32_t lead = queue_fill - start - 1;
  assert(!kQueued || lead < 8);
  if (!decoded.transfers && misaligned == 0 && (kQueued || lead < 8)) [[likely]] {
    const std::uint16_t effect =
        decoded.in_sequence[(queue_flushed ? 8 : 0) + static_cast<std::size_t>(lead)];
    const int total = penalty + mem_cycles + (effect & 0xFF);
#ifndef NDEBUG
    {
      // The same as the step's model below.
      std::uint32_t fill = queue_fill;
      int slow = penalty;
      if (fill < end) {
        const std::uint32_t words = (end - fill + 1) / 2;
        fill += 2 * words;
        slow += static_cast<int>(words);
      }
      const int internal = decoded.timing[queue_flushed ? 1 : 0];
      const int op = decoded.opcode;
      const int operand_class = v30mz::kHasOperandClass[static_cast<std::size_t>(op)]
                                    ? (decoded.memory ? 1 : 9) + ((decoded.modrm >> 3) & 7)
                                    : 0;
      // A resumed instruction counts as one without prefixes, whatever it kept: the byte a
      // repeated string store left on its own opcode runs so.
      const int prefix_class =
          resuming ? 0 : (segment_override >= 0 ? 1 : 0) + (repeat_prefix != 0 ? 2 : 0);
      const std::int8_t table = v30mz::kResolvedTiming[static_cast<std::size_t>(
          v30mz::resolved_index(prefix_class, op, operand_class, 0, queue_flushed ? 1 : 0))];
      assert(internal == (table >= 0 ? table : std::max(base_cycles - 1, 0)));
      slow += v30mz::settle_prefetch_queue(fill, end, end, false, internal);
      assert(fill == end + (effect >> 8) && slow + mem_cycles + internal == total);
    }
#endif
    queue_fill = end + (effect >> 8);
    if constexpr (kQueued) *follow = decoded.next;
    expected_fetch = end;
    queue_flushed = false;
    // `base_cycles` is left as the form counted it: only a step's own cycle model reads it, and
    // each step sets it before it does. The machine's loop adds its steps' cycles to `cycles`
    // when it ends (nothing inside it reads them).
    if constexpr (!kQueued) cycles += static_cast<std::uint64_t>(total);
    return total;
  }
  if (queue_fill < end) {
    const std::uint32_t words = (end - queue_fill + 1) / 2;
    queue_fill += 2 * words;
    penalty += static_cast<int>(words);
  }
  // No decoded opcode changes CS, and the instruction's bytes lie in one page before IP wraps:
  // it continued in sequence exactly when IP is the one following it. Only the transfers and the
  // repeated string instructions can do otherwise.
  bool jumped = false;
  std::uint32_t next = end;
  // The cycle entry's index: jumped * 2 + flushed.
  std::size_t timing = queue_flushed ? 1 : 0;
  if (decoded.transfers && ip != following) {
    jumped = true;
    next = linear(cs, ip);
    timing += 2;
  }
  assert(next == linear(cs, ip) && jumped == (next != end));

  const std::int8_t entry = decoded.timing[timing];
  // Most entries are the table's count or the base count settled at decoding; the string
  // instructions, branches and loops whose base count varies take it here.
  int internal = entry;
  if (entry < 0) [[unlikely]] {
    internal = std::max(base_cycles - 1, 0);
  }
#ifndef NDEBUG
  {
    const int op = decoded.opcode;
    const int operand_class = v30mz::kHasOperandClass[static_cast<std::size_t>(op)]
                                  ? (decoded.memory ? 1 : 9) + ((decoded.modrm >> 3) & 7)
                                  : 0;
    const int prefix_class =
        resuming ? 0 : (segment_override >= 0 ? 1 : 0) + (repeat_prefix != 0 ? 2 : 0);
    const std::int8_t table = v30mz::kResolvedTiming[static_cast<std::size_t>(v30mz::resolved_index(
        prefix_class, op, operand_class, jumped ? 1 : 0, queue_flushed ? 1 : 0))];
    assert(internal == (table >= 0 ? table : std::max(base_cycles - 1, 0)));
  }
#endif
  const int extra = internal + misaligned;
  const int refill = v30mz::settle_prefetch_queue(queue_fill, end, next, jumped, extra);

  const int total = penalty + mem_cycles + extra + refill;
  expected_fetch = next;
  queue_flushed = jumped;
  base_cycles = total;
  if constexpr (!kQueued) cycles += static_cast<std::uint64_t>(total);
  return total;
}

template <bool kQueued>
[[gnu::always_inline]] inline int V30MZ::step_through(const ReadPages& pages,
                                                      V30MZDecodedTable& table,
                                                      V30MZDecoded** follow) {
  // Each step leaves `expected_fetch` at the next instruction's address (CS:IP's).
  const std::uint32_t start = kQueued ? expected_fetch : linear(cs, ip);
  assert(start == linear(cs, ip));
  const std::uint32_t offset = start & 0xFFFF;
  // tamrok: masked to the table's 16 pages should anything have moved CS:IP behind the step's
  // back; the debug check above says it never does.
  const std::uint8_t* page = pages[(start >> 16) & 0xF];
  // All 8 bytes lie in the page and before IP wraps, and so does the byte after them: an
  // instruction that ends where IP wraps, or at the top of the 1 MiB, is followed by an address
  // other than the one after its last byte, which the step takes for a jump. Asked of both at once
  // by their OR, which is at least the larger: a few addresses of a code segment that is not a
  // multiple of 0x1000 (offset and IP differ) are left to the fetching step, never the reverse.
  if (page != nullptr && (offset | ip) < 0x10000 - 8) [[likely]] {
    std::uint64_t code = 0;
    std::memcpy(&code, page + offset, sizeof code);
    V30MZDecoded* slot = nullptr;
    if constexpr (kQueued) {
      slot = *follow;
      *follow = nullptr;
    }
    if (slot == nullptr) slot = &table.entry(start);
    V30MZDecoded& decoded = *slot;
    if ((code | decoded.rest) != decoded.bytes) [[unlikely]] {
      decode_instruction(code, decoded);
      decoded.next = &table.entry(start + decoded.length);
    }
    if (decoded.form == V30MZDecoded::kDecoded) [[likely]] {
#ifndef NDEBUG
      for (int i = 0; i < decoded.length; ++i) {
        assert(page[offset + static_cast<std::uint32_t>(i)] ==
                   bus->peek8(start + static_cast<std::uint32_t>(i)) &&
               "stale direct code bytes");
      }
#endif
      return step_decoded<kQueued>(decoded, start, follow);
    }
  }
  const int total = step_undecoded(pages);
  // The machine's loop adds its steps' cycles to `cycles` when it ends, the fetching step's too.
  if constexpr (kQueued) cycles -= static_cast<std::uint64_t>(total);
  return total;
}

}  // namespace tamrok::emu
