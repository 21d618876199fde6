// The group attacks in the battle world: the group ordnance's roll per target and its one amount
// message, the missile salvo's placements, and the group elimination's removal by record +31.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/action_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using Played = a::Played;

// Calls the two group attack routines by address in a prepared battle world and checks what they
// leave in RAM, in the messages and in the list of animations played. A group attack is one call
// per target, and the entry's action count ties the calls together: it grows with each one and
// tells a first call from a later one. Each case begins with a::setup, then overrides single RAM
// bytes before the call that depends on them.
constexpr std::uint32_t kGroupOrdnance = 0x367F83;
constexpr std::uint32_t kGroupElimination = 0x36806B;

// The amount's digit words stand between the two text keys, so 200 becomes key 1, the digits 2, 0,
// 0, then key 2.
Words group_damage_words(unsigned amount) {
  Words words = {w::key_word(keys::show_group_damage_message_1)};
  for (const std::uint16_t digit : w::number_words(amount)) words.push_back(digit);
  words.push_back(w::key_word(keys::show_group_damage_message_2));
  return words;
}

// One setup serves all targets of a case, so the action count and the messages carry over from
// call to call. In the first case 200, 220 and 240 come off three enemies' HP, yet only 200 is
// told.
TEST(GroupOrdnance, EachTargetRollsItsOwnAmountAndTheFirstIsTold) {
  struct Case {
    const char* what;
    std::uint8_t item;
    std::vector<std::uint8_t> bytes;  // one per target: enemies 4, 5, 6
    std::vector<std::uint16_t> amounts;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // 2 x (100 + random(0..20)).
      {"three targets, three draws", a::kBombs, {0x00, 0x80, 0xFF}, {200, 220, 240}},
      // random(0..255) stops at 254: 2 x (255 + 254), no byte wraps.
      {"power and spread 255", a::kBigBombs, {0xFF}, {1018}},
      {"power 0 still goes through the meter", a::kDudBombs, {0x80, 0x80}, {0, 0}},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 0, 4, k.item);
    for (std::size_t n = 0; n < k.amounts.size(); ++n) {
      const int target = 4 + static_cast<int>(n);
      wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
      // 2000 HP stays above the largest amount (2000 - 1018 = 982), so no target falls and the
      // whole loss shows in HP.
      a::set_hp(wsc, target, 2000, 2000);
      // Spoils the low byte of the amount word, so the 0 expected from the dud bombs must be
      // written by the call itself.
      wsc.ram[0xDC0B] = 0x99;
      h::next_random_byte(wsc, k.bytes[n]);
      ASSERT_TRUE(world.call(kGroupOrdnance, 1000));
      // The draw is spent even at power 0.
      EXPECT_EQ(h::draws(wsc, k.bytes[n]), 1);
      EXPECT_EQ(a::hp(wsc, target), 2000 - k.amounts[n]);
      // Read as a word because 1018 is 0x03FA and needs both bytes.
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.amounts[n]);
    }
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.amounts.size());
    const auto told = w::messages(wsc);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0],
              (Words{w::member_word(0), w::key_word(keys::announce_innate_battle_attack_1),
                     w::item_word(k.item), w::key_word(keys::announce_innate_battle_attack_2)}));
    EXPECT_EQ(told[1], group_damage_words(k.amounts[0]));
  }
}

// With the same item, cursor 0x47 gives the salvo and 0x48 the bomb, while an enemy actor plays
// nothing even at 0x48. The list is compared whole, so the order of trails and blasts counts as
// much as their arguments.
TEST(GroupOrdnance, AnimationsAndPlacements) {
  struct Case {
    const char* what;
    std::uint8_t cursor;
    int actor, target;
    std::vector<Played> played;
  };
  constexpr std::uint32_t kLaunch = 0x370DC0, kTrail = 0x371270, kBlast = 0x371060;
  // clang-format off
  const std::vector<Case> cases = {
      {"the missile salvo",
       0x47,
       0,
       4,
       {{kLaunch, 3, 0xFF},
        {kTrail, 3, 1},
        {kTrail, 3, 4},
        {kTrail, 3, 2},
        {kTrail, 3, 5},
        {kTrail, 3, 3},
        {kBlast, 3, 1},
        {kBlast, 3, 1},
        {kBlast, 3, 2},
        {kBlast, 3, 2},
        {kBlast, 3, 3},
        {kBlast, 3, 3}}},
      {"the bomb keeps the palette and plays to its end", 0x48, 0, 4,
       {{a::kNuclearBomb, 0x55, 0x77}}},
      {"an enemy bomber", 0x48, 5, 1, {}},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    a::setup(world, k.actor, k.target, a::kBombs, k.cursor);
    ASSERT_TRUE(world.call(kGroupOrdnance, 6000));
    EXPECT_EQ(world.played, k.played);
    const bool bomb = k.played.size() == 1 && k.played[0].address == a::kNuclearBomb;
    // The length and port checks apply to the bomb alone, recognized by its single entry.
    if (bomb) {
      EXPECT_EQ(world.lasted, (std::vector<int>{a::kNuclearBombFrames}));
      // Bit 0x10 of the WonderSwan's interrupt enable port is the line compare; left set, it would
      // go on interrupting after the animation.
      EXPECT_EQ(world.wsc().in8(0xB2) & 0x10, 0) << "the bomb's line compare left on";
    }
  }
}

