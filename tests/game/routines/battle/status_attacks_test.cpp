// The physical status attack and the stat reduction in the battle world: the status attack's
// resistance, agility and magic rolls with the doubled, wrapping chance and the shared element
// bits as the effect draw's low bound, the knock-out, a bit already there and a vetoed write, and
// the target's answer after a failed effect; the stat reduction's roll against the stat, the
// eighth, the offsets without a message, a vetoed lowering and the offsets past a record.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/attack_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace aw = attack_world;
namespace keys = game::text_keys;

using hw::byte_for;
using hw::count_told;

TEST(PhysicalStatus, HitAndEffectRolls) {
  // The effect draw is the table byte after the hit draw's, near the low bound: a chance above
  // 70 always holds, 0 never does, and one at or below the shared element bits never does.
  struct Case {
    const char* what;
    std::uint8_t item, target_agility, actor_agility, actor_magic, target_magic, elements;
    std::uint8_t protection, status_before, chosen;
    int hit_draw;  // of 0..100
    bool veto;
    std::uint8_t status_after;
    bool missed, no_effect, resisted, answered;
    int draws;
  };
  const std::vector<Case> cases = {
      {"equal agilities never miss", aw::kStinger, 60, 60, 100, 0, 0, 0, 0, 0xFF, 0, false, 0x10,
       false, false, false, false, 2},
      {"target 80, actor 30: draw 49 misses", aw::kStinger, 80, 30, 100, 0, 0, 0, 0, 0xFF, 49,
       false, 0, true, false, false, false, 1},
      {"target 80, actor 30: draw 50 hits", aw::kStinger, 80, 30, 100, 0, 0, 0, 0, 0xFF, 50, false,
       0x10, false, false, false, false, 2},
      {"magic 210 wraps to 4: none against 4", aw::kStinger, 0, 0, 210, 4, 0, 0, 0, 0xFF, 0, false,
       0, true, false, false, false, 2},
      {"130 doubled wraps to 4", aw::kStinger, 0, 0, 80, 0, 0x40, 0, 0, 0xFF, 0, false, 0, true,
       false, false, false, 2},
      {"doubled to 64: the low bound 64 fails", aw::kStinger, 0, 0, 0, 18, 0x40, 0, 0, 0xFF, 0,
       false, 0, true, false, false, false, 2},
      {"doubled to 72: always holds", aw::kStinger, 0, 0, 0, 14, 0x40, 0, 0, 0xFF, 0, false, 0x10,
       false, false, false, false, 2},
      {"no shared bit: 64 holds on a low draw", aw::kStinger, 0, 0, 0, 36, 0x01, 0, 0, 0xFF, 0,
       false, 0x10, false, false, false, false, 2},
      {"resisted: its message, no draw", aw::kStinger, 0, 0, 100, 0, 0, 0x40, 0, 0xFF, 0, false, 0,
       false, false, true, false, 0},
      {"a bit already there", aw::kStinger, 0, 0, 100, 0, 0, 0, 0x10, 0xFF, 0, false, 0x10, false,
       true, false, false, 2},
      {"a vetoed write", aw::kStinger, 0, 0, 100, 0, 0, 0, 0, 0xFF, 0, true, 0, false, true, false,
       false, 2},
      {"the knock-out bit", aw::kDeathBlow, 0, 0, 100, 0, 0, 0, 0, 0xFF, 0, false, 0x01, false,
       false, false, false, 2},
      {"a failed effect: the chosen item answers", aw::kStinger, 0, 0, 0, 100, 0, 0, 0, h::kThorns,
       0, false, 0, true, false, false, true, 2},
  };
  aw::AttackWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    const game::hooks::Subscription veto = world.veto_writes(k.veto);
    world.set_up(0, 4, k.item, k.chosen, 1);
    h::put_stats(wsc, 0, {.agility = k.actor_agility, .magic = k.actor_magic});
    h::put_stats(wsc, 4, {.agility = k.target_agility,
                          .magic = k.target_magic,
                          .protection = k.protection,
                          .elements = k.elements});
    hw::set_status(wsc, 4, k.status_before);
    const std::uint8_t byte = byte_for(100, k.hit_draw);
    h::next_random_byte(wsc, byte);
    ASSERT_TRUE(world.run(aw::kPhysicalStatus));
    EXPECT_EQ(hw::status(wsc, 4), k.status_after | k.status_before);
    const bool knocked_out = (k.status_after & ~k.status_before & 0x01) != 0;
    EXPECT_EQ(hw::hp(wsc, 4), knocked_out ? 0 : 300);
    EXPECT_EQ(wsc.ram[game::kEntryKnockOuts], knocked_out ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_attack_missed_message_1), k.missed ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), k.no_effect ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_element_resistance_message_1) > 0, k.resisted);
    EXPECT_EQ(h::draws(wsc, byte), k.draws);
    EXPECT_EQ(count_told(wsc, keys::show_target_item_message_1), k.answered ? 1 : 0);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.answered ? 3 : 2);
  }
}

