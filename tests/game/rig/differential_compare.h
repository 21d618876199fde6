#pragma once

// The comparison step of the differential harness (differential.h): the first difference
// between the ROM side and the native side after both returned, in the game's terms, or an empty
// text when there is none.

#include <cstddef>
#include <string>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/hook_recorder.h"

namespace tamrok::test {

// What the two runs left beyond the machines themselves.
struct RunEnds {
  const HookRecorder* rom_hooks;     // what the host fired on the ROM side
  const HookRecorder* native_hooks;  // ... and on the native side, with the native's own
  std::size_t parked_fibers;         // the native side's
  std::size_t rom_parked_fibers;     // the ROM side's (its translated callees')
  // The dead stack: below the SP both sides return with, down to the lowest SP either reached
  // between steps and the frames natives pushed below it within a step. Pushed words the routine
  // popped again lie there (saved registers, return addresses, the call-outs' 0xFFFF); no caller
  // reads them, and a native need not leave them.
  std::uint16_t lowest_sp;
};

std::string first_difference(const DiffCase& c, emu::Wsc& rom, emu::Wsc& native,
                             const RunEnds& ends);

}  // namespace tamrok::test
