// The battle setup and the opening, on the command menus' world with formations and monsters of
// its own: the rolled and packed groups, the enemy limit, the fourth group an edited table may
// hold, the monsters' gear and passive bits, the party's clamped stats, the default item cursors,
// the figures' tiles; the opening's surprise by item placement and roll, its messages, the order
// entries it closes, a second call and the confirm wait.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_setup_cases.h"
#include "game/routines/battle_screens/command_menus_cases.h"
#include "game/routines/battle_screens/routines.h"

namespace tamrok::test::commands {
namespace {

using game::hooks::Event;

// The routine addresses are ROM offsets: the cartridge byte seen at 0x8000:0x1010 lies at
// 0x381010, and one seen at 0x6000:0xEC00 lies at 0x36EC00.
constexpr std::uint32_t kSetup = 0x361A21;
constexpr std::uint32_t kOpening = 0x366507;
constexpr std::uint32_t kTablePointer = 0x364091;
using namespace setup_data;

// The ten tiles the setup copies from the cartridge's 0x8000:0x1010 (bank 3): bytes that differ
// along the run, so that a copy left out or misplaced shows.
void put_setup_tiles(w::Cartridge& c) {
  // Ten tiles of 32 bytes make 320 bytes. As 7 is odd, 7 * i + 1 taken modulo 256 repeats only
  // after 256 bytes, so a copy shifted by less than that differs at each byte.
  for (std::uint32_t i = 0; i < 32 * 0x0A; ++i) {
    c.put(0x381010 + i, {static_cast<std::uint8_t>(7 * i + 1)});
  }
}

w::Cartridge setup_cartridge(const std::vector<std::uint8_t>& randoms = {}) {
  w::Cartridge c = command_cartridge(randoms);
  put_battle_data(c);
  put_setup_tiles(c);
  return c;
}

std::vector<game::Routine> setup_rows() {
  std::vector<game::Routine> rows;
  // The u suffix gives the literals the same type as the three constants; a braced list of mixed
  // types has no element type that the loop could deduce.
  for (const std::uint32_t at : {kSetup, kOpening, kTablePointer, 0x3621EFu, 0x3625A9u, 0x36668Au,
                                 0x3666ACu, 0x36C2EBu, 0x36C333u}) {
    rows.push_back(w::row_at(at));
  }
  return rows;
}

// A world on the setup cartridge (the command world's state and rows on it).
struct SetupRig {
  // Declared before the recorder on purpose: members are built in declaration order, and the
  // recorder takes its session from world.rig.
  w::World world;
  HookRecorder recorder;
  explicit SetupRig(const std::vector<std::uint8_t>& randoms = {})
      : world(setup_cartridge(randoms), CommandWorld::with(command_rows(), setup_rows())),
        recorder(world.rig.session()) {
    menus::common_state(world.wsc());
    // The random counter starts at 0xFFFF and is stepped before it picks a byte, so the first draw
    // takes randoms[0]. random_draws() relies on this start.
    world.wsc().ram[0xC80A] = 0xFF;
    world.wsc().ram[0xC80B] = 0xFF;
    for (int k = 0; k < 4; ++k) {
      // Member records are 31 bytes apart: status at +0, the member's number at +5, HP and maximum
      // HP as words at +6 and +8, four stats from +11, and eight id and uses pairs from +15, which
      // 0xFF marks as empty here.
      const int at = 0xD000 + 31 * k;
      world.wsc().ram[at] = 0;
      world.wsc().ram[at + 5] = static_cast<std::uint8_t>(k);
      for (int s = 0; s < 16; ++s) world.wsc().ram[at + 15 + s] = 0xFF;
    }
  }
  emu::Wsc& wsc() { return world.wsc(); }
  std::uint8_t ram(std::uint16_t at) { return world.wsc().ram[at]; }
  void set(std::uint16_t at, std::uint8_t v) { world.wsc().ram[at] = v; }
  // Actor records are 32 bytes: 0-3 are the party, 4-30 the enemies, 27 at most. Status is at +2
  // (0xFF for nobody), HP at +3, maximum HP at +5, stats at +7 to +10, passive bits at +11 and
  // +12, eight item slots from +14, and the monster or member number at +31.
  std::uint8_t actor(int n, int field) {
    return ram(static_cast<std::uint16_t>(0xD71A + 32 * n + field));
  }
  // The sum wraps: 0xFFFF gives 0 draws, and a counter of 1 gives 2.
  std::uint16_t random_draws() { return static_cast<std::uint16_t>(w::ram16(wsc(), 0xC80A) + 1); }
  // init_battle_actors for formation `formation`, called as a body.
  void init_actors(std::uint8_t formation) {
    set(0xD6CD, formation);
    // The body runs directly on the machine with the formation number already in 0xD6CD, so these
    // tests skip the rest of the setup, its drawing and its frame.
    game::Machine m = world.rig.machine();
    game::init_battle_actors_core(m);
  }
};

TEST(BattleSetup, GroupsRolledPackedAndNumbered) {
  struct Case {
    const char* what;
    std::uint8_t formation;
    std::uint8_t groups, enemies, cant_run;
    std::vector<std::uint8_t> packed;    // monster, count pairs
    std::vector<std::uint8_t> monsters;  // of actors 4 on, 0xFF past the last
    bool start_counts;
  };
  // A group's count byte holds its range, high nibble the maximum and low nibble the minimum: 0x22
  // is exactly two. A group that rolls 0 is dropped and the later ones close up, so formation 0
  // packs monsters 5 and 7. At 15/15/15 the first group keeps 15, the second gets the 12 left of
  // 27 and the third 0, yet the group count stays 3.
  const std::vector<Case> cases = {
      {"a group rolling 0", 0, 2, 5, 0, {5, 2, 7, 3}, {5, 5, 7, 7, 7, 0xFF}, false},
      {"no groups", 1, 0, 0, 1, {}, {0xFF}, false},
      {"four groups: the first alone", 2, 4, 1, 0, {5, 1, 6, 1, 7, 1, 8, 1}, {5, 0xFF}, false},
      {"27 exactly", 4, 3, 27, 0, {5, 9, 6, 9, 7, 9}, {}, true},
      {"15/15/15 lowered to 27", 3, 3, 27, 0, {5, 15, 6, 12, 7, 0}, {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetupRig s;
    // Marker values show which bytes the routine leaves alone: the starting counts at 0xEC7E are
    // expected to change in the two 27-enemy cases, the order entries at 0xDB76 in none.
    for (int i = 0; i < 3; ++i) s.set(static_cast<std::uint16_t>(0xEC7E + i), 0x5A);
    for (int i = 0; i < 16; ++i) s.set(static_cast<std::uint16_t>(0xDB76 + i), 0xA5);
    // A stale item id in the first enemy's first slot; with no groups it must still be cleared to
    // 0xFF.
    s.set(static_cast<std::uint16_t>(0xD71A + 32 * 4 + 14), 0x12);
    s.init_actors(k.formation);
    EXPECT_EQ(s.ram(0xD6D4), k.groups);
    EXPECT_EQ(s.ram(0xD6D2), k.groups);
    EXPECT_EQ(s.ram(0xD6D1), k.enemies);
    EXPECT_EQ(s.ram(0xD70E), k.cant_run);
    for (std::size_t i = 0; i < k.packed.size(); ++i) {
      EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xD6D5 + i)), k.packed[i]) << "packed byte " << i;
    }
    // Both 27-enemy cases leave this list empty and are checked by their last actor instead.
    for (std::size_t i = 0; i < k.monsters.size(); ++i) {
      const int n = 4 + static_cast<int>(i);
      if (k.monsters[i] == 0xFF) {
        EXPECT_EQ(s.actor(n, 2), 0xFF) << "actor " << n;
      } else {
        EXPECT_EQ(s.actor(n, 31), k.monsters[i]) << "actor " << n;
        EXPECT_EQ(s.actor(n, 2), 0) << "actor " << n;
      }
    }
    // Testing for no groups first also keeps packed[0] from being read when the list is empty.
    EXPECT_EQ(s.actor(4, 14), k.groups == 0 ? 0xFF : k.packed[0] == 5 ? kBattleGear : 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xEC7E + i)),
                k.start_counts ? k.packed[2 * i + 1] : 0x5A);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xDB76 + i)), 0xA5);
    // 27 enemies from actor 4 on end at actor 30, the last record of the table.
    if (k.enemies == 27) EXPECT_EQ(s.actor(30, 2), 0);
  }
}

