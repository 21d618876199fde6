// The battle's end bookkeeping: the end test, the tally of the standing enemies and the party sort
// after a battle, on the battle world's RAM (what each leaves) and against their stand-ins (or the
// game's code with TAMROK_TEST_ROM), at their edges and from seeded random states.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/routines.h"

namespace tamrok::test::screens {
namespace {

// By the cases below, bit 0x04 means the party is down and bit 0x02 that the enemies are; a bit
// already set, such as 0x80, is kept.
constexpr std::uint16_t kEndFlags = 0xDCC2;
constexpr std::uint16_t kLeader = 0xD0E3;
constexpr std::uint16_t kProgress = 0xD105;  // 204 bytes a member
constexpr int kProgressBytes = 204;

// The fields of an actor record that these tests vary. The monster id matters only to the tally,
// so the end cases leave it at 0.
struct Fighter {
  std::uint8_t status;
  std::uint16_t hp;
  std::uint8_t monster = 0;
};

// Writes only these fields and leaves the rest of the record as it was. HP is a little-endian
// word: 0x0100 is stored as 0x00, 0x01, so a test of the low byte alone would take that fighter
// for dead.
void put_fighter(emu::Wsc& wsc, int actor, const Fighter& f) {
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + game::kActorStatus] = f.status;
  wsc.ram[r + game::kActorHp] = static_cast<std::uint8_t>(f.hp);
  wsc.ram[r + game::kActorHp + 1] = static_cast<std::uint8_t>(f.hp >> 8);
  wsc.ram[r + game::kActorGroupMonster] = f.monster;
}

// The four party actors and the enemies from actor 4 on, with 0xD6D1 = `counted` (the enemies
// past it stay in RAM, out of the count).
void put_battle(emu::Wsc& wsc, const std::array<std::uint8_t, 4>& party,
                const std::vector<Fighter>& enemies, std::uint8_t counted) {
  w::empty_battle(wsc, 0, 4);
  // Every party member gets 40 HP, so in these cases only the status can put a member down.
  for (int n = 0; n < 4; ++n) put_fighter(wsc, n, {party[static_cast<std::size_t>(n)], 40});
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    put_fighter(wsc, 4 + static_cast<int>(i), enemies[i]);
  }
  // The count is independent of the size of `enemies`: the cases also pass a smaller one, to prove
  // that records past it are ignored.
  wsc.ram[0xD6D1] = counted;
}

// Member records whose every byte differs (status first), progress blocks likewise, and the
// host names "m0".."m3".
void put_party(GameRig& rig, const std::array<std::uint8_t, 4>& statuses, std::uint8_t leader) {
  emu::Wsc& wsc = rig.wsc();
  for (int m = 0; m < 4; ++m) {
    // Members' records use separate value ranges (0-30, 40-70, 80-110, 120-150), so a byte found
    // after the sort tells which member it came from. The status must be written after this loop,
    // which also fills byte 0.
    for (int i = 0; i < 31; ++i) wsc.ram[0xD000 + 31 * m + i] = static_cast<std::uint8_t>(m * 40 + i);
    wsc.ram[0xD000 + 31 * m] = statuses[static_cast<std::size_t>(m)];
    for (int i = 0; i < kProgressBytes; ++i) {
      // These values wrap past 255 (member 3 from byte 106 on), but at one offset two members
      // still differ by a multiple of 50, at most 150, so swapped blocks are noticed.
      wsc.ram[kProgress + kProgressBytes * m + i] = static_cast<std::uint8_t>(m * 50 + i);
    }
  }
  wsc.ram[kLeader] = leader;
}

std::vector<game::Routine> rows_at(std::initializer_list<std::uint32_t> addresses) {
  std::vector<game::Routine> rows;
  for (const std::uint32_t a : addresses) rows.push_back(w::row_at(a));
  return rows;
}

// The routines that the sort at 0x363F20 needs installed beside it; the RAM test of the sort lists
// the same five.
std::vector<std::uint32_t> sort_callees() {
  return {0x363FE1, 0x363FEC, 0x36402B, 0x364083, 0x345F89};
}

