// The people's records: a map's list placed by the progress counters, treasure bits and party,
// its palette slots, the sixteen-record bound, parked vehicles, emptying, backup and restore,
// the lookup by cell and the turn toward the player, and each routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field/field_people/people_cases.h"
#include "game/routines/field/field_people/routines.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using people::record;
using people::Rig;

std::uint16_t graphics_word(unsigned offset) {
  const std::size_t at = 0x380000 + offset;
  return static_cast<std::uint16_t>(people::standin_rom()[at] | people::standin_rom()[at + 1] << 8);
}
// A set's low four bits pick a 0xC00-byte block, with its palette rows of 32 bytes 0x800 further
// in. Set 58, row 3: 58 & 15 = 10, so 0x7800 + 0x800 + 0x60 = 0x8060. Sets 16 apart share a block:
// 5 and 53 both use block 5 and differ here only by row.
std::uint16_t palette_word(unsigned set, unsigned row, unsigned i) {
  return graphics_word((set & 15) * 0xC00 + 0x800 + 32 * row + 2 * i);
}

// Only the bytes that vary from one placed record to the next; expect_record derives the rest. The
// cases fill it by position, so the order of the fields matters.
struct Placed {
  std::uint8_t pose, set, x, y, kind, argument, flags;
};

// Checks bytes 0 to 17 of a record just placed. Both cells must be equal, since a new person is
// not yet walking. Bytes 18 and 19 are left to the callers, because they depend on how the record
// was filled.
void expect_record(const Rig& r, int i, const Placed& p) {
  const std::vector<std::uint8_t> b = r.bytes(record(i), 20);
  const std::string what = "record " + std::to_string(i);
  EXPECT_EQ(b[0], p.pose) << what << " pose";
  EXPECT_EQ(b[1], p.set) << what << " set";
  EXPECT_EQ(b[2], p.x) << what << " x";
  EXPECT_EQ(b[3], p.y) << what << " y";
  EXPECT_EQ(b[4], p.x) << what << " second x";
  EXPECT_EQ(b[5], p.y) << what << " second y";
  // Positions are 16-bit, 32 units to a cell: x = 48 gives 1536, stored as 0x00, 0x06.
  EXPECT_EQ(b[6] | b[7] << 8, 32 * p.x) << what << " x position";
  EXPECT_EQ(b[8] | b[9] << 8, 32 * p.y) << what << " y position";
  for (int k = 10; k <= 14; ++k) EXPECT_EQ(b[k], 0) << what << " byte " << k;
  EXPECT_EQ(b[15], p.kind) << what << " kind";
  EXPECT_EQ(b[16], p.argument) << what << " argument";
  EXPECT_EQ(b[17], p.flags) << what << " flags";
}

