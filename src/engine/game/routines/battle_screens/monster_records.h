#pragma once

// What battle setup and the meat menu share of the monsters table and the party's figures.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game::battle_screens {

// Monster records (segment 0x6000) reached through their pointer words, read through the
// monsters table so that an edited table applies.
inline constexpr std::uint16_t kMonsterSegment = 0x6000;
inline constexpr std::uint16_t kMonsterPointers = 0xD1FB;
inline constexpr std::uint16_t kMonsterGearCount = 2;
inline constexpr std::uint16_t kMonsterHp = 3;     // word
inline constexpr std::uint16_t kMonsterStats = 5;  // strength, defense, agility, magic
inline constexpr std::uint16_t kMonsterGear = 11;  // item ids, `gear_count` of them
inline constexpr int kMaxGear = 8;

std::uint16_t monster_record(Machine& m, std::uint8_t id);
std::uint8_t monster_byte(Machine& m, std::uint16_t record, std::uint16_t column);

// The four party members' battle figures from their member records, into tiles 0x380 on and
// palettes 8 on (slot by slot; an empty slot is skipped but keeps its tiles and palette).
void load_party_figures(Machine& m);

}  // namespace tamrok::game::battle_screens