struct EndCase {
  std::string what;
  std::array<std::uint8_t, 4> party;
  std::vector<Fighter> enemies;
  std::uint8_t counted;
  std::uint8_t flags_after;  // from 0x80
};

// Shared by the RAM test and the ROM comparison, so a case added here runs in both. The first case
// expects 0x84 and not 0x86: once the party is down, the enemies' bit is not set as well.
const std::vector<EndCase>& end_cases() {
  static const std::vector<EndCase> cases = {
      {"both sides down: only the party's bit", {0x01, 0x02, 0xFF, 0x03}, {{0x01, 5}, {0, 0}}, 2,
       0x84},
      {"party down with no enemy counted", {0x01, 0x01, 0x01, 0x01}, {}, 0, 0x84},
      {"a member weakened (0x04) stands", {0x01, 0x01, 0x01, 0x04}, {{0x01, 5}}, 1, 0x82},
      {"an enemy with clear status and HP 0 is down", {0x00, 0x01, 0x01, 0x01}, {{0x00, 0}}, 1,
       0x82},
      {"no enemy counted: enemies down at once", {0x00, 0xFF, 0xFF, 0xFF}, {{0x00, 9}}, 0, 0x82},
      {"the last counted enemy stands", {0x00, 0, 0, 0}, {{0x02, 5}, {0x01, 5}, {0x10, 1}}, 3,
       0x80},
      {"HP 0x0100 stands", {0x00, 0, 0, 0}, {{0x00, 0x0100}}, 1, 0x80},
      {"a standing enemy past the count is not seen", {0x00, 0, 0, 0}, {{0x02, 5}, {0x00, 5}}, 1,
       0x82},
  };
  return cases;
}

TEST(BattleEnd, EndFlagsTellWhichSideIsDown) {
  for (const EndCase& k : end_cases()) {
    SCOPED_TRACE(k.what);
    WindowRig r(rows_at({0x360ABC}));
    put_battle(r.wsc(), k.party, k.enemies, k.counted);
    // Starting from 0x80 with both result bits clear shows which bit the routine adds and that it
    // keeps the others.
    r.wsc().ram[kEndFlags] = 0x80;
    ASSERT_TRUE(r.call_near(0x360ABC));
    EXPECT_EQ(r.wsc().ram[kEndFlags], k.flags_after);
  }
}

// Ids and counts alternate in RAM: pair p has its id at 0xD6D5 + 2p and its count at 0xD6D6 + 2p.
// The fifth count lies past the four pairs and must stay as it was.
struct TallyCase {
  std::string what;
  std::array<std::uint8_t, 4> monsters;  // the pairs' ids, 0xD6D5, 0xD6D7, 0xD6D9, 0xD6DB
  std::vector<Fighter> enemies;
  std::uint8_t counted;
  std::array<std::uint8_t, 5> counts;  // 0xD6D6, 0xD6D8, 0xD6DA, 0xD6DC, 0xD6DE after
};

TEST(BattleEnd, TallyCountsTheStandingEnemiesOfEachPair) {
  // In the first case the 7s with HP 3 and HP 2 stand and the one with HP 0 does not, so pair 0
  // gets 2. The second 7 pair is passed on the way to monster 8 and ends at 0, pair 2 gets 1, and
  // the counts beyond keep their 9.
  const std::vector<TallyCase> cases = {
      {"two groups of one monster tallied into the first",
       {7, 7, 8, 0},
       {{0, 3, 7}, {0, 0, 7}, {0x10, 2, 7}, {0, 4, 8}},
       4,
       {2, 0, 1, 9, 9}},
      {"counts the walk does not reach are kept", {5, 6, 7, 0}, {{0, 3, 5}, {0, 1, 5}}, 2,
       {2, 9, 9, 9, 9}},
      {"down by either status bit", {5, 6, 7, 0}, {{0x01, 3, 5}, {0x02, 3, 5}, {0, 1, 6}}, 3,
       {0, 1, 9, 9, 9}},
      {"no enemy: only the first count cleared", {5, 6, 7, 0}, {{0, 3, 5}}, 0, {0, 9, 9, 9, 9}},
      {"the fourth move ends the walk", {1, 2, 3, 4}, {{0, 3, 5}}, 1, {0, 0, 0, 0, 9}},
      {"the pair after the groups still counts", {1, 2, 3, 5}, {{0, 3, 5}, {0, 3, 5}}, 2,
       {0, 0, 0, 2, 9}},
  };
  for (const TallyCase& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r(rows_at({0x360D6D}));
    put_battle(r.wsc(), {0, 0, 0, 0}, k.enemies, k.counted);
    for (int p = 0; p < 5; ++p) {
      r.wsc().ram[0xD6D5 + 2 * p] = p < 4 ? k.monsters[static_cast<std::size_t>(p)] : 0;
      // No case has more than four enemies, so a 9 left afterwards can only be a count that was
      // never written.
      r.wsc().ram[0xD6D6 + 2 * p] = 9;
    }
    ASSERT_TRUE(r.call_near(0x360D6D));
    for (int p = 0; p < 5; ++p) {
      EXPECT_EQ(r.wsc().ram[0xD6D6 + 2 * p], k.counts[static_cast<std::size_t>(p)])
          << "count byte 0x" << std::hex << 0xD6D6 + 2 * p;
    }
  }
}

