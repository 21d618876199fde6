// The decoder of the table of decoded instructions (v30mz_decoded.h): which opcodes run decoded,
// and the length, operands and cycle-table entries of an instruction from its code bytes.
#include "emu/v30mz/v30mz_decoded.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_decoded_step.h"
#include "emu/v30mz/v30mz_group_forms.h"
#include "emu/v30mz/v30mz_step.h"
#include "emu/v30mz/v30mz_timing.h"

namespace tamrok::emu {

namespace {

// How an opcode runs from the table: decoded or not, with a modrm byte or not, and the size of
// its immediate in bytes.
struct OpcodeForm {
  bool decoded = false;
  bool modrm = false;
  std::uint8_t immediate = 0;
};

constexpr std::array<OpcodeForm, 256> kForms = [] {
  std::array<OpcodeForm, 256> forms{};
  const auto set = [&forms](int first, int last, bool modrm, int immediate) {
    for (int op = first; op <= last; ++op) {
      forms[static_cast<std::size_t>(op)] = {true, modrm, static_cast<std::uint8_t>(immediate)};
    }
  };
  for (int op = 0x00; op < 0x40; op += 8) {
    set(op, op + 3, true, 0);       // ALU with a modrm operand
    set(op + 4, op + 4, false, 1);  // ALU of AL with an immediate
    set(op + 5, op + 5, false, 2);  // of AX
  }
  set(0x40, 0x5F, false, 0);  // INC, DEC, PUSH, POP of a register
  set(0x70, 0x7F, false, 1);  // Jcc
  set(0x80, 0x80, true, 1);   // ALU with an immediate
  set(0x81, 0x81, true, 2);
  set(0x82, 0x83, true, 1);
  set(0x84, 0x85, true, 0);   // TEST
  set(0x88, 0x8B, true, 0);   // MOV
  set(0x90, 0x99, false, 0);  // NOP, XCHG with AX, CBW, CWD
  set(0xA0, 0xA3, false, 2);  // MOV between the accumulator and memory
  set(0xA4, 0xA7, false, 0);  // MOVS, CMPS
  set(0xA8, 0xA8, false, 1);  // TEST of the accumulator
  set(0xA9, 0xA9, false, 2);
  set(0xAA, 0xAF, false, 0);  // STOS, LODS, SCAS
  set(0xB0, 0xB7, false, 1);  // MOV of a register with an immediate
  set(0xB8, 0xBF, false, 2);
  set(0xC0, 0xC1, true, 1);   // shifts
  set(0xC2, 0xC2, false, 2);  // RET
  set(0xC3, 0xC3, false, 0);
  set(0xC6, 0xC6, true, 1);  // MOV of a modrm operand with an immediate
  set(0xC7, 0xC7, true, 2);
  set(0xD0, 0xD3, true, 0);   // shifts
  set(0xE0, 0xE3, false, 1);  // loops
  set(0xE8, 0xE9, false, 2);  // CALL, JMP
  set(0xEB, 0xEB, false, 1);
  set(0xF5, 0xF5, false, 0);  // flags
  set(0xF8, 0xFD, false, 0);
  // Groups 3 to 5 but their divisions and far transfers (`group_form_decoded`); the immediate
  // of 0xF6 and 0xF7 follows only for TEST, and is settled with the reg field.
  set(0xF6, 0xF7, true, 0);
  set(0xFE, 0xFF, true, 0);
  // The prefixes among the ranges above are never an opcode.
  for (const int prefix : {0x26, 0x2E, 0x36, 0x3E}) forms[prefix] = {};
  return forms;
}();

// The form of each handler (the opcode, plus 0x100 for a memory operand) as a function of its own.
template <std::size_t kHandler>
void run_handler(V30MZ& cpu, const V30MZDecoded& decoded) {
  cpu.execute_decoded(static_cast<std::uint16_t>(kHandler), decoded);
}
template <std::size_t... kHandlers>
constexpr std::array<V30MZDecodedRun, sizeof...(kHandlers)> handler_table(
    std::index_sequence<kHandlers...>) {
  return {&run_handler<kHandlers>...};
}
constexpr std::array<V30MZDecodedRun, 512> kRun = handler_table(std::make_index_sequence<512>{});

// The groups whose operation is the modrm byte's reg field (the ALU with an immediate, the
// shifts, groups 3 to 5) have a function per opcode, operand kind and operation, so the form
// does not dispatch on it.
constexpr std::array<int, 14> kGroupOpcodes = {0x80, 0x81, 0x82, 0x83, 0xC0, 0xC1, 0xD0,
                                               0xD1, 0xD2, 0xD3, 0xF6, 0xF7, 0xFE, 0xFF};
constexpr int group_of(int op) {
  for (std::size_t i = 0; i < kGroupOpcodes.size(); ++i) {
    if (kGroupOpcodes[i] == op) return static_cast<int>(i);
  }
  return -1;
}
template <std::size_t kIndex>
void run_group(V30MZ& cpu, const V30MZDecoded& decoded) {
  constexpr int kOp = kGroupOpcodes[kIndex / 16];
  constexpr bool kMemory = (kIndex / 8) % 2 != 0;
  constexpr int kOperation = kIndex % 8;
  v30mz::DecodedOperands<kMemory> src{decoded};
  src.modrm(cpu);
  if constexpr (kOp <= 0x83) {
    v30mz::alu_imm_operation<kOp, kOperation>(cpu, src);
  } else if constexpr (kOp <= 0xD3) {
    v30mz::shift_operation<kOp, kOperation>(cpu, src);
  } else if constexpr (!v30mz::group_form_decoded(kOp, kOperation)) {
    // Never decoded: the decoder leaves these to the fetching step.
    std::abort();
  } else if constexpr (kOp <= 0xF7) {
    v30mz::unary_operation<kOp, kOperation>(cpu, src);
  } else {
    v30mz::word_group_operation<kOp, kOperation>(cpu, src);
  }
}
template <std::size_t... kIndices>
constexpr std::array<V30MZDecodedRun, sizeof...(kIndices)> group_table(
    std::index_sequence<kIndices...>) {
  return {&run_group<kIndices>...};
}
constexpr std::array<V30MZDecodedRun, 16 * kGroupOpcodes.size()> kGroupRun =
    group_table(std::make_index_sequence<16 * kGroupOpcodes.size()>{});

// The base count a decoded form adds whatever its operands and the machine's state, or -1 where
// it varies: a string instruction (repeated or not, by element), a conditional branch or loop
// (taken or not, which IP alone does not tell: a taken branch of displacement 0 lands on the
// next instruction). The cycle entries the table leaves to the base count are settled from this
// when the instruction is decoded; builds with assertions check each against the form's count.
constexpr int fixed_base_count(int op, bool memory, int reg) {
  if (op < 0x40 && (op & 7) < 4) {  // the ALU with a modrm operand
    if (!memory) return 1;
    if ((op & 2) != 0 || (op >> 3) == 7) return 2;  // into the register, or CMP
    return 3;
  }
  if (op >= 0x80 && op <= 0x83) return !memory ? 1 : (reg != 7 ? 3 : 2);
  if (op == 0x84 || op == 0x85) return memory ? 2 : 1;
  if (op == 0xC0 || op == 0xC1 || op == 0xD2 || op == 0xD3) return 3 + (memory ? 2 : 0);
  if (op == 0xD0 || op == 0xD1) return 1 + (memory ? 2 : 0);
  if (op == 0xF6 || op == 0xF7 || op == 0xFE || op == 0xFF) {
    return v30mz::group_form_base_count(op, reg, memory);
  }
  if ((op >= 0x70 && op <= 0x7F) || (op >= 0xE0 && op <= 0xE3) || (op >= 0xA4 && op <= 0xA7) ||
      (op >= 0xAA && op <= 0xAF)) {
    return -1;
  }
  if (op >= 0x91 && op <= 0x97) return 3;
  if (op == 0xC2 || op == 0xC3) return 6;
  if (op == 0xE8) return 5;
  if (op == 0xE9 || op == 0xEB) return 4;
  if (op == 0xF5 || (op >= 0xF8 && op <= 0xFD)) return 4;
  return 1;  // the rest of the decoded opcodes: ALU of the accumulator, INC, DEC, PUSH, POP,
             // NOP, CBW, CWD, the accumulator's moves and TEST, MOV of a register and of r/m
}

constexpr std::uint64_t mask_of(int bytes) {
  return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

// An entry that stands for the first `bytes` code bytes and runs them through `step_running`.
void stepped(std::uint64_t code, int bytes, V30MZDecoded& entry) {
  entry.form = V30MZDecoded::kStepped;
  entry.rest = ~mask_of(bytes);
  entry.bytes = code | entry.rest;
}

}  // namespace

// An entry is a plain aggregate, so zeroed memory from calloc holds kEntries of them (each never
// filled: 8 zero bytes, stepped); large blocks come straight from the system, already zero.
static_assert(std::is_aggregate_v<V30MZDecoded> && std::is_trivially_copyable_v<V30MZDecoded> &&
              std::is_trivially_destructible_v<V30MZDecoded>);

V30MZDecodedTable::V30MZDecodedTable()
    : entries_(static_cast<V30MZDecoded*>(std::calloc(kEntries, sizeof(V30MZDecoded)))) {
  if (!entries_) throw std::bad_alloc();
}

V30MZDecodedTable::V30MZDecodedTable(const V30MZDecodedTable&) : V30MZDecodedTable() {}

V30MZDecodedTable& V30MZDecodedTable::operator=(const V30MZDecodedTable& other) {
  if (this != &other) *this = V30MZDecodedTable();
  return *this;
}

void V30MZDecodedTable::Free::operator()(V30MZDecoded* entries) const {
  std::free(entries);
}

void decode_instruction(std::uint64_t code, V30MZDecoded& entry) {
  const auto byte = [code](int i) { return static_cast<std::uint8_t>(code >> (8 * i)); };
  entry = V30MZDecoded{};
  int n = 0;
  // The prefixes as the step takes them: the last override and the last repeat prefix count.
  while (v30mz::kPrefix[byte(n)] != v30mz::kNotPrefix) {
    if (v30mz::kPrefix[byte(n)] >= 0) {
      entry.segment_override = v30mz::kPrefix[byte(n)];
    } else if (byte(n) != v30mz::kLock) {
      entry.repeat_prefix = byte(n);
    }
    if (++n == 8) return stepped(code, 8, entry);
  }
  entry.prefixes = static_cast<std::uint8_t>(n);
  const std::uint8_t op = byte(n++);
  entry.opcode = op;
  const OpcodeForm form = kForms[op];
  if (!form.decoded) return stepped(code, n, entry);

  if (form.modrm) {
    if (n == 8) return stepped(code, 8, entry);
    const std::uint8_t modrm = byte(n++);
    entry.modrm = modrm;
    const int mod = modrm >> 6;
    const int rm = modrm & 7;
    if (mod != 3) {
      entry.memory = true;
      // decode_modrm's table of bases: BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP (or a direct
      // address), BX, and the segment each defaults to.
      constexpr std::uint8_t kBx = 3, kBp = 5, kSi = 6, kDi = 7;
      constexpr std::array<std::uint8_t, 8> kBase = {kBx, kBx, kBp, kBp, kSi, kDi, kBp, kBx};
      constexpr std::array<std::uint8_t, 8> kIndex = {kSi, kDi, kSi, kDi, 0, 0, 0, 0};
      entry.base = kBase[static_cast<std::size_t>(rm)];
      entry.index = kIndex[static_cast<std::size_t>(rm)];
      entry.base_mask = 0xFFFF;
      entry.index_mask = rm < 4 ? 0xFFFF : 0;
      int segment = (rm == 2 || rm == 3 || rm == 6) ? V30MZ::kSS : V30MZ::kDS;
      int displacement = mod;  // bytes
      if (mod == 0 && rm == 6) {
        entry.base_mask = 0;
        segment = V30MZ::kDS;
        displacement = 2;
      }
      if (n + displacement > 8) return stepped(code, 8, entry);
      if (displacement == 1) {
        entry.displacement = static_cast<std::uint16_t>(static_cast<std::int8_t>(byte(n)));
      } else if (displacement == 2) {
        entry.displacement = static_cast<std::uint16_t>(byte(n) | byte(n + 1) << 8);
      }
      n += displacement;
      entry.operand_segment =
          static_cast<std::uint8_t>(entry.segment_override >= 0 ? entry.segment_override : segment);
    }
  }
  int immediate = form.immediate;
  const bool group_form = op == 0xF6 || op == 0xF7 || op == 0xFE || op == 0xFF;
  const int operation = (entry.modrm >> 3) & 7;
  if (group_form) {
    // The modrm byte settles the form: the entry stands for the bytes up to it.
    if (!v30mz::group_form_decoded(op, operation)) return stepped(code, n, entry);
    if (op <= 0xF7 && operation <= 1) immediate = op == 0xF6 ? 1 : 2;
  }
  if (n + immediate > 8) return stepped(code, 8, entry);
  if (immediate == 1) {
    entry.immediate = byte(n);
  } else if (immediate == 2) {
    entry.immediate = static_cast<std::uint16_t>(byte(n) | byte(n + 1) << 8);
  }
  n += immediate;

  entry.prefix_state.segment_override = entry.segment_override;
  entry.prefix_state.repeat_prefix = entry.repeat_prefix;
  entry.length = static_cast<std::uint8_t>(n);
  entry.rest = ~mask_of(n);
  entry.bytes = code | entry.rest;
  entry.form = V30MZDecoded::kDecoded;
  entry.handler = static_cast<std::uint16_t>(op | (entry.memory ? 0x100 : 0));
  entry.run = kRun[entry.handler];
  if (const int group = group_of(op); group >= 0) {
    entry.run = kGroupRun[static_cast<std::size_t>(group * 16 + (entry.memory ? 8 : 0) +
                                                   ((entry.modrm >> 3) & 7))];
  }
  entry.transfers = (op >= 0x70 && op <= 0x7F) || op == 0xC2 || op == 0xC3 ||
                    (op >= 0xE0 && op <= 0xE3) || op == 0xE8 || op == 0xE9 || op == 0xEB ||
                    // a string instruction: also the bare opcode's entry, which a resumed
                    // repeated one takes
                    (op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF) ||
                    (group_form && v30mz::group_form_transfers(op, operation));
  const int prefix_class =
      (entry.segment_override >= 0 ? 1 : 0) + (entry.repeat_prefix != 0 ? 2 : 0);
  // An opcode without an operand class has the same entries under every modrm byte.
  const int operand_bits = v30mz::kOperandClassBits[256 | entry.modrm];
  const int base = fixed_base_count(op, entry.memory, (entry.modrm >> 3) & 7);
  for (int jumped = 0; jumped < 2; ++jumped) {
    for (int flushed = 0; flushed < 2; ++flushed) {
      std::int8_t value = v30mz::kResolvedTiming[static_cast<std::size_t>(
          prefix_class << 15 | op << 7 | operand_bits | jumped << 1 | flushed)];
      // The step's fallback: the instruction's base count (its prefixes and the form's) less one.
      if (value < 0 && base >= 0) {
        value = static_cast<std::int8_t>(std::max(entry.prefixes + base - 1, 0));
      }
      entry.timing[static_cast<std::size_t>(jumped * 2 + flushed)] = value;
    }
  }
  if (entry.transfers) return;
  // The step's queue model run once here for every state a step can leave the queue in, with
  // addresses counted from the instruction's first byte (the model only compares and subtracts
  // them). Every opcode that never transfers has a fixed base count, so both entries are known.
  for (int flushed = 0; flushed < 2; ++flushed) {
    const int internal = entry.timing[static_cast<std::size_t>(flushed)];
    for (std::uint32_t lead = 1; lead <= 8; ++lead) {
      const std::uint32_t end = entry.length;
      std::uint32_t fill = lead;
      int penalty = 0;
      if (fill < end) {
        const std::uint32_t words = (end - fill + 1) / 2;
        fill += 2 * words;
        penalty += static_cast<int>(words);
      }
      const int refill = v30mz::settle_prefetch_queue(fill, end, end, false, internal);
      const int cycles = penalty + internal + refill;
      entry.in_sequence[static_cast<std::size_t>(flushed * 8) + lead - 1] =
          static_cast<std::uint16_t>((fill - end) << 8 | static_cast<std::uint32_t>(cycles));
    }
  }
}

}  // namespace tamrok::emu