TEST(MapPeople, AMapsListIsPlacedByProgressTreasureBitsAndParty) {
  Rig r;
  // Must come before the placing: the pattern, three times the low address byte, tells a byte that
  // was cleared from one that was never written.
  people::dirty_records(r.rig.wsc());
  r.rig.set_ram8(0xD0DC, 1);
  game::initialize_map_npcs_core(r.m);
  // Entry 2 (counter 3 = 2 outside 0..0) leaves no gap.
  expect_record(r, 0, {0x42, 0x05, 10, 12, 0x05, 0x21, 0x81});
  // The two treasure records show both states of a treasure bit: set gives pose 1 and adds 0x40 to
  // the flags, clear gives pose 0 and flags 0x07. The low three bits of the flags match the
  // palette slot, here 7 for both.
  expect_record(r, 1, {1, 0x48, 20, 21, 0x19, 0, 0x47});  // bit 9 set
  expect_record(r, 2, {0, 0x48, 22, 21, 0x1A, 0, 0x07});  // bit 10 clear
  expect_record(r, 3, {0x43, 58, 32, 32, 0xF2, 7, 0x23});
  expect_record(r, 4, {0x44, 0x12, 33, 32, 0x04, 0, 0x0C});
  expect_record(r, 5, {0x01, 0xFF, 48, 49, 0x03, 0, 0x10});  // slot 0: no set of its own
  // The records after the six placed ones must be empty: 0xFF in byte 0 and a cleared byte 18,
  // while bytes 15 and 19 still hold the dirty pattern. For record 6, byte 15 lies at 0xD635, so
  // 0x35 * 3 = 0x9F is expected.
  for (int i = 6; i < 16; ++i) {
    const std::vector<std::uint8_t> b = r.bytes(record(i), 20);
    EXPECT_EQ(b[0], 0xFF) << "record " << i;
    EXPECT_EQ(b[15], static_cast<std::uint8_t>((record(i) + 15) * 3))
        << "record " << i << " +15 kept";
    EXPECT_EQ(b[19], static_cast<std::uint8_t>((record(i) + 19) * 3))
        << "record " << i << " +19 kept";
    EXPECT_EQ(b[18], 0) << "record " << i;
  }
  // Slots 1-6; slots 3, 5 and 6 stand for members 1, 0 and 3 (types 11, 10 and 13: a set of
  // 0xF0 and above names a member), slot 2's set 0xEF, just below them, is its own.
  EXPECT_EQ(r.bytes(0xD5A7, 7), (std::vector<std::uint8_t>{0x05, 0xEF, 58, 0x12, 53, 4, 0x48}));
  // Slot n loads palette 8 + n, so slots 1, 3, 5 and 6 are palettes 9, 11, 13 and 14. The member
  // sets fit 5 * type + 3 modulo 64 with row type & 3: type 13 gives 68 & 63 = 4, row 1.
  const struct { unsigned set, row, palette; } palettes[] = {
      {0x05, 1, 9}, {58, 3, 11}, {53, 2, 13}, {4, 1, 14}};
  for (const auto& p : palettes) {
    for (unsigned i = 0; i < 16; ++i) {
      ASSERT_EQ(r.rig.ram16(static_cast<std::uint16_t>(0xC600 + 32 * p.palette + 2 * i)),
                palette_word(p.set, p.row, i))
          << "palette " << p.palette << " colour " << i;
    }
  }
}

TEST(MapPeople, APersonOfAMemberWhoLeftIsHidden) {
  Rig r;
  // Member blocks are 31 bytes apart, so offset 62 is the first byte of member 2, where 0xFF
  // stands for an absent member.
  r.rig.set_ram8(0xD000 + 62, 0xFF);
  r.rig.set_ram8(0xD0DC, 1);
  game::initialize_map_npcs_core(r.m);
  // 0x2B is the 0x23 of the first test with bit 3 added: the person still takes up a record and is
  // only marked hidden.
  EXPECT_EQ(r.rig.ram8(record(3) + 17), 0x2B);
}

