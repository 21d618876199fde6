// The hit resolvers and the counterattack in the battle world: the physical attack's hit test,
// damage and choice of retaliation, the drain, status and fixed-damage hits on the attacker, and
// the counterattack; actor, target and both items are as they were after each.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/hit_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;

// Each address is both installed through resolver_world and passed to world.call. A resolver added
// here has to be added to that list as well, or the world is built without its routine.
constexpr std::uint32_t kPhysical = 0x366E36;
constexpr std::uint32_t kDrain = 0x366F2A;
constexpr std::uint32_t kCounter = 0x366F80;
constexpr std::uint32_t kStatus = 0x366FFD;
constexpr std::uint32_t kFixed = 0x367129;

// The tests rely on this record layout: status at +2, HP as a word at +3, maximum HP as a word at
// +5.
std::uint16_t hp(const emu::Wsc& wsc, int index) {
  return w::ram16(wsc, static_cast<std::uint16_t>(game::battle_actor_record(index) + 3));
}
std::uint8_t status(const emu::Wsc& wsc, int index) {
  return wsc.ram[game::battle_actor_record(index) + 2];
}
// Writes the low byte first, so 1000 (0x03E8) goes in as 0xE8, 0x03. Call it after h::battle,
// which gives actors 0 to 6 their own HP and would undo it.
void set_hp(emu::Wsc& wsc, int index, std::uint16_t value, std::uint16_t max) {
  const std::uint16_t r = game::battle_actor_record(index);
  wsc.ram[r + 3] = static_cast<std::uint8_t>(value);
  wsc.ram[r + 4] = static_cast<std::uint8_t>(value >> 8);
  wsc.ram[r + 5] = static_cast<std::uint8_t>(max);
  wsc.ram[r + 6] = static_cast<std::uint8_t>(max >> 8);
}

// Actor, target and both items as the case set them.
void expect_roles(const emu::Wsc& wsc, int actor, int target, std::uint8_t item,
                  std::uint8_t chosen) {
  EXPECT_EQ(wsc.ram[game::kActionActor], actor);
  EXPECT_EQ(wsc.ram[game::kActionTarget], target);
  EXPECT_EQ(wsc.ram[game::kActionItem], item);
  EXPECT_EQ(wsc.ram[game::kTargetChosenItem], chosen);
  // h::battle clears the entry flags, so a resolver that sets one on its way, for instance while a
  // retaliation runs, has to clear it again before it returns.
  EXPECT_EQ(wsc.ram[game::kEntryFlags], 0);
}

// All five resolvers are installed together because the physical attack can go on into a
// retaliation or the counterattack. HitWorld adds the engine's helpers and messages to these.
h::HitWorld resolver_world() {
  return h::HitWorld({kPhysical, kDrain, kCounter, kStatus, kFixed, 0x36A399});
}

