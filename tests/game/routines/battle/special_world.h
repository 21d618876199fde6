#pragma once

// The action world with the special handlers of the monsters and the items (the regeneration
// stance, the innate magic, the theft, the self healing, the nonhuman-only damage, the self
// destruction, the group drain) installed with their animations, and monsters of the spared
// kinds.

#include <cstdint>
#include <vector>

#include "game/routines/battle/action_world.h"

namespace tamrok::test::special_world {

namespace w = battle_world;
namespace a = action_world;

inline constexpr std::uint32_t kRegeneration = 0x3690C8;
inline constexpr std::uint32_t kInnateMagic = 0x36910C;
inline constexpr std::uint32_t kGoldTheft = 0x369458;
inline constexpr std::uint32_t kFullSelfHealing = 0x3694FF;
inline constexpr std::uint32_t kNonhumanOnly = 0x369578;
inline constexpr std::uint32_t kGroupDrain = 0x36960F;
inline constexpr std::uint32_t kDrainVictimMessage = 0x36A5BD;
inline constexpr std::uint32_t kProtectiveAura = 0x377140;
inline constexpr std::uint32_t kFullHealing = 0x378270;

// Monsters whose first record byte has `esper_or_mecha` (60) or `is_monster_row` (61).
inline constexpr std::uint8_t kEsper = 60;
inline constexpr std::uint8_t kMonsterRow = 61;
inline constexpr std::uint8_t kBeast = 62;  // every other bit of that byte set

// Thieves' items: {power, passive bits}.
inline constexpr std::uint8_t kPickpocket = 0x70;  // power 10, 12 gold a draw
inline constexpr std::uint8_t kCutpurse = 0x71;    // power 20, 12 gold a draw
inline constexpr std::uint8_t kBlastOf50 = 0x6C;   // power 50: monster 50's self destruction

inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c = a::cartridge(base);
  c.monster(kEsper, {0x40}).monster(kMonsterRow, {0x80}).monster(kBeast, {0x3F});
  c.item(kBlastOf50, {.power = 50})
      .item(kPickpocket, {.power = 10, .passive_bits = 12})
      .item(kCutpurse, {.power = 20, .passive_bits = 12});
  return c;
}

struct SpecialWorld : a::ActionWorld {
  SpecialWorld() : a::ActionWorld(cartridge()) {
    rig.install({w::row_at(kRegeneration), w::row_at(kInnateMagic), w::row_at(kGoldTheft),
                 w::row_at(kFullSelfHealing), w::row_at(0x369268), w::row_at(0x36B17B),
                 w::row_at(0x36A341), w::row_at(kNonhumanOnly), w::row_at(kGroupDrain),
                 w::row_at(kDrainVictimMessage), w::row_at(0x36B801),
                 w::row_at(0x36BACD), w::row_at(0x36BB2A), w::row_at(kProtectiveAura),
                 w::row_at(kFullHealing)});
  }
};

// How many times the messages so far hold text key `key`.
inline int times_told(const emu::Wsc& wsc, game::TextKey key) {
  int n = 0;
  for (const std::vector<std::uint16_t>& words : w::messages(wsc)) {
    for (const std::uint16_t word : words) n += word == w::key_word(key) ? 1 : 0;
  }
  return n;
}

}  // namespace tamrok::test::special_world
