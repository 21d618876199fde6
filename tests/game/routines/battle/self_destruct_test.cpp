// Self destruction in the battle world: the kind the blast knocks out among records 0-26 (party
// members too, the actor itself counted when it matches), the futile message, the host sparing
// victims or the actor, the party member's animation between its fades, and the later calls that
// only count.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/special_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace s = special_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using s::status;
using s::times_told;

constexpr std::uint32_t kSelfDestruct = 0x369268;

TEST(SelfDestruct, TheBlastKnocksOutItsKindAmongRecordsUpTo26) {
  struct Case {
    const char* what;
    int actor;
    std::uint8_t item, count;
    std::vector<int> fallen;  // besides the actor
    int counted;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // Kind 51: enemy 6 and member 2; record 27 is never reached.
      {"an enemy of another kind", 4, a::kEliminator, 0, {2, 6}, 2},
      // Kind 50 is the actor's own: counted inside the blast with enemy 4.
      {"its own kind", 5, s::kBlastOf50, 0, {4}, 2},
      {"no one of kind 100: futile", 5, a::kBombs, 0, {}, 0},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, 0, k.item);
    wsc.ram[game::battle_actor_record(2) + 31] = 51;
    w::put_actor(wsc, 27, {.hp = 300, .max_hp = 300, .monster = 51});
    wsc.ram[0xDBF3] = 0x55;
    ASSERT_TRUE(world.call(kSelfDestruct, 5000));
    EXPECT_EQ(wsc.ram[0xDBF3], k.counted);
    EXPECT_EQ(status(wsc, k.actor) & 0x01, 1);
    EXPECT_EQ(a::hp(wsc, k.actor), 0);
    for (const int n : k.fallen) {
      EXPECT_EQ(status(wsc, n) & 0x01, 1) << n;
      EXPECT_EQ(a::hp(wsc, n), 0) << n;
    }
    EXPECT_EQ(status(wsc, 27), 0);
    EXPECT_EQ(a::hp(wsc, 27), 300);
    EXPECT_TRUE(world.played.empty());
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    EXPECT_EQ(times_told(wsc, keys::show_actor_self_destructed_message_1), 1);
    EXPECT_EQ(times_told(wsc, keys::show_futile_self_destruct_message_1), k.counted == 0 ? 1 : 0);
  }
}

// The host refuses the harmful writes (VB 8) of some actors: a refused victim is passed over and
// not counted; the actor's own knock-out, refused, leaves it standing with its HP.
TEST(SelfDestruct, TheHostCanSpareVictimsAndTheActor) {
  struct Case {
    const char* what;
    std::vector<int> spared;
    std::vector<int> fallen;  // besides the actor
    int counted;
  };
  const std::vector<Case> cases = {
      {"one of two victims spared", {6}, {2}, 1},
      {"every victim spared: futile", {2, 6}, {}, 0},
      {"the actor spared, its victims not", {4}, {2, 6}, 2},
  };
  auto contains = [](const std::vector<int>& list, int n) {
    return std::find(list.begin(), list.end(), n) != list.end();
  };
  s::SpecialWorld world;
  std::vector<int> spared;
  std::vector<game::hooks::Args> asked;
  const auto veto = world.rig.session().registry.subscribe(
      game::hooks::VB::battle_actor_write,
      [&](game::Machine&, bool value, const game::hooks::Args& args) {
        asked.push_back(args);
        return !contains(spared, args.a) && value;
      });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 4, 0, a::kEliminator);  // enemy 4 blasts kind 51: enemy 6, member 2
    wsc.ram[game::battle_actor_record(2) + 31] = 51;
    spared = k.spared;
    asked.clear();
    ASSERT_TRUE(world.call(kSelfDestruct, 5000));
    EXPECT_EQ(wsc.ram[0xDBF3], k.counted);
    for (const int n : {2, 6}) {
      const bool fell = contains(k.fallen, n);
      EXPECT_EQ(status(wsc, n) & 0x01, fell ? 1 : 0) << n;
      EXPECT_EQ(a::hp(wsc, n), fell ? 0 : (n == 2 ? 42 : 300)) << n;
    }
    const bool actor_spared = contains(k.spared, 4);
    EXPECT_EQ(status(wsc, 4) & 0x01, actor_spared ? 0 : 1);
    EXPECT_EQ(a::hp(wsc, 4), actor_spared ? 300 : 0);
    // A spared victim is passed over at the status check: its HP is never offered.
    for (const game::hooks::Args& args : asked) {
      EXPECT_FALSE(args.a != 4 && contains(k.spared, args.a) && args.b == game::kActorHp) << args.a;
    }
    EXPECT_EQ(times_told(wsc, keys::show_futile_self_destruct_message_1), k.counted == 0 ? 1 : 0);
    EXPECT_EQ(times_told(wsc, keys::show_enemies_eliminated_message_1), k.counted == 0 ? 0 : 1);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

TEST(SelfDestruct, AMembersBlastIsAnimatedAndLaterCallsOnlyCount) {
  s::SpecialWorld world;
  emu::Wsc& wsc = world.wsc();
  a::setup(world, 1, 4, a::kEliminator);
  ASSERT_TRUE(world.call(kSelfDestruct, 20000));
  EXPECT_EQ(status(wsc, 6) & 0x01, 1);
  EXPECT_EQ(status(wsc, 1) & 0x01, 1);
  std::vector<std::uint32_t> order;
  std::vector<std::uint8_t> placements;
  for (const a::Played& p : world.played) {
    order.push_back(p.address);
    placements.push_back(p.placement);
  }
  ASSERT_EQ(order.size(), 12u);
  EXPECT_EQ(order[0], 0x374B10u);
  EXPECT_EQ(std::vector<std::uint8_t>(placements.begin() + 1, placements.end()),
            (std::vector<std::uint8_t>{1, 4, 2, 5, 3, 1, 1, 2, 2, 3, 3}));

  world.played.clear();
  a::setup(world, 1, 5, a::kEliminator);
  wsc.ram[game::kEntryActionCount] = 1;
  ASSERT_TRUE(world.call(kSelfDestruct, 2000));
  EXPECT_EQ(status(wsc, 6), 0);
  EXPECT_EQ(status(wsc, 1), 0);
  EXPECT_TRUE(world.played.empty());
  EXPECT_TRUE(w::messages(wsc).empty());
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
}

}  // namespace
}  // namespace tamrok::test