// The threshold is the target's halved agility, plus the guard's byte when it has one, less the
// actor's agility and not below 0. The attack hits when random(0..100) reaches it: 255 / 2 = 127
// cannot be reached, while 50 - 100 gives 0 and hits on any draw.
TEST(PhysicalAttack, HitsByTheEvasionThresholdAndDealsItsDamage) {
  struct Case {
    const char* what;
    std::uint8_t actor_agility, target_agility, chosen, byte;
    bool hit;
    std::uint16_t damage;
  };
  // Strength 20, defence 10, the blade's power 40: 40 x 5 + random(0..100) + 20 - 10. The
  // target's agility is halved (it is not blinded).
  const std::vector<Case> cases = {
      {"threshold 0 hits at draw 0", 100, 100, 0xFF, 0x00, true, 210},
      {"threshold 127 misses at draw 100", 0, 255, 0xFF, 0xFF, false, 0},
      {"threshold 1 misses at draw 0", 0, 2, 0xFF, 0x00, false, 0},
      // The damage draw reads the next byte: random(0..100) of 4 is 2.
      {"threshold 1 hits at draw 1", 0, 2, 0xFF, 0x03, true, 212},
      // 31 + 0xE1 wraps to 0; the guard halves the damage.
      {"the guard byte wraps the evasion", 0, 62, h::kShield, 0x00, true, 105},
      {"one short of wrapping", 0, 60, h::kShield, 0xFF, false, 0},
  };
  // One world serves all the cases, since h::battle lays out the actors, roles, items and entry
  // counters again for each.
  h::HitWorld world = resolver_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, 4, h::kBlade, k.chosen);
    h::put_stats(wsc, 0, {.strength = 20, .agility = k.actor_agility});
    h::put_stats(wsc, 4, {.defense = 10, .agility = k.target_agility});
    // Has to follow h::battle, which ends by choosing byte 0x80 itself. For byte 0x00 the counter
    // is set to 0xFFFF and wraps to 0 at the first draw.
    h::next_random_byte(wsc, k.byte);
    ASSERT_TRUE(world.call(kPhysical));
    // A hit draws twice, for the hit test and then for the damage; a miss stops after the first.
    // The count is a 16-bit difference, so it survives the wrap: from 0xFFFF to 0x0001 is 2.
    EXPECT_EQ(h::draws(wsc, k.byte), k.hit ? 2 : 1);
    EXPECT_EQ(hp(wsc, 4), 300 - k.damage);
    const auto told = w::messages(wsc);
    // One message either way, the miss or the damage: neither an empty choice (0xFF) nor the
    // shield's 0xE1 has a reaction bit (0x02, 0x04 or 0x10) that would add more.
    ASSERT_EQ(told.size(), 1u);
    if (!k.hit) {
      EXPECT_EQ(told[0], Words{w::key_word(keys::show_attack_missed_message_1)});
    }
    expect_roles(wsc, 0, 4, h::kBlade, k.chosen);
  }
}

// The damage goes through the battle screens' meter: the host's filter sets the amount (Value 1,
// then Event 8 with it), the HP is clamped to the maximum (RAM 0xDC0D then what was applied), and
// a member hit shakes the screen for 16 frames inside Event 14, the scroll back at rest after it;
// an enemy hit does not shake.
TEST(PhysicalAttack, DamagesThroughTheMeterAndShakesForAMember) {
  struct Case {
    const char* what;
    int actor, target;
    int filtered;  // the amount the host's filter returns
    std::uint16_t hp_after, applied;
    bool shaken;
  };
  // Member 1 starts at 41 HP, so 7 leaves 34. The amount -100 heals, but only 59 fits below the
  // maximum of 100. That case still shakes: the shake follows the side of the target, not the sign
  // of the amount.
  const std::vector<Case> cases = {
      {"an enemy hits member 1", 4, 1, 7, 34, 7, true},
      {"a member hits an enemy", 0, 4, 7, 293, 7, false},
      {"a filter turns the hit into a heal past the maximum", 4, 1, -100, 100, 59, true}};
  h::HitWorld world = resolver_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, k.actor, k.target, h::kBlade, 0xFF);
    h::put_stats(wsc, k.actor, {.strength = 20, .agility = 100});
    h::put_stats(wsc, k.target, {.defense = 10, .agility = 100});
    // Draw 0 meets the threshold of 0 (100 / 2 - 100, floored), so each case is a hit and reaches
    // the filter.
    h::next_random_byte(wsc, 0x00);
    // A scroll value other than the rest value 8, so that the check at the end can tell a shake,
    // which leaves 8, from a hit that did not touch the port.
    wsc.out8(0x10, 0x33);
    std::vector<game::hooks::Args> filtered, dealt;
    std::vector<std::uint16_t> frames_at_shake;
    game::hooks::Registry& hooks = world.rig.session().registry;
    // The handler writes to this iteration's vectors and reads its case by reference, so it must
    // not be called after the iteration ends.
    const auto filter =
        hooks.subscribe(game::hooks::Value::battle_damage,
                        [&filtered, &k](game::Machine&, int, const game::hooks::Args& a) {
                          filtered.push_back(a);
                          return k.filtered;
                        });
    const auto damage = hooks.subscribe(
        game::hooks::Event::battle_damage_dealt,
        [&dealt](game::Machine&, const game::hooks::Args& a) { dealt.push_back(a); });
    // The event comes twice for one shake, at its start and at its end; the frame counter taken at
    // both gives its length.
    const auto shake =
        hooks.subscribe(game::hooks::Event::party_hit_shake,
                        [&frames_at_shake](game::Machine& m, const game::hooks::Args&) {
                          frames_at_shake.push_back(m.rd16(0, w::kFrames));
                        });
    const w::PartyHitShakes shakes(world.rig.session());
    ASSERT_TRUE(world.call(kPhysical));
    // The HP h::battle gave them: 40 + index for a member, so 41 for member 1, and 300 for an
    // enemy.
    const std::uint16_t hp_before = k.target < 4 ? 41 : 300;
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].a, k.target);
    EXPECT_EQ(filtered[0].b, hp_before);
    EXPECT_EQ(filtered[0].c, k.actor);
    ASSERT_EQ(dealt.size(), 1u);
    // The event carries the amount as the filter returned it, before the clamp: -100 in the
    // healing case, although only 59 is applied.
    EXPECT_EQ(dealt[0].b, k.filtered);
    EXPECT_EQ(hp(wsc, k.target), k.hp_after);
    // 0xDC0D holds the size of the change without its sign, 59 for the heal from 41 to 100; 0xDC0F
    // keeps the HP from before the hit.
    EXPECT_EQ(w::ram16(wsc, 0xDC0D), k.applied);
    EXPECT_EQ(w::ram16(wsc, 0xDC0F), hp_before);
    EXPECT_EQ(shakes.targets, k.shaken ? std::vector<int>{k.target} : std::vector<int>{});
    if (k.shaken) {
      ASSERT_EQ(frames_at_shake.size(), 2u);
      EXPECT_EQ(frames_at_shake[1] - frames_at_shake[0], 16);
    }
    EXPECT_EQ(wsc.in8(0x10), k.shaken ? 8 : 0x33);
  }
}

