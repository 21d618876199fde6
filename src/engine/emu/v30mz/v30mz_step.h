#pragma once

// The V30MZ's instruction cycle (internal to the CPU and the machine's loop of instructions):
// prefixes, the dispatch and the prefetch-queue cycle model of one instruction. Expanded in place
// where instructions run back to back (`Wsc::run_steps`), so the per-instruction bookkeeping
// stays in registers; `V30MZ::step` is the same code called out of line.

#include <array>
#include <cstdint>

#include "emu/v30mz/v30mz.h"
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

[[gnu::always_inline]] inline int V30MZ::step_in_place() {
  if (halted) {
    cycles += 1;
    return 1;
  }
  const std::uint16_t old_flags = flags;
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
  modrm = 0;
  fetched = 1;
  std::uint8_t byte = fetch_byte(start);
  ip = static_cast<std::uint16_t>(ip + 1);
  int prefix_class = 0;
  if (v30mz::kPrefix[byte] != v30mz::kNotPrefix) [[unlikely]] {
    do {
      if (v30mz::kPrefix[byte] >= 0) {
        segment_override = v30mz::kPrefix[byte];
      } else if (byte != v30mz::kLock) {  // LOCK only drives a bus signal
        repeat_prefix = byte;
      }
      base_cycles += 1;
      ++fetched;
      byte = fetch_byte(linear(cs, ip));
      ip = static_cast<std::uint16_t>(ip + 1);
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
  // The bus is free during internal cycles: each one prefetches a word while the queue holds
  // no more than 6 bytes past the instruction.
  const std::uint32_t ahead = queue_fill - end;
  if (ahead <= 6) {
    const int room = static_cast<int>((6 - ahead) / 2 + 1);
    queue_fill += 2 * static_cast<std::uint32_t>(extra < room ? extra : room);
  }
  int refill = 0;
  if (jumped) {
    queue_fill = next & ~1u;
    refill = 1;
  } else if (queue_fill <= next) {
    refill = 1;
  }
  if (refill) queue_fill += 2;

  const int total = penalty + mem_cycles + extra + refill;
  expected_fetch = next;
  queue_flushed = jumped;

  if ((old_flags & kTF) && (flags & kTF) && !halted) [[unlikely]] {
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
