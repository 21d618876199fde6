#pragma once

// The indirect near calls through the ROM's handler tables (CALL offset within the current code
// segment): the handler's translated body runs directly when it exists, and the ROM code runs on
// the interpreter otherwise. A table of targets lists the handlers by ROM address; a target
// whose body is not translated yet has a null `core` and is reached through the ROM.

#include <cstdint>
#include <span>

#include "game/runtime/machine.h"
#include "game/runtime/routine.h"

namespace tamrok::game {

struct ComputedTarget {
  std::uint32_t address;  // ROM address of the handler (its registry record's)
  const char* name;       // the routine's name
  NativeFunction core;    // `<name>_core`, or null while only the ROM has the handler
};

// The ROM address a near call to `offset` reaches from code segment `cs` under the game's bank
// setting (segments 0x4000-0xF000 run banks 0x34-0x3F).
constexpr std::uint32_t computed_key(std::uint16_t cs, std::uint16_t offset) {
  return 0x300000u + std::uint32_t{cs} * 16 + offset;
}

// Runs the handler at `offset` of the current code segment: the body of its target in `targets`
// (sorted by address) as a direct call, or else `Machine::call_near` (on a fiber only).
void dispatch_computed(Machine& m, std::uint16_t offset, std::span<const ComputedTarget> targets);

}  // namespace tamrok::game