// Formation 7 has a 0-15 group and a 0-0 group. The second takes its draw although its result is
// fixed, so two draws are expected and the third byte, 255, is not reached.
TEST(BattleSetup, RollsTakeOneDrawAGroup) {
  SetupRig s({0, 0, 255});
  s.init_actors(7);
  EXPECT_EQ(s.random_draws(), 2);
  EXPECT_EQ(s.ram(0xD6DC), 0);  // 0..15 with the byte 0
  EXPECT_EQ(s.ram(0xD6D6), 0);  // nothing packed
  EXPECT_EQ(s.ram(0xD6D4), 0);
  // Byte 255 gives the top of the range, 15. The second group adds nothing whatever byte it draws,
  // so the enemy total is 15 too.
  SetupRig high({255});
  high.init_actors(7);
  EXPECT_EQ(high.ram(0xD6D6), 15);
  EXPECT_EQ(high.ram(0xD6D1), 15);
}

TEST(BattleSetup, EnemyGearAndPassiveBits) {
  SetupRig s;
  s.init_actors(5);
  for (const int n : {4, 5}) {
    SCOPED_TRACE(n);
    // Passive gear gives its bits to +11 or +12 and leaves its slot blank, without closing the
    // gap: ids 20, 22, 21, 23 become blank, 22 with 7 uses, blank, and 23 with uses 0xFF.
    const std::vector<int> slots = {0xFF, 0xFF, kBattleGear, 7, 0xFF, 0xFF, kFieldGear, 0xFF};
    for (std::size_t i = 0; i < slots.size(); ++i)
      EXPECT_EQ(s.actor(n, 14 + static_cast<int>(i)), slots[i]);
    for (int i = 22; i < 30; ++i) EXPECT_EQ(s.actor(n, i), 0xFF);
    EXPECT_EQ(s.actor(n, 11), 0x05);
    EXPECT_EQ(s.actor(n, 12), 0x30);
    EXPECT_EQ(s.actor(n, 0), 0x80 | kGearedMonster);
    EXPECT_EQ(s.actor(n, 1), kGearedMonster + 1);
    // HP is a word, and its low byte 10 * 9 = 90 with high byte 1 makes 346. The same record word
    // fills both HP and maximum HP.
    EXPECT_EQ(s.actor(n, 3), 90);
    EXPECT_EQ(s.actor(n, 5), 90);
    EXPECT_EQ(s.actor(n, 6), 1);
    EXPECT_EQ(s.actor(n, 7), kGearedMonster + 2);
    EXPECT_EQ(s.actor(n, 10), kGearedMonster + 5);
  }
  // Two geared monsters take actors 4 and 5, so the bare one is actor 6; its zero passive bytes
  // show that nothing carried over from them.
  EXPECT_EQ(s.actor(6, 31), kBareMonster);
  for (int i = 14; i < 30; ++i) EXPECT_EQ(s.actor(6, i), 0xFF);
  EXPECT_EQ(s.actor(6, 11), 0);
  EXPECT_EQ(s.actor(6, 12), 0);
}