TEST(MapPeople, SixteenRecordsAtMostAndVehiclesOnlyWhereThereIsRoom) {
  // One map with the vehicles' places and what must come out; a vehicle, if there is room, takes
  // the record right after the people.
  struct Case {
    std::uint8_t map;
    std::vector<std::uint8_t> vehicle_maps;  // vehicles 0-2
    int people;
    int vehicle;  // the vehicle placed after them, -1 none
  };
  const Case cases[] = {
      {2, {2, 0xEE, 0xEE}, 16, -1},  // the seventeenth person and the vehicle find no record
      {0, {0xEE, 0, 0}, 0, 1},       // no list: only a vehicle, the lower-numbered one
      {3, {3, 3, 0xEE}, 0, 0},
      {1, {0xEE, 0xEE, 1}, 6, 2},
  };
  for (const Case& c : cases) {
    Rig r;
    r.rig.set_ram8(0xD0DC, c.map);
    // Each vehicle has a four-byte entry starting with map, x and y. Coordinates differ by
    // vehicle, so the record placed shows which one was chosen.
    for (int v = 0; v < 3; ++v) {
      r.rig.set_ram8(static_cast<std::uint16_t>(0xD0AF + 4 * v), c.vehicle_maps[v]);
      r.rig.set_ram8(static_cast<std::uint16_t>(0xD0B0 + 4 * v), static_cast<std::uint8_t>(40 + v));
      r.rig.set_ram8(static_cast<std::uint16_t>(0xD0B1 + 4 * v), static_cast<std::uint8_t>(50 + v));
    }
    game::initialize_map_npcs_core(r.m);
    const std::string what = "map " + std::to_string(c.map);
    for (int i = 0; i < c.people; ++i) {
      EXPECT_NE(r.rig.ram8(record(i)), 0xFF) << what << ": record " << i;
    }
    // The sixteenth entry carries argument 15, which shows that the list was taken in order and
    // cut at its end. The vehicle checks must be skipped here, since record 16 would lie past the
    // block.
    if (c.people == 16) {
      EXPECT_EQ(r.rig.ram8(record(15) + 16), 15) << what << ": the sixteenth entry last";
      continue;
    }
    const int v = c.vehicle;
    const std::uint8_t set = static_cast<std::uint8_t>(0x30 + v);
    // Everything follows from the vehicle number: vehicle 1 gives pose 3, set 0x31, cell (41, 51)
    // and argument 2. Flags 0x46 name slot 6, hence palette 14 below.
    expect_record(
        r, c.people,
        {static_cast<std::uint8_t>(2 + v), set, static_cast<std::uint8_t>(40 + v),
         static_cast<std::uint8_t>(50 + v), 0x08, static_cast<std::uint8_t>(1 + v), 0x46});
    EXPECT_EQ(r.rig.ram8(0xD5AC), set) << what << ": slot 6's set";
    EXPECT_EQ(r.rig.ram16(0xC7C0), palette_word(set, 0, 0)) << what << ": palette 14";
    EXPECT_EQ(r.rig.ram8(record(c.people + 1)), 0xFF) << what << ": one vehicle only";
  }
}

TEST(MapPeople, AVehicleSpawnedAloneKeepsTheRecordsOtherBytes) {
  Rig r;
  people::dirty_records(r.rig.wsc());
  r.rig.set_ram8(0xD0DC, 7);
  r.rig.set_ram8(0xD0AF + 4, 7);
  // Only record 9 is free, so the vehicle must land there; byte 0 alone makes the others count as
  // taken.
  for (int i = 0; i < 16; ++i) r.rig.set_ram8(record(i), i == 9 ? 0xFF : 0x01);
  game::spawn_parked_vehicle_core(r.m);
  EXPECT_EQ(r.rig.ram8(record(9) + 1), 0x31);
  // Spawning by itself does not empty the table first, so byte 18 survives here, whereas
  // initialize_map_npcs_core leaves it zero in the unused records.
  EXPECT_EQ(r.rig.ram8(record(9) + 18), static_cast<std::uint8_t>((record(9) + 18) * 3))
      << "bump counter kept";
  EXPECT_EQ(r.rig.ram8(record(9) + 19), static_cast<std::uint8_t>((record(9) + 19) * 3));
}

TEST(MapPeople, EmptyingBackupAndRestoreKeepWhatTheyShould) {
  Rig r;
  people::dirty_records(r.rig.wsc());
  const std::vector<std::uint8_t> before = r.bytes(record(0), 320);
  // The backup has to be taken before the emptying, or the restore below would bring back cleared
  // records.
  game::backup_field_npcs_core(r.m);
  game::clear_field_npcs_call_core(r.m);
  for (int i = 0; i < 16; ++i) {
    const std::vector<std::uint8_t> b = r.bytes(record(i), 20);
    for (int k = 0; k < 20; ++k) {
      const std::uint8_t kept = before[static_cast<std::size_t>(20 * i + k)];
      // Emptying writes 0xFF to byte 0 and zero elsewhere, except for bytes 15 and 19, which
      // outlive it.
      ASSERT_EQ(b[k], k == 0                 ? 0xFF
                      : (k == 15 || k == 19) ? kept
                                             : 0)
          << "record " << i << " byte " << k;
    }
  }
  game::restore_field_npcs_core(r.m);
  EXPECT_EQ(r.bytes(record(0), 320), before);
  // With DF set the copy runs downward from the same starts.
  r.m.regs->flags |= V30MZ::kDF;
  // The first word copied covers 0xD5AE and 0xD5AF, so this mark must reach 0xC886 even when the
  // copy runs downward. The last of the 160 words then lies 159 * 2 = 318 bytes below the start.
  r.rig.set_ram8(0xD5AF, 0x77);
  game::backup_field_npcs_core(r.m);
  EXPECT_EQ(r.rig.ram8(0xC886), 0x77);
  EXPECT_EQ(r.rig.ram8(0xC885 - 318), r.rig.ram8(0xD5AE - 318));
  // The low four bits of 0x1234 give record 4, at 0xD5AE + 80; the rest of AX must not matter.
  r.m.regs->ax = 0x1234;
  game::npc_record_pointer_core(r.m);
  EXPECT_EQ(r.m.regs->si, record(4));
}

