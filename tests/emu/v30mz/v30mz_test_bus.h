#pragma once

// A flat bus for the CPU tests: 1 MiB of memory with the last 64 KiB of a cartridge image at
// 0xF0000 (where the handheld maps the code bank that holds the reset vector), ports that read
// back what the test set, and a record of every port write.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "emu/wsc/bus.h"
#include "emu/v30mz/v30mz.h"

namespace tamrok::test {

class V30MZTestBus final : public emu::Bus {
 public:
  struct PortWrite {
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const PortWrite&) const = default;
  };

  V30MZTestBus() : memory_(0x100000, 0) { port_writes.reserve(256); }

  // Places the last 64 KiB of `image` at 0xF0000 (writes there are then ignored, as for ROM).
  void map_cartridge(std::span<const std::uint8_t> image) {
    const std::size_t bank = image.size() >= 0x10000 ? image.size() - 0x10000 : 0;
    for (std::size_t i = 0; i + bank < image.size() && i < 0x10000; ++i) {
      memory_[0xF0000 + i] = image[bank + i];
    }
    rom_mapped_ = true;
  }

  // Places raw bytes anywhere (test setup; no cycle accounting, no ROM protection).
  void load(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) memory_[(address + i) & 0xFFFFF] = bytes[i];
  }
  void load(std::uint32_t address, std::initializer_list<std::uint8_t> bytes) {
    load(address, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
  }
  void poke16(std::uint32_t address, std::uint16_t value) {
    memory_[address & 0xFFFFF] = static_cast<std::uint8_t>(value);
    memory_[(address + 1) & 0xFFFFF] = static_cast<std::uint8_t>(value >> 8);
  }
  std::uint8_t peek(std::uint32_t address) const { return memory_[address & 0xFFFFF]; }
  std::uint16_t peek16(std::uint32_t address) const {
    return static_cast<std::uint16_t>(peek(address) | (peek(address + 1) << 8));
  }

  std::uint8_t read8(std::uint32_t address) override { return memory_[address & 0xFFFFF]; }
  void write8(std::uint32_t address, std::uint8_t value) override {
    address &= 0xFFFFF;
    if (rom_mapped_ && address >= 0xF0000) return;
    memory_[address] = value;
  }
  std::uint8_t in8(std::uint16_t port) override { return port < 0x100 ? ports[port] : 0x90; }
  void out8(std::uint16_t port, std::uint8_t value) override {
    if (record_ports) port_writes.push_back({port, value});
    if (port < 0x100) ports[port] = value;
  }

  std::array<std::uint8_t, 256> ports{};
  std::vector<PortWrite> port_writes;
  bool record_ports = true;

 private:
  std::vector<std::uint8_t> memory_;
  bool rom_mapped_ = false;
};

}  // namespace tamrok::test
