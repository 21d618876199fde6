#pragma once

// The synthetic field the story scenes' handler-driven effects, NPC choreography and sprite-grid
// pictures are tested on: the scene commands' field (scene_world.h) with these routines'
// stand-ins laid over bank 0x3C (tests/cartridges/routines/story/scene_motion_standins.asm),
// frame tables of the tests' own, patterned graphics in banks 0x3B and 0xEF besides 0xF1 (so
// that every drawn tile word names its source), and the effects these scenes play made audible
// to the hooks.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "game/routines/story/scenes/scene_world.h"

namespace tamrok::test::scene_motion_world {

using scene_world::put16;

// Where the stand-ins lie: the entries, and their bodies.
inline constexpr std::pair<std::size_t, std::size_t> kStandIns[] = {{0x3C0F98, 0x3C2400},
                                                                    {0x3C8000, 0x3CA000}};
// The routines compared here.
inline bool compared_here(std::uint32_t address) {
  return address >= 0x3C0F98 && address < 0x3C2400;
}

inline constexpr std::uint8_t kEffects[] = {0, 20, 32, 39, 43, 59, 103, 107, 144, 157};

// Frame tables: the departure scene's {frames, offset, sound} ending with a count of 0, the
// scrolling grid's {offset, frames} ending with frames 0, and the two table-driven grids'
// {frames, tiles, flag} ending with frames 0.
inline constexpr std::uint16_t kDepartureTable[] = {5, 0, 20, 3, 100, 0, 0, 0x7777, 0x7777};
inline constexpr std::uint16_t kScrollingTable[] = {0x0100, 2, 0x0148, 1, 0x7777, 0};
inline constexpr std::uint16_t kProgressTable[] = {3, 0x1000, 0, 2, 0x1780, 1, 0, 0x7777, 0x7777};
inline constexpr std::uint16_t kAlternateTable[] = {2, 0x1200, 1, 1, 0x0400, 0, 0, 0x7777, 0x7777};

inline void put_words(CartridgeImage& image, std::size_t at, std::span<const std::uint16_t> words) {
  for (std::size_t i = 0; i < words.size(); ++i) image.put16(at + 2 * i, words[i]);
}

inline const std::vector<std::uint8_t>& assembled() {
  static const std::vector<std::uint8_t> bytes = load_cartridge("scene_motion_standins");
  return bytes;
}

inline CartridgeImage image() {
  CartridgeImage image = scene_world::image();
  const std::vector<std::uint8_t>& stand_ins = assembled();
  for (const auto& [begin, end] : kStandIns) {
    image.put(begin, std::span(stand_ins).subspan(begin, end - begin));
  }
  // The scene bank's far stub for the native tests lies among the entries.
  image.put(event_world::kSceneStub, {0x36, 0xFF, 0x16, 0x90, 0xDF, 0xCB});
  put_words(image, 0x3C13E6, kDepartureTable);
  put_words(image, 0x3C1DE0, kScrollingTable);
  put_words(image, 0x3C1F68, kProgressTable);
  put_words(image, 0x3C2044, kAlternateTable);
  // Banks 0x3B and 0xEF in patterns of their own, unlike bank 0xF1's.
  std::vector<std::uint8_t> bank(0x10000);
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i * 5 + 3);
  image.put(0x3B0000, bank);
  for (std::size_t i = 0; i < bank.size(); ++i) {
    bank[i] = static_cast<std::uint8_t>(i * 11 + (i >> 9) + 1);
  }
  image.put(0x2F0000, bank);
  scene_world::put_effects(image, kEffects, 220);
  return image;
}

inline const CartridgeImage& shared_image() {
  static const CartridgeImage built = image();
  return built;
}

inline std::vector<game::Routine> other_routines() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (!compared_here(row.address)) rows.push_back(row);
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
  Field() : event_world::Field(shared_image(), game::all_routines()) {}
};

}  // namespace tamrok::test::scene_motion_world
