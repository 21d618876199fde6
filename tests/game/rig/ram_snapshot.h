#pragma once

// Copies of the handheld's 64 KiB of internal RAM and the bytes that changed between two.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"

namespace tamrok::test {

struct RamChange {
  std::uint16_t address;
  std::uint8_t before;
  std::uint8_t after;

  bool operator==(const RamChange&) const = default;
};

struct RamSnapshot {
  std::array<std::uint8_t, 0x10000> bytes{};
  std::uint64_t frame = 0;

  static RamSnapshot of(const emu::Wsc& wsc);
};

// The changed bytes, by ascending address.
std::vector<RamChange> diff_ram(const RamSnapshot& before, const RamSnapshot& after);
// The changes restricted to [first, last].
std::vector<RamChange> diff_ram(const RamSnapshot& before, const RamSnapshot& after,
                                std::uint16_t first, std::uint16_t last);
// "RAM 0x0200: 0x00 -> 0x05, ..." (at most `limit` entries, then how many more).
std::string describe(const std::vector<RamChange>& changes, std::size_t limit = 16);

}  // namespace tamrok::test
