// The people's records, the maps' people lists and the lookup by cell, bank 0x35
// (0x352490-0x35293D). A map's list names palette slots 1-6 and then the people, each shown only
// while a progress counter lies in its range; treasure markers show their bit of
// `bestiary_flags` as their pose. The records are rebuilt from the list whenever the field is.

#include "game/data/reads/table_reads.h"
#include "game/routines/field/field_people/npc_record.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using namespace npc;

// Fills, copies and searches the sixteen people records. initialize_map_npcs_core empties them,
// loads the palette slots from the map's list, places the people whose counters allow it and adds
// a parked vehicle last, and the later steps build on what the earlier ones wrote. Lookups by cell
// go through record_at and leave the record's address, or 0, at kFound, where
// face_interacting_npc_core finds the person to turn. Backup and restore copy the whole block of
// records to a second area and back.
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kMapLists = 0x4384;
constexpr std::uint16_t kFacingPoses = 0x282B;
constexpr std::uint16_t kBackup = 0xC885;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kMembers = 0xD000;
constexpr std::uint16_t kMemberSize = 31;
constexpr std::uint16_t kRace = 5;
constexpr std::uint16_t kBestiaryFlags = 0xD0BB;
constexpr std::uint16_t kMonsterTypes = 0x76E8;
constexpr std::uint8_t kTreasureSet = 0x48;
constexpr std::uint16_t kTreasureSlotSet = 0xD5AD;  // slot 7
constexpr std::uint8_t kEndOfList = 0xFF;
constexpr std::uint8_t kTreasure = 0xFE;
constexpr std::uint8_t kMemberBound = 0xF0;  // a set or kind of 0xF0 + n stands for member n

void empty_records(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (int i = 0; i < kCount; ++i) {
    const std::uint16_t at = record(i);
    m.wr8(ss, at, kEmpty);
    for (std::uint16_t b = 1; b <= kBumps; ++b) {
      // The kind byte keeps its old value; place_people writes it for each entry it places.
      if (b != kKind) m.wr8(ss, static_cast<std::uint16_t>(at + b), 0);
    }
  }
}

// 160 words as REP MOVSW moves them: downward from the same starts when DF is set.
void move_records(Machine& m, std::uint16_t from, std::uint16_t to) {
  const std::uint16_t ss = m.regs->ss;
  // Adding 0xFFFE to a 16-bit offset steps back by 2.
  const std::uint16_t step = (m.regs->flags & emu::V30MZ::kDF) ? 0xFFFE : 2;
  // 160 words are 320 bytes, sixteen records of 20.
  for (int i = 0; i < 160; ++i) {
    m.wr16(ss, to, m.rd16(ss, from));
    from = static_cast<std::uint16_t>(from + step);
    to = static_cast<std::uint16_t>(to + step);
  }
}

// The record whose cell or second cell is (x, y), or 0.
std::uint16_t record_at(Machine& m, std::uint8_t x, std::uint8_t y) {
  const std::uint16_t ss = m.regs->ss;
  for (int i = 0; i < kCount; ++i) {
    const std::uint16_t at = record(i);
    // Needed because an emptied record has zeroed cells and would otherwise match cell (0, 0).
    if (m.rd8(ss, at) == kEmpty) continue;
    // Someone walking from (4, 7) to (5, 7) is found at either cell. Hidden people are found too,
    // and the lowest record wins.
    if ((m.rd8(ss, static_cast<std::uint16_t>(at + kCellX)) == x &&
         m.rd8(ss, static_cast<std::uint16_t>(at + kCellY)) == y) ||
        (m.rd8(ss, static_cast<std::uint16_t>(at + kFromX)) == x &&
         m.rd8(ss, static_cast<std::uint16_t>(at + kFromY)) == y)) {
      return at;
    }
  }
  // 0 cannot be mistaken for a record, since the first one lies at 0xD5AE.
  return 0;
}

// Each race has two bytes in the table: byte 0 is the sprite set, byte 1 the palette row. The mask
// keeps the member within 0-3.
std::uint8_t member_race_byte(Machine& m, std::uint8_t member, int byte) {
  const std::uint8_t race =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(kMembers + kMemberSize * (member & 3) + kRace));
  return table_at(m, Table::monster_graphics, 0x9000,
                  static_cast<std::uint16_t>(kMonsterTypes + 2 * race + byte));
}