// The record is 11 + 12 = 23 bytes, too long for a 16-byte row, so its pointer leads elsewhere.
// Its first eight ids are battle gear and the last four field gear, which would show if a later id
// landed in a slot. A ninth slot would begin at +30 and put its uses on the monster number at +31.
TEST(BattleSetup, TwelveGearIdsFillEightSlots) {
  SetupRig s;
  s.init_actors(6);
  for (const int n : {4, 5}) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(s.actor(n, 14 + 2 * k), kBattleGear);
      EXPECT_EQ(s.actor(n, 15 + 2 * k), 7);
    }
    EXPECT_EQ(s.actor(n, 31), kLongGearMonster);  // not overwritten by a ninth slot
    EXPECT_EQ(s.actor(n, 30), 0);
  }
  EXPECT_EQ(s.actor(5, 0), 0x80 | kLongGearMonster);
}

TEST(BattleSetup, EditedFormationAndMonster) {
  SetupRig s;
  game::DataTables& tables = s.world.rig.session().tables;
  // The edit goes into the session's tables, not the cartridge, whose formation 0 would give two
  // groups and five enemies. One group of three proves that the edited record is the one read.
  ASSERT_TRUE(tables.set_record(game::Table::formations, 0, {0x01, 5, 0x33}, s.wsc()));
  // The record is built without gear, so its count byte starts at 0; it has to be set to 12 by
  // hand once the ids are appended.
  std::vector<std::uint8_t> monster = monster_record(5, {});
  monster[3] = 0x21;  // HP 0x0121
  for (int i = 0; i < 12; ++i) monster.push_back(kBattleGear);
  monster[2] = 12;
  ASSERT_TRUE(tables.set_record(game::Table::monsters, 5, monster, s.wsc()));
  s.init_actors(0);
  EXPECT_EQ(s.ram(0xD6D4), 1);
  EXPECT_EQ(s.ram(0xD6D1), 3);
  for (const int n : {4, 5, 6}) {
    EXPECT_EQ(w::ram16(s.wsc(), static_cast<std::uint16_t>(0xD71A + 32 * n + 3)), 0x0121);
    // The eighth slot's id is at 14 + 2 * 7 = 28.
    EXPECT_EQ(s.actor(n, 28), kBattleGear);  // the eighth gear id, no further
    EXPECT_EQ(s.actor(n, 31), 5);
  }
  EXPECT_EQ(s.actor(7, 2), 0xFF);
}