TEST(MapPeople, LookupFindsTheLowestRecordOnEitherCell) {
  Rig r;
  r.rig.set_ram8(0xD0DC, 1);
  game::initialize_map_npcs_core(r.m);
  // Record 3 walks from (32, 32) to (32, 33); record 4 stands on (33, 32), record 1 on (20, 21).
  r.rig.set_ram8(record(3) + 3, 33);
  r.rig.set_ram8(record(2), 0xFF);  // empty: never found, whatever its cells say
  struct Case {
    std::uint16_t cell, found;
  };
  // A cell is y in the high byte and x in the low one: 0x2120 is (32, 33). Record 3 answers to
  // both of its cells. 0x1516 belongs to the emptied record 2, and 0x0000 matches the zeroed cells
  // of the empty records, so neither may be found.
  for (const Case& c : {Case{0x2020, record(3)}, Case{0x2120, record(3)}, Case{0x2021, record(4)},
                        Case{0x1514, record(1)}, Case{0x1516, 0}, Case{0x0000, 0}}) {
    r.m.regs->bx = c.cell;
    r.m.regs->cx = 0x5A5A;
    game::find_npc_at_cell_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.found) << "cell 0x" << std::hex << c.cell;
    // The result goes to memory as well as AX, because face_interacting_npc_core takes the person
    // from 0xD5A1.
    EXPECT_EQ(r.rig.ram16(0xD5A1), c.found) << "cell 0x" << std::hex << c.cell;
    EXPECT_EQ((r.m.regs->flags & V30MZ::kZF) != 0, c.found == 0) << "cell 0x" << std::hex << c.cell;
    EXPECT_EQ(r.m.regs->cx, 0x5A5A);
    // Puts the flags at a known value, so that a change made by the host lookup would show; it
    // reports through its return value instead of ZF.
    r.m.regs->flags = 0x0002;
    EXPECT_EQ(game::npc_table_find_core(r.m, static_cast<std::uint8_t>(c.cell),
                                        static_cast<std::uint8_t>(c.cell >> 8)),
              c.found != 0);
    EXPECT_EQ(r.m.regs->flags, 0x0002) << "the host lookup leaves the flags";
  }
}

TEST(MapPeople, SpokenToAPersonTurnsTowardThePlayer) {
  struct Case {
    std::string what;
    int found;   // record whose address is in 0xD5A1, -1 for 0
    int turned;  // record expected to turn, -1 none
  };
  // The cases turn on bit 6 of the pose byte: record 0 has 0x42 and turns, record 1 has 1 and does
  // not. Record 4 is of kind 4 and passes the turn on to record 5.
  const Case cases[] = {
      {"an animated person", 0, 0},
      {"a treasure marker (not animated)", 1, -1},
      {"a hidden kind-4 counter stands for the next record", 4, 5},
      {"nobody", -1, -1},
  };
  for (const Case& c : cases) {
    Rig r;
    r.rig.set_ram8(0xD0DC, 1);
    game::initialize_map_npcs_core(r.m);
    r.rig.set_ram8(record(5), 0x41);  // animated
    r.rig.set_ram8(0xC810, 2);
    r.rig.set_ram16(0xD5A1, c.found < 0 ? 0 : record(c.found));
    // Taken after record 5 is changed, so the comparison also holds for its new pose. A turned
    // person gets 0x0A, without bit 6.
    const std::vector<std::uint8_t> before = r.bytes(record(0), 320);
    game::face_interacting_npc_core(r.m);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(r.rig.ram8(record(i)), i == c.turned ? 0x0A : before[20 * i])
          << c.what << ", record " << i;
    }
  }
}

