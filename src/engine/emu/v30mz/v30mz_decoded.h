#pragma once

// Instructions decoded once and run many times (internal to the CPU and the machine's loop of
// instructions). The loop keeps a table of decoded instructions keyed by linear address. An entry
// holds the code bytes it was decoded from and is used only while the bytes at CS:IP are those
// bytes, so no event ever has to invalidate one: a bank switch, a store into code in RAM (by the
// CPU or by DMA), the host patching ROM, all show as different bytes at the next visit, and the
// instruction there is decoded again. An entry covers at most 8 code bytes, read at once, and only
// where the code window holds all 8 and the byte after them (no page end and no IP wrap among
// them).
//
// A decoded instruction runs the same forms as the opcode dispatch, with its modrm operand and
// immediate taken from the entry instead of the code, and leaves the CPU in the same state (the
// registers, IP, the prefixes and resume state, the prefetch queue); its modrm operand, opcode and
// bytes fetched stay with the entry, since only a step's own cycle model reads those. Opcodes left
// out (`kStepped`) run through `step_running`.

#include <array>
#include <cstdint>
#include <memory>

#include "emu/v30mz/v30mz_prefixes.h"

namespace tamrok::emu {

class V30MZ;
struct V30MZDecoded;
// One form of a decoded instruction, compiled for its handler (v30mz_decoded.cpp).
using V30MZDecodedRun = void (*)(V30MZ& cpu, const V30MZDecoded& decoded);

struct V30MZDecoded {
  static constexpr std::uint8_t kStepped = 0;
  static constexpr std::uint8_t kDecoded = 1;

  // The code bytes decoded, little-endian, with every byte the entry does not stand for all ones
  // (`rest`): the entry stands for the code exactly when `(code | rest) == bytes`.
  std::uint64_t bytes = 0;
  std::uint64_t rest = 0;
  std::uint16_t displacement = 0;  // the memory operand's constant offset
  std::uint16_t immediate = 0;     // a byte immediate in the low byte
  std::uint16_t base_mask = 0;     // 0xFFFF where the memory operand adds `base`'s register
  std::uint16_t index_mask = 0;    // 0xFFFF where it adds `index`'s
  std::uint8_t base = 0;           // register codes
  std::uint8_t index = 0;
  std::uint8_t operand_segment = 0;  // segment code of the memory operand
  bool memory = false;               // the modrm byte names memory
  std::uint8_t modrm = 0;
  std::uint8_t opcode = 0;
  std::uint8_t length = 0;    // prefixes, opcode, modrm, displacement and immediate
  std::uint8_t prefixes = 0;  // prefix bytes, each a cycle of the instruction's own count
  std::int8_t segment_override = -1;
  std::uint8_t repeat_prefix = 0;
  // The same prefixes as the CPU keeps them, with the resume and inhibit bits clear: what a step
  // of the instruction leaves there but for `instruction_start`.
  V30MZPrefixState prefix_state;
  std::uint8_t form = kStepped;
  // The opcode, plus 0x100 where the modrm operand names memory: which copy of its form runs.
  std::uint16_t handler = 0;
  // The handler's form, a function of its own: the machine's loop calls it rather than holding
  // every form in one dispatch, which leaves the loop's bookkeeping in registers.
  V30MZDecodedRun run = nullptr;
  // IP may move other than past the instruction (jumps, calls, returns, loops, a repeated string
  // instruction stepping back onto itself).
  bool transfers = false;
  // The internal cycles by jumped * 2 + flushed: the cycle table's entries, with those it leaves
  // to the base count settled where the form's is fixed; -1 where the step works it out.
  std::array<std::int8_t, 4> timing{};
  // What the instruction does to the prefetch queue and the cycle count when it runs in sequence
  // (an opcode that never transfers) without a misaligned word access, by flushed * 8 + the
  // queue's lead over its first byte less one (1 to 8 bytes, which is all a step leaves): the
  // queue's lead over the next instruction in the high byte, and the cycles of the missing words,
  // the internal count and the refill in the low byte. Only the data accesses' cycles are added
  // at run time, so a straight run of instructions skips the queue's arithmetic step by step.
  std::array<std::uint16_t, 16> in_sequence{};
  // The slot of the instruction that follows in sequence, from the address this one was decoded
  // at: the loop looks there first after a step in sequence instead of working out the slot. Any
  // slot whose bytes match the code holds a right decoding of it, so a slot reached from another
  // address with the same code (one mapping to the same slot) only costs a decoding.
  V30MZDecoded* next = nullptr;
};

// The decoding of the instruction whose first 8 code bytes are `code` (little-endian).
void decode_instruction(std::uint64_t code, V30MZDecoded& entry);

// The entries by linear address: one per slot, a new decoding replacing the old. A slot never
// filled is all zero bits: it stands for 8 zero code bytes run through `step_running`, which is
// right for those bytes, and any other code differs from it and is decoded into it at its first
// visit by the same check as a replaced entry. So a new table is zeroed memory that the system
// hands out untouched (a machine is made per test case, and most of its 8,192 slots are never
// visited), and the hot path asks nothing of a slot's history. A copy is a new cache: it starts
// empty.
class V30MZDecodedTable {
 public:
  static constexpr std::uint32_t kEntries = 8192;

  V30MZDecodedTable();
  V30MZDecodedTable(const V30MZDecodedTable&);
  V30MZDecodedTable& operator=(const V30MZDecodedTable&);
  V30MZDecodedTable(V30MZDecodedTable&&) noexcept = default;
  V30MZDecodedTable& operator=(V30MZDecodedTable&&) noexcept = default;
  ~V30MZDecodedTable() = default;

  V30MZDecoded& entry(std::uint32_t linear_address) {
    return entries_[(linear_address ^ (linear_address >> 13)) & (kEntries - 1)];
  }

 private:
  struct Free {
    void operator()(V30MZDecoded* entries) const;
  };
  std::unique_ptr<V30MZDecoded[], Free> entries_;
};

}  // namespace tamrok::emu
