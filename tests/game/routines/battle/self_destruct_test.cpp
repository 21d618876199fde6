// Self destruction in the battle world: the kind the blast knocks out among records 0-26 (party
// members too, the actor itself counted when it matches), the futile message, the party member's
// animation between its fades, and the later calls that only count.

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
using s::times_told;

constexpr std::uint32_t kSelfDestruct = 0x369268;

std::uint8_t status(const emu::Wsc& wsc, int index) {
  return wsc.ram[game::battle_actor_record(index) + game::kActorStatus];
}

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
