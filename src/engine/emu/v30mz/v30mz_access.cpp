// Operand decoding and port access of the V30MZ. Memory and stack accessors are inline in the
// header; this file holds what is too large to inline.
#include "emu/v30mz/v30mz.h"

namespace tamrok::emu {

void V30MZ::register_form_address() {
  // The chip's address unit has no path from a register to a far pointer or to LEA's result;
  // with mod = 3 it adds a pair of registers picked by rm, and the operand comes from memory.
  struct Pair {
    std::uint16_t V30MZRegisters::*base;
    std::uint16_t V30MZRegisters::*index;
    int segment;
  };
  static constexpr Pair kPairs[8] = {
      {&V30MZRegisters::bx, &V30MZRegisters::ax, kDS},
      {&V30MZRegisters::bx, &V30MZRegisters::cx, kDS},
      {&V30MZRegisters::bp, &V30MZRegisters::dx, kSS},
      {&V30MZRegisters::bp, &V30MZRegisters::bx, kSS},
      {&V30MZRegisters::si, &V30MZRegisters::sp, kDS},
      {&V30MZRegisters::di, &V30MZRegisters::bp, kDS},
      {&V30MZRegisters::bp, &V30MZRegisters::si, kSS},
      {&V30MZRegisters::bx, &V30MZRegisters::di, kDS},
  };
  const Pair& pair = kPairs[modrm & 7];
  ea_offset = static_cast<std::uint16_t>(this->*pair.base + this->*pair.index);
  ea_segment = sreg(segment_override >= 0 ? segment_override : pair.segment);
}

std::uint16_t V30MZ::rd16_bytes(std::uint16_t segment, std::uint16_t offset) {
  const std::uint8_t low = read_byte(linear(segment, offset));
  const std::uint8_t high = read_byte(linear(segment, static_cast<std::uint16_t>(offset + 1)));
  return static_cast<std::uint16_t>(low | (high << 8));
}

void V30MZ::wr16_bytes(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  write_byte(linear(segment, offset), static_cast<std::uint8_t>(value));
  write_byte(linear(segment, static_cast<std::uint16_t>(offset + 1)),
             static_cast<std::uint8_t>(value >> 8));
}

namespace {

// Extra bus cycles of the slow port groups: the sound unit's ports and the cartridge's.
int port_wait(std::uint16_t port) {
  if ((port & 0xF0) == 0x90) return 2;
  if ((port & 0xC0) == 0xC0) return 1;
  return 0;
}

}  // namespace

std::uint8_t V30MZ::io_in8(std::uint16_t port) {
  mem_cycles += 1 + port_wait(port);
  return bus->in8(port);
}

void V30MZ::io_out8(std::uint16_t port, std::uint8_t value) {
  mem_cycles += 1 + port_wait(port);
  bus->out8(port, value);
}

std::uint16_t V30MZ::in16(std::uint16_t port) {
  if (port & 1) {
    mem_cycles += 2;
    ++misaligned;
  } else {
    mem_cycles += 1;
  }
  mem_cycles += port_wait(port);
  const std::uint8_t low = bus->in8(port);
  return static_cast<std::uint16_t>(low | (bus->in8(static_cast<std::uint16_t>(port + 1)) << 8));
}

void V30MZ::out16(std::uint16_t port, std::uint16_t value) {
  if (port & 1) {
    mem_cycles += 2;
    ++misaligned;
  } else {
    mem_cycles += 1;
  }
  mem_cycles += port_wait(port);
  bus->out8(port, static_cast<std::uint8_t>(value));
  bus->out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

}  // namespace tamrok::emu