// Palette slots 1-6 from the list's header.
void load_slot_palettes(Machine& m, std::uint16_t list) {
  for (int j = 0; j < 6; ++j) {
    const auto pair = static_cast<std::uint16_t>(list + 2 * j);
    std::uint8_t set = m.rd8(kFieldSegment, pair);
    std::uint8_t row = m.rd8(kFieldSegment, static_cast<std::uint16_t>(pair + 1));
    // A set of 0xF2 takes both set and row from the race of member 2, and the row given in the
    // list is ignored.
    if (set >= kMemberBound) {
      const auto member = static_cast<std::uint8_t>(set & 3);
      set = member_race_byte(m, member, 0);
      row = member_race_byte(m, member, 1);
    }
    // place_people copies these sets into the records, so this has to run first. Slot 1 goes with
    // palette 9 and slot 6 with palette 14.
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(kSlotSets + 1 + j), set);
    copy_sprite_palette_core(m, set, row, static_cast<std::uint16_t>(9 + j));
  }
}

// Places the list's entries in records 0, 1, … while the counters allow, at most 16.
void place_people(Machine& m, std::uint16_t list) {
  const std::uint16_t ss = m.regs->ss;
  // The six pairs of the header take 12 bytes; entries of 8 bytes follow.
  auto entry = static_cast<std::uint16_t>(list + 12);
  // k moves on only when an entry is placed, so a skipped entry leaves no gap: the next one tries
  // the same record.
  for (int k = 0; k < kCount; entry = static_cast<std::uint16_t>(entry + 8)) {
    const std::uint16_t at = record(k);
    for (std::uint16_t b = kVelocityX; b <= kCellsToGo; ++b) {
      m.wr8(ss, static_cast<std::uint16_t>(at + b), 0);
    }
    std::uint8_t e[8];
    for (std::uint16_t b = 0; b < 8; ++b) {
      e[b] = m.rd8(kFieldSegment, static_cast<std::uint16_t>(entry + b));
    }
    if (e[0] == kEndOfList) return;
    const auto put = [&](std::uint16_t offset, std::uint8_t value) {
      m.wr8(ss, static_cast<std::uint16_t>(at + offset), value);
    };
    if (e[0] == kTreasure) {
      const std::uint8_t bit = e[1];
      // Bit 19, for example, is bit 3 of the third flag byte; the pose becomes 0 or 1.
      const std::uint8_t flags = m.rd8(ss, static_cast<std::uint16_t>(kBestiaryFlags + (bit >> 3)));
      put(kPose, static_cast<std::uint8_t>((flags >> (bit & 7)) & 1));
      put(kKind, static_cast<std::uint8_t>(bit + 0x10));
      put(kSet, kTreasureSet);
      m.wr8(ss, kTreasureSlotSet, kTreasureSet);
      // Setting all three slot bits forces slot 7, whose set has just been stored.
      put(kFlags, static_cast<std::uint8_t>(e[7] | 7));
    } else {
      const std::uint8_t counter = packed_progress_counter(m, e[0]);
      // The high nibble is the first counter value that shows the person, the low nibble the first
      // that no longer does: 0x25 means 2, 3 and 4.
      if (counter < (e[1] >> 4) || counter >= (e[1] & 0x0F)) continue;
      std::uint8_t flags = e[7];
      // A person hidden here still gets a record, so lookups still find its cell.
      if (e[5] >= kMemberBound &&
          m.rd8(ss, static_cast<std::uint16_t>(kMembers + kMemberSize * (e[5] & 3))) == 0xFF) {
        flags |= kHidden;  // the member this person stands for has left the party
      }
      put(kFlags, flags);
      put(kPose, e[2]);
      put(kKind, e[5]);
      const std::uint8_t slot = e[7] & 7;
      // The list's header fills no slot 0, so such a person records 0xFF as its set.
      put(kSet, slot != 0 ? m.rd8(ss, static_cast<std::uint16_t>(kSlotSets + slot)) : 0xFF);
    }
    put(kCellX, e[3]);
    put(kFromX, e[3]);
    m.wr16(ss, static_cast<std::uint16_t>(at + kX), static_cast<std::uint16_t>(32 * e[3]));
    put(kCellY, e[4]);
    put(kFromY, e[4]);
    m.wr16(ss, static_cast<std::uint16_t>(at + kY), static_cast<std::uint16_t>(32 * e[4]));
    put(kArgument, e[6]);
    ++k;
  }
}

}  // namespace