TEST(MapPeopleAgainstRom, StandInCases) {
  // The defaults describe a plain map-1 call; a row names only the values up to the last one it
  // changes.
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t map = 1;
    std::uint16_t bx = 0, ax = 0x1234, found = 0;
    bool df = false;
    std::uint8_t counters_2_and_3 = 0x12;  // nibbles: counter 2, counter 3
  };
  const Case cases[] = {
      {"clear_field_npcs", 0x352490},
      {"npc_record_pointer", 0x3524E5, 1, 0, 0x00F7},
      {"backup_field_npcs", 0x3524F3},
      {"backup_field_npcs with DF set", 0x3524F3, 1, 0, 0x1234, 0, true},
      {"restore_field_npcs", 0x35250D},
      {"spawn_parked_vehicle", 0x352527, 3},
      {"initialize_map_npcs", 0x3525FE, 1},
      {"initialize_map_npcs, seventeen people", 0x3525FE, 2},
      {"initialize_map_npcs, no list", 0x3525FE, 0},
      // Counter 2 = 0, below the first entry's window 1..3: that person is left out.
      {"initialize_map_npcs, a counter below its window", 0x3525FE, 1, 0, 0x1234, 0, false, 0x02},
      {"face_interacting_npc", 0x3527F0, 1, 0, 0x1234, 0xD5AE},
      {"face_interacting_npc, kind 4", 0x3527F0, 1, 0, 0x1234, 0xD5AE + 80},
      {"find_npc_at_cell found", 0x35293D, 1, 0x2120},
      {"find_npc_at_cell none", 0x35293D, 1, 0x4040},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [k](emu::Wsc& wsc) {
          people::party_and_progress(wsc);
          people::dirty_records(wsc);
          // The backup area gets a different pattern from the records, so a copy in either
          // direction changes bytes.
          for (unsigned at = 0xC885; at < 0xC9C5; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
          // A map-1 crowd in the records: record 3 walking, record 4 a hidden counter.
          game::Machine m = game::Machine::of(wsc);
          // The crowd is always built from map 1; the case's own map, counters and vehicles are
          // set only afterwards, or they would alter the records the routine starts from.
          wsc.ram[0xD0DC] = 1;
          game::initialize_map_npcs_core(m);
          // Record 3's first y becomes 33 while its second stays 32, which is what the lookup of
          // 0x2120 finds. The next line makes record 5 animated, so that the kind-4 case has
          // someone to turn.
          wsc.ram[0xD5AE + 60 + 3] = 33;
          wsc.ram[0xD5AE + 100] = 0x41;
          wsc.ram[0xD0DC] = k.map;
          wsc.ram[0xD0A7] = k.counters_2_and_3;
          // Vehicle 0 is parked on map 3 and vehicle 1 on map 0, so the spawn case and the case
          // without a list each have one to place.
          wsc.ram[0xD0AF] = 3;
          wsc.ram[0xD0AF + 4] = 0;
          wsc.ram[0xD5A1] = static_cast<std::uint8_t>(k.found);
          wsc.ram[0xD5A2] = static_cast<std::uint8_t>(k.found >> 8);
          wsc.ram[0xC810] = 3;
          wsc.cpu.ax = k.ax;
          wsc.cpu.bx = k.bx;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.dx = 0x4444;
          wsc.cpu.si = 0x5555;
          wsc.cpu.di = 0x6666;
          wsc.cpu.bp = 0x7777;
          wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | (k.df ? V30MZ::kDF : 0));
        },
        people::standin_rom());
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