// `order` reads from new slot to old member: {1, 3, 0, 2} puts old member 1 in slot 0 and old
// member 0 in slot 2.
struct SortCase {
  std::string what;
  std::array<std::uint8_t, 4> statuses;
  std::uint8_t leader;
  std::array<std::uint8_t, 4> order;  // the old member that ends in each slot
};

TEST(BattleEnd, SortMovesRecordsProgressLeaderAndNamesTogether) {
  // The expected orders fit a key made of the low four status bits in reverse: 0x08 gives 1, 0x04
  // gives 2, 0x02 gives 4 and 0x01 gives 8, lowest key first. So 0x10 ties with 0x00, and 0xFF,
  // with key 15, goes last. Members with equal keys keep their order.
  const std::vector<SortCase> cases = {
      {"knocked out, healthy, empty, quick", {0x01, 0x00, 0xFF, 0x08}, 0, {1, 3, 0, 2}},
      {"two empty slots first; poisoned and healthy keep their order",
       {0xFF, 0xFF, 0x10, 0x00},
       3,
       {2, 3, 0, 1}},
      {"keys 4, 2, 8, 0", {0x02, 0x04, 0x01, 0x00}, 1, {3, 1, 0, 2}},
      {"equal statuses stay", {0x21, 0x21, 0x00, 0x00}, 2, {2, 3, 0, 1}},
  };
  for (const SortCase& k : cases) {
    SCOPED_TRACE(k.what);
    WindowRig r(rows_at({0x363F20, 0x363FE1, 0x363FEC, 0x36402B, 0x364083, 0x345F89}));
    put_party(r.rig, k.statuses, k.leader);
    // The names live in the host's session and not in the console's RAM, so they are seeded and
    // checked apart from the records.
    r.session().player_names.names = {"m0", "m1", "m2", "m3"};
    ASSERT_TRUE(r.call_near(0x363F20));
    for (int slot = 0; slot < 4; ++slot) {
      const int old = k.order[static_cast<std::size_t>(slot)];
      SCOPED_TRACE("slot " + std::to_string(slot));
      // The sort also leaves its permutation in RAM, one byte a slot holding the old member's
      // index.
      EXPECT_EQ(r.wsc().ram[0xDB7A + slot], old);
      EXPECT_EQ(r.wsc().ram[0xD000 + 31 * slot], k.statuses[static_cast<std::size_t>(old)]);
      // Byte 0 is checked above as the status. Members may share a status, so it is the other 30
      // bytes that prove whose record this is.
      for (int i = 1; i < 31; ++i) {
        ASSERT_EQ(r.wsc().ram[0xD000 + 31 * slot + i], old * 40 + i) << "record byte " << i;
      }
      for (int i = 0; i < kProgressBytes; ++i) {
        ASSERT_EQ(r.wsc().ram[kProgress + kProgressBytes * slot + i],
                  static_cast<std::uint8_t>(old * 50 + i))
            << "progress byte " << i;
      }
      EXPECT_EQ(r.session().player_names.names[static_cast<std::size_t>(slot)],
                "m" + std::to_string(old));
      // The leader is stored as a slot number, so it must change to follow the same member. Each
      // old member fills one slot, so this check runs once a case.
      if (old == k.leader) EXPECT_EQ(r.wsc().ram[kLeader], slot);
    }
  }
}

