#pragma once

// The cycle table as the step reads it (internal to the V30MZ's files; see v30mz_timing.cpp).

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "emu/v30mz/v30mz.h"

namespace tamrok::emu::v30mz {

// Opcodes whose operand class comes from their modrm byte.
extern const std::array<bool, 256> kHasOperandClass;
// The operand class's bits of `resolved_index` (class << 2): entry 256 * has + modrm, where has
// is kHasOperandClass of the opcode (0: class 0 whatever the modrm byte). Every opcode with a
// class decodes its modrm byte, whose mod field then says memory (0-2) or register (3).
inline constexpr std::array<std::uint8_t, 512> kOperandClassBits = [] {
  std::array<std::uint8_t, 512> table{};
  for (int modrm = 0; modrm < 256; ++modrm) {
    const int reg = (modrm >> 3) & 7;
    table[256 + modrm] = static_cast<std::uint8_t>(((modrm >> 6) == 3 ? reg + 9 : reg + 1) << 2);
  }
  return table;
}();
// Where `kResolvedTiming` keeps an entry: the fields of V30MZ::timing_index packed into bits, the
// operand class in 5 of them, so that the step's lookup is shifts and ORs.
inline constexpr int kResolvedSize = 4 * 256 * 32 * 4;
constexpr int resolved_index(int prefix_class, int opcode, int operand_class, int jumped,
                             int flushed) {
  return prefix_class << 15 | opcode << 7 | operand_class << 2 | jumped << 1 | flushed;
}
// V30MZ::kTiming with the lookup's probe order applied: the internal cycles of every
// (prefix class, opcode, operand class, jumped, flushed) at its `resolved_index`, or -1 for "use
// the base count".
extern const std::array<std::int8_t, kResolvedSize> kResolvedTiming;

// `prefix_class`: 0 none (and a resumed repeated instruction), 1 segment override, 2 repeat, 3
// both.
inline int internal_cycles_for_class(const V30MZ& cpu, bool jumped, int prefix_class) {
  const int op = cpu.opcode & 0xFF;
  // An opcode without an operand class has the same entry under every modrm byte.
  const int index = prefix_class << 15 | op << 7 | kOperandClassBits[256 | cpu.modrm] |
                    (jumped ? 2 : 0) | (cpu.queue_flushed ? 1 : 0);
  assert(kResolvedTiming[index] ==
         kResolvedTiming[resolved_index(
             prefix_class, op,
             kHasOperandClass[op] ? (cpu.modrm_memory ? 1 : 9) + ((cpu.modrm >> 3) & 7) : 0,
             jumped ? 1 : 0, cpu.queue_flushed ? 1 : 0)]);
  const std::int8_t value = kResolvedTiming[index];
  return value >= 0 ? value : std::max(cpu.base_cycles - 1, 0);
}

// The prefetch queue at the end of an instruction that ended at linear `end`, the next one
// starting at `next` after `extra` internal cycles: a jump refills the queue from the target; else
// the bus is free during internal cycles and each one prefetches a word while the queue holds no
// more than 6 bytes past the instruction. Returns the cycle of a fetch the next instruction has to
// wait for (0 or 1).
inline int settle_prefetch_queue(std::uint32_t& queue_fill, std::uint32_t end, std::uint32_t next,
                                 bool jumped, int extra) {
  if (jumped) {
    queue_fill = (next & ~1u) + 2;
    return 1;
  }
  const std::uint32_t ahead = queue_fill - end;
  if (ahead <= 6) {
    const int room = static_cast<int>((6 - ahead) / 2 + 1);
    queue_fill += 2 * static_cast<std::uint32_t>(extra < room ? extra : room);
  }
  if (queue_fill <= next) {
    queue_fill += 2;
    return 1;
  }
  return 0;
}

inline int internal_cycles(const V30MZ& cpu, bool jumped, bool resuming) {
  const int prefix_class =
      resuming ? 0 : (cpu.segment_override >= 0 ? 1 : 0) + (cpu.repeat_prefix != 0 ? 2 : 0);
  return internal_cycles_for_class(cpu, jumped, prefix_class);
}

}  // namespace tamrok::emu::v30mz
