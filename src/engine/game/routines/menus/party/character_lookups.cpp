// The character data lookups of bank 0x34 (0x3411A0-0x3412B2): which type a member becomes by
// eating a monster's meat, a character type's descriptor word, and a member record filled from a
// monster record after a transformation. Every table byte is read through `table_at`, so edited
// tables (CSV overrides) are what the game sees.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/party/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kMonsterSegment = 0x6000;
constexpr std::uint16_t kFamilies = 0x7AD0;
constexpr std::uint16_t kRanks = 0x7A08;
constexpr std::uint16_t kMeatPairs = 0x7B98;
constexpr std::uint16_t kMeatPairsRow = 29;
constexpr std::uint16_t kMeatResults = 0x7E6D;
constexpr std::uint16_t kMeatResultsRow = 16;
constexpr std::uint16_t kDescriptors = 0x7878;
constexpr std::uint16_t kMonsterPointers = 0xD1FB;
constexpr std::uint16_t kItemUses = 0x43E3;  // byte 3 of the 8-byte item record
constexpr std::uint8_t kNoTransformation = 0xFF;
constexpr int kGearSlots = 8;

std::uint16_t at(std::uint16_t base, int add) {
  return static_cast<std::uint16_t>(base + add);
}

std::uint8_t byte_of(Machine& m, Table t, std::uint16_t base, int add) {
  return table_at(m, t, kTableSegment, at(base, add));
}

std::uint8_t monster_byte(Machine& m, std::uint16_t offset) {
  return table_at(m, Table::monsters, kMonsterSegment, offset);
}

}  // namespace

void lookup_meat_transformation_core(Machine& m) {
  const std::uint8_t eater = m.al();
  const std::uint8_t meat = m.ah();
  const std::uint8_t meat_family = byte_of(m, Table::monster_families, kFamilies, meat);
  const std::uint8_t eater_family = byte_of(m, Table::monster_families, kFamilies, eater);
  const std::uint8_t result_family =
      byte_of(m, Table::meat_pairs, kMeatPairs, eater_family * kMeatPairsRow + meat_family);
  m.regs->ax = result_family;
  if (result_family == kNoTransformation) return;
  const std::uint8_t rank = std::max(byte_of(m, Table::monster_ranks, kRanks, eater),
                                     byte_of(m, Table::monster_ranks, kRanks, meat));
  m.regs->ax =
      byte_of(m, Table::meat_results, kMeatResults, result_family * kMeatResultsRow + rank);
}

void lookup_meat_transformation(Machine& m) {
  lookup_meat_transformation_core(m);
  computed::far_return(m);
}

void lookup_character_descriptor(Machine& m) {
  const int type = m.al();
  const std::uint8_t low = byte_of(m, Table::monster_descriptors, kDescriptors, 2 * type);
  const std::uint8_t high = byte_of(m, Table::monster_descriptors, kDescriptors, 2 * type + 1);
  m.regs->ax = static_cast<std::uint16_t>(high << 8 | low);
  computed::far_return(m);
}

void initialize_monster_member_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t type = m.ah();
  const auto record =
      static_cast<std::uint16_t>(kMemberRecords + kMemberRecordBytes * (m.al() & 3));
  const std::uint16_t monster =
      static_cast<std::uint16_t>(monster_byte(m, at(kMonsterPointers, 2 * type)) |
                                 monster_byte(m, at(kMonsterPointers, 2 * type + 1)) << 8);
  m.wr8(ss, record, 0);
  m.wr8(ss, at(record, 5), type);
  for (const int field : {6, 8}) {
    m.wr8(ss, at(record, field), monster_byte(m, at(monster, 3)));
    m.wr8(ss, at(record, field + 1), monster_byte(m, at(monster, 4)));
  }
  for (int stat = 0; stat < 4; ++stat) {
    m.wr8(ss, at(record, 11 + stat), monster_byte(m, at(monster, 5 + stat)));
  }
  for (int i = 0; i < 2 * kGearSlots; ++i) m.wr8(ss, at(record, 15 + i), 0xFF);
  // tamrok: a gear count of 0 (a mod's monster without gear) gives no gear; the game's 8-bit
  // loop would run 256 times and write across RAM.
  const int gear = std::min<int>(monster_byte(m, at(monster, 2)), kGearSlots);
  for (int k = 0; k < gear; ++k) {
    const std::uint8_t item = monster_byte(m, at(monster, 11 + k));
    m.wr8(ss, at(record, 15 + 2 * k), item);
    m.wr8(ss, at(record, 16 + 2 * k), byte_of(m, Table::items, kItemUses, 8 * item));
  }
}

void initialize_monster_member(Machine& m) {
  initialize_monster_member_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