TEST(BattleSetup, PartyActorsWithClampedStats) {
  SetupRig s;
  // Member 2, neither the first nor the last, so a wrong stride or index shows in the expected
  // bytes.
  const int member = 0xD000 + 31 * 2;
  s.set(static_cast<std::uint16_t>(member), 0x04);
  s.set(static_cast<std::uint16_t>(member + 6), 0x34);
  s.set(static_cast<std::uint16_t>(member + 7), 0x01);
  s.set(static_cast<std::uint16_t>(member + 8), 0x00);
  s.set(static_cast<std::uint16_t>(member + 9), 0x02);
  // Each stat is saved as it was at 0xEC87, cut to 99 in the member's record, and only then raised
  // by its bonus in the actor. So 120 becomes 99 and then 104: the bonus may pass 99, and the byte
  // sum may wrap.
  const std::uint8_t stats[] = {120, 99, 100, 130};
  for (int i = 0; i < 4; ++i) s.set(static_cast<std::uint16_t>(member + 11 + i), stats[i]);
  const std::uint8_t bonuses[] = {5, 200, 0};
  // Saved stats and bonuses are laid out stat by stat, four members to a row, hence 4 * i + 2 for
  // member 2.
  for (int i = 0; i < 3; ++i) s.set(static_cast<std::uint16_t>(0xDD5A + 4 * i + 2), bonuses[i]);
  // Both passive items give their bits, the second even with 0 uses. Unlike a monster's gear, they
  // keep their slots.
  const std::uint8_t slots[] = {kFirstPassiveGear, 1, kSecondPassiveGear, 0, kBattleGear, 3};
  for (int i = 0; i < 6; ++i) s.set(static_cast<std::uint16_t>(member + 15 + i), slots[i]);
  s.init_actors(1);
  const std::uint8_t saved[] = {120, 99, 100, 130};
  const std::uint8_t written[] = {99, 99, 99, 99};
  const std::uint8_t in_actor[] = {104, 43, 99, 99};  // 99 + 200 wraps to 43
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xEC87 + 4 * i + 2)), saved[i]);
    EXPECT_EQ(s.ram(static_cast<std::uint16_t>(member + 11 + i)), written[i]);
    EXPECT_EQ(s.actor(2, 7 + i), in_actor[i]);
  }
  EXPECT_EQ(s.actor(2, 2), 0x04);
  EXPECT_EQ(w::ram16(s.wsc(), static_cast<std::uint16_t>(0xD71A + 64 + 3)), 0x0134);
  EXPECT_EQ(w::ram16(s.wsc(), static_cast<std::uint16_t>(0xD71A + 64 + 5)), 0x0200);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.actor(2, 14 + i), slots[i]);  // passive ids stay
  EXPECT_EQ(s.actor(2, 11), 0x05);
  EXPECT_EQ(s.actor(2, 12), 0x30);
  EXPECT_EQ(s.actor(2, 31), 2);
  // Member 1 has no passive gear, so member 2's bits must not appear in its actor.
  EXPECT_EQ(s.actor(1, 11), 0);
}