// A target goes only if its record +31 is strictly below the power. A standing target that stays
// brings the no-effect message, while one already down brings no second message at all.
TEST(GroupElimination, RemovesStandingTargetsBelowThePower) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, status;
    bool veto;
    bool removed;
    Words last_message;
  };
  const Words no_effect = {w::key_word(keys::show_no_effect_message_1)};
  // clang-format off
  const std::vector<Case> cases = {
      {"power 0 removes nobody", 0, 4, a::kBlank, 0, false, false, no_effect},
      {"record +31 equal to the power stays", 0, 6, a::kEliminator, 0, false, false, no_effect},
      {"below the power goes", 0, 4, a::kEliminator, 0, false, true, {}},
      // A member's type is 0: the screen shakes instead of a group's removal.
      {"a member removed by an enemy", 5, 1, a::kEliminator, 0, false, true, {}},
      {"a target already down", 0, 5, a::kEliminator, 0x01, false, false, {}},
      {"the host refuses", 0, 4, a::kEliminator, 0, true, false, no_effect},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, k.target, k.item);
    wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
    const std::uint16_t hp_before = a::hp(wsc, k.target);
    // The filter passes the proposed value through unless the case vetoes, when it returns false.
    // It holds k by reference, so the subscription must stay inside the iteration.
    const game::hooks::Subscription veto = world.rig.session().registry.subscribe(
        game::hooks::VB::battle_actor_write,
        [&k](game::Machine&, bool value, const game::hooks::Args&) { return !k.veto && value; });
    const w::PartyHitShakes shakes(world.rig.session());
    ASSERT_TRUE(world.call(kGroupElimination, 1000));
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    // A removal is not counted as a knock-out; it shows in 0xDBF9 instead.
    EXPECT_EQ(wsc.ram[game::kEntryKnockOuts], 0);
    EXPECT_EQ(wsc.ram[0xDBF9], k.removed ? 1 : 0);
    EXPECT_EQ(a::hp(wsc, k.target), k.removed ? 0 : hp_before);
    // The bit is also set for the target that was down from the start, so HP and 0xDBF9 are what
    // tell that case from a removal.
    EXPECT_EQ(wsc.ram[game::battle_actor_record(k.target) + 2] & 0x01,
              k.removed || k.status != 0 ? 1 : 0);
    EXPECT_EQ(w::panels_drawn(wsc), k.removed);
    const auto told = w::messages(wsc);
    // The announcement, then the message if any.
    ASSERT_EQ(told.size(), k.last_message.empty() ? 1u : 2u);
    if (!k.last_message.empty()) EXPECT_EQ(told[1], k.last_message);
    // Records below kPartyActors are members, and only their removal shakes the screen.
    const bool shaken = k.removed && k.target < game::kPartyActors;
    EXPECT_EQ(shakes.targets, shaken ? std::vector<int>{k.target} : std::vector<int>{});
  }
}

// The blank item has power 0 and removes nobody, so the animation depends on the actor's side and
// the action count, not on the outcome or the target's side.
TEST(GroupElimination, WaveCannonForAnyPartyActorOnTheFirstCallOnly) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t count;
    bool plays;
  };
  // clang-format off
  const std::vector<Case> cases = {{"a member on an enemy", 0, 4, 0, true},
                                   {"a member on a member", 0, 1, 0, true},
                                   {"an enemy", 5, 1, 0, false},
                                   {"a later target", 0, 5, 1, false}};
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, k.target, a::kBlank);
    // Written after setup, so that a count of 1 makes this call look like one for a later target.
    wsc.ram[game::kEntryActionCount] = k.count;
    ASSERT_TRUE(world.call(kGroupElimination, 3000));
    const std::vector<Played> wave_cannon = {{0x372300, 0, 0x77}};
    EXPECT_EQ(world.played, k.plays ? wave_cannon : std::vector<Played>{});
  }
}

}  // namespace
}  // namespace tamrok::test