void clear_field_npcs_call_core(Machine& m) {
  empty_records(m);
}

void clear_field_npcs(Machine& m) {
  clear_field_npcs_call_core(m);
  computed::far_return(m);
}

void npc_record_pointer_core(Machine& m) {
  // The mask keeps the address inside the table: AL 17 gives record 1 at 0xD5C2.
  m.regs->si = record(m.al() & 0x0F);
}

void npc_record_pointer(Machine& m) {
  npc_record_pointer_core(m);
  computed::far_return(m);
}

void backup_field_npcs_core(Machine& m) {
  // The direction flag must be clear on entry for the sixteen records themselves to be copied.
  move_records(m, kRecords, kBackup);
}

void backup_field_npcs(Machine& m) {
  backup_field_npcs_core(m);
  computed::far_return(m);
}

void restore_field_npcs_core(Machine& m) {
  move_records(m, kBackup, kRecords);
}

void restore_field_npcs(Machine& m) {
  restore_field_npcs_core(m);
  computed::far_return(m);
}

void initialize_map_npcs_core(Machine& m) {
  empty_records(m);
  const std::uint8_t map = m.rd8(m.regs->ss, kMap);
  // One word per map, so map 3 reads 0x438A. A 0 means no list, but a parked vehicle can still be
  // added.
  const std::uint16_t list = m.rd16(kFieldSegment, static_cast<std::uint16_t>(kMapLists + 2 * map));
  if (list != 0) {
    load_slot_palettes(m, list);
    place_people(m, list);
  }
  // This runs last because it takes the first empty record and replaces the set and palette of
  // slot 6.
  spawn_parked_vehicle_core(m);
}

void initialize_map_npcs(Machine& m) {
  initialize_map_npcs_core(m);
  computed::far_return(m);
}

void face_interacting_npc_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  std::uint16_t at = m.rd16(ss, kFound);
  if (at == 0) return;
  if (m.rd8(ss, static_cast<std::uint16_t>(at + kFlags)) & kHidden) {
    // A hidden record of kind 4 stands for the person in the next one, as across a counter.
    if (m.rd8(ss, static_cast<std::uint16_t>(at + kKind)) != 4) return;
    // This relies on the person's record directly following the hidden one.
    at = static_cast<std::uint16_t>(at + kSize);
  }
  // People without the animated bit keep their pose, as treasure markers with pose 0 or 1 do. For
  // the others the table's byte replaces the whole pose byte, flag bits included.
  if (m.rd8(ss, at) & kAnimated) {
    m.wr8(ss, at,
          m.rd8(kFieldSegment, static_cast<std::uint16_t>(kFacingPoses + m.rd8(ss, kFacing))));
  }
}

void face_interacting_npc(Machine& m) {
  face_interacting_npc_core(m);
  computed::far_return(m);
}

void find_npc_at_cell_core(Machine& m) {
  m.regs->ax = record_at(m, m.bl(), m.bh());
  m.wr16(m.regs->ss, kFound, m.regs->ax);
  computed::test<std::uint16_t>(m, m.regs->ax, m.regs->ax);
}

void find_npc_at_cell_call_core(Machine& m) {
  find_npc_at_cell_core(m);
}

void find_npc_at_cell(Machine& m) {
  find_npc_at_cell_core(m);
  computed::far_return(m);
}

// kFound is overwritten on each call, with 0 when nobody is there, so an earlier lookup's result
// has to be used before a wanderer's check runs.
bool npc_table_find_core(Machine& m, std::uint8_t x, std::uint8_t y) {
  const std::uint16_t at = record_at(m, x, y);
  m.wr16(m.regs->ss, kFound, at);
  return at != 0;
}

}  // namespace tamrok::game
