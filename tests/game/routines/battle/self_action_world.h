#pragma once

// The battle world of the defence increase and the stat replacements, the fixed damage, the
// consume, the no-effect action, the agility increase,
// the flee and the immunity-checked status: the attack world's cartridge with their items, their
// handlers, messages and animations installed (the defence increase, the riddle's three and the
// song).

#include <cstdint>
#include <vector>

#include "game/routines/battle/attack_world.h"
#include "support/cartridge_image.h"

namespace tamrok::test::self_action_world {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace aw = attack_world;

inline constexpr std::uint32_t kFixedDamage = 0x369A54;
inline constexpr std::uint32_t kConsume = 0x369A8A;
inline constexpr std::uint32_t kNoEffect = 0x369B18;
inline constexpr std::uint32_t kAgilityIncrease = 0x369B49;
inline constexpr std::uint32_t kFlee = 0x369BAA;
inline constexpr std::uint32_t kImmunityStatus = 0x369C37;
inline constexpr std::uint32_t kDefenseIncrease = 0x369931;
inline constexpr std::uint32_t kStrengthReplacement = 0x369972;
inline constexpr std::uint32_t kDefenseReplacement = 0x3699DF;
inline constexpr std::uint32_t kDefenseIncreaseEffect = 0x376ED0;

inline constexpr std::uint32_t kRiddleOpening = 0x374F00;
inline constexpr std::uint32_t kRiddleFlash = 0x375100;
inline constexpr std::uint32_t kRiddleFade = 0x3752F0;
inline constexpr std::uint32_t kSong = 0x375930;
// The riddle's and the song's frames, their own waits and their callees'.
inline int animation_frames(std::uint32_t address) {
  switch (address) {
    case kRiddleOpening:
      return 58;
    case kRiddleFlash:
      return 46;
    case kRiddleFade:
      return 100;
    case kSong:
      return 85;
    default:
      ADD_FAILURE() << "no frame count for 0x" << std::hex << address;
      return 0;
  }
}
inline constexpr std::uint32_t kEffect5 = 0x371B00;
inline constexpr std::uint32_t kLiquidJet = 0x376140;

// Items: {power, passive bits}.
inline constexpr std::uint8_t kDart = 0x90;       // fixed damage: power 20, spread 0
inline constexpr std::uint8_t kHeavyDart = 0x99;  // fixed damage: power 41, spread 0
inline constexpr std::uint8_t kHaste = 0x91;      // agility increase: power 10
inline constexpr std::uint8_t kRetreat = 0x93;    // flee
inline constexpr std::uint8_t kShrug = 0x94;      // no effect
inline constexpr std::uint8_t kMaw = 0xE4;        // consume: effect 5; power 2
inline constexpr std::uint8_t kTongue = 0x95;     // consume without an effect: power 2
inline constexpr std::uint8_t kRiddle = 0xAA;     // status 0x10, elements 0x20
inline constexpr std::uint8_t kSongItem = 0xAB;   // status 0x10, elements 0x20
inline constexpr std::uint8_t kSpray = 0xE9;      // status 0x10, elements 0x20 (consume: jet)
inline constexpr std::uint8_t kBulwark = 0x9A;      // defence increase: power 10
inline constexpr std::uint8_t kMight = 0xF4;        // strength replacement with the aura: 30
inline constexpr std::uint8_t kPlainMight = 0xA2;   // strength replacement: power 30
inline constexpr std::uint8_t kHarden = 0xF5;       // defence replacement with the aura: 60
inline constexpr std::uint8_t kPlainHarden = 0xA3;  // defence replacement: power 60
inline constexpr std::uint8_t kDoom = 0x96;       // status 0x01, elements 0x20
inline constexpr std::uint8_t kDaze = 0x97;       // status 0x02, elements 0x20

// On `base` (a stand-in cartridge), or on the attack world's.
inline w::Cartridge cartridge(const std::vector<std::uint8_t>& base = {}) {
  w::Cartridge c = aw::cartridge(base);
  c.item(kDart, {.power = 20, .passive_bits = 0})
      .item(kHeavyDart, {.power = 41, .passive_bits = 0})
      .item(kHaste, {.power = 10})
      .item(kRetreat, {})
      .item(kShrug, {})
      .item(kMaw, {.power = 2})
      .item(kTongue, {.power = 2});
  for (const std::uint8_t id : {kRiddle, kSongItem, kSpray}) {
    c.item(id, {.power = 0x10, .passive_bits = 0x20});
  }
  c.item(kBulwark, {.power = 10})
      .item(kMight, {.power = 30})
      .item(kPlainMight, {.power = 30})
      .item(kHarden, {.power = 60})
      .item(kPlainHarden, {.power = 60});
  c.item(kDoom, {.power = 0x01, .passive_bits = 0x20}).item(kDaze, {.power = 0x02, .passive_bits = 0x20});
  return c;
}

// The stand-in cartridge of the self actions with the world's tables, built once for every test.
inline const std::vector<std::uint8_t>& standin_image() {
  static const std::vector<std::uint8_t> image = cartridge(load_cartridge("self_action_standins")).bytes();
  return image;
}

inline std::vector<game::Routine> rows() {
  std::vector<game::Routine> all = aw::rows();
  for (const std::uint32_t a : {kRiddleOpening,
                                kRiddleFlash,
                                kRiddleFade,
                                kSong,
                                kFixedDamage,
                                kConsume,
                                kNoEffect,
                                kAgilityIncrease,
                                kFlee,
                                kImmunityStatus,
                                kDefenseIncrease,
                                kStrengthReplacement,
                                kDefenseReplacement,
                                0x36A771u,
                                0x36AB5Au,
                                0x36AD9Eu,
                                0x36AE3Au,
                                0x36AED6u,
                                0x36B7ACu,
                                kDefenseIncreaseEffect}) {
    all.push_back(w::row_at(a));
  }
  return all;
}

struct SelfActionWorld : aw::AttackWorld {
  SelfActionWorld() : aw::AttackWorld(self_action_world::cartridge(), self_action_world::rows()) {}
  std::vector<int> animations() const {
    std::vector<int> out;
    for (const hw::Played& p : played) out.push_back(p.address);
    return out;
  }
};

}  // namespace tamrok::test::self_action_world
