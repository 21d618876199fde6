#pragma once

// The battle setup's data for its tests: formations 0-7 (a group rolling 0, none, four groups,
// 15/15/15, 27 exactly, gear, twelve gear ids, counts 0-15 and 0), monsters 5-11 and the gear
// items, put on any battle world cartridge.

#include <cstdint>
#include <vector>

#include "game/routines/battle/battle_world.h"

namespace tamrok::test::setup_data {

namespace w = battle_world;

inline constexpr std::uint32_t kFormationPointers = 0x3811C8;
inline constexpr std::uint32_t kFormationRecords = 0x383000;  // 0x8000:0x3000, 16 bytes a formation
inline constexpr std::uint32_t kLongMonster = 0x36EC00;       // a record past the 16-byte rows

// Items of the monsters' gear.
inline constexpr std::uint8_t kFirstPassiveGear = 20;   // flags 0x41: bits 0x05 into +11
inline constexpr std::uint8_t kSecondPassiveGear = 21;  // flags 0x80: bits 0x30 into +12
inline constexpr std::uint8_t kBattleGear = 22;         // flags 1, 7 uses
inline constexpr std::uint8_t kFieldGear = 23;          // flags 0: uses read as 0xFF

// Monsters: 5-8 plain, 9 with every kind of gear, 10 with none, 11 with twelve gear ids.
inline constexpr std::uint8_t kGearedMonster = 9;
inline constexpr std::uint8_t kBareMonster = 10;
inline constexpr std::uint8_t kLongGearMonster = 11;

inline std::vector<std::uint8_t> monster_record(std::uint8_t id, std::vector<std::uint8_t> gear) {
  std::vector<std::uint8_t> r = {static_cast<std::uint8_t>(0x80 | id),
                                 static_cast<std::uint8_t>(id + 1),
                                 static_cast<std::uint8_t>(gear.size()),
                                 static_cast<std::uint8_t>(10 * id),
                                 1,
                                 static_cast<std::uint8_t>(id + 2),
                                 static_cast<std::uint8_t>(id + 3),
                                 static_cast<std::uint8_t>(id + 4),
                                 static_cast<std::uint8_t>(id + 5),
                                 0,
                                 0};
  r.insert(r.end(), gear.begin(), gear.end());
  return r;
}

// Formations 0-7, monsters 5-11 and the gear items on `c`.
inline void put_battle_data(w::Cartridge& c) {
  c.item(kFirstPassiveGear, {.flags = 0x41, .passive_bits = 0x05});
  c.item(kSecondPassiveGear, {.flags = 0x80, .passive_bits = 0x30});
  c.item(kBattleGear, {.flags = 1, .uses = 7});
  c.item(kFieldGear, {.flags = 0, .uses = 7});
  auto put_record = [&c](std::uint32_t at, const std::vector<std::uint8_t>& r) {
    for (std::size_t i = 0; i < r.size(); ++i) c.put(at + static_cast<std::uint32_t>(i), {r[i]});
  };
  for (std::uint8_t id = 5; id <= 8; ++id) {
    put_record(w::kMonsterRecords + 16 * id, monster_record(id, {kBattleGear}));
  }
  put_record(w::kMonsterRecords + 16 * kGearedMonster,
             monster_record(kGearedMonster,
                            {kFirstPassiveGear, kBattleGear, kSecondPassiveGear, kFieldGear}));
  put_record(w::kMonsterRecords + 16 * kBareMonster, monster_record(kBareMonster, {}));
  std::vector<std::uint8_t> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(i < 8 ? kBattleGear : kFieldGear);
  put_record(kLongMonster, monster_record(kLongGearMonster, twelve));
  c.put(w::kMonsterPointers + 2 * kLongGearMonster, {0x00, 0xEC});
  const std::vector<std::vector<std::uint8_t>> formations = {
      {0x03, 5, 0x22, 6, 0x00, 7, 0x33},                 // 0: the second group rolls 0
      {0x10},                                            // 1: no groups, can't run
      {0x04, 5, 0x11, 6, 0x11, 7, 0x11, 8, 0x11},        // 2: four groups
      {0x03, 5, 0xFF, 6, 0xFF, 7, 0xFF},                 // 3: 15/15/15
      {0x03, 5, 0x99, 6, 0x99, 7, 0x99},                 // 4: 27 exactly
      {0x02, kGearedMonster, 0x22, kBareMonster, 0x11},  // 5: gear
      {0x01, kLongGearMonster, 0x22},                    // 6: twelve gear ids
      {0x02, 5, 0xF0, 6, 0x00},                          // 7: counts 0-15 and 0
  };
  for (std::size_t f = 0; f < formations.size(); ++f) {
    const auto record = static_cast<std::uint16_t>(0x3000 + 16 * f);
    c.put(kFormationPointers + 2 * static_cast<std::uint32_t>(f),
          {static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(record >> 8)});
    put_record(kFormationRecords + 16 * static_cast<std::uint32_t>(f), formations[f]);
  }
}

}  // namespace tamrok::test::setup_data