TEST(BattleSetup, TablePointerAndItemTallies) {
  SetupRig s;
  game::Machine m = s.world.rig.machine();
  m.set_al(kLongGearMonster);
  game::battle_table_pointer_core(m);
  // The pointer bytes 0x00, 0xEC are low byte first. With segment 0x6000 they lead to the record
  // at kLongMonster.
  EXPECT_EQ(m.regs->ax, 0xEC00);
  EXPECT_EQ(m.regs->di, 0xEC00);
  EXPECT_EQ(m.regs->es, 0x6000);
  struct Case {
    const char* what;
    int holder;  // -1: none
    std::uint8_t before, counted, uncounted;
  };
  // The count adds one for an enemy holder, even in a record no enemy uses, and ignores the party;
  // the uncount does the reverse. The tally is a plain byte, so taking one from 0 gives 0xFF.
  const std::vector<Case> cases = {
      {"nobody", -1, 7, 7, 7},  {"an unused enemy record", 30, 7, 8, 7},
      {"enemy 4", 4, 0, 1, 0},  {"member 3", 3, 0, 0, 0xFF},
      {"member 0", 0, 7, 7, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetupRig t;
    // Offset 20 is the id of the fourth slot, 14 + 2 * 3.
    if (k.holder >= 0) t.set(static_cast<std::uint16_t>(0xD71A + 32 * k.holder + 20), 0xF9);
    game::Machine tm = t.world.rig.machine();
    t.set(0xDCBB, k.before);
    tm.set_dl(0xF9);
    game::count_enemy_with_equipped_item_core(tm);
    EXPECT_EQ(t.ram(0xDCBB), k.counted);
    // The tally is reset so that the uncount starts from the same value as the count: for enemy 4
    // the count leaves 1, while the uncount must leave 0.
    t.set(0xDCBB, k.before);
    tm.set_dl(0xF9);
    game::uncount_party_with_equipped_item_core(tm);
    EXPECT_EQ(t.ram(0xDCBB), k.uncounted);
  }
}

TEST(BattleSetup, WholeSetupOnAFiber) {
  SetupRig s;
  s.set(0xC818, 0);
  s.set(0xC819, 0x12);
  s.set(0xC81A, 3);
  s.set(0xD000 + 31, 0xFF);  // member 1's slot is empty
  // Member 0: its fourth slot is the first it can use; member 2 has none; member 3 its first.
  const std::uint8_t slots0[] = {kBattleGear, 0, kFieldGear, 3, 0xFF, 0xFF, kBattleGear, 5};
  for (int i = 0; i < 8; ++i) s.set(static_cast<std::uint16_t>(0xD000 + 15 + i), slots0[i]);
  s.set(0xD000 + 3 * 31 + 15, kBattleGear);
  s.set(0xD000 + 3 * 31 + 16, 254);
  // Nonzero beforehand, so that the zeros expected after the setup prove these bytes were cleared.
  for (const std::uint16_t at : {0xDD66, 0xDC04, 0xEC81, 0xD70B, 0xDD77}) s.set(at, 9);
  s.set(0xD535 + 2, 0xAB);
  s.set(0xD535 + 3, 0xCD);
  // The screens' scroll ports as the field left them.
  for (const std::uint8_t port : {0x10, 0x11, 0x12, 0x13}) s.wsc().out8(port, 0x5A);
  ASSERT_TRUE(call_near(s.world, kSetup, 400));
  EXPECT_EQ(s.ram(0xD6CD), 0);
  EXPECT_EQ(s.ram(0xD6CE), 3);
  EXPECT_EQ(s.ram(0xD6D1), 5);
  EXPECT_EQ(s.actor(1, 2), 0xFF);
  EXPECT_EQ(w::ram16(s.wsc(), 0xDCD5), 0x3C0);
  EXPECT_EQ(w::ram16(s.wsc(), 0xDCD7), 12);
  EXPECT_EQ(w::ram16(s.wsc(), 0xD535 + 2), 0xCDAB);  // member 1's figure never loaded
  // Row plus scroll offset is the slot: 2 + 1 = 3 for member 0. Rows stop at 2, and further slots
  // are reached by scrolling. Member 2, with nothing usable, ends on the last slot, 2 + 5 = 7.
  // Member 1's place is empty and is not checked.
  const std::vector<std::pair<int, int>> cursors = {{2, 1}, {0, 0}, {2, 5}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    if (k == 1) continue;
    EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xDC62 + k)), cursors[k].first) << k;
    EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xDC6E + k)), cursors[k].second) << k;
    EXPECT_EQ(s.ram(static_cast<std::uint16_t>(0xDC66 + k)), 0);
  }
  for (const std::uint16_t at : {0xDD66, 0xDC04, 0xEC81, 0xD70B, 0xDD77}) EXPECT_EQ(s.ram(at), 0);
  EXPECT_EQ(s.ram(0xDC61), 1);
  EXPECT_EQ(s.ram(0xD6E2), 5);
  EXPECT_EQ(w::ram16(s.wsc(), w::kFrames), 1);
  // Display control 0x07 turns on both screens and the sprites.
  EXPECT_EQ(s.wsc().in8(0x00), 0x07);
  EXPECT_EQ(s.wsc().in8(0x01), 0xF1);
  // Screen 1 scrolled 8 across, screen 2 4 down.
  EXPECT_EQ(s.wsc().in8(0x10), 8);
  EXPECT_EQ(s.wsc().in8(0x11), 0);
  EXPECT_EQ(s.wsc().in8(0x12), 0);
  EXPECT_EQ(s.wsc().in8(0x13), 4);
  std::vector<int> redraws;
  for (const auto& r : s.recorder.events(Event::battle_menu)) redraws.push_back(r.args.a);
  EXPECT_EQ(redraws, std::vector<int>{5});
  EXPECT_EQ(s.ram(0xDB19), 0);  // the scratch record after the last actor is cleared
  // This record starts at 0xD71A + 32 * 31 = 0xDAFA, and its status reads as nobody.
  EXPECT_EQ(s.ram(0xDAFA + 2), 0xFF);
  // The ten tiles of the cartridge's 0x8000:0x1010 stand at tile 0x3C0 on (32 bytes a tile from
  // RAM 0x4000), which nothing later in the setup draws over.
  game::Machine m = s.world.rig.machine();
  std::vector<std::uint8_t> source, tiles;
  for (int i = 0; i < 32 * 0x0A; ++i) {
    source.push_back(m.rd8(0x8000, static_cast<std::uint16_t>(0x1010 + i)));
    tiles.push_back(s.ram(static_cast<std::uint16_t>(0x4000 + 32 * 0x3C0 + i)));
  }
  // Without this check, an all-zero source would match tile memory that was never written, and the
  // comparison below would pass for no reason.
  EXPECT_NE(source, std::vector<std::uint8_t>(source.size(), 0)) << "the fixture's tiles";
  EXPECT_EQ(tiles, source);
}

