#pragma once

// The Game Boy's processor, a Sharp LR35902 (SM83), far enough to run the Game Boy edition's
// sound-driver routines as subroutine calls. Every instruction has its documented results and
// T-cycle count (4,194,304 a second), the shorter counts of untaken branches included.
//
// Not modelled: interrupts (IME is kept up to date but never acted on), the timer, video, and
// the HALT bug. HALT stops the processor until the next `call`; STOP skips its second byte;
// the eleven undefined opcodes are counted 4-cycle no-operations instead of locking the chip.
//
// Files: gb_cpu.cpp (step and the opcode map), gb_cpu_alu.cpp (arithmetic, rotates, DAA and the
// CB page), gb_cpu_call.cpp (running a routine with a budget).

#include <cstdint>
#include <functional>

#include "emu/gb/gb_bus.h"

namespace tamrok::emu {

class GbCpu {
 public:
  // Flag bits of F; bits 3-0 always read 0.
  static constexpr std::uint8_t kFlagZ = 0x80;
  static constexpr std::uint8_t kFlagN = 0x40;
  static constexpr std::uint8_t kFlagH = 0x20;
  static constexpr std::uint8_t kFlagC = 0x10;
  // `call` pushes this as the routine's return address and recognises its arrival there.
  static constexpr std::uint16_t kReturnAddress = 0xFEFF;
  static constexpr int kUndefinedOpcodes = 11;

  std::uint8_t A = 0;
  std::uint8_t F = 0;
  std::uint8_t B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
  std::uint16_t SP = 0;
  std::uint16_t PC = 0;
  bool IME = false;
  bool halted = false;
  std::uint64_t cycles = 0;  // T-cycles executed; the bus owner may move it forward
  std::int32_t undefined_opcodes = 0;
  std::uint16_t watch_pc = 0;
  std::function<void()> on_watch;  // runs before the instruction at `watch_pc`, inside `call`
  GbBus* bus = nullptr;            // not owned
  std::int32_t ei_delay = 0;       // steps until a pending EI sets IME

  std::uint16_t bc() const { return static_cast<std::uint16_t>(B << 8 | C); }
  std::uint16_t de() const { return static_cast<std::uint16_t>(D << 8 | E); }
  std::uint16_t hl() const { return static_cast<std::uint16_t>(H << 8 | L); }
  void set_bc(std::uint16_t v) {
    B = static_cast<std::uint8_t>(v >> 8), C = static_cast<std::uint8_t>(v);
  }
  void set_de(std::uint16_t v) {
    D = static_cast<std::uint8_t>(v >> 8), E = static_cast<std::uint8_t>(v);
  }
  void set_hl(std::uint16_t v) {
    H = static_cast<std::uint8_t>(v >> 8), L = static_cast<std::uint8_t>(v);
  }

  // Executes the instruction at PC; returns its T-cycles, which are also added to `cycles`.
  std::int32_t step();

  // Runs the routine at `address` as a subroutine until it returns with a balanced stack (true)
  // or `budget` T-cycles are spent or it halts (false). On false SP is back at its value before
  // the call, so routines cut short frame after frame never walk the stack down through RAM.
  bool call(std::uint16_t address, std::uint64_t budget);

 private:
  std::uint8_t read(std::uint16_t address) { return bus->read(address); }
  void write(std::uint16_t address, std::uint8_t value) { bus->write(address, value); }
  std::uint8_t imm8() { return read(PC++); }
  std::uint16_t imm16();
  std::uint16_t pop();
  void push(std::uint16_t value);

  std::uint8_t get_r(int code);
  void set_r(int code, std::uint8_t value);
  std::uint16_t get_rp(int code) const;
  void set_rp(int code, std::uint16_t value);
  bool cond(int code) const;
  void alu(int op, std::uint8_t value);
  std::uint8_t cb_rot(int op, std::uint8_t value);
  std::uint8_t inc8(std::uint8_t value);
  std::uint8_t dec8(std::uint8_t value);
  void add_hl(std::uint16_t value);
  std::uint16_t sp_plus(std::uint8_t offset);  // SP + e with the flags of ADD SP,e
  void rotate_a(int op);                       // RLCA, RRCA, RLA, RRA
  void daa();
  std::int32_t step_cb();
  std::int32_t execute(std::uint8_t opcode);
};

}  // namespace tamrok::emu
