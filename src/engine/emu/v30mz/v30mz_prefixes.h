#pragma once

// The CPU's prefix state (a base of V30MZ, kept with each decoded instruction as well).

#include <cstdint>

namespace tamrok::emu {

// The prefixes of the current instruction and the state a step leaves for the next one: kept
// together, in this order, so that the machine's loop writes them for a decoded instruction in
// two stores (v30mz_decoded_step.h).
struct V30MZPrefixState {
  std::int32_t segment_override = -1;   // -1 none, else a segment code
  std::int32_t repeat_prefix = 0;       // 0 none, 0xF2 or 0xF3
  std::uint16_t instruction_start = 0;  // IP of the instruction's first prefix byte
  bool repeat_resume = false;           // the next step continues a repeated string instruction
  bool interrupt_inhibit = false;       // no interrupt may be taken before the next instruction
};

}  // namespace tamrok::emu