// The same item bit, 0x02, makes a target counter after a blow without damage and drain after one
// that hurt. Here strength 0 against defence 1 brings the damage to nothing in spite of the
// blade's power of 40.
TEST(PhysicalAttack, NoDamageCountersOnlyWithAChosenCounteringItem) {
  struct Case {
    const char* what;
    std::uint8_t chosen;
    std::uint16_t attacker_hp;
  };
  // The target's strength 25 is halved by its curse: 12.
  const std::vector<Case> cases = {{"no chosen item", 0xFF, 40},
                                   {"an item without the counter bit", h::kDullMark, 40},
                                   {"a countering item", h::kBarbs, 28}};
  h::HitWorld world = resolver_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 0, 4, h::kBlade, k.chosen);
    // Agility 200 against 0 puts the threshold at 0, so the attack passes the hit test on any draw
    // and it is the damage that fails. The attacker's defence stays 0, so the counter takes the
    // full 12: 40 - 12 = 28.
    h::put_stats(wsc, 0, {.strength = 0, .agility = 200});
    h::put_stats(wsc, 4, {.strength = 25, .defense = 1});
    wsc.ram[game::battle_actor_record(4) + 2] = 0x04;
    ASSERT_TRUE(world.call(kPhysical));
    EXPECT_EQ(hp(wsc, 4), 300);
    EXPECT_EQ(hp(wsc, 0), k.attacker_hp);
    const auto told = w::messages(wsc);
    // The number of messages differs by case, since a counter adds its own after the first one;
    // only the last word of the first message is common to all three.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0].back(), w::key_word(keys::show_no_damage_message_1));
    expect_roles(wsc, 0, 4, h::kBlade, k.chosen);
  }
}

