#pragma once

// The battle's state in the handheld's RAM (segment 0, reached through SS): the 31 actor records
// and the bytes of the action being carried out, read alike by the battle engine, the battle
// screens, the effect animations and the host's observers; and `BattleActorState`, the one writer
// of an actor's HP, status and stats that lets the host veto a harmful change (VB 8).

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// Actor records: 0-3 the party positions, 4-30 the enemies, group after group.
inline constexpr std::uint16_t kBattleActors = 0xD71A;
inline constexpr std::uint16_t kBattleActorSize = 32;
inline constexpr int kBattleActorCount = 31;
inline constexpr int kPartyActors = 4;

// Fields of an actor record.
inline constexpr std::uint16_t kActorStatus = 2;         // byte; 0xFF = no actor here
inline constexpr std::uint16_t kActorHp = 3;             // word, signed for the knock-out check
inline constexpr std::uint16_t kActorMaxHp = 5;          // word
inline constexpr std::uint16_t kActorSlots = 14;         // 8 x {item id, uses}
inline constexpr std::uint16_t kActorGroupMonster = 31;  // enemies: their group's monster id

// Status bits.
inline constexpr std::uint8_t kStatusKnockedOut = 0x01;
inline constexpr std::uint8_t kStatusOutOfAction = 0x02;
inline constexpr std::uint8_t kStatusConfused = 0x20;

// The action being carried out.
inline constexpr std::uint16_t kActionItem = 0xDBFC;
inline constexpr std::uint16_t kTargetChosenItem = 0xDBFD;
inline constexpr std::uint16_t kActionActor = 0xDBFE;
inline constexpr std::uint16_t kActionTarget = 0xDBFF;
inline constexpr std::uint16_t kTargetGroup = 0xDC00;   // 0-2; 3 = none
inline constexpr std::uint16_t kTargetSpread = 0xEC83;  // 0 one / party, 1 a group, else all

// Bytes of the order entry being carried out.
inline constexpr std::uint16_t kEntryKnockOuts = 0xDBF3;
inline constexpr std::uint16_t kEntryFlags = 0xDBF6;  // 0x01: an enemy's knock-out is told
inline constexpr std::uint16_t kEntryActionCount = 0xDBF7;

// Enemy groups: monster id at +0 and standing members at +1 of each 2-byte pair.
inline constexpr std::uint16_t kGroupMonsters = 0xD6D5;
inline constexpr std::uint16_t kGroupStanding = 0xD6D6;
inline constexpr int kEnemyGroups = 3;

// A party member's command selection: menu row and scroll offset, summed into the action slot.
inline constexpr std::uint16_t kCommandRows = 0xDC62;
inline constexpr std::uint16_t kCommandScrolls = 0xDC6E;

constexpr std::uint16_t battle_actor_record(int index) {
  return static_cast<std::uint16_t>(kBattleActors + kBattleActorSize * index);
}

// Writes one actor's HP, status and stats. A change is harmful, and the host is asked first
// (hooks::should VB 8 {actor index, field offset, new value}), when it lowers HP or a stat or
// adds a status bit; without a session or subscriber every write happens.
class BattleActorState {
 public:
  BattleActorState(Machine& m, std::uint16_t record) : m_(m), record_(record) {}
  static BattleActorState of(Machine& m, int index) {
    return BattleActorState(m, battle_actor_record(index));
  }

  int index() const { return (record_ - kBattleActors) / kBattleActorSize; }
  std::uint16_t record() const { return record_; }

  // Whether a status write may add its new bits (true at once when it adds none).
  bool can_write_status(std::uint8_t status);
  // Writes the status; vetoed, only the bits already set survive (cleared bits stay cleared).
  // True when the whole value was written.
  bool write_status(std::uint8_t status);
  // Writes the HP word; a lower value vetoed leaves the HP as it is.
  void write_hp(std::uint16_t hp);
  // Writes the byte at record + offset; a lower value vetoed is not written (false).
  bool write_stat(std::uint16_t offset, std::uint8_t value);

 private:
  bool allowed(std::uint16_t offset, int value);

  Machine& m_;
  std::uint16_t record_;
};

}  // namespace tamrok::game