// --- The opening ---

// Every read of the keys counted at RAM 0xE8F0; A shows newly pressed at read `g_press_at`.
int g_press_at = 0;
void scripted_keypad(game::Machine& m) {
  const auto reads = static_cast<std::uint16_t>(m.rd16(0, 0xE8F0) + 1);
  m.wr16(0, 0xE8F0, reads);
  // Written on each read, so the press shows at exactly one read and is gone at the next.
  m.wr16(0, 0xC804, reads == g_press_at ? 0x04 : 0);
  m.regs->ax = 0;
  game::computed::far_return(m);
}

struct Opening : SetupRig {
  explicit Opening(const std::vector<std::uint8_t>& randoms = {}) : SetupRig(randoms) {
    // Installed once the base has built the world, so this row answers key reads at 0x34005C in
    // place of the usual keypad.
    world.rig.install(
        {game::Routine{"scripted_keypad", 0x34005C, 0, scripted_keypad, 1, 0, 0, 0, 0}});
    // Empties the slots of all 31 actors, so that hold() alone decides who has an item.
    for (int n = 0; n < 31; ++n) {
      for (int i = 14; i < 30; ++i) set(static_cast<std::uint16_t>(0xD71A + 32 * n + i), 0xFF);
    }
    for (int i = 0; i < 16; ++i) set(static_cast<std::uint16_t>(0xDB76 + i), 0x33);
    for (int k = 0; k < 4; ++k) set(static_cast<std::uint16_t>(0xDD66 + k), 0);
    set(0xD0E3, 1);
    set(0xD6E2, 5);
    set(0xD0E6, 0);
  }
  void hold(int actor, std::uint8_t item) {
    set(static_cast<std::uint16_t>(0xD71A + 32 * actor + 14 + 2 * 5), item);
  }
  std::uint16_t reads() { return w::ram16(wsc(), 0xE8F0); }
};

