#pragma once

// The handheld's CPU: an NEC V30MZ, the 8086 instruction set with the 80186 additions (PUSHA,
// POPA, BOUND, IMUL with an immediate, PUSH immediate, shifts by an immediate, ENTER, LEAVE,
// INS, OUTS). Flags follow the real chip, including the flags Intel leaves undefined, and its
// handling of the opcodes the 8086 leaves open. Every instruction is charged cycles from a model
// of the prefetch queue and the bus, calibrated by a built-in table (v30mz_timing.cpp).
//
// Not modelled: the bus timing inside an instruction (all accesses of an instruction are
// charged together at its end) and the LOCK bus signal.
//
// Files: v30mz.cpp (reset, the out-of-line step, interrupts), v30mz_step.h (one instruction:
// prefixes, the opcode dispatch and the prefetch-queue cycle model), v30mz_forms.h (the ALU forms
// with a register or an immediate and the MOV forms, one copy per opcode), v30mz_inline.h (memory,
// stack and operand access, modrm decoding, the ALU), v30mz_access.cpp (ports, the register-form
// addresses), v30mz_alu.cpp, v30mz_shift.h, v30mz_muldiv.cpp (group 3), v30mz_bcd.cpp,
// v30mz_move.cpp, v30mz_string.h, v30mz_control.cpp (jumps, calls, returns, interrupts),
// v30mz_timing.cpp (the cycle table), v30mz_prefixes.h (the prefix state), v30mz_decoded.h,
// v30mz_decoded.cpp and v30mz_decoded_step.h (instructions decoded once and kept by address for
// the machine's loop).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "emu/v30mz/v30mz_prefixes.h"
#include "emu/wsc/bus.h"

namespace tamrok::emu {

struct V30MZDecoded;
class V30MZDecodedTable;

// The 16-bit register file in instruction order. Translated routines read and write it in place
// through their machine view, so it is a plain block of its own at the start of the CPU.
struct V30MZRegisters {
  std::uint16_t ax = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t bx = 0;
  std::uint16_t sp = 0;
  std::uint16_t bp = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t es = 0;
  std::uint16_t cs = 0;
  std::uint16_t ss = 0;
  std::uint16_t ds = 0;
  std::uint16_t ip = 0;
  std::uint16_t flags = 0;
};

// One record of the cycle calibration list.
struct V30MZTimingRecord {
  std::uint8_t prefix_class;  // 0 none, 1 segment override, 2 repeat, 3 both
  std::uint8_t opcode;
  std::uint8_t operand_class;  // 0 no modrm, 1-8 memory operand (reg + 1), 9-16 register (reg + 9)
  std::uint8_t jumped;         // the instruction did not continue in sequence
  std::uint8_t flushed;        // the previous instruction did not continue in sequence
  std::int8_t cycles;          // negative values count as 0
};

class V30MZ : public V30MZRegisters, public V30MZPrefixState {
 public:
  // FLAGS bits.
  static constexpr std::uint16_t kCF = 0x0001;
  static constexpr std::uint16_t kPF = 0x0004;
  static constexpr std::uint16_t kAF = 0x0010;
  static constexpr std::uint16_t kZF = 0x0040;
  static constexpr std::uint16_t kSF = 0x0080;
  static constexpr std::uint16_t kTF = 0x0100;
  static constexpr std::uint16_t kIF = 0x0200;
  static constexpr std::uint16_t kDF = 0x0400;
  static constexpr std::uint16_t kOF = 0x0800;
  // Bits kept when FLAGS is loaded from the stack (POPF, IRET).
  static constexpr std::uint16_t kFlagsMask = 0x0FD5;
  // Bits that read as set in every pushed copy of FLAGS.
  static constexpr std::uint16_t kFlagsFixed = 0xF002;
  // `expected_fetch` when no instruction is expected anywhere (the queue is empty).
  static constexpr std::uint32_t kNoFetch = 0xFFFFFFFFu;
  // Segment codes of `segment_override` and of instructions.
  static constexpr int kES = 0;
  static constexpr int kCS = 1;
  static constexpr int kSS = 2;
  static constexpr int kDS = 3;
  // Cycles charged for entering an external interrupt.
  static constexpr int kInterruptCycles = 33;