// Builds the console without a rig, so no session is found and there are no host names to move;
// the sort must still reorder the game's own data.
TEST(BattleEnd, SortWithoutASessionReordersTheGameOnly) {
  emu::Wsc wsc(w::Cartridge().bytes(), 0);
  ASSERT_EQ(game::Session::find(wsc), nullptr);
  wsc.out8(0x60, 0x80);  // colour mode: the party's RAM above 16 KiB
  for (int m = 0; m < 4; ++m) {
    for (int i = 0; i < 31; ++i) wsc.ram[0xD000 + 31 * m + i] = static_cast<std::uint8_t>(m * 40 + i);
  }
  // The fill above left 40, 80 and 120 in these status bytes. Clearing them gives members 1-3
  // equal keys, so they move up in order and member 0 goes from slot 0 to slot 3, with the leader
  // following.
  for (int m = 1; m < 4; ++m) wsc.ram[0xD000 + 31 * m] = 0x00;
  wsc.ram[0xD000] = 0x01;  // member 0 knocked out: to the back
  wsc.ram[kLeader] = 0;
  wsc.cpu.ss = 0;
  game::Machine m = game::Machine::of(wsc);
  game::sort_party_after_battle_core(m);
  EXPECT_EQ(wsc.ram[0xD000 + 1], 40 + 1);     // old member 1 first
  EXPECT_EQ(wsc.ram[0xD000 + 3 * 31 + 1], 1);  // old member 0 last
  EXPECT_EQ(wsc.ram[kLeader], 3);
}

// --- Against the stand-ins ---

const std::vector<std::uint8_t>& end_rom() {
  static const std::vector<std::uint8_t> image = load_cartridge("battle_end_standins");
  return image;
}

DiffCase end_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(end_rom());
  if (address == 0x363F20) {
    for (const std::uint32_t callee : sort_callees()) c.callees.push_back(registered_row(callee));
  }
  // The lambda owns `setup`, because it runs after this function has returned. `setup` comes after
  // the common state so that it can override it, and it may be empty.
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    common_state(wsc);
    if (setup) setup(wsc);
  };
  return c;
}

TEST(BattleEndAgainstRom, EachRoutineAtItsEdges) {
  for (const EndCase& k : end_cases()) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(end_case(0x360ABC, [k](emu::Wsc& wsc) {
      put_battle(wsc, k.party, k.enemies, k.counted);
      wsc.ram[kEndFlags] = 0x80;
    }));
  }
  for (const std::uint8_t counted : {0, 1, 3, 4}) {
    SCOPED_TRACE("tally of " + std::to_string(counted));
    TAMROK_EXPECT_SAME_AS_ROM(end_case(0x360D6D, [counted](emu::Wsc& wsc) {
      // With all four counted, only the first 7 and the 9 stand: the second has no HP and the
      // third has status bit 0x02. The smaller counts cut the list before the 9, or before the
      // first enemy.
      put_battle(wsc, {0, 0, 0, 0}, {{0, 3, 7}, {0, 0, 7}, {0x02, 2, 8}, {0, 4, 9}}, counted);
      for (int p = 0; p < 4; ++p) wsc.ram[0xD6D5 + 2 * p] = static_cast<std::uint8_t>(7 + p);
    }));
  }
  // These cover a mixed party, two empty slots, a party with nothing to move, and 0x0F, 0x07,
  // 0x03, 0x01, whose keys 15, 14, 12, 8 reverse the whole party.
  for (const std::array<std::uint8_t, 4> statuses :
       {std::array<std::uint8_t, 4>{0x01, 0x00, 0xFF, 0x08}, {0xFF, 0xFF, 0x10, 0x00},
        {0x00, 0x00, 0x00, 0x00}, {0x0F, 0x07, 0x03, 0x01}}) {
    TAMROK_EXPECT_SAME_AS_ROM(end_case(0x363F20, [statuses](emu::Wsc& wsc) {
      for (int m = 0; m < 4; ++m) {
        for (int i = 0; i < 31; ++i) wsc.ram[0xD000 + 31 * m + i] = static_cast<std::uint8_t>(m * 40 + i);
        wsc.ram[0xD000 + 31 * m] = statuses[static_cast<std::size_t>(m)];
        for (int i = 0; i < kProgressBytes; ++i) {
          wsc.ram[kProgress + kProgressBytes * m + i] = static_cast<std::uint8_t>(m * 50 + i);
        }
      }
      wsc.ram[kLeader] = 2;
    }));
  }
  TAMROK_EXPECT_SAME_AS_ROM(end_case(0x36C4D7, {}));
}

