#pragma once

// The synthetic field of the story scenes' overlays, fades, vignette and ending: the event
// commands' field (map 5, the player at (3, 2)) with the stand-ins of these commands laid over
// bank 0x3C (tests/cartridges/routines/story/scene_effects_standins.asm), patterned graphics in
// banks 0x3B, 0xEF, 0xF0 and 0xF1, the effects the commands play, and the picture records at
// 0x3C35A2.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "game/routines/story/scenes/scene_world.h"

namespace tamrok::test::scene_effects_world {

using event_world::put16;

inline constexpr std::uint8_t kEffects[] = {18, 32, 65, 75, 76, 102, 106, 156};

// The commands compared here, and the sprite grid they draw with, which the cartridge side runs
// as its stand-in so that the stack it uses is seen; every other translated routine runs
// natively on both sides.
inline constexpr std::uint32_t kCompared[] = {
    0x3C02A3, 0x3C2475, 0x3C2552, 0x3C26B2, 0x3C2701, 0x3C2C81, 0x3C2CB1, 0x3C2CF1,
    0x3C2D00, 0x3C2D07, 0x3C2D0E, 0x3C2D15, 0x3C2D1C, 0x3C2D23, 0x3C316A, 0x3C31A4,
    0x3C31DD, 0x3C3216, 0x3C3236, 0x3C3296, 0x3C32A6, 0x3C32AD, 0x3C32C0, 0x3C32CA,
    0x3C32F0, 0x3C3318, 0x3C33CE, 0x3C3430, 0x3C3457, 0x3C347F, 0x3C3854, 0x3C38C0};

// A picture record: bank, tiles, tile count, map, first row, hold.
struct Picture {
  std::uint16_t bank, tiles, count, map;
  std::uint8_t row;
  std::uint16_t hold;
};
// Rows 0, 9, 17 and 18 (the last wraps to 256 rows), each from another bank and place.
inline constexpr Picture kPictures[] = {{0x3B, 0x0100, 20, 0x2000, 0, 0},
                                        {0x12F, 0x4000, 12, 0x5002, 9, 5},
                                        {0x31, 0x8888, 3, 0x0040, 17, 1},
                                        {0x30, 0x0200, 1, 0x1000, 18, 0}};

inline const std::vector<std::uint8_t>& assembled() {
  static const std::vector<std::uint8_t> bytes = load_cartridge("scene_effects_standins");
  return bytes;
}

inline CartridgeImage image() {
  CartridgeImage image = event_world::image();
  const std::vector<std::uint8_t>& stand_ins = assembled();
  for (const auto& [begin, end] : {std::pair<std::size_t, std::size_t>{0x3C02A3, 0x3C02BA},
                                   std::pair<std::size_t, std::size_t>{0x3C2475, 0x3C3900},
                                   std::pair<std::size_t, std::size_t>{0x3C6000, 0x3C8000}}) {
    image.put(begin, std::span(stand_ins).subspan(begin, end - begin));
  }
  // The player's steps by direction as the game numbers them: down, up, left, right.
  image.put16(0x35097B, 0x0100).put16(0x35097D, 0xFF00).put16(0x35097F, 0x00FF);
  image.put16(0x350981, 0x0001);
  scene_world::put_effects(image, kEffects);
  // Each graphics bank with a pattern of its own, so that a read from the wrong one shows.
  for (const std::size_t bank : {0x3B, 0x2F, 0x30, 0x31}) {
    std::vector<std::uint8_t> graphics(0x10000);
    for (std::size_t i = 0; i < graphics.size(); ++i) {
      graphics[i] = static_cast<std::uint8_t>(i * ((bank & 7) | 1) + (i >> 8) + bank);
    }
    image.put(bank << 16, graphics);
  }
  for (std::size_t i = 0; i < std::size(kPictures); ++i) {
    const Picture& p = kPictures[i];
    const std::size_t at = 0x3C35A2 + 16 * i;
    image.put16(at, p.bank).put16(at + 2, p.tiles).put16(at + 4, p.count).put16(at + 6, p.map);
    image.put(at + 8, {p.row, 0xA5}).put16(at + 10, 0x5A5A).put16(at + 12, p.hold);
    image.put16(at + 14, 0xC3C3);
  }
  return image;
}

inline const CartridgeImage& shared_image() {
  static const CartridgeImage built = image();
  return built;
}

inline std::vector<game::Routine> other_routines() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (std::find(std::begin(kCompared), std::end(kCompared), row.address) == std::end(kCompared)) {
      rows.push_back(row);
    }
  }
  return rows;
}

// The registered routine at `address` against its stand-in on the loaded field, frame by frame,
// with CS = 0xC000 and `setup` after the registers.
inline DiffCase effects_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                             std::uint64_t frames = 120) {
  return scene_world::scene_case_on(shared_image(), other_routines(), address, std::move(setup),
                                    frames);
}

// The loaded field with every translated routine installed, on this cartridge.
struct Field : event_world::Field {
  Field() : event_world::Field(shared_image()) {}
};

}  // namespace tamrok::test::scene_effects_world