// The leech carries 0x06, the drain bit 0x02 and the status bit 0x04. The drain is taken and ends
// the choice: 1000 - 2 x 210 = 580. With 200 HP the target falls to the 210 damage and does not
// react at all.
TEST(PhysicalAttack, RetaliatesByTheFirstBitUnlessTheTargetFell) {
  struct Case {
    const char* what;
    std::uint8_t chosen;
    std::uint16_t target_hp;
    std::uint16_t attacker_hp;
  };
  // 210 damage: a drain returns 420 to the attacker (HP 1000).
  const std::vector<Case> cases = {{"drain and status bits drain only", h::kLeech, 300, 580},
                                   {"a felled target does not drain", h::kLeech, 200, 1000},
                                   {"no reaction bits", h::kDullMark, 300, 1000}};
  h::HitWorld world = resolver_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 5, 1, h::kBlade, k.chosen);
    h::put_stats(wsc, 5, {.strength = 20, .agility = 200});
    h::put_stats(wsc, 1, {.defense = 10});
    set_hp(wsc, 1, k.target_hp, 300);
    // More than the 420 a drain takes. At the 300 HP of h::battle the attacker would be knocked
    // out, and the knock-out bit would spoil the check for an untouched status.
    set_hp(wsc, 5, 1000, 1000);
    h::next_random_byte(wsc, 0x00);
    ASSERT_TRUE(world.call(kPhysical));
    EXPECT_EQ(hp(wsc, 5), k.attacker_hp);
    EXPECT_EQ(status(wsc, 5), 0);  // the status bit of the leech never lands
    expect_roles(wsc, 5, 1, h::kBlade, k.chosen);
  }
}

TEST(Retaliation, DrainReturnsTwiceTheDamageTaken) {
  h::HitWorld world = resolver_world();
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 5, 2, h::kBlade, h::kBarbs);
  set_hp(wsc, 5, 1000, 1000);
  // The drain is called alone, so the damage that a physical attack would have left in this word
  // is planted by hand. Only the low byte is written; the result of 400 relies on the high byte
  // being 0.
  wsc.ram[0xDC0B] = 200;
  ASSERT_TRUE(world.call(kDrain));
  EXPECT_EQ(hp(wsc, 5), 600);
  // The doubled amount replaces the damage in the same word, so after a drain it no longer holds
  // what the target lost.
  EXPECT_EQ(w::ram16(wsc, 0xDC0B), 400);
  // The item message names the holder, then the damage popup names the attacker.
  const auto told = w::messages(wsc);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0],
            (Words{w::member_word(2), w::key_word(keys::show_target_item_message_1),
                   w::item_word(h::kBarbs), w::key_word(keys::show_target_item_message_2)}));
  EXPECT_EQ(told[1][0], w::monster_word(50));
  expect_roles(wsc, 5, 2, h::kBlade, h::kBarbs);
}