TEST(BattleEndAgainstRom, RandomBattlesAndParties) {
  // Plain random bytes would seldom hit the edges, so the deciding bytes are drawn from short
  // lists with one free byte among the choices.
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    for (int n = 0; n < 31; ++n) {
      const std::uint16_t r = game::battle_actor_record(n);
      wsc.ram[r + 2] = d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0x03, 0xFF, d.byte()});
      wsc.ram[r + 3] = d.one_of<std::uint8_t>({0, 1, d.byte()});
      wsc.ram[r + 4] = d.one_of<std::uint8_t>({0, d.byte()});
      // Drawn from 0-3 like the pairs' ids below, so that enemies often match a pair.
      wsc.ram[r + 31] = d.byte(0, 3);
    }
    for (std::uint16_t at = 0xD6D5; at < 0xD6E0; ++at) wsc.ram[at] = d.byte(0, 3);
    wsc.ram[0xD6D1] = d.byte(0, 12);
    wsc.ram[kEndFlags] = d.byte();
    // This range covers the member records, the leader and the progress blocks, so the statuses
    // and the leader must be drawn after it or they would be overwritten. The leader's range
    // includes 4, which names no member.
    for (std::uint16_t at = 0xD000; at < 0xD105 + 4 * kProgressBytes; ++at) wsc.ram[at] = d.byte();
    for (int m = 0; m < 4; ++m) {
      wsc.ram[0xD000 + 31 * m] = d.one_of<std::uint8_t>({0x00, 0x01, 0x08, 0x10, 0xFF, d.byte()});
    }
    wsc.ram[kLeader] = d.byte(0, 4);
    wsc.cpu.ds = d.one_of<std::uint16_t>({0, 0x2000});
  };
  for (const std::uint32_t address : {0x360ABCu, 0x360D6Du, 0x363F20u}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(end_case(address, {}), 200, draw);
  }
}

// --- The meat menu's name builder and cursor blink ---

constexpr std::uint8_t kBlankFirst = 44;  // a record that starts with the wide space
constexpr std::uint8_t kEmptyName = 45;   // one that starts with the end byte

const std::vector<std::uint8_t>& names_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_end_standins"));
    c.put(kMonsterNames + 9 * kBlankEnded, {0x11, 0x12, 0x13, 0xD9, 0x14, 0x15, 0x16, 0x17, 0x18});
    c.put(kMonsterNames + 9 * kFullMonster, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29});
    c.put(kMonsterNames + 9 * kShortMonster, {0x31, 0x82, 0xFF, 0x32});
    c.put(kMonsterNames + 9 * kBlankFirst, {0xD9, 0x41, 0xFF});
    c.put(kMonsterNames + 9 * kEmptyName, {0xFF, 0x41, 0xFF});
    return c.bytes();
  }();
  return image;
}

