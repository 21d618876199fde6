#pragma once

// The test sound driver (code/sound_driver.s) as a 128 KiB Game Boy program with the driver in
// bank 7, loaded once per test binary, and hosts started on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/gb/gb_sound_host.h"

namespace tamrok::test {

// The test driver's songs.
enum DriverSong : std::uint8_t {
  kSilence = 0,
  kMelody = 1,    // pulses 1 and 2; the state first comes back at tick 16, as at tick 8
  kTone440 = 2,   // pulse 1 at frequency value 1750, level 15
  kTone1049 = 3,  // pulse 1 at 1923, level 7
  kOwnSpeed = 4,  // sets the driver speed to 30
  kStall = 5,     // speed 240, then speed 0 on its first tick and a one-tick loop
  kJingle = 6,    // pulse 2, two notes
  kLongNote = 7,  // one note of 250 ticks
  kWaveTop = 8,   // the wave channel at 2047
};
constexpr std::uint8_t kBlipEffect = 1;   // pulse 1 at 1900, then 1850: 12 effect frames
constexpr std::uint8_t kBurstEffect = 2;  // noise

inline const std::vector<std::uint8_t>& driver_program() {
  static const std::vector<std::uint8_t> program = [] {
    std::ifstream file(std::string(TAMROK_GB_CODE_DIR) + "/sound_driver.gb", std::ios::binary);
    std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(file)), {});
    std::vector<std::uint8_t> bytes(0x20000, 0xFF);
    if (image.size() >= 0x8000) {
      std::copy(image.begin() + 0x4000, image.begin() + 0x8000, bytes.begin() + 0x1C000);
    }
    return bytes;
  }();
  return program;
}

// The driver program as a cartridge carries it for the Game Boy music player: with the Game Boy
// header checksum the player looks for.
inline std::vector<std::uint8_t> checksummed_driver_program() {
  std::vector<std::uint8_t> program = driver_program();
  std::uint8_t sum = 0;
  for (std::size_t i = 0x134; i <= 0x14C; ++i)
    sum = static_cast<std::uint8_t>(sum - program[i] - 1);
  program[0x14D] = sum;
  return program;
}

// A host on the test driver, initialised, with `song` requested.
inline std::unique_ptr<emu::GbSoundHost> started_host(
    std::uint8_t song, emu::GbSoundDriver driver = emu::velk1_sound_driver()) {
  auto host = std::make_unique<emu::GbSoundHost>(driver_program(), std::move(driver));
  EXPECT_TRUE(host->init());
  host->write(host->driver.music_request_addr, song);
  return host;
}

}  // namespace tamrok::test
