#pragma once

// The field menu's party routines, bank 0x34: the character data lookups (meat transformations,
// descriptors, a member record filled from a monster record), the formation tab's checks and
// exchanges, the compact member pictures of the menus' party panels, the monster history screens
// and the party overview with its member summaries.
//
// The party: four member records of 31 bytes from RAM 0xD000 (status, four name bytes, race,
// hp, hp_max, equipment_flags, four stats, eight equipment pairs); status 0xFF is an empty place.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

inline constexpr std::uint16_t kMemberRecords = 0xD000;
inline constexpr std::uint16_t kMemberRecordBytes = 31;
inline constexpr std::uint8_t kEmptyMember = 0xFF;

// The record of member `member` (0-3).
inline std::uint16_t member_record(int member) {
  return static_cast<std::uint16_t>(kMemberRecords + kMemberRecordBytes * member);
}

// Character data lookups.
void lookup_meat_transformation_core(Machine& m);  // AL eater, AH meat: AX the new type or 0xFF
void lookup_meat_transformation(Machine& m);
void lookup_character_descriptor(Machine& m);     // AL type: AX its descriptor word
void initialize_monster_member_core(Machine& m);  // AL member, AH type; registers kept
void initialize_monster_member(Machine& m);

}  // namespace tamrok::game
