// Meat pairs and ranks, a member record filled from a monster record (gear counts of 0, 3 and
// 10, an edited record), and each lookup against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/table_layout.h"
#include "game/routines/menus/party/routines.h"
#include "game/runtime/session.h"
#include "party_cases.h"

namespace tamrok::test {
namespace {

using party::Rig;

// The stand-in's tables: families 0, 1, 2, 28, 24, 3 and ranks 3, 5, 4, 4, 0, 15 of types 0-5;
// pair (eater family r, meat family f) is 0xFF when (r + f) % 5 == 4, else (3r + f) % 25; result
// (family r, rank k) is 16r + k.
TEST(MeatTransformation, PairsGiveTheResultFamilysTypeOfTheHigherRank) {
  // Eater type 0 has family 0 and rank 3, meat type 1 has family 1 and rank 5. The pair gives (3 *
  // 0 + 1) % 25 = 1, so the result is row 1 at the higher rank: 16 + 5 = 21. Swapping eater and
  // meat gives family 3 instead, so the order matters.
  struct Case {
    const char* what;
    std::uint8_t eater, meat;
    // Sixteen bits wide because AH is checked too: it brings the meat in and must come back as 0,
    // also for the missing pair, 0x00FF.
    std::uint16_t result;
  };
  const Case cases[] = {
      {"eater rank 3, meat rank 5: rank 5", 0, 1, 1 * 16 + 5},
      {"eater rank 5, meat rank 3: rank 5", 1, 0, 3 * 16 + 5},
      {"equal ranks", 2, 3, 9 * 16 + 4},
      {"rank 15 of family 8", 5, 4, 8 * 16 + 15},
      {"no pair", 1, 5, 0x00FF},
  };
  for (const Case& c : cases) {
    Rig r;
    r.m.regs->ax = static_cast<std::uint16_t>(c.meat << 8 | c.eater);
    game::lookup_meat_transformation_core(r.m);
    EXPECT_EQ(r.m.regs->ax, c.result)
        << c.what << ": eater type " << +c.eater << ", meat " << +c.meat;
  }
}

// The lookup has to go through the session's tables, not straight to the cartridge. Eater 0 with
// meat 1 would otherwise give 21, as in the first case above.
TEST(MeatTransformation, EditedResultRowIsWhatTheGameSees) {
  Rig r;
  // The other ranks stay 0, so reading the right row at a wrong rank is noticed as well.
  std::vector<std::uint8_t> row(16, 0);
  row[5] = 0x77;
  r.rig.session().tables.set_row(game::Table::meat_results, 1, row);
  r.m.regs->ax = 0x0100;
  game::lookup_meat_transformation_core(r.m);
  EXPECT_EQ(r.m.regs->ax, 0x0077) << "rank 5 of the edited row of family 1";
}

// What a member record should hold after being filled; expect_member turns it into bytes.
struct Expected {
  std::uint16_t hp;
  std::array<std::uint8_t, 4> stats;
  std::vector<std::uint8_t> gear;  // item ids; uses are (7 id + 1) & 0xFF
};

// Compares a record field by field: status at +0, race at +5, the two HP words at +6 and +8, four
// stats from +11 and eight gear pairs from +15. Both HP words must equal the same value, so a new
// member starts at full HP.
void expect_member(const Rig& r, int member, std::uint8_t type, const Expected& e,
                   const std::string& what) {
  const std::uint16_t at = game::member_record(member);
  EXPECT_EQ(r.rig.ram8(at), 0) << what << ": status";
  EXPECT_EQ(r.rig.ram8(at + 5), type) << what << ": race";
  EXPECT_EQ(r.rig.ram16(at + 6), e.hp) << what << ": hp";
  EXPECT_EQ(r.rig.ram16(at + 8), e.hp) << what << ": hp_max";
  EXPECT_EQ(r.bytes(at + 11, 4), std::vector<std::uint8_t>(e.stats.begin(), e.stats.end()))
      << what << ": stats";
  // Starts as eight empty pairs, with 0xFF for both id and uses. The vector has room for eight
  // ids, so e.gear must not be longer.
  std::vector<std::uint8_t> equipment(16, 0xFF);
  for (std::size_t k = 0; k < e.gear.size(); ++k) {
    equipment[2 * k] = e.gear[k];
    // The cast keeps the low byte: id 41 gives 41 * 7 + 1 = 288, stored as 32.
    equipment[2 * k + 1] = static_cast<std::uint8_t>(e.gear[k] * 7 + 1);
  }
  EXPECT_EQ(r.bytes(at + 15, 16), equipment) << what << ": equipment";
}

// A gear count of 10 must stop after eight pairs, since the equipment area ends with the 31-byte
// record. The check on changed RAM would report a ninth pair.
TEST(InitializeMonsterMember, FillsTheRecordWithAtMostEightGearPairs) {
  struct Case {
    const char* what;
    std::uint16_t ax;
    Expected expected;
  };
  const Case cases[] = {
      {"gear count 3", 0x0100, {0x03E7, {21, 22, 23, 24}, {5, 6, 7}}},
      {"gear count 10", 0x0206, {0x0099, {31, 32, 33, 34}, {1, 2, 3, 4, 5, 6, 7, 8}}},
      {"gear count 0", 0x0307, {0x0105, {41, 42, 43, 44}, {}}},
      {"gear count 8", 0x04FD, {0x0100, {51, 52, 53, 54}, {15, 14, 13, 12, 11, 10, 9, 8}}},
  };
  for (const Case& c : cases) {
    Rig r;
    party::dirty_state(r.rig.wsc());
    const RamSnapshot before = r.rig.snapshot();
    // Only the low two bits of AL choose the member: 0xFD gives member 1 and 0x06 gives member 2.
    // AH is the monster.
    const int member = c.ax & 3;
    r.m.regs->ax = c.ax;
    game::initialize_monster_member_core(r.m);
    expect_member(r, member, static_cast<std::uint8_t>(c.ax >> 8), c.expected, c.what);
    EXPECT_EQ(r.m.regs->ax, c.ax) << c.what << ": registers kept";
    for (const RamChange& change : diff_ram(before, r.rig.snapshot())) {
      const int offset = change.address - game::member_record(member);
      // Offsets 1 to 4 and 10 lie inside the record but are not the routine's to change, so a
      // caller must fill them separately if it needs them.
      EXPECT_TRUE(offset >= 0 && offset < 31 && (offset < 1 || offset > 4) && offset != 10)
          << c.what << ": RAM 0x" << std::hex << change.address << " written";
    }
  }
}

TEST(InitializeMonsterMember, CopiesAnEditedMonsterRecord) {
  Rig r;
  // Byte 2 is the gear count, bytes 3 and 4 are the HP with the low byte first (0x012C), bytes 5
  // to 8 are the stats, and the gear ids begin at byte 11.
  const std::vector<std::uint8_t> record{0x10, 0x20, 2, 0x2C, 0x01, 9, 8, 7, 6, 0, 0, 40, 41};
  const game::Machine m = r.rig.machine();
  // An ASSERT, because every expectation below depends on the edit having been accepted.
  ASSERT_TRUE(r.rig.session().tables.set_record(game::Table::monsters, 5, record, *m.wsc));
  r.m.regs->ax = 0x0501;
  game::initialize_monster_member_core(r.m);
  expect_member(r, 1, 5, {0x012C, {9, 8, 7, 6}, {40, 41}}, "edited monster 5");
}

TEST(CharacterLookupsAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax;
  };
  const Case cases[] = {
      {"lookup_meat_transformation", 0x3411A0, 0x0100},
      {"lookup_meat_transformation, equal ranks", 0x3411A0, 0x0302},
      {"lookup_meat_transformation, no pair", 0x3411A0, 0x0501},
      {"lookup_character_descriptor", 0x3412B2, 0x1203},
      {"lookup_character_descriptor 199", 0x3412B2, 0x00C7},
      {"initialize_monster_member, 3 gear", 0x3411F8, 0x0100},
      {"initialize_monster_member, 10 gear", 0x3411F8, 0x0206},
      {"initialize_monster_member, no gear", 0x3411F8, 0x0307},
  };
  for (const Case& k : cases) {
    // The callee list is empty: only the tested routine's own address is given.
    DiffCase c = party::party_case(k.address, {}, [k](emu::Wsc& wsc) {
      party::dirty_state(wsc);
      // Set after dirty_state, so nothing that call does to the registers can replace the
      // argument.
      wsc.cpu.ax = k.ax;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
