// The enemies' action choice in the battle world: the entry each state gives, the uses spent and
// the draws made (one per rejected pick and one more); the scripted boss; and the final target
// of a party member's entry, with and without retargeting.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/battle_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
using emu::V30MZ;
using Entry = std::vector<std::uint8_t>;

constexpr std::uint32_t kChoose = 0x360DE5;
constexpr std::uint32_t kResolveTarget = 0x360B2E;

constexpr std::uint8_t kPartyItem = 0x50;      // class 1: the whole party
constexpr std::uint8_t kUnpickable = 0x51;     // flags bit 0 clear
constexpr std::uint8_t kOwnSideItem = 0x52;    // class 0: one enemy
constexpr std::uint8_t kOneMemberItem = 0x53;  // class 4: one party member

// Table bytes whose draw from 0-7 is the slot, and from 0-3 the party member.
constexpr std::uint8_t slot_byte(int slot) {
  constexpr std::uint8_t kBytes[] = {0, 36, 73, 110, 146, 183, 219, 255};
  return kBytes[slot];
}
constexpr std::uint8_t kMember1 = 85;
constexpr std::uint8_t kMember2 = 170;

w::Cartridge choice_cartridge(const std::vector<std::uint8_t>& draws) {
  std::vector<std::uint8_t> table(256, 0);
  for (std::size_t i = 0; i < draws.size(); ++i) table[1 + i] = draws[i];
  w::Cartridge c;
  c.random_table(table);
  c.item(kPartyItem, {.flags = 1, .target = 0x20}).item(kUnpickable, {.flags = 0, .target = 0x20});
  c.item(kOwnSideItem, {.flags = 1, .target = 0x00})
      .item(kOneMemberItem, {.flags = 1, .target = 0x80});
  c.item(201, {.flags = 1, .target = 0x20});
  // The boss's script: thresholds 900 ... 10 and items 0x60-0x67.
  const std::uint16_t thresholds[] = {900, 600, 450, 300, 200, 100, 50, 10};
  for (int i = 0; i < 8; ++i) {
    c.put(0x3819D4 + i, {static_cast<std::uint8_t>(0x60 + i)});
    c.put(0x3819DC + 2 * i, {static_cast<std::uint8_t>(thresholds[i]),
                             static_cast<std::uint8_t>(thresholds[i] >> 8)});
    c.item(static_cast<std::uint8_t>(0x60 + i), {.flags = 1, .target = 0x20});
  }
  return c;
}

Entry entry_at(const emu::Wsc& wsc, int n) {
  const int at = 0xDB76 + 4 * n;
  return {wsc.ram[at], wsc.ram[at + 1], wsc.ram[at + 2], wsc.ram[at + 3]};
}

// The party standing but for knocked-out member 1, `enemies` enemies of monster `monster`, last
// round's entries in place.
void enemy_battle(emu::Wsc& wsc, int enemies, std::uint8_t monster) {
  w::empty_battle(wsc, 0, 0);
  for (int n = 0; n < 4; ++n)
    w::put_actor(wsc, n, {.status = static_cast<std::uint8_t>(n == 1 ? 1 : 0)});
  for (int n = 4; n < 4 + enemies; ++n) {
    w::put_actor(wsc, n, {.monster = monster});
    w::put_order_entry(wsc, n, 0x11, 0x99, 0x77, 0x66);
  }
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
  w::put_group(wsc, 0, monster, static_cast<std::uint8_t>(enemies));
}

