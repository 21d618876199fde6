// The V30MZ's reset, its out-of-line step and interrupt entry (one instruction's step and the
// opcode dispatch are in v30mz_step.h).
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_step.h"

namespace tamrok::emu {

void V30MZ::reset() {
  static_cast<V30MZRegisters&>(*this) = V30MZRegisters{};
  cs = 0xFFFF;
  halted = false;
  fetching = false;
  segment_override = -1;
  repeat_prefix = 0;
  instruction_start = 0;
  repeat_resume = false;
  interrupt_inhibit = false;
  modrm = 0;
  modrm_memory = false;
  ea_segment = 0;
  ea_offset = 0;
  opcode = 0;
  base_cycles = 0;
  fetched = 0;
  code_limit = 0;
  mem_cycles = 0;
  misaligned = 0;
  expected_fetch = kNoFetch;
  queue_fill = 0;
  queue_flushed = true;
  mul_overflow = false;
}

int V30MZ::step() {
  return step_in_place();
}

int V30MZ::step_undecoded(const ReadPages& pages) {
  return step_running<true>(&pages);
}

int V30MZ::interrupt(std::uint8_t vector) {
  halted = false;
  if (repeat_resume) {
    // The repeated instruction starts over, prefixes included, when the handler returns.
    ip = instruction_start;
    repeat_resume = false;
  }
  do_interrupt(vector);
  interrupt_inhibit = false;
  expected_fetch = kNoFetch;
  queue_flushed = true;
  cycles += kInterruptCycles;
  return kInterruptCycles;
}

void V30MZ::do_interrupt(std::uint8_t vector) {
  push(static_cast<std::uint16_t>(flags | kFlagsFixed));
  flags &= static_cast<std::uint16_t>(~(kIF | kTF));
  push(cs);
  push(ip);
  // The vector table is read as two words from RAM, one bus cycle each.
  const std::uint32_t address = static_cast<std::uint32_t>(vector) * 4;
  mem_cycles += 2;
  const std::uint16_t new_ip =
      static_cast<std::uint16_t>(bus->read8(address) | (bus->read8(address + 1) << 8));
  const std::uint16_t new_cs =
      static_cast<std::uint16_t>(bus->read8(address + 2) | (bus->read8(address + 3) << 8));
  ip = new_ip;
  cs = new_cs;
}

}  // namespace tamrok::emu