// Each character becomes a word of twice its code: 0x11 gives 0x22, and 0x82 gives 0x104, which no
// longer fits in a byte. The full name runs on into the short one's record, so those two must stay
// adjacent.
TEST(MeatMenu, NameStringReadsToTheEndByteOrBlankWithoutALimit) {
  const struct {
    std::uint8_t id;
    Words words;
  } cases[] = {
      {kBlankEnded, {0x22, 0x24, 0x26}},
      // Nine characters and no end: the next record's characters follow (up to its end byte).
      {kFullMonster, {0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4E, 0x50, 0x52, 0x62, 0x104}},
      {kShortMonster, {0x62, 0x104}},
      {kBlankFirst, {}},
      {kEmptyName, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("monster " + std::to_string(k.id));
    GameRig rig(names_rom());
    emu::Wsc& wsc = rig.wsc();
    common_state(wsc);
    // The id is in the low byte of AX. The 0x55 above it must not affect the lookup and must still
    // be there afterwards.
    wsc.cpu.ax = static_cast<std::uint16_t>(0x5500 | k.id);
    wsc.cpu.di = 0xD62F;
    const emu::V30MZRegisters before = wsc.cpu.registers();
    game::Machine m = rig.machine();
    game::build_name_string_core(m);
    EXPECT_EQ(words_at(wsc, 0xD62F), k.words);
    EXPECT_EQ(wsc.cpu.ax, before.ax);
    EXPECT_EQ(wsc.cpu.di, before.di);
  }
}

TEST(MeatMenuAgainstRom, NameStringsAndCursorBlink) {
  for (const std::uint8_t id : {kBlankEnded, kFullMonster, kShortMonster, kBlankFirst, kEmptyName}) {
    SCOPED_TRACE("name of monster " + std::to_string(id));
    DiffCase c = end_case(0x36517E, [id](emu::Wsc& wsc) {
      wsc.cpu.ax = static_cast<std::uint16_t>(0x7700 | id);
      wsc.cpu.di = 0xD60F;
    });
    c.rom = case_cartridge(names_rom());
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // 0xFE and 0xFF show what happens to the upper seven bits, which 0 and 1 alone would not.
  for (const std::uint8_t blink : {0x00, 0x01, 0xFE, 0xFF}) {
    SCOPED_TRACE("blink " + std::to_string(blink));
    TAMROK_EXPECT_SAME_AS_ROM(end_case(0x364A06, [blink](emu::Wsc& wsc) {
      wsc.ram[0xDD75] = blink;
      for (std::uint16_t at = 0xC000; at < 0xC020; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
    }));
  }
}

// Monsters 50-52 show pictures 0, 5 and 9; every meat entry, tile and map word differs.
const std::vector<std::uint8_t>& meat_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_end_standins"));
    const std::uint8_t pictures[] = {0, 5, 9};
    for (int i = 0; i < 3; ++i) {
      c.put(0x397878 + 2 * (50 + i), {pictures[i], static_cast<std::uint8_t>(i + 1)});
    }
    // Each 6-byte entry holds little-endian tile, palette and map offsets, the last one 0 for all.
    // Picture 5 has its tiles at 0x4500 and its palette at 0x60A0.
    for (int p = 0; p < 16; ++p) {
      const auto tiles = static_cast<std::uint16_t>(0x4000 + 0x100 * p);
      const auto palette = static_cast<std::uint16_t>(0x6000 + 0x20 * p);
      c.put(0x382C0D + 6 * p, {static_cast<std::uint8_t>(tiles), static_cast<std::uint8_t>(tiles >> 8),
                               static_cast<std::uint8_t>(palette),
                               static_cast<std::uint8_t>(palette >> 8), 0, 0});
    }
    for (std::uint32_t i = 0; i < 0x2400; ++i) {
      // i * 7 repeats every 256 bytes, which is the spacing of the pictures' tiles, so i / 256 is
      // added to tell them apart: picture 0 starts with 0 and picture 5 with 5.
      c.put(0x384000 + i, {static_cast<std::uint8_t>(i * 7 + i / 256)});
    }
    c.put(0x381B9D, {0x01, 0x00, 0x02, 0x00, 0x03, 0x01, 0x04, 0x01});
    return c.bytes();
  }();
  return image;
}

TEST(MeatMenuAgainstRom, MeatPicture) {
  // 50-52 have entries written by meat_rom; 53 uses whatever the loaded cartridge holds there.
  for (const std::uint8_t id : {50, 51, 52, 53}) {
    SCOPED_TRACE("meat of monster " + std::to_string(id));
    DiffCase c = end_case(0x364134, [id](emu::Wsc& wsc) { wsc.ram[0xD719] = id; });
    c.rom = case_cartridge(meat_rom());
    for (const std::uint32_t callee : {0x3635E1, 0x34028E, 0x340582, 0x34078A, 0x340369}) {
      c.callees.push_back(registered_row(callee));
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(MeatMenu, MeatPictureOnScreen1) {
  GameRig rig(meat_rom());
  emu::Wsc& wsc = rig.wsc();
  common_state(wsc);
  wsc.ram[0xD719] = 51;  // picture 5
  const emu::V30MZRegisters before = wsc.cpu.registers();
  game::Machine m = rig.machine();
  // The core is called directly and not through a far call, so CS is set by hand to the segment of
  // the 0x36xxxx routines.
  m.regs->cs = 0x6000;
  game::draw_meat_reward_core(m);
  EXPECT_EQ(wsc.ram[0xD717], 5);
  // Row 7, column 13 of a map with 32 two-byte cells a row. Each map word is raised by 0x18C0,
  // which is tile base 0xC0 plus palette 12 shifted left by 9: 0x0001 becomes 0x18C1 and 0x0103
  // becomes 0x19C3.
  EXPECT_EQ(rig.ram16(0x1800 + 64 * 7 + 2 * 13), 0x18C1);
  EXPECT_EQ(rig.ram16(0x1800 + 64 * 7 + 2 * 14), 0x18C2);
  EXPECT_EQ(rig.ram16(0x1800 + 64 * 8 + 2 * 13), 0x19C3);
  EXPECT_EQ(rig.ram16(0x1800 + 64 * 8 + 2 * 14), 0x19C4);
  // Tile 0xC0 from the picture's tiles (0x8000:0x4500), palette 12 from 0x8000:0x60A0.
  EXPECT_EQ(wsc.ram[0x4000 + 32 * 0xC0], meat_rom()[0x384500]);
  // Byte 127 is the last of four 32-byte tiles, so the first and last bytes together bracket the
  // whole copy.
  EXPECT_EQ(wsc.ram[0x4000 + 32 * 0xC0 + 127], meat_rom()[0x384500 + 127]);
  EXPECT_EQ(wsc.ram[0xC400 + 32 * 12 + 1], meat_rom()[0x3860A0 + 1]);
  EXPECT_EQ(wsc.cpu.ax, before.ax);
  EXPECT_EQ(wsc.cpu.ds, before.ds);
}

TEST(MeatMenu, CursorBlinkShowsAtTheEatLineOrHides) {
  for (const std::uint8_t blink : {0x01, 0x00}) {
    SCOPED_TRACE("blink " + std::to_string(blink));
    GameRig rig(names_rom());
    emu::Wsc& wsc = rig.wsc();
    common_state(wsc);
    wsc.ram[0xDD75] = blink;
    // 0x33 is none of the coordinates expected below, so a byte that was not written is
    // recognised.
    for (std::uint16_t at = 0xC000; at < 0xC020; ++at) wsc.ram[at] = 0x33;
    game::Machine m = rig.machine();
    game::toggle_meat_menu_cursor_core(m);
    EXPECT_EQ(wsc.ram[0xDD75], blink ^ 1);
    // Y then X for each sprite: four 8x8 sprites form a 16x16 cursor at (0x50, 0x50).
    const std::uint8_t shown[4][2] = {{0x50, 0x50}, {0x50, 0x58}, {0x58, 0x50}, {0x58, 0x58}};
    for (int sprite = 0; sprite < 4; ++sprite) {
      const int y = blink == 1 ? shown[sprite][0] : 0x90;
      const int x = blink == 1 ? shown[sprite][1] : 0x00;
      EXPECT_EQ(wsc.ram[0xC002 + 4 * sprite], y) << "sprite " << sprite;
      EXPECT_EQ(wsc.ram[0xC003 + 4 * sprite], x) << "sprite " << sprite;
      EXPECT_EQ(wsc.ram[0xC000 + 4 * sprite], 0x33) << "tile word kept";
    }
    EXPECT_EQ(wsc.ram[0xC012], 0x33) << "sprite 4 untouched";
  }
}

}  // namespace
}  // namespace tamrok::test::screens