TEST(BattleOpening, SurpriseByItemsAndRoll) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::uint8_t>> items;  // actor, item id
    std::uint8_t roll;                                // random_range(0, 100)
    int draws;
    std::uint8_t surprise;
  };
  // A roll is made only if one side holds 0xF9 and the other holds none of 0xF9, 0xFA and 0xFB;
  // otherwise no random byte is drawn. A roll of 9 succeeds and 10 fails. The result is 1 when the
  // enemies surprise and 2 when the party does.
  const std::vector<Case> cases = {
      {"nobody holds 0xF9", {}, 0, 0, 0},
      {"both sides hold 0xF9", {{5, 0xF9}, {2, 0xF9}}, 0, 0, 0},
      {"enemy 0xF9, party 0xFA", {{30, 0xF9}, {0, 0xFA}}, 0, 0, 0},
      {"enemy 0xF9, party 0xFB", {{4, 0xF9}, {3, 0xFB}}, 0, 0, 0},
      {"enemy 0xF9 rolls 9", {{4, 0xF9}}, 9, 1, 1},
      {"enemy 0xF9 rolls 10", {{4, 0xF9}}, 10, 1, 0},
      {"party 0xF9 rolls 9", {{1, 0xF9}}, 9, 1, 2},
      {"party 0xF9 rolls 10", {{1, 0xF9}}, 10, 1, 0},
      {"party 0xF9, enemy 0xFB", {{1, 0xF9}, {12, 0xFB}}, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Opening o({random_byte_for(0, 100, k.roll)});
    for (const auto& [actor, item] : k.items) o.hold(actor, item);
    // Set for each case because the value outlives a test; with no press, the confirm wait runs
    // its full length.
    g_press_at = 0;
    ASSERT_TRUE(call_near(o.world, kOpening, 2000));
    EXPECT_EQ(o.ram(0xEC7D), k.surprise);
    EXPECT_EQ(o.random_draws(), k.draws);
    // Set whatever the outcome, this byte makes a later call return early.
    EXPECT_EQ(o.ram(0xDC04), 1);
    const auto said = w::messages(o.wsc());
    std::vector<int> redraws;
    for (const auto& r : o.recorder.events(Event::battle_menu)) redraws.push_back(r.args.a);
    if (k.surprise == 1) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], std::vector<std::uint16_t>{w::key_word(0x20A)});
      // The enemies' surprise closes each member's four-byte order entry: 0xFF first, the member's
      // number last, the byte at +1 untouched. The state stays 5 and no menu is drawn. In the
      // other outcomes the entries stay, the state becomes 0 and the menu is redrawn once.
      for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(o.ram(static_cast<std::uint16_t>(0xDB76 + 4 * m)), 0xFF);
        EXPECT_EQ(o.ram(static_cast<std::uint16_t>(0xDB79 + 4 * m)), m);
        EXPECT_EQ(o.ram(static_cast<std::uint16_t>(0xDB77 + 4 * m)), 0x33);
        EXPECT_EQ(o.ram(static_cast<std::uint16_t>(0xDD66 + m)), 0xFF);
      }
      EXPECT_TRUE(redraws.empty());
      EXPECT_EQ(o.ram(0xD6E2), 5);
    } else {
      if (k.surprise == 2) {
        ASSERT_EQ(said.size(), 1u);
        // Stops the test here on an empty message, since front() and back() need at least one
        // word.
        ASSERT_FALSE(said[0].empty());
        EXPECT_EQ(said[0].back(), w::key_word(0x209));
        EXPECT_EQ(said[0].front(), w::member_word(1));  // the leader's name first
      } else {
        EXPECT_TRUE(said.empty());
      }
      EXPECT_EQ(o.ram(0xDB76), 0x33);
      EXPECT_EQ(o.ram(0xDD66), 0);
      EXPECT_EQ(redraws, std::vector<int>{0});
      EXPECT_EQ(o.ram(0xD6E2), 0);
    }
  }
}

