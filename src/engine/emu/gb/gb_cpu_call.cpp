// Running one routine of the Game Boy edition as a subroutine call: a return address that no
// routine uses is pushed, and the call ends when the routine comes back to it with the stack as
// it found it, when the budget is spent, or when the routine halts.

#include "emu/gb/gb_cpu.h"

namespace tamrok::emu {

bool GbCpu::call(std::uint16_t address, std::uint64_t budget) {
  const std::uint16_t sp0 = SP;
  push(kReturnAddress);
  PC = address;
  halted = false;
  const std::uint64_t start = cycles;
  for (;;) {
    if (PC == kReturnAddress && SP == sp0) return true;
    if (cycles - start >= budget || halted) {
      // tamrok: a routine cut short leaves its frames on the stack; the next call would start
      // below them and, frame after frame, walk SP down through work RAM.
      SP = sp0;
      return false;
    }
    if (PC == watch_pc && on_watch) on_watch();
    step();
  }
}

}  // namespace tamrok::emu