// The order of the checks shows in the draws and messages. Protection over the item's 0x20 ends
// the hit before any draw; then the resistance is drawn; then a bit already present, or the host's
// veto, gives the no-effect message. A resisted hit says nothing after the attack message.
TEST(Retaliation, StatusHitInflictsTheItemsBits) {
  struct Case {
    const char* what;
    std::uint8_t item, attacker_status, protection, elements, byte;
    bool veto;
    std::uint8_t status_after;
    std::uint16_t hp_after;
    int knock_outs, draws;
    std::vector<std::uint16_t> first_words;  // of the message after the attack message
  };
  const std::uint16_t no_effect = w::key_word(keys::show_no_effect_message_1);
  // The death charm inflicts 0x03 as a whole: with 0x02 already there, bit 0 does not land either.
  // Resistance wins ties: where the elements meet, 60 + 50 - 10 = 100 still resists draw 100, and
  // without them draw 0 resists while draw 100 does not.
  const std::vector<Case> cases = {
      {"bit 7",
       h::kCurseCharm,
       0,
       0,
       0,
       0xFF,
       false,
       0x80,
       300,
       0,
       1,
       {w::monster_word(50), w::key_word(keys::append_target_group_suffix_3),
        w::key_word(keys::show_status_bit7_message_1)}},
      {"bits 0 and 1: the message of bit 0, HP 0",
       h::kDeathCharm,
       0,
       0,
       0,
       0xFF,
       false,
       0x03,
       0,
       1,
       1,
       {w::monster_word(50), w::key_word(keys::append_target_group_suffix_3),
        w::key_word(keys::show_status_bit0_message_1)}},
      {"one bit already there",
       h::kDeathCharm,
       0x02,
       0,
       0,
       0xFF,
       false,
       0x02,
       300,
       0,
       1,
       {no_effect}},
      {"the host vetoes", h::kCurseCharm, 0, 0, 0, 0xFF, true, 0, 300, 0, 1, {no_effect}},
      {"the attacker's protection covers the item",
       h::kCurseCharm,
       0,
       0x20,
       0,
       0xFF,
       false,
       0,
       300,
       0,
       0,
       {w::monster_word(50), w::key_word(keys::show_actor_item_failed_message_1),
        w::item_word(h::kCurseCharm), w::key_word(keys::show_actor_item_failed_message_2)}},
      {"draw 0 resists without elements", h::kCurseCharm, 0, 0, 0, 0x00, false, 0, 300, 0, 1, {}},
      {"magic 60 + 50 - 10 resists draw 100",
       h::kCurseCharm,
       0,
       0,
       0x20,
       0xFF,
       false,
       0,
       300,
       0,
       1,
       {}},
  };
  h::HitWorld world = resolver_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 5, 2, h::kBlade, k.item);
    wsc.ram[game::battle_actor_record(5) + 2] = k.attacker_status;
    h::put_stats(wsc, 5, {.magic = 60, .protection = k.protection, .elements = k.elements});
    h::put_stats(wsc, 2, {.magic = 10});
    h::next_random_byte(wsc, k.byte);
    std::vector<game::hooks::Args> asked;
    // Returning the input leaves the decision as it was, so the same subscription serves the cases
    // without a veto.
    const game::hooks::Subscription veto = world.rig.session().registry.subscribe(
        game::hooks::VB::inflict_status,
        [&](game::Machine&, bool input, const game::hooks::Args& a) {
          asked.push_back(a);
          return k.veto ? false : input;
        });
    ASSERT_TRUE(world.call(kStatus));
    EXPECT_EQ(status(wsc, 5), k.status_after);
    EXPECT_EQ(hp(wsc, 5), k.hp_after);
    // h::battle sets the count to 0, so 1 means that this hit knocked the attacker out, and that
    // it was counted once.
    EXPECT_EQ(wsc.ram[game::kEntryKnockOuts], k.knock_outs);
    EXPECT_EQ(h::draws(wsc, k.byte), k.draws);
    const auto told = w::messages(wsc);
    ASSERT_GE(told.size(), 1u);
    // The attack message's first popup (the second one ends the same sentence).
    EXPECT_EQ(told[0], (Words{w::key_word(keys::show_target_attack_message_1),
                              w::key_word(keys::show_target_attack_message_2), w::member_word(2),
                              w::key_word(keys::show_target_attack_message_3)}));
    if (k.first_words.empty()) {
      EXPECT_EQ(told.size(), 1u);
    } else {
      ASSERT_GE(told.size(), 2u);
      EXPECT_EQ(told[1], k.first_words);
    }
    // The host is asked once, about the attacker (5) and the bits to inflict (0x80). A veto comes
    // after the draw, which is why that case still counts one.
    if (k.veto) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].a, 5);
      EXPECT_EQ(asked[0].b, 0x80);
    }
    expect_roles(wsc, 5, 2, h::kBlade, k.item);
  }
}