  // Cycle calibration: 280 records, and the table built from them, indexed by
  // timing_index(prefix class, opcode, operand class, jumped, flushed). The byte 0x80 (-128 as a
  // signed byte) marks an empty entry.
  static constexpr int kTimingRecords = 280;
  static constexpr int kTimingSize = 4 * 256 * 17 * 2 * 2;
  static constexpr std::int8_t kTimingEmpty = static_cast<std::int8_t>(-128);
  static const std::array<V30MZTimingRecord, kTimingRecords> kTimingTable;
  static const std::array<std::int8_t, kTimingSize> kTiming;
  static constexpr int timing_index(int prefix_class, int opcode, int operand_class, int jumped,
                                    int flushed) {
    return (((prefix_class * 256 + opcode) * 17 + operand_class) * 2 + jumped) * 2 + flushed;
  }

  // --- State (the register block is the base class) ---

  bool halted = false;       // HLT executed; cleared when an interrupt is entered
  std::uint64_t cycles = 0;  // every cycle charged: steps, interrupts, natives, idle, DMA
  bool fetching = false;     // a code byte is being read (the bus trace reports 'F')
  Bus* bus = nullptr;        // the machine: every port access goes through it, memory mostly
  // The machine's direct read pages (null: every read goes through `bus`). Reads of code and
  // data take a page where it is set.
  const ReadPages* read_pages = nullptr;
  // The machine's direct RAM stores (null: every write goes through `bus`). Writes into RAM
  // outside a watched block are stored in place; ports always go through `bus`.
  RamStores* ram_stores = nullptr;

  // Per-instruction decode state (the prefixes and the resume and inhibit bits are the base
  // class V30MZPrefixState).
  std::uint8_t modrm = 0;
  bool modrm_memory = false;
  std::uint16_t ea_segment = 0;  // segment value of the decoded memory operand
  std::uint16_t ea_offset = 0;
  std::int32_t opcode = 0;

  // Cycle accounting of the current instruction and the prefetch model.
  std::int32_t base_cycles = 0;  // the instruction's own count
  std::int32_t fetched = 0;      // code bytes consumed
  // The instruction's code bytes in a direct read page: code[fetched] while fetched < code_limit
  // (the step sets them where the page lasts and IP does not wrap; 0 outside a step).
  const std::uint8_t* code = nullptr;
  std::int32_t code_limit = 0;
  std::int32_t mem_cycles = 0;  // bus cycles of data and port accesses
  std::int32_t misaligned = 0;  // word accesses at odd addresses
  // Linear address where the next instruction should start (kNoFetch: none, the queue is empty).
  std::uint32_t expected_fetch = kNoFetch;
  std::uint32_t queue_fill = 0;  // linear address up to which code is prefetched (even)
  bool queue_flushed = true;     // the previous instruction did not continue in sequence

  // CF/OF as the last multiplication set them. The chip's divider shares this latch with the
  // multiplier: DIV by a byte, and a refused byte division (DIV, IDIV, AAM), show it in CF and OF.
  bool mul_overflow = false;

  // --- Interfaces ---

  // Power-on state of the CPU: registers cleared except CS = 0xFFFF. `cycles` is kept.
  void reset();
  // Machine operations for fixtures that start the CPU in a prepared state: waiting in HLT, and
  // FLAGS with every bit clear.
  void halt() { halted = true; }
  void clear_flags() { flags = 0; }
  // Executes one instruction (with its prefixes); returns its cycles, also added to `cycles`.
  int step();
  // `step` expanded in place (v30mz_step.h): for the machine's loop of instructions.
  int step_in_place();
  // One instruction of a CPU that is not halted, its code read through `pages` (null: through
  // the bus). In the machine's loop (`kInLoop`) the pages are always there, and `code_limit` is
  // left standing: the loop clears it before anything outside a step may fetch.
  template <bool kInLoop>
  int step_running(const ReadPages* pages);
  // One instruction of the machine's loop (v30mz_decoded_step.h): `step_running<true>`, taking
  // the instruction from `table` where it was decoded before from the same code bytes.
  // `kQueued`: the caller knows the instruction starts at `expected_fetch` (the one before it ran
  // in the same loop), so the step neither works out CS:IP's address nor asks whether the queue
  // holds it. `follow` (with `kQueued`): the table slot to look in first, or null; the step
  // leaves there the slot of the instruction after it where it ran in sequence, else null. With
  // `kQueued` the step leaves its cycles out of `cycles`: the loop adds them when it ends.
  template <bool kQueued = false>
  int step_through(const ReadPages& pages, V30MZDecodedTable& table,
                   V30MZDecoded** follow = nullptr);
  // `step_running<true>` out of line, for the instructions the table leaves out: the loop's own
  // code stays small enough for the compiler to keep its bookkeeping in registers.
  [[gnu::noinline]] int step_undecoded(const ReadPages& pages);
  // The machine's loop, before a step that resumes a repeated string instruction (MOVS, STOS,
  // CMPS, SCAS) which the last step jumped back onto: runs its following elements up to, not
  // including, the last, exactly as steps would, while they keep to direct pages and RAM stored
  // in place and their cycles stay within `room`; returns the cycles, which the loop adds to
  // `cycles` when it ends, as it does for `step_through<true>`.
  // Each element is a step the loop would have run without asking anything new before it.
  int repeat_in_bulk(const ReadPages& pages, int room);
  // Enters an external interrupt (the machine has checked IF and `interrupt_inhibit`); returns
  // kInterruptCycles, also added to `cycles`.
  int interrupt(std::uint8_t vector);

