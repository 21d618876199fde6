#pragma once

// A cartridge image with the sound driver's tables in bank 0x3D, for tests that run its bodies:
// tracks written as event lists, music and effect ids naming runs of them.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/rig/game_rig.h"

namespace tamrok::test::sound {

inline constexpr std::size_t kBank = 0x3D0000;

// A driver state of type `State` from its defaults with `change` applied: how the case tables
// name what a case changes.
template <typename State, typename Change>
State with(Change change) {
  State state;
  change(state);
  return state;
}

// Record k's address in RAM and the offset the track table names it by.
inline constexpr std::uint16_t record(int k) {
  return static_cast<std::uint16_t>(0x062C + 50 * k);
}

class SoundImage {
 public:
  SoundImage();
  // The tables put into `base` (a cartridge with code of its own).
  explicit SoundImage(std::vector<std::uint8_t> base);
  CartridgeImage& image() { return image_; }

  // Track `index` in the track table: played by record `record_k` on `channel_byte`, its header
  // at `header` (bank offset) followed by the events.
  SoundImage& track(int index, int record_k, std::uint8_t channel_byte, std::uint16_t header,
                    std::initializer_list<std::uint8_t> header_bytes,
                    std::initializer_list<std::uint8_t> events);
  // A track-table entry whose record offset is given raw.
  SoundImage& track_offset(int index, std::uint16_t offset, std::uint8_t channel_byte,
                           std::uint16_t header);
  SoundImage& music(int id, std::uint16_t first, std::uint8_t count);
  SoundImage& effect(int id, std::uint16_t first, std::uint8_t count);
  // Tables whose every entry differs from its neighbours (vibrato offsets, envelope levels,
  // output volumes, semitone periods, sweep values), so that a wrong index shows in what the
  // driver writes.
  SoundImage& varied_tables();

 private:
  void tables();
  CartridgeImage image_;
};

}  // namespace tamrok::test::sound
