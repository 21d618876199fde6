#pragma once

// Small writers over the sample cartridge's image, shared by the generator's parts.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace tamrok::cartgen {

// Copies `bytes` to `at`; a write past the image is a generator bug and stops the build loudly.
inline void put(std::span<std::uint8_t> rom, std::uint32_t at, std::span<const std::uint8_t> bytes) {
  if (at > rom.size() || bytes.size() > rom.size() - at) {
    throw std::out_of_range("cartridge write past the image at " + std::to_string(at));
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) rom[at + i] = bytes[i];
}

inline void put8(std::span<std::uint8_t> rom, std::uint32_t at, std::uint8_t value) {
  put(rom, at, std::span<const std::uint8_t>(&value, 1));
}

inline void put16(std::span<std::uint8_t> rom, std::uint32_t at, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                 static_cast<std::uint8_t>(value >> 8)};
  put(rom, at, bytes);
}

}  // namespace tamrok::cartgen
