#pragma once

// A flat 64 KiB Game Boy memory for the processor tests, loaded with the assembled test
// routines, with an optional record of every access in order.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emu/gb/gb_bus.h"
#include "emu/gb/gb_cpu.h"

namespace tamrok::test {

class GbTestBus final : public emu::GbBus {
 public:
  struct Access {
    bool write;
    std::uint16_t address;
    std::uint8_t value;
    bool operator==(const Access&) const = default;
  };

  std::array<std::uint8_t, 0x10000> memory{};
  bool record = false;
  std::vector<Access> accesses;

  std::uint8_t read(std::uint16_t address) override {
    if (record) accesses.push_back({false, address, memory[address]});
    return memory[address];
  }
  void write(std::uint16_t address, std::uint8_t value) override {
    if (record) accesses.push_back({true, address, value});
    memory[address] = value;
  }

  void load(std::uint16_t address, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) memory[address++] = b;
  }
  std::uint16_t word(std::uint16_t address) const {
    return static_cast<std::uint16_t>(memory[address] | memory[(address + 1) & 0xFFFF] << 8);
  }

  // Loads an image assembled by tamrok_add_gb_code at address 0.
  bool load_code(const std::string& name) {
    std::ifstream file(std::string(TAMROK_GB_CODE_DIR) + "/" + name + ".gb", std::ios::binary);
    if (!file) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    for (std::size_t i = 0; i < bytes.size() && i < memory.size(); ++i) {
      memory[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return !bytes.empty();
  }
};

}  // namespace tamrok::test