TEST(StatReduction, RollEighthAndOffsets) {
  struct Case {
    const char* what;
    std::uint8_t item;
    int target;
    std::uint8_t value;
    int draw;
    bool veto;
    std::uint8_t after;
    bool missed, no_effect;
    std::uint16_t loss;  // RAM 0xDC0B after (0x1234 before)
    bool told;  // the stat's message (joined: its first popup holds the target and suffix)
  };
  const std::vector<Case> cases = {
      {"90 against 40: draw 49 misses", aw::kSandTrap, 4, 90, 49, false, 90, true, false, 0x1234, false},
      {"90 against 40: draw 50 lowers", aw::kSandTrap, 4, 90, 50, false, 79, false, false, 11,
       true},
      {"255 loses 31", aw::kSapper, 4, 255, 0, false, 224, false, false, 31, true},
      {"16 loses 2", aw::kSapper, 4, 16, 0, false, 14, false, false, 2, true},
      {"7 loses 0, told to a member", aw::kSapper, 2, 7, 0, false, 7, false, false, 0, true},
      {"agility", aw::kSapper + 1, 4, 80, 0, false, 70, false, false, 10,
       true},
      {"magic", aw::kSapper + 2, 4, 80, 0, false, 70, false, false, 10,
       true},
      {"offset 8 on a member: no message", aw::kSapper + 4, 1, 80, 0, false, 70, false, false, 10,
       0},
      {"offset 11: no message", aw::kSapper + 5, 4, 80, 0, false, 70, false, false, 10, false},
      {"a vetoed lowering", aw::kSapper, 4, 80, 0, true, 80, false, true, 0x1234, false},
  };
  aw::AttackWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    const game::hooks::Subscription veto = world.veto_writes(k.veto);
    world.set_up(0, k.target, k.item, 0xFF, 1);
    const std::uint8_t offset = aw::kStatOffsets[k.item == aw::kSandTrap ? 0 : k.item - aw::kSapper];
    const std::uint16_t at = static_cast<std::uint16_t>(game::battle_actor_record(k.target) + offset);
    wsc.ram[at] = k.value;
    wsc.ram[0xDC0B] = 0x34;
    wsc.ram[0xDC0C] = 0x12;
    const std::uint8_t byte = byte_for(100, k.draw);
    h::next_random_byte(wsc, byte);
    const w::PartyHitShakes shakes(world.rig.session());
    ASSERT_TRUE(world.run(aw::kStatReduction));
    EXPECT_EQ(wsc.ram[at], k.after);
    EXPECT_EQ(wsc.ram[0xDC0A], offset);
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.loss);
    EXPECT_EQ(count_told(wsc, keys::show_attack_missed_message_1), k.missed ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), k.no_effect ? 1 : 0);
    const auto shown = w::messages(wsc);
    // A member that loses the stat sees the screen shake first.
    const bool shaken = k.target < game::kPartyActors && !k.missed && !k.no_effect;
    ASSERT_EQ(shown.size(), k.told || k.missed || k.no_effect ? 1u : 0u);
    ASSERT_EQ(shakes.targets, shaken ? std::vector<int>{k.target} : std::vector<int>{});
    if (shaken) EXPECT_EQ(shakes.popups_before[0], 0u) << "the shake before the message";
    if (k.told) {
      EXPECT_EQ(shown.back().back(), w::key_word(keys::append_target_group_suffix_3));
    }
    EXPECT_EQ(h::draws(wsc, byte), 1);
  }
}

TEST(StatReduction, EveryTargetOfAGroupLosesAnEighthOfItsOwn) {
  aw::AttackWorld world;
  emu::Wsc& wsc = world.wsc();
  world.set_up(0, 4, aw::kSapper, 0xFF, 0);
  wsc.ram[game::battle_actor_record(4) + 7] = 200;
  wsc.ram[game::battle_actor_record(5) + 7] = 40;
  h::next_random_byte(wsc, 0);
  ASSERT_TRUE(world.run(aw::kStatReduction));
  wsc.ram[game::kActionTarget] = 5;
  ASSERT_TRUE(world.run(aw::kStatReduction));
  EXPECT_EQ(wsc.ram[game::battle_actor_record(4) + 7], 175);
  EXPECT_EQ(wsc.ram[game::battle_actor_record(5) + 7], 35);
  EXPECT_EQ(count_told(wsc, keys::announce_battle_action_1), 1);
}

TEST(StatReduction, AnOffsetPastTheRecordChangesNothingOutsideIt) {
  // Table index 3 reads 0x60, a byte of the handler's code: the target's record + 0x60 is an
  // actor three records on. Nothing outside the target's record and the handler's own bytes
  // changes, and the lowering is told as refused.
  aw::AttackWorld world;
  emu::Wsc& wsc = world.wsc();
  world.set_up(0, 4, aw::kSapper + 3, 0xFF, 1);
  const std::uint16_t beyond = game::battle_actor_record(4) + 0x60;
  wsc.ram[beyond] = 200;
  h::next_random_byte(wsc, 0);
  std::array<std::uint8_t, 0x500> before{};
  const std::uint16_t first = game::kBattleActors;
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = wsc.ram[first + i];
  ASSERT_TRUE(world.run(aw::kStatReduction));
  EXPECT_EQ(wsc.ram[beyond], 200);
  EXPECT_EQ(wsc.ram[0xDC0A], 0x60);
  EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), 1);
  const std::uint16_t record = game::battle_actor_record(4);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto at = static_cast<std::uint16_t>(first + i);
    if (at >= record && at < record + 32) continue;
    if (at == 0xDBF7 || (at >= 0xDC00 && at <= 0xDC12)) continue;  // the handler's own bytes
    EXPECT_EQ(wsc.ram[at], before[i]) << "RAM 0x" << std::hex << at;
  }
}

}  // namespace
}  // namespace tamrok::test