// Protection is looked at before the elements: in the last case 0x10 is set in both, and the hit
// does nothing and draws nothing.
TEST(Retaliation, FixedDamageIsThePowerWhenTheElementsMeet) {
  struct Case {
    const char* what;
    std::uint8_t elements, protection;
    std::uint16_t damage;
    int draws;
  };
  const std::vector<Case> cases = {{"elements meet: the power, no draw", 0x10, 0, 30, 0},
                                   {"otherwise random(0..30)", 0x01, 0, 15, 1},
                                   {"protection covers the item", 0x10, 0x10, 0, 0}};
  h::HitWorld world = resolver_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 6, 3, h::kBlade, h::kSpikes);
    h::put_stats(wsc, 6, {.protection = k.protection, .elements = k.elements});
    ASSERT_TRUE(world.call(kFixed));
    EXPECT_EQ(hp(wsc, 6), 300 - k.damage);
    // No byte is chosen in this test, so the draw reads the 0x80 that h::battle set: 30 x 128 =
    // 3840, and 3840 / 256 = 15, the damage of the second case.
    EXPECT_EQ(h::draws(wsc, 0x80), k.draws);
    expect_roles(wsc, 6, 3, h::kBlade, h::kSpikes);
  }
}

// The curse (0x04) halves strength 25 to 12, exactly the attacker's HP, so this also covers a blow
// that takes the last point. The knock-out must set status bit 0 as well as bring the HP to 0.
TEST(Counterattack, KnocksTheAttackerOutAsABlowThatCameBack) {
  h::HitWorld world = resolver_world();
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 5, 1, h::kBlade, h::kBarbs);
  h::put_stats(wsc, 1, {.strength = 25});
  wsc.ram[game::battle_actor_record(1) + 2] = 0x04;
  set_hp(wsc, 5, 12, 300);
  ASSERT_TRUE(world.call(kCounter));
  EXPECT_EQ(hp(wsc, 5), 0);
  EXPECT_EQ(status(wsc, 5) & 0x01, 0x01);
  // The knock-out of an enemy is told only for a blow that came back.
  const auto told = w::messages(wsc);
  // The item message, the damage popup, then the knock-out. The middle one is only counted here.
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0],
            (Words{w::member_word(1), w::key_word(keys::show_target_item_message_1),
                   w::item_word(h::kBarbs), w::key_word(keys::show_target_item_message_2)}));
  EXPECT_EQ(told[2],
            (Words{w::monster_word(50), w::key_word(keys::show_target_knocked_out_message_1)}));
  expect_roles(wsc, 5, 1, h::kBlade, h::kBarbs);
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// Thorns has the same reaction bit as the barbs used above but comes with an animation, so the
// attacker's side alone decides whether one starts. The damage lands either way.
TEST(Counterattack, AnimatesTheHitOnAnEnemyAttackerOnly) {
  struct Case {
    const char* what;
    int attacker, target;
    bool animated;
  };
  const std::vector<Case> cases = {{"against an enemy", 5, 1, true},
                                   {"against a party member", 0, 2, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new world for each case, with only the counterattack (the address of kCounter) added to
    // the engine's routines, as no physical attack leads up to it here.
    h::HitWorld world({0x366F80});
    emu::Wsc& wsc = world.wsc();
    std::vector<game::hooks::Args> started;
    const game::hooks::Subscription seen = world.rig.session().registry.subscribe(
        game::hooks::Event::battle_animation_start,
        [&](game::Machine&, const game::hooks::Args& a) { started.push_back(a); });
    h::battle(wsc, k.attacker, k.target, h::kBlade, h::kThorns);
    // The target is not cursed, so its strength counts in full and the counter deals 8: 300 - 8 =
    // 292 for the enemy.
    h::put_stats(wsc, k.target, {.strength = 8});
    ASSERT_TRUE(world.call(0x366F80, 600));
    if (k.animated) {
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0].a, 0x370160);
      EXPECT_EQ(started[0].b, 4);
      EXPECT_EQ(started[0].c, h::kThorns);
      EXPECT_EQ(hp(wsc, k.attacker), 292);
    } else {
      EXPECT_TRUE(started.empty());
      // A member's HP from h::battle is 40 + index, so member 0 ends at 40 + 0 - 8 = 32.
      EXPECT_EQ(hp(wsc, k.attacker), 40 + k.attacker - 8);
    }
    expect_roles(wsc, k.attacker, k.target, h::kBlade, h::kThorns);
  }
}

}  // namespace
}  // namespace tamrok::test