  // The register block as one object (the machine view points at it).
  V30MZRegisters& registers() { return *this; }
  const V30MZRegisters& registers() const { return *this; }

  // Register access by instruction code. The register block lays the registers out in
  // instruction order, so a code is an offset into it: one addressing mode, where a table of
  // member pointers made the compiler keep the address of every register in the loop.
  std::uint16_t reg16(int code) const { return register_word(2 * (code & 7)); }
  void set_reg16(int code, std::uint16_t value) { set_register_word(2 * (code & 7), value); }
  std::uint8_t reg8(int code) const {
    const std::uint16_t word = register_word(2 * (code & 3));
    return static_cast<std::uint8_t>((code & 4) ? word >> 8 : word);
  }
  void set_reg8(int code, std::uint8_t value) {
    const std::uint16_t word = register_word(2 * (code & 3));
    set_register_word(2 * (code & 3),
                      (code & 4) ? static_cast<std::uint16_t>((word & 0x00FF) | (value << 8))
                                 : static_cast<std::uint16_t>((word & 0xFF00) | value));
  }
  std::uint16_t sreg(int code) const { return register_word(kSegmentBase + 2 * (code & 3)); }
  void set_sreg(int code, std::uint16_t value) {
    set_register_word(kSegmentBase + 2 * (code & 3), value);
  }
  bool flag(std::uint16_t bit) const { return (flags & bit) != 0; }
  void set_flag(std::uint16_t bit, bool on) {
    flags = on ? static_cast<std::uint16_t>(flags | bit) : static_cast<std::uint16_t>(flags & ~bit);
  }
  static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & 0xFFFFF;
  }
  // One byte at a 20-bit address: through a direct read page when there is one.
  std::uint8_t read_byte(std::uint32_t address);
  std::uint8_t fetch_byte(std::uint32_t address);  // the same for code (the trace reports 'F')
  // One byte stored at a 20-bit address: in place where the direct RAM stores allow it.
  void write_byte(std::uint32_t address, std::uint8_t value);

  // Execution steps.
  void execute(std::uint8_t op);
  template <bool kQueued>
  int step_decoded(const V30MZDecoded& decoded, std::uint32_t start, V30MZDecoded** follow);
  // The form of `handler` (the entry's own, or a constant for the entry's run function).
  void execute_decoded(std::uint16_t handler, const V30MZDecoded& decoded);
  void group3_8();
  void group3_16();
  void do_interrupt(std::uint8_t vector);
  void raise(std::uint8_t vector) { do_interrupt(vector); }

