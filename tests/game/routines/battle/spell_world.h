#pragma once

// The battle world of the potions, cures, elemental and status spells and the scripture: the
// action world's engine and animation log with these handlers, their items and the status cure
// animation installed.

#include <cstdint>
#include <vector>

#include "game/routines/battle/action_world.h"
#include "support/cartridge_image.h"

namespace tamrok::test::spell_world {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;

inline constexpr std::uint32_t kPotion = 0x36811D;
inline constexpr std::uint32_t kCure = 0x3681D7;
inline constexpr std::uint32_t kElemental = 0x3684D7;
inline constexpr std::uint32_t kStatusMagic = 0x368815;
inline constexpr std::uint32_t kScripture = 0x368943;

inline constexpr std::uint32_t kStatusCureAnimation = 0x379480;

// Items: {flags, power, passive bits}.
inline constexpr std::uint8_t kHerb = 0x01;       // potion: glow 0x0A; power 20
inline constexpr std::uint8_t kTonic = 0x80;      // potion: glow 0x01; power 0
inline constexpr std::uint8_t kAntidote = 0x05;   // cure: palette 1; keeps every bit but 0x10, 0x80
inline constexpr std::uint8_t kPanacea = 0x7A;    // cure: palette 0; keeps nothing
inline constexpr std::uint8_t kEyeDrops = 0x7B;   // cure: palette 3; keeps all but 0x20
inline constexpr std::uint8_t kFire = 0x6A;       // elemental: power 100, elements 0x02
inline constexpr std::uint8_t kSpark = 0xBB;      // elemental: power 0, elements 0x02
inline constexpr std::uint8_t kSleep = 0xA2;      // status: bits 0x80, elements 0x04
inline constexpr std::uint8_t kDoom = 0xAE;       // status: bit 0x01, elements 0x04
inline constexpr std::uint8_t kStun = 0xA5;       // status: bit 0x02, elements 0x04
inline constexpr std::uint8_t kScroll = 0xE0;     // scripture: power 50, species 0x20
inline constexpr std::uint8_t kUsable = 0x3C;     // flags bit 0: may be chosen in battle
inline constexpr std::uint8_t kUnusable = 0x3D;   // flags 0

// On `base` (a stand-in cartridge), or on the world's own.
inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c = a::cartridge(base);
  c.item(kHerb, {.power = 20})
      .item(kTonic, {.power = 0})
      .item(kAntidote, {.power = 0x6F})
      .item(kPanacea, {.power = 0x00})
      .item(kEyeDrops, {.power = 0xDF})
      .item(kFire, {.power = 100, .passive_bits = 0x02})
      .item(kSpark, {.power = 0, .passive_bits = 0x02})
      .item(kSleep, {.power = 0x80, .passive_bits = 0x04})
      .item(kDoom, {.power = 0x01, .passive_bits = 0x04})
      .item(kStun, {.power = 0x02, .passive_bits = 0x04})
      .item(kScroll, {.power = 50, .passive_bits = 0x20})
      .item(kUsable, {.flags = 0x01})
      .item(kUnusable, {.flags = 0x00});
  return c;
}

// The stand-in cartridge of the spells with the world's tables, built once for every test.
inline const std::vector<std::uint8_t>& standin_image() {
  static const std::vector<std::uint8_t> image = cartridge(load_cartridge("spell_standins")).bytes();
  return image;
}

inline std::vector<game::Routine> rows() {
  std::vector<game::Routine> all;
  for (const std::uint32_t address :
       {kStatusCureAnimation, kPotion, kCure, kElemental, kStatusMagic, kScripture, 0x368357u,
        0x3685A9u, 0x36B750u, 0x36BCCFu, 0x369E80u, 0x36A1DCu, 0x36A7D4u, 0x366854u, 0x369FBDu,
        0x36BBF9u, 0x36BC84u}) {
    all.push_back(w::row_at(address));
  }
  return all;
}

struct SpellWorld : a::ActionWorld {
  SpellWorld() : a::ActionWorld(spell_world::cartridge()) { rig.install(spell_world::rows()); }
};

// `actor` uses `item` (and has `cursor` under its list cursor) on `target`; RAM 0xDBF7 =
// `count`, and the next draw reads table byte `byte`.
inline void setup(SpellWorld& world, int actor, int target, std::uint8_t item,
                  std::uint8_t cursor, std::uint8_t byte = 0x80, std::uint8_t count = 0) {
  a::setup(world, actor, target, item, cursor, byte);
  world.wsc().ram[game::kEntryActionCount] = count;
  world.wsc().ram[0xDBFA] = 0;  // what the last reflectable effect left
}

}  // namespace tamrok::test::spell_world