// The held 0xF9 would cause a roll on a first call, so zero draws show that the routine stops at
// 0xDC04. The surprise left from before, 2, must still be cleared.
TEST(BattleOpening, SecondCallOnlyClearsTheSurprise) {
  Opening o;
  o.hold(4, 0xF9);
  o.set(0xDC04, 1);
  o.set(0xEC7D, 2);
  const std::vector<std::uint8_t> before(o.wsc().ram.begin(), o.wsc().ram.end());
  ASSERT_TRUE(call_near(o.world, kOpening));
  EXPECT_EQ(o.ram(0xEC7D), 0);
  EXPECT_EQ(o.random_draws(), 0);
  EXPECT_TRUE(o.recorder.events(Event::battle_menu).empty());
  for (std::uint16_t at = 0xD000; at < 0xE800; ++at) {
    if (at != 0xEC7D) ASSERT_EQ(o.ram(at), before[at]) << std::hex << at;
  }
}

TEST(BattleOpening, ConfirmWaitEndsAtANewAOrAfter32Frames) {
  // The enemies' surprise returns right after the wait, with AX as the wait leaves it.
  auto run = [](int press_at, std::uint16_t* ax) {
    Opening o({random_byte_for(0, 100, 0)});
    o.hold(4, 0xF9);
    g_press_at = press_at;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which this lambda,
    // returning an int, does not allow.
    EXPECT_TRUE(call_near(o.world, kOpening, 2000));
    *ax = o.wsc().cpu.ax;
    return static_cast<int>(o.reads());
  };
  // Starts at a value neither outcome gives, so the 0 has to come from the run.
  std::uint16_t ax = 0xFFFF;
  const int unpressed = run(0, &ax);
  EXPECT_EQ(ax, 0);
  // The wait reads the keys once a frame, so an unpressed run has 32 reads more than those made
  // before the wait. If it had 40 in all, the wait would begin after read 8, and a press on its
  // 17th frame would end the run at read 25.
  const int before_wait = unpressed - 32;
  ASSERT_GE(before_wait, 0);
  // The first, a middle and the last frame of the wait. A press on frame 32 still counts: the read
  // total equals the unpressed run's, but AX is 4 and not 0.
  for (const int at : {1, 17, 32}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(run(before_wait + at, &ax), before_wait + at);
    EXPECT_EQ(ax, 4);
  }
}

}  // namespace
}  // namespace tamrok::test::commands
