#pragma once

// The memory seen by the Game Boy processor. Every byte the processor touches (opcode fetches
// and stack traffic included) goes through it; its owner decides what lives where.

#include <cstdint>

namespace tamrok::emu {

class GbBus {
 public:
  virtual ~GbBus() = default;
  virtual std::uint8_t read(std::uint16_t address) = 0;
  virtual void write(std::uint16_t address, std::uint8_t value) = 0;
};

}  // namespace tamrok::emu