TEST(EnemyActionChoice, EachStateGivesItsEntry) {
  struct Case {
    const char* what;
    std::uint8_t status;
    std::uint8_t surprise;
    std::vector<std::uint16_t> slots;
    std::vector<std::uint8_t> draws;
    Entry entry;
    std::vector<std::uint8_t> uses_after;
    int draw_count;
  };
  const std::vector<Case> cases = {
      {"the party struck first", 0, 2, {0x0550}, {}, {0xFF, 4, 1, 4}, {5}, 0},
      {"knocked out", 0x01, 0, {0x0550}, {}, {0xFF, 4, 1, 4}, {5}, 0},
      {"out of action", 0x02, 0, {0x0550}, {}, {0xFF, 4, 1, 4}, {5}, 0},
      {"asleep: last round's target stays", 0x80, 0, {0x0550}, {}, {0xFD, 0x99, 1, 4}, {5}, 0},
      {"paralysed", 0x40, 0, {0x0550}, {}, {0xFE, 0x99, 1, 4}, {5}, 0},
      {"no usable slot", 0, 0, {0x0551, 0x0050, 0xFF50}, {}, {0xFC, 4, 1, 4}, {5, 0, 0xFF}, 0},
      {"the last use, after two rejected picks",
       0,
       0,
       {0x0551, 0xFFFF, 0xFFFF, 0x0150},
       {slot_byte(0), slot_byte(5), slot_byte(3)},
       {kPartyItem, 0, 2, 4},
       {5, 0xFF, 0xFF, 0xFF},
       3},
      {"unlimited uses",
       0,
       0,
       {0xFFFF, 0xFFFF, 0xFE50},
       {slot_byte(2)},
       {kPartyItem, 0, 2, 4},
       {0xFF, 0xFF, 0xFE},
       1},
      {"one member, not confused",
       0,
       0,
       {0x0353},
       {slot_byte(0), kMember2},
       {kOneMemberItem, 2, 1, 4},
       {2},
       2},
      {"one enemy, not confused",
       0,
       0,
       {0x0352},
       {slot_byte(0), 0},
       {kOwnSideItem, 4, 16, 4},
       {2},
       2},
      {"confused, class 0: a standing member",
       0x20,
       0,
       {0x0352},
       {slot_byte(0), kMember1, kMember2},
       {kOwnSideItem, 2, 1, 4},
       {2},
       3},
      {"confused, class 4: the whole party",
       0x20,
       0,
       {0x0353},
       {slot_byte(0)},
       {kOneMemberItem, 0, 2, 4},
       {2},
       1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w::World world(choice_cartridge(k.draws), {w::row_at(kChoose)});
    emu::Wsc& wsc = world.wsc();
    enemy_battle(wsc, 1, 60);
    w::put_actor(wsc, 4, {.status = k.status, .monster = 60, .slots = k.slots});
    wsc.ram[0xEC7D] = k.surprise;
    wsc.cpu.bx = 0xBEEF;
    ASSERT_TRUE(world.call(kChoose));
    EXPECT_EQ(entry_at(wsc, 4), k.entry);
    for (std::size_t s = 0; s < k.uses_after.size(); ++s) {
      EXPECT_EQ(wsc.ram[game::battle_actor_record(4) + 15 + 2 * s], k.uses_after[s])
          << "slot " << s;
    }
    EXPECT_EQ(w::ram16(wsc, 0xC80A), k.draw_count);
    EXPECT_EQ(wsc.cpu.bx, 0xBEEF);
  }
}

// An edited random table of 0xFF draws slot 7, member 3 and actor 30 every time; the cartridge
// would draw for ever when none of them fits. After 256 draws (every entry of the table once)
// the first fit in order is taken, with one warning for each loop that gave up.
TEST(EnemyActionChoice, ARandomTableThatNeverFitsTakesTheFirstFit) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> slots;
    Entry entry;
    int slot;  // the slot whose use is spent
    int draws;
    int warnings;
  };
  const std::vector<Case> cases = {
      {"slot 7 usable, one member", {0x0551, 0x0353, 0, 0, 0, 0, 0, 0x0453},
       {kOneMemberItem, 0, 1, 4}, 7, 1 + 256, 1},
      {"slot 1 the first usable, one member", {0x0551, 0x0353}, {kOneMemberItem, 0, 1, 4}, 1,
       512, 2},
      {"slot 2 the first usable, one enemy", {0x0551, 0x0051, 0x0352}, {kOwnSideItem, 4, 16, 4},
       2, 512, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w::Cartridge cartridge = choice_cartridge({});
    cartridge.random_table(std::vector<std::uint8_t>(256, 0xFF));
    w::World world(cartridge, {w::row_at(kChoose)});
    emu::Wsc& wsc = world.wsc();
    enemy_battle(wsc, 1, 60);
    wsc.ram[game::battle_actor_record(3) + 2] = 0x01;  // member 3 down as well as member 1
    w::put_actor(wsc, 4, {.monster = 60, .slots = k.slots});
    const std::uint8_t uses = wsc.ram[game::battle_actor_record(4) + 15 + 2 * k.slot];
    ::testing::internal::CaptureStderr();
    const ::testing::AssertionResult ran = world.call(kChoose);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran);
    EXPECT_EQ(entry_at(wsc, 4), k.entry);
    EXPECT_EQ(wsc.ram[game::battle_actor_record(4) + 15 + 2 * k.slot], uses - 1)
        << "a use of slot " << k.slot << " spent";
    EXPECT_EQ(w::ram16(wsc, 0xC80A), k.draws);
    int seen = 0;
    for (std::size_t at = warnings.find("0x340BD7"); at != std::string::npos;
         at = warnings.find("0x340BD7", at + 1)) {
      ++seen;
    }
    EXPECT_EQ(seen, k.warnings) << warnings;
  }
}

