#pragma once

#include <cstdint>

namespace tamrok::emu {

// Memory and ports of the handheld as the CPU sees them. The interpreter and the translated
// routines reach memory and ports only through these four operations, so the machine decides
// every mapping in one place. Addresses are 20-bit (higher bits are ignored), ports 8-bit.
class Bus {
 public:
  virtual ~Bus() = default;
  virtual std::uint8_t read8(std::uint32_t address) = 0;
  virtual void write8(std::uint32_t address, std::uint8_t value) = 0;
  virtual std::uint8_t in8(std::uint16_t port) = 0;
  virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace tamrok::emu