  // Operands, memory, ports and stack. Data accesses are charged to `mem_cycles`/`misaligned`.
  std::uint8_t fetch8();
  std::uint16_t fetch16();
  void decode_modrm();
  std::uint8_t rm8();
  std::uint16_t rm16();
  void set_rm8(std::uint8_t value);
  void set_rm16(std::uint16_t value);
  std::uint8_t rd8(std::uint16_t segment, std::uint16_t offset);
  void wr8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
  std::uint16_t rd16(std::uint16_t segment, std::uint16_t offset);
  void wr16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
  // A word's two bytes one by one, where no direct page or store holds both (its bus cycles are
  // counted by the caller): out of line, so that the forms' fast paths keep their registers.
  [[gnu::noinline]] std::uint16_t rd16_bytes(std::uint16_t segment, std::uint16_t offset);
  [[gnu::noinline]] void wr16_bytes(std::uint16_t segment, std::uint16_t offset,
                                    std::uint16_t value);
  void push(std::uint16_t value);
  std::uint16_t pop();
  std::uint16_t in16(std::uint16_t port);
  void out16(std::uint16_t port, std::uint16_t value);
  std::uint8_t io_in8(std::uint16_t port);
  void io_out8(std::uint16_t port, std::uint8_t value);
  // The segment a data access without a modrm operand uses: the override, else DS.
  std::uint16_t data_segment() const { return segment_override >= 0 ? sreg(segment_override) : ds; }

  // Arithmetic with the chip's flag results.
  std::uint8_t alu8(int operation, std::uint8_t a, std::uint8_t b);
  std::uint16_t alu16(int operation, std::uint16_t a, std::uint16_t b);
  std::uint8_t inc8(std::uint8_t value);
  std::uint8_t dec8(std::uint8_t value);
  std::uint16_t inc16(std::uint16_t value);
  std::uint16_t dec16(std::uint16_t value);
  void set_szp8(std::uint8_t value);
  void set_szp16(std::uint16_t value);
  bool condition(int code) const;

  // Cycle model.
  void count_word(std::uint32_t linear_address);
  int internal_cycles(bool jumped, bool resuming) const;

 private:
  // Byte offsets in the register block: the general registers from 0, the segment registers
  // from kSegmentBase, each in instruction order (checked below the class).
  static constexpr int kSegmentBase = 16;
  std::uint16_t register_word(int offset) const {
    std::uint16_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&registers()) + offset, sizeof value);
    return value;
  }
  void set_register_word(int offset, std::uint16_t value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&registers()) + offset, &value, sizeof value);
  }

  // Opcode families (the dispatch in `execute` calls these; the ALU forms with a register or an
  // immediate, the MOV forms and the loops are one copy per opcode, in v30mz_forms.h).
  void op_alu_acc(std::uint8_t op);
  void op_test(std::uint8_t op);
  void op_xchg(std::uint8_t op);
  void op_mov_sreg(std::uint8_t op);
  void op_lea();
  void op_load_far(std::uint8_t op);
  void op_pop_rm();
  void op_mov_imm_rm(std::uint8_t op);
  void op_imul_imm(std::uint8_t op);
  void op_bound();
  void op_pusha();
  void op_popa();
  void op_enter();
  void op_leave();
  void op_group4();
  void op_group5();
  void op_word_group(int operation);  // 0xFF's forms, also reached through 0xFE /2-/6
  void op_jcc(bool taken);
  void op_call_far_imm();
  void op_ret(std::uint8_t op);
  void op_int(std::uint8_t op);
  void op_iret();
  void op_daa();
  void op_das();
  void op_aaa();
  void op_aas();
  void op_aam();
  void op_aad();
  void op_port(std::uint8_t op);
  void op_flag(std::uint8_t op);
  void op_xlat();
  void op_escape();
  // The operand of LEA, LES, LDS, CALL far and JMP far when modrm names a register: the chip
  // forms a memory address from the register code instead (see v30mz_access.cpp).
  void register_form_address();
};

static_assert(offsetof(V30MZRegisters, ax) == 0 && offsetof(V30MZRegisters, cx) == 2 &&
              offsetof(V30MZRegisters, dx) == 4 && offsetof(V30MZRegisters, bx) == 6 &&
              offsetof(V30MZRegisters, sp) == 8 && offsetof(V30MZRegisters, bp) == 10 &&
              offsetof(V30MZRegisters, si) == 12 && offsetof(V30MZRegisters, di) == 14 &&
              offsetof(V30MZRegisters, es) == 16 && offsetof(V30MZRegisters, cs) == 18 &&
              offsetof(V30MZRegisters, ss) == 20 && offsetof(V30MZRegisters, ds) == 22,
              "register codes are offsets into the register block");
static_assert(std::endian::native == std::endian::little,
              "AL..BL are the low bytes of AX..BX in memory");

}  // namespace tamrok::emu

// The hot helpers are defined inline so that every opcode file reaches them without a call.
#include "emu/v30mz/v30mz_inline.h"  // IWYU pragma: export
