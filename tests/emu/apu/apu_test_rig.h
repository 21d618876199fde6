#pragma once

// A sound unit on a port array and RAM of its own, for the sound-unit tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emu/apu/apu.h"

namespace tamrok::test {

struct ApuRig {
  std::array<std::uint8_t, 256> ports{};
  std::array<std::uint8_t, 0x10000> ram{};
  emu::Apu apu{ports.data(), ram.data()};

  // A port write as the machine makes it: stored first, then handed to the unit.
  void out(int port, int value) {
    ports[port] = static_cast<std::uint8_t>(value);
    apu.write(static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(value));
  }
  void set_frequency(int channel, int frequency) {
    out(0x80 + 2 * channel, frequency & 0xFF);
    out(0x81 + 2 * channel, frequency >> 8);
  }
  // Fills channel `channel`'s wave table (at port 0x8F × 64) with one nibble everywhere.
  void fill_wave(int channel, int nibble) {
    for (int i = 0; i < 16; ++i) {
      ram[(ports[0x8F] * 64 + 16 * channel + i) & 0xFFFF] =
          static_cast<std::uint8_t>(nibble | nibble << 4);
    }
  }
  // Left (even) or right (odd) values of a stream.
  static int left(const std::vector<std::int16_t>& v, std::size_t frame) { return v[2 * frame]; }
  static int right(const std::vector<std::int16_t>& v, std::size_t frame) {
    return v[2 * frame + 1];
  }
};

inline std::string hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace tamrok::test
