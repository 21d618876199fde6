#pragma once

#include <array>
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
  // The byte `read8` would give, without telling anyone (the check of a cached page).
  virtual std::uint8_t peek8(std::uint32_t address) { return read8(address); }
};

// Direct read pages: for each 64 KiB segment of the 20-bit space, the 64 KiB of memory its
// reads see (page[address & 0xFFFF]), or null where reads must go through the bus (absent
// memory, battery RAM, the bus trace). A bus that offers them keeps them current.
using ReadPages = std::array<const std::uint8_t*, 16>;

// Direct RAM stores: internal RAM from address 0, which the CPU may write in place instead of
// calling `write8`, except in the 64-byte blocks `watched` marks (absent memory, and bytes whose
// store someone must see: those go through the bus). A bus that offers them keeps them current.
struct RamStores {
  static constexpr std::uint32_t kBlocks = 0x10000 / 64;
  std::uint8_t* ram = nullptr;                  // 64 KiB
  std::array<std::uint8_t, kBlocks> watched{};  // nonzero: stores in the block take the bus
};

}  // namespace tamrok::emu
