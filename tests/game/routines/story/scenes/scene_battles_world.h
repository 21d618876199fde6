#pragma once

// The synthetic field the story scenes' split transitions, picture strips, warps, scene battles
// and spark showers are tested on: the scene commands' field (scene_world.h) with these
// commands' stand-ins laid over bank 0x3C (tests/cartridges/routines/story/
// scene_battles_standins.asm), picture scripts and spark tables of the tests' own, a patterned
// bank 0x3B, the effects these scenes play made audible to the hooks, a field event 0 that notes
// its argument, and a battle that ends in its first frame by the party's escape (or leaves the
// bank from its set-up when RAM 0xDF86 is non-zero).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "game/routines/story/scenes/scene_world.h"

namespace tamrok::test::scene_battles_world {

using scene_world::put16;

// The routines compared here.
inline constexpr std::uint32_t kCompared[] = {
    0x3C0B3D, 0x3C0C85, 0x3C0D0F, 0x3C0DBD, 0x3C0ECC, 0x3C10C7, 0x3C198A, 0x3C1ADE, 0x3C1AE7,
    0x3C1AF0, 0x3C1CC6, 0x3C1E73, 0x3C2695, 0x3C27E0, 0x3C29A4, 0x3C2B13, 0x3C33E0};

// The battle-screen routines the engine calls that run as this world's stand-ins instead.
inline constexpr std::uint32_t kBattleStandIns[] = {0x36147B, 0x3619B6, 0x3619E1,
                                                    0x361A21, 0x362A39, 0x366507};

// What the tests' field event 0 notes, and how the battle ends.
inline constexpr std::uint16_t kEventArgument = 0xDF80;
inline constexpr std::uint16_t kEventRuns = 0xDF81;
inline constexpr std::uint16_t kLeaveTo = 0xDF84;  // SP where the restart lands
inline constexpr std::uint16_t kBattleLeaves = 0xDF86;
inline constexpr std::uint16_t kEventStub = 0xF800;

inline constexpr std::uint8_t kEffects[] = {5, 44, 99, 102, 108};

// Picture scripts {frames, picture offset, sound}: the upper one a 5-frame record without sound
// and a 3-frame one with effect 44 (its high byte ignored), the lower one empty at once.
inline constexpr std::uint16_t kUpperScript[] = {5, 0x4000, 0, 3, 0x4080, 0x772C, 0, 0x1111, 5};
inline constexpr std::uint16_t kLowerScript[] = {0, 0x4100, 5, 2, 0x4180, 0};
inline constexpr std::uint16_t kEmptyScript[] = {0, 0x4000, 5};

// Spark tables {x, y} in map pixels: the first entries near the map's origin (positions wrap),
// the rest spread apart.
inline std::vector<std::uint16_t> spark_table(std::uint16_t seed) {
  std::vector<std::uint16_t> words;
  for (std::uint16_t i = 0; i < 16; ++i) {
    words.push_back(i == 0 ? 2 : static_cast<std::uint16_t>(seed + 37 * i));
    words.push_back(i == 0 ? 1 : static_cast<std::uint16_t>(seed / 2 + 23 * i));
  }
  return words;
}

inline void put_words(CartridgeImage& image, std::size_t at, std::span<const std::uint16_t> words) {
  for (std::size_t i = 0; i < words.size(); ++i) image.put16(at + 2 * i, words[i]);
}

inline const std::vector<std::uint8_t>& assembled() {
  static const std::vector<std::uint8_t> bytes = load_cartridge("scene_battles_standins");
  return bytes;
}

// The image, with the wave word `wave0` at index 0 and the upper script empty or not.
inline CartridgeImage image(std::uint16_t wave0 = 0x007F, bool upper_empty = false) {
  CartridgeImage image = scene_world::image();
  const std::vector<std::uint8_t>& stand_ins = assembled();
  const auto copy = [&](std::size_t begin, std::size_t end) {
    image.put(begin, std::span(stand_ins).subspan(begin, end - begin));
  };
  for (const std::uint32_t entry : kCompared) copy(entry, entry + 3);
  copy(0x3C1ADE, 0x3C1AF0);
  copy(0x3CA000, 0x3CC000);
  for (const std::uint32_t stand_in : kBattleStandIns) copy(stand_in, stand_in + 0x40);
  copy(0x35F800, 0x35F810);
  image.put16(0x358147, kEventStub);  // field event 0
  // The scene bank's far stub for the native tests lies among the entries.
  image.put(event_world::kSceneStub, {0x36, 0xFF, 0x16, 0x90, 0xDF, 0xCB});
  if (upper_empty) {
    put_words(image, 0x3C0E7E, kEmptyScript);
  } else {
    put_words(image, 0x3C0E7E, kUpperScript);
  }
  put_words(image, 0x3C0F4A, kLowerScript);
  put_words(image, 0x3C2964, spark_table(0x0100));
  put_words(image, 0x3C2AD3, spark_table(0x0040));
  put_words(image, 0x3C2C41, spark_table(0x01F0));
  image.put16(0x340CD7, wave0);
  // Map 0x88, where the vehicle warp goes, is built as map 5 is.
  field_world::put_map_record(image, 0x88, field_world::kDataBank);
  std::vector<std::uint8_t> bank(0x10000);
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i * 13 + 5);
  image.put(0x3B0000, bank);
  scene_world::put_effects(image, kEffects, 230);
  return image;
}

inline const CartridgeImage& shared_image() {
  static const CartridgeImage built = image();
  return built;
}

inline std::vector<game::Routine> other_routines() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (std::find(std::begin(kCompared), std::end(kCompared), row.address) != std::end(kCompared) ||
        std::find(std::begin(kBattleStandIns), std::end(kBattleStandIns), row.address) !=
            std::end(kBattleStandIns)) {
      continue;
    }
    rows.push_back(row);
  }
  return rows;
}

// The registered routine at `address` against its stand-in on the loaded field of `cartridge`,
// frame by frame, with CS = 0xC000 and `setup` after the registers.
// The stack stands at RAM 0xF800, clear of screen map 1 (RAM 0x1800-0x1FFF), which the window
// split fills.
inline constexpr std::uint16_t kStackTop = 0xF800;

inline DiffCase battles_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                             std::uint64_t frames,
                             const CartridgeImage& cartridge = shared_image()) {
  return scene_world::scene_case_on(
      cartridge, other_routines(), address,
      [setup = std::move(setup)](emu::Wsc& wsc) {
        wsc.cpu.sp = kStackTop;
        if (setup) setup(wsc);
      },
      frames);
}

// The loaded field with every translated routine but the battle screens' stand-ins installed.
struct Field : event_world::Field {
  static const std::vector<game::Routine>& rows() {
    static const std::vector<game::Routine> installed = [] {
      std::vector<game::Routine> r;
      for (const game::Routine& row : game::all_routines()) {
        if (std::find(std::begin(kBattleStandIns), std::end(kBattleStandIns), row.address) ==
            std::end(kBattleStandIns)) {
          r.push_back(row);
        }
      }
      return r;
    }();
    return installed;
  }
  // The stack as in the cases, clear of screen map 1.
  explicit Field(const CartridgeImage& cartridge = shared_image())
      : event_world::Field(cartridge, rows()) {
    wsc().cpu.sp = kStackTop;
  }
};

}  // namespace tamrok::test::scene_battles_world
