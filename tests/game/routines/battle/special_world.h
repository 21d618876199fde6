#pragma once

// The action world with the special handlers of the monsters and the items (the regeneration
// stance, the innate magic, the theft, the self healing, the nonhuman-only damage, the self
// destruction, the group drain) installed with their animations, and monsters of the spared
// kinds.

#include <cstdint>
#include <vector>

#include "game/routines/battle/action_world.h"
#include "support/cartridge_image.h"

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

// The stand-in cartridge of the special actions with the world's tables, built once for every test.
inline const std::vector<std::uint8_t>& standin_image() {
  static const std::vector<std::uint8_t> image = cartridge(load_cartridge("special_standins")).bytes();
  return image;
}

struct SpecialWorld : a::ActionWorld {
  SpecialWorld() : a::ActionWorld(cartridge()) {
    rig.install({w::row_at(kRegeneration), w::row_at(kInnateMagic), w::row_at(kGoldTheft),
                 w::row_at(kFullSelfHealing), w::row_at(0x369268), w::row_at(0x36B17B),
                 w::row_at(0x36A341), w::row_at(kNonhumanOnly), w::row_at(kGroupDrain),
                 w::row_at(kDrainVictimMessage), w::row_at(0x36B801), w::row_at(0x36BACD),
                 w::row_at(0x36BB2A), w::row_at(kProtectiveAura), w::row_at(kFullHealing)});
  }
};

// The group drain's battle on top of the hit world's: member 2 out of action, enemies 5 (monster
// 50) and 6 (monster 51) at 10 HP, enemy 7 of monster 51, record 8 of monster 51 out of action;
// group 1 of monster 51 with two standing.
inline void put_drain_groups(emu::Wsc& wsc) {
  wsc.ram[game::battle_actor_record(2) + game::kActorStatus] = 0x02;
  w::put_actor(wsc, 5, {.hp = 10, .max_hp = 300, .monster = 50});
  w::put_actor(wsc, 6, {.hp = 10, .max_hp = 300, .monster = 51});
  w::put_actor(wsc, 7, {.hp = 300, .max_hp = 300, .monster = 51});
  w::put_actor(wsc, 8, {.status = 0x02, .hp = 300, .max_hp = 300, .monster = 51});
  w::put_group(wsc, 1, 51, 2);
  wsc.ram[0xD6D1] = 4;
}

inline std::uint8_t status(const emu::Wsc& wsc, int index) {
  return wsc.ram[game::battle_actor_record(index) + game::kActorStatus];
}

// How many times the messages so far hold text key `key`.
inline int times_told(const emu::Wsc& wsc, game::TextKey key) {
  int n = 0;
  for (const std::vector<std::uint16_t>& words : w::messages(wsc)) {
    for (const std::uint16_t word : words) n += word == w::key_word(key) ? 1 : 0;
  }
  return n;
}

}  // namespace tamrok::test::special_world