TEST(EnemyActionChoice, TheBossFollowsItsScript) {
  w::World world(choice_cartridge({}), {w::row_at(kChoose)});
  emu::Wsc& wsc = world.wsc();
  enemy_battle(wsc, 3, 199);
  w::put_actor(wsc, 4, {.status = 0x80, .hp = 500, .monster = 199});  // asleep
  wsc.ram[0xEC7A] = 500 & 0xFF;
  wsc.ram[0xEC7B] = 500 >> 8;
  struct Step {
    std::uint16_t hp;
    std::uint8_t item;
    std::uint8_t repeats;
  };
  // Unchanged (the count reaches 1, the thresholds choose), changed (the count stays), unchanged
  // again (the second unchanged choice: item 201, the count cleared), and an HP no threshold
  // reaches (the last position's item).
  for (const Step& s :
       std::vector<Step>{{500, 0x62, 1}, {400, 0x63, 1}, {400, 201, 0}, {5, 0x67, 0}}) {
    SCOPED_TRACE("HP " + std::to_string(s.hp));
    wsc.ram[game::battle_actor_record(4) + 3] = static_cast<std::uint8_t>(s.hp);
    wsc.ram[game::battle_actor_record(4) + 4] = static_cast<std::uint8_t>(s.hp >> 8);
    ASSERT_TRUE(world.call(kChoose));
    EXPECT_EQ(entry_at(wsc, 4), (Entry{s.item, 0, 2, 4})) << "over the 0xFD of the sleeper";
    EXPECT_EQ(wsc.ram[0xDC03], s.item);
    EXPECT_EQ(wsc.ram[0xEC7C], s.repeats);
    EXPECT_EQ(w::ram16(wsc, 0xEC7A), s.hp);
    // The script ends the choice at the first enemy able to act: the others keep last round's.
    EXPECT_EQ(entry_at(wsc, 5), (Entry{0x11, 0x99, 0x77, 0x66}));
    EXPECT_EQ(entry_at(wsc, 6), (Entry{0x11, 0x99, 0x77, 0x66}));
  }
  EXPECT_EQ(w::ram16(wsc, 0xC80A), 0);
}

// Enemy 4 of group 0 (monster 50), 5 of group 1 (51), 6 of group 2 (52); member 0's entry.
struct TargetCase {
  const char* what;
  std::uint8_t target;
  std::uint8_t kind;
  std::vector<std::uint8_t> down;  // actors knocked out
  std::uint8_t options;
  bool no_group_1;
  bool cancelled;
  std::uint8_t resolved;  // RAM 0xDBFF (0xEE: not written)
  std::uint8_t group;     // RAM 0xDC00 (0xEE: not written)
};

TEST(TargetResolution, SettlesOrCancelsTheTarget) {
  const std::vector<TargetCase> cases = {
      {"a standing member", 2, 1, {}, 0, false, false, 2, 0xEE},
      {"a knocked-out member", 2, 1, {2}, 0, false, true, 2, 0xEE},
      {"an enemy named directly", 9, 0x10, {}, 0, false, false, 0xEE, 0xEE},
      {"a living group", 5, 0x80, {}, 0, false, false, 5, 1},
      {"a group code past the groups", 7, 0x80, {}, 2, false, true, 0xEE, 0xEE},
      {"a dead group, retargeting off", 4, 0x80, {4}, 0, false, true, 0xEE, 0xEE},
      {"a dead group, retargeting on", 4, 0x20, {4}, 2, false, false, 5, 1},
      {"the last dead group goes round to the first", 6, 0x80, {6}, 2, false, false, 4, 0},
      {"a group that is not there", 5, 0x80, {}, 2, true, true, 0xEE, 0xEE},
      {"every group dead, retargeting on", 4, 0x80, {4, 5, 6}, 2, false, true, 0xEE, 0xEE},
  };
  for (const TargetCase& k : cases) {
    SCOPED_TRACE(k.what);
    w::World world(w::Cartridge{}, {w::row_at(kResolveTarget)});
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 0, 0xEE);
    for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {});
    for (int g = 0; g < 3; ++g) {
      w::put_actor(wsc, 4 + g, {.monster = static_cast<std::uint8_t>(50 + g)});
      w::put_group(wsc, g, static_cast<std::uint8_t>(50 + g), 1);
    }
    if (k.no_group_1) w::put_group(wsc, 1, 0xFF, 0);
    for (const std::uint8_t n : k.down) wsc.ram[game::battle_actor_record(n) + 2] = 0x01;
    wsc.ram[0xD6D1] = 3;
    wsc.ram[0xD6D4] = 3;
    wsc.ram[0xD0E7] = k.options;
    wsc.ram[game::kTargetGroup] = 0xEE;
    w::put_order_entry(wsc, 0, 1, k.target, k.kind, 0);
    wsc.cpu.di = 0xDB76;
    wsc.cpu.ax = 0x1234;
    ASSERT_TRUE(world.call(kResolveTarget, 50));
    EXPECT_EQ((wsc.cpu.flags & V30MZ::kCF) != 0, k.cancelled);
    EXPECT_EQ(wsc.ram[0xDB76], k.cancelled ? 0xFF : 1);
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.resolved);
    EXPECT_EQ(wsc.ram[game::kTargetGroup], k.group);
    EXPECT_EQ(wsc.cpu.ax, 0x1234);
  }
}

}  // namespace
}  // namespace tamrok::test
