#pragma once

// The V30MZ's instruction cycle (internal to the CPU and the machine's loop of instructions):
// prefixes, the opcode dispatch and the prefetch-queue cycle model of one instruction. Expanded in
// place where instructions run back to back (`Wsc::run_steps`), so the per-instruction bookkeeping
// stays in registers; `V30MZ::step` is the same code called out of line.

#include <algorithm>
#include <array>
#include <cstdint>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_forms.h"
#include "emu/v30mz/v30mz_shift.h"
#include "emu/v30mz/v30mz_string.h"
#include "emu/v30mz/v30mz_timing.h"

namespace tamrok::emu {

namespace v30mz {

inline constexpr std::uint8_t kLock = 0xF0;
inline constexpr std::int8_t kNotPrefix = -2;

// Prefix bytes: the segment code of an override, -1 for LOCK and the repeat prefixes, and
// kNotPrefix for every opcode.
inline constexpr std::array<std::int8_t, 256> kPrefix = [] {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = kNotPrefix;
  table[0x26] = V30MZ::kES;
  table[0x2E] = V30MZ::kCS;
  table[0x36] = V30MZ::kSS;
  table[0x3E] = V30MZ::kDS;
  table[0xF0] = table[0xF2] = table[0xF3] = -1;
  return table;
}();

}  // namespace v30mz

// The opcode dispatch: one line per opcode, the families in the opcode files.
[[gnu::always_inline]] inline void V30MZ::execute(std::uint8_t op) {
  switch (op) {
    // clang-format off
    case 0x00: v30mz::alu_rm<0x00>(*this); break;  // ADD
    case 0x01: v30mz::alu_rm<0x01>(*this); break;
    case 0x02: v30mz::alu_rm<0x02>(*this); break;
    case 0x03: v30mz::alu_rm<0x03>(*this); break;
    case 0x04: case 0x05: op_alu_acc(op); break;
    case 0x06: push(es); base_cycles += 2; break;
    case 0x07: es = pop(); base_cycles += 3; break;
    case 0x08: v30mz::alu_rm<0x08>(*this); break;  // OR
    case 0x09: v30mz::alu_rm<0x09>(*this); break;
    case 0x0A: v30mz::alu_rm<0x0A>(*this); break;
    case 0x0B: v30mz::alu_rm<0x0B>(*this); break;
    case 0x0C: case 0x0D: op_alu_acc(op); break;
    case 0x0E: push(cs); base_cycles += 2; break;
    case 0x0F: base_cycles += 1; break;  // POP CS does not exist on the V30MZ: a one-byte no-op
    case 0x10: v30mz::alu_rm<0x10>(*this); break;  // ADC
    case 0x11: v30mz::alu_rm<0x11>(*this); break;
    case 0x12: v30mz::alu_rm<0x12>(*this); break;
    case 0x13: v30mz::alu_rm<0x13>(*this); break;
    case 0x14: case 0x15: op_alu_acc(op); break;
    case 0x16: push(ss); base_cycles += 2; break;
    case 0x17: ss = pop(); interrupt_inhibit = true; base_cycles += 3; break;
    case 0x18: v30mz::alu_rm<0x18>(*this); break;  // SBB
    case 0x19: v30mz::alu_rm<0x19>(*this); break;
    case 0x1A: v30mz::alu_rm<0x1A>(*this); break;
    case 0x1B: v30mz::alu_rm<0x1B>(*this); break;
    case 0x1C: case 0x1D: op_alu_acc(op); break;
    case 0x1E: push(ds); base_cycles += 2; break;
    case 0x1F: ds = pop(); base_cycles += 3; break;
    case 0x20: v30mz::alu_rm<0x20>(*this); break;  // AND
    case 0x21: v30mz::alu_rm<0x21>(*this); break;
    case 0x22: v30mz::alu_rm<0x22>(*this); break;
    case 0x23: v30mz::alu_rm<0x23>(*this); break;
    case 0x24: case 0x25: op_alu_acc(op); break;
    case 0x27: op_daa(); break;
    case 0x28: v30mz::alu_rm<0x28>(*this); break;  // SUB
    case 0x29: v30mz::alu_rm<0x29>(*this); break;
    case 0x2A: v30mz::alu_rm<0x2A>(*this); break;
    case 0x2B: v30mz::alu_rm<0x2B>(*this); break;
    case 0x2C: case 0x2D: op_alu_acc(op); break;
    case 0x2F: op_das(); break;
    case 0x30: v30mz::alu_rm<0x30>(*this); break;  // XOR
    case 0x31: v30mz::alu_rm<0x31>(*this); break;
    case 0x32: v30mz::alu_rm<0x32>(*this); break;
    case 0x33: v30mz::alu_rm<0x33>(*this); break;
    case 0x34: case 0x35: op_alu_acc(op); break;
    case 0x37: op_aaa(); break;
    case 0x38: v30mz::alu_rm<0x38>(*this); break;  // CMP
    case 0x39: v30mz::alu_rm<0x39>(*this); break;
    case 0x3A: v30mz::alu_rm<0x3A>(*this); break;
    case 0x3B: v30mz::alu_rm<0x3B>(*this); break;
    case 0x3C: case 0x3D: op_alu_acc(op); break;
    case 0x3F: op_aas(); break;
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
      set_reg16(op & 7, inc16(reg16(op & 7))); base_cycles += 1; break;
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
      set_reg16(op & 7, dec16(reg16(op & 7))); base_cycles += 1; break;
    case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
      // PUSH SP stores SP as it is after the decrement.
      sp = static_cast<std::uint16_t>(sp - 2); wr16(ss, sp, reg16(op & 7)); base_cycles += 1; break;
    case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E: case 0x5F: {
      const std::uint16_t value = pop();  // POP SP keeps the popped word, not the incremented SP
      set_reg16(op & 7, value); base_cycles += 1; break;
    }
    case 0x60: op_pusha(); break;
    case 0x61: op_popa(); break;
    case 0x62: op_bound(); break;
    case 0x63: case 0x64: case 0x65: case 0x66: case 0x67:
      base_cycles += 1; break;  // unassigned on the V30MZ: one-byte no-ops
    case 0x68: push(fetch16()); base_cycles += 1; break;
    case 0x69: case 0x6B: op_imul_imm(op); break;
    case 0x6A: push(static_cast<std::uint16_t>(static_cast<std::int8_t>(fetch8()))); base_cycles += 1; break;
    case 0x6C: v30mz::string_op<0x6C>(*this); break;
    case 0x6D: v30mz::string_op<0x6D>(*this); break;
    case 0x6E: v30mz::string_op<0x6E>(*this); break;
    case 0x6F: v30mz::string_op<0x6F>(*this); break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F:
      op_jcc(condition(op & 0x0F)); break;
    case 0x80: v30mz::alu_imm<0x80>(*this); break;
    case 0x81: v30mz::alu_imm<0x81>(*this); break;
    case 0x82: v30mz::alu_imm<0x82>(*this); break;
    case 0x83: v30mz::alu_imm<0x83>(*this); break;
    case 0x84: case 0x85: op_test(op); break;
    case 0x86: case 0x87: op_xchg(op); break;
    case 0x88: v30mz::mov_rm<0x88>(*this); break;
    case 0x89: v30mz::mov_rm<0x89>(*this); break;
    case 0x8A: v30mz::mov_rm<0x8A>(*this); break;
    case 0x8B: v30mz::mov_rm<0x8B>(*this); break;
    case 0x8C: case 0x8E: op_mov_sreg(op); break;
    case 0x8D: op_lea(); break;
    case 0x8F: op_pop_rm(); break;
    case 0x90: base_cycles += 1; break;  // NOP
    case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97: {
      const std::uint16_t value = reg16(op & 7);
      set_reg16(op & 7, ax); ax = value; base_cycles += 3; break;
    }
    case 0x98: ax = static_cast<std::uint16_t>(static_cast<std::int8_t>(ax)); base_cycles += 1; break;
    case 0x99: dx = (ax & 0x8000) ? 0xFFFF : 0x0000; base_cycles += 1; break;
    case 0x9A: op_call_far_imm(); break;
    case 0x9B: base_cycles += 9; break;  // POLL: the handheld has no coprocessor to wait for
    case 0x9C: push(static_cast<std::uint16_t>(flags | kFlagsFixed)); base_cycles += 2; break;
    case 0x9D: {
      const bool interrupts_were_off = !(flags & kIF);
      flags = pop() & kFlagsMask;
      if (interrupts_were_off && (flags & kIF)) interrupt_inhibit = true;
      base_cycles += 3; break;
    }
    case 0x9E: flags = static_cast<std::uint16_t>((flags & 0xFF00) | ((ax >> 8) & 0xD5)); base_cycles += 4; break;
    case 0x9F: ax = static_cast<std::uint16_t>((ax & 0x00FF) | (((flags & 0xFF) | 0x02) << 8)); base_cycles += 2; break;
    case 0xA0: set_reg8(0, rd8(data_segment(), fetch16())); base_cycles += 1; break;
    case 0xA1: ax = rd16(data_segment(), fetch16()); base_cycles += 1; break;
    case 0xA2: wr8(data_segment(), fetch16(), static_cast<std::uint8_t>(ax)); base_cycles += 1; break;
    case 0xA3: wr16(data_segment(), fetch16(), ax); base_cycles += 1; break;
    case 0xA4: v30mz::string_op<0xA4>(*this); break;
    case 0xA5: v30mz::string_op<0xA5>(*this); break;
    case 0xA6: v30mz::string_op<0xA6>(*this); break;
    case 0xA7: v30mz::string_op<0xA7>(*this); break;
    case 0xA8: alu8(4, static_cast<std::uint8_t>(ax), fetch8()); base_cycles += 1; break;  // TEST
    case 0xA9: alu16(4, ax, fetch16()); base_cycles += 1; break;
    case 0xAA: v30mz::string_op<0xAA>(*this); break;
    case 0xAB: v30mz::string_op<0xAB>(*this); break;
    case 0xAC: v30mz::string_op<0xAC>(*this); break;
    case 0xAD: v30mz::string_op<0xAD>(*this); break;
    case 0xAE: v30mz::string_op<0xAE>(*this); break;
    case 0xAF: v30mz::string_op<0xAF>(*this); break;
    case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB4: case 0xB5: case 0xB6: case 0xB7:
      set_reg8(op & 7, fetch8()); base_cycles += 1; break;
    case 0xB8: case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBD: case 0xBE: case 0xBF:
      set_reg16(op & 7, fetch16()); base_cycles += 1; break;
    case 0xC0: v30mz::shift_rm<0xC0>(*this); break;
    case 0xC1: v30mz::shift_rm<0xC1>(*this); break;
    case 0xC2: case 0xC3: op_ret(op); break;
    case 0xC4: case 0xC5: op_load_far(op); break;
    case 0xC6: case 0xC7: op_mov_imm_rm(op); break;
    case 0xC8: op_enter(); break;
    case 0xC9: op_leave(); break;
    case 0xCA: case 0xCB: op_ret(op); break;
    case 0xCC: case 0xCD: case 0xCE: op_int(op); break;
    case 0xCF: op_iret(); break;
    case 0xD0: v30mz::shift_rm<0xD0>(*this); break;
    case 0xD1: v30mz::shift_rm<0xD1>(*this); break;
    case 0xD2: v30mz::shift_rm<0xD2>(*this); break;
    case 0xD3: v30mz::shift_rm<0xD3>(*this); break;
    case 0xD4: op_aam(); break;
    case 0xD5: op_aad(); break;
    case 0xD6: ax = static_cast<std::uint16_t>((ax & 0xFF00) | ((flags & kCF) ? 0xFF : 0x00)); base_cycles += 8; break;  // SALC
    case 0xD7: op_xlat(); break;
    case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
      op_escape(); break;
    case 0xE0: v30mz::loop<0xE0>(*this); break;  // LOOPNZ
    case 0xE1: v30mz::loop<0xE1>(*this); break;  // LOOPZ
    case 0xE2: v30mz::loop<0xE2>(*this); break;  // LOOP
    case 0xE3: v30mz::loop<0xE3>(*this); break;  // JCXZ
    case 0xE4: case 0xE5: case 0xE6: case 0xE7: case 0xEC: case 0xED: case 0xEE: case 0xEF:
      op_port(op); break;
    case 0xE8: {
      const std::uint16_t rel = fetch16();
      push(ip); ip = static_cast<std::uint16_t>(ip + rel); base_cycles += 5; break;
    }
    case 0xE9: { const std::uint16_t rel = fetch16(); ip = static_cast<std::uint16_t>(ip + rel); base_cycles += 4; break; }
    case 0xEA: {
      const std::uint16_t offset = fetch16();
      cs = fetch16(); ip = offset; base_cycles += 7; break;
    }
    case 0xEB: { const auto rel = static_cast<std::int8_t>(fetch8()); ip = static_cast<std::uint16_t>(ip + rel); base_cycles += 4; break; }
    case 0xF4: halted = true; base_cycles += 9; break;
    case 0xF5: case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: op_flag(op); break;
    case 0xF6: group3_8(); break;
    case 0xF7: group3_16(); break;
    case 0xFE: op_group4(); break;
    case 0xFF: op_group5(); break;
    // Prefixes never arrive here; 0xF1 is unassigned.
    default: base_cycles += 1; break;
      // clang-format on
  }
}

[[gnu::always_inline]] inline int V30MZ::step_in_place() {
  if (halted) {
    cycles += 1;
    return 1;
  }
  const int total = step_running<false>(read_pages);
  code_limit = 0;  // `fetch8` outside a step reads through the map
  return total;
}

template <bool kInLoop>
[[gnu::always_inline]] inline int V30MZ::step_running(const ReadPages* pages) {
  // The machine's loop hands an instruction that starts with TF set to `step`, so a trap never
  // follows an instruction in the loop.
  const std::uint16_t old_flags = kInLoop ? 0 : flags;
  interrupt_inhibit = false;
  base_cycles = 0;
  const bool resuming = repeat_resume;
  if (!resuming) {
    segment_override = -1;
    repeat_prefix = 0;
    instruction_start = ip;
  }

  const std::uint32_t start = linear(cs, ip);
  int penalty = 0;
  if (start != expected_fetch) {
    // The queue holds nothing of this instruction: the first word is fetched before decoding.
    queue_fill = (start & ~1u) + 2;
    penalty = 1;
  }

  mem_cycles = 0;
  misaligned = 0;
  std::int32_t limit = 0;
  if (kInLoop || pages != nullptr) {
    if (const std::uint8_t* page = (*pages)[start >> 16]) [[likely]] {
      // The instruction's bytes follow on in this page until the page ends or IP wraps.
      code = page + (start & 0xFFFF);
      limit = static_cast<std::int32_t>(0x10000 - std::max(start & 0xFFFF, std::uint32_t{ip}));
    }
  }
  code_limit = limit;
  fetched = 0;
  std::uint8_t byte = fetch8();
  int prefix_class = 0;
  if (v30mz::kPrefix[byte] != v30mz::kNotPrefix) [[unlikely]] {
    do {
      if (v30mz::kPrefix[byte] >= 0) {
        segment_override = v30mz::kPrefix[byte];
      } else if (byte != v30mz::kLock) {  // LOCK only drives a bus signal
        repeat_prefix = byte;
      }
      base_cycles += 1;
      byte = fetch8();
    } while (v30mz::kPrefix[byte] != v30mz::kNotPrefix);
    // A resumed repeated instruction is timed as one without prefixes.
    if (!resuming) prefix_class = (segment_override >= 0 ? 1 : 0) + (repeat_prefix != 0 ? 2 : 0);
  }
  opcode = byte;
  repeat_resume = false;
  execute(byte);

  const std::uint32_t end = start + static_cast<std::uint32_t>(fetched);
  if (queue_fill < end) {
    // The instruction ran past what the queue held: each missing word is one more fetch.
    const std::uint32_t words = (end - queue_fill + 1) / 2;
    queue_fill += 2 * words;
    penalty += static_cast<int>(words);
  }
  const std::uint32_t next = linear(cs, ip);
  const bool jumped = next != end;

  const int extra = v30mz::internal_cycles_for_class(*this, jumped, prefix_class) + misaligned;
  const int refill = v30mz::settle_prefetch_queue(queue_fill, end, next, jumped, extra);

  const int total = penalty + mem_cycles + extra + refill;
  expected_fetch = next;
  queue_flushed = jumped;

  if (!kInLoop && (old_flags & kTF) && (flags & kTF) && !halted) [[unlikely]] {
    // Single step; its bus accesses belong to no instruction. A trap between the elements of a
    // repeated string instruction returns to its first prefix, as an external interrupt does,
    // so the handler's own first instruction does not inherit the prefixes.
    if (repeat_resume) {
      ip = instruction_start;
      repeat_resume = false;
    }
    do_interrupt(1);
  }
  base_cycles = total;
  cycles += static_cast<std::uint64_t>(total);
  return total;
}

}  // namespace tamrok::emu
