#pragma once

// One record of the routine registry: a translated routine and the ROM address it replaces.
// The tables of records live with the translated routines (game/routines); this layer installs
// whatever table it is given.

#include <cstdint>

namespace tamrok::game {

struct Machine;

// A registered native: runs the routine's body (`<name>_core`) and then performs the return
// the ROM routine would have performed.
using NativeFunction = void (*)(Machine&);

struct Routine {
  const char* name;        // lower_snake_case, unique over all tables
  std::uint32_t address;   // ROM offset of the entry: bank (0x34-0x3F) in bits 16-23
  std::uint32_t reserved;  // always 0
  NativeFunction native;
  std::uint8_t marked;       // carried by the tables; nothing reads it
  std::uint8_t near_return;  // 1: ends with a near return; 0: a far one (unless the next two)
  std::uint8_t on_fiber;     // 1: runs on a fiber (waits, or calls ROM code that has no native)
  std::uint8_t interrupt;    // 1: an interrupt handler, ends with an interrupt return
  std::uint8_t no_return;    // 1: never returns to its caller
};

}  // namespace tamrok::game

// A registry row whose name and native come from one token, so the two cannot disagree:
//   TAMROK_ROUTINE(random_byte, 0x3401BD, 1, 0, 0, 0, 0),
// is {"random_byte", 0x3401BD, 0, random_byte, marked, near_return, on_fiber, interrupt,
// no_return}. The native must be declared where the row is written (its part's routines.h).
// clang-format off
#define TAMROK_ROUTINE(native, address, marked, near_return, on_fiber, interrupt, no_return) \
  ::tamrok::game::Routine{#native, address, 0, native, marked, near_return, on_fiber,        \
                          interrupt, no_return}
// clang-format on
