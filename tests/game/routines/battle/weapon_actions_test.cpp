// The slayers and the agility weapon in the battle world: a slayer against another kind of
// target is the physical attack itself; against its own kind a draw below 31 slays (critical hit,
// then death, no damage word) and any other strikes with strength, no defence or guard; the
// agility weapon's amount is signed, halved only for a target that chose an item, and nothing
// got through is answered by the target's counterattack.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/handler_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using game::hooks::VB;

using hw::byte_for;
using hw::told_at;

// Counts over the whole run, so repeated messages look the same as one; told_at is used where the
// order of messages matters.
bool told(const emu::Wsc& wsc, game::TextKey key) {
  return hw::count_told(wsc, key) > 0;
}

TEST(Slayers, AnotherKindOfTargetTakesThePhysicalAttack) {
  // The same state through the slayer and through the resolver alone: same HP, same draws.
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    // Offset from the start of the target's battle record at which the test writes the kind: 12
    // for the element cases, 1 for the species cases.
    std::uint16_t kind_field;
    std::uint8_t kind;
  };
  // The kinds avoid the bits that the slaying test uses: 0x09 has neither 0x02 nor 0x04 set, and
  // 0xCF has neither 0x10 nor 0x20.
  const std::vector<Case> cases = {
      {"element slayer, no shared bit", hw::kElementSlayer, hw::kElementBlade, 12, 0x09},
      {"species slayer, no shared bit", hw::kSpeciesSlayer, hw::kSpeciesBlade, 1, 0xCF}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    for (const std::uint8_t byte : {0x10, 0xC0}) {
      SCOPED_TRACE(::testing::Message() << k.what << ", byte " << int{byte});
      emu::Wsc& wsc = world.wsc();
      std::uint16_t hp_after[2];
      std::uint16_t draws[2];
      for (int run = 0; run < 2; ++run) {
        // The world is shared by both runs and every case, so each run is set up afresh; otherwise
        // the second would start from the HP and action count the first left behind.
        world.set_up(0, 4, k.item, 0xFF, 1);
        h::put_stats(wsc, 0, {.strength = 30, .agility = 60});
        h::put_stats(wsc, 4, {.defense = 4, .agility = 70});
        wsc.ram[game::battle_actor_record(4) + k.kind_field] = k.kind;
        h::next_random_byte(wsc, byte);
        ASSERT_TRUE(world.run(run == 0 ? k.handler : 0x366E36));
        hp_after[run] = hw::hp(wsc, 4);
        draws[run] = h::draws(wsc, byte);
        // The slayer ends one count higher than the resolver alone, so that extra step belongs to
        // the slayer's own handler and must happen once.
        EXPECT_EQ(wsc.ram[game::kEntryActionCount], run == 0 ? 2 : 1);
      }
      EXPECT_EQ(hp_after[0], hp_after[1]);
      // Equal HP alone could hide an extra or missing draw, which would shift every random result
      // after this action.
      EXPECT_EQ(draws[0], draws[1]);
    }
  }
}

TEST(Slayers, ADrawBelow31SlaysAndAnyOtherStrikesWithStrength) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    std::uint16_t kind_field;
    std::uint8_t kind, strength, actor_status;
    // The wanted result of the first random(0..100), turned into a table byte by byte_for; 30 and
    // 31 sit on either side of the threshold.
    int first_draw;
    int target;
  };
  const std::vector<Case> cases = {
      {"element slayer, draw 30", hw::kElementSlayer, hw::kElementBlade, 12, 0x02, 40, 0, 30, 5},
      {"species slayer, draw 30 on a member", hw::kSpeciesSlayer, hw::kSpeciesBlade, 1, 0x10, 40, 0,
       30, 2},
      {"element slayer, draw 31", hw::kElementSlayer, hw::kElementBlade, 12, 0x04, 40, 0, 31, 5},
      {"species slayer, draw 100", hw::kSpeciesSlayer, hw::kSpeciesBlade, 1, 0x20, 40, 0, 100, 5},
      // 7 halved is 3: 3 >> 2 = 0, a product of 0 and random(0..0).
      {"a cursed strength of 7", hw::kElementSlayer, hw::kElementBlade, 12, 0x02, 7, 0x04, 31, 5},
      {"strength 0", hw::kSpeciesSlayer, hw::kSpeciesBlade, 1, 0x10, 0, 0, 31, 5},
  };
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    // The attacker comes from the other side: enemy 6 against a party member, member 1 against an
    // enemy.
    const int actor = k.target < 4 ? 6 : 1;
    world.set_up(actor, k.target, k.item, 0xFF, 1);
    h::put_stats(wsc, actor, {.strength = k.strength});
    // Strength 40 strikes for 120 to 160, so a defence of 200 would wipe out the amount if the
    // handler subtracted it.
    h::put_stats(wsc, k.target, {.defense = 200});
    hw::set_status(wsc, actor, k.actor_status);
    wsc.ram[game::battle_actor_record(k.target) + k.kind_field] = k.kind;
    // A marker, low byte first, that reads back as 0xBEEF: a slaying must leave it alone, while a
    // strike must replace it, even with an amount of 0.
    wsc.ram[0xDC0B] = 0xEF;
    wsc.ram[0xDC0C] = 0xBE;
    const std::uint8_t byte = byte_for(100, k.first_draw);
    h::next_random_byte(wsc, byte);
    const std::uint16_t hp_before = hw::hp(wsc, k.target);
    ASSERT_TRUE(world.run(k.handler));
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2 + (k.target < 4 && k.first_draw >= 31));
    if (k.first_draw < 31) {
      EXPECT_EQ(hw::hp(wsc, k.target), 0);
      // Only bit 0, the knocked-out bit, is checked, so other status bits may be set as well.
      EXPECT_EQ(hw::status(wsc, k.target) & 0x01, 0x01);
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), 0xBEEF);  // no damage word
      // The slaying draw is the only one; no amount is rolled.
      EXPECT_EQ(h::draws(wsc, byte), 1);
      const int critical = told_at(wsc, keys::show_critical_hit_message_1);
      // A negative index means the message was not found, and the check for the message right
      // after it would then prove nothing.
      ASSERT_GE(critical, 0);
      EXPECT_EQ(told_at(wsc, keys::show_target_died_message_1), critical + 1);
      EXPECT_TRUE(w::panels_drawn(wsc));  // the redraw after the status
      if (k.target >= 4) {
        EXPECT_EQ(wsc.ram[w::kDissolveSteps], 0);  // its group still has a member standing
      }
    } else {
      // Status bit 0x04 halves strength before anything else is computed, so both the product and
      // the added strength use the halved value.
      const int strength = k.actor_status & 0x04 ? k.strength >> 1 : k.strength;
      const int product = 8 * (strength >> 2);
      // Strength 40 gives 40 >> 2 = 10, a product of 80, then 80 + 40 + random(0..40). The random
      // bound comes from the product's low byte only. The second draw uses the next byte value,
      // and the cast wraps it: a first draw of 100 needs byte 255, so the second byte is 0.
      const int amount = product + strength +
                         h::draw_of((product & 0xFF) >> 1, static_cast<std::uint8_t>(byte + 1));
      EXPECT_EQ(hw::hp(wsc, k.target), hp_before - amount);
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), amount);
      EXPECT_EQ(h::draws(wsc, byte), 2);
      // These hold for strength 0 too: the amount is 0 and HP stays the same, yet the strike
      // reports neither a miss nor a lack of damage.
      EXPECT_FALSE(told(wsc, keys::show_attack_missed_message_1));
      EXPECT_FALSE(told(wsc, keys::show_no_damage_message_1));
      EXPECT_FALSE(told(wsc, keys::show_critical_hit_message_1));
    }
  }
}

TEST(Slayers, AVetoedSlayingIsNoEffectAndAVetoedHpWriteStillDies) {
  struct Case {
    const char* what;
    int vetoed_field;  // the record field whose harmful write the host refuses
    std::uint8_t status_after;
    std::uint16_t hp_after;
    bool died;
  };
  // The status is what decides the death. Refusing it leaves HP at 300 and tells "no effect";
  // refusing only the HP write leaves a target marked knocked out with 300 HP, and the death is
  // still announced.
  const std::vector<Case> cases = {{"status vetoed", 2, 0x00, 300, false},
                                   {"HP vetoed", 3, 0x01, 300, true}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    // Declared inside the loop so that each case has its own veto: a status veto still active in
    // the second case would keep the knocked-out bit from being set. Writes to other fields pass
    // on the value they were given.
    const game::hooks::Subscription veto = world.rig.session().registry.subscribe(
        VB::battle_actor_write, [&](game::Machine&, bool value, const game::hooks::Args& a) {
          return a.b == k.vetoed_field ? false : value;
        });
    world.set_up(1, 5, hw::kElementBlade, 0xFF, 1);
    h::put_stats(wsc, 1, {.strength = 40});
    h::put_stats(wsc, 5, {.elements = 0x02});
    // Draw 0 is below 31, so the handler takes the slaying branch in both cases.
    h::next_random_byte(wsc, byte_for(100, 0));
    ASSERT_TRUE(world.run(hw::kElementSlayer));
    EXPECT_EQ(hw::status(wsc, 5), k.status_after);
    EXPECT_EQ(hw::hp(wsc, 5), k.hp_after);
    EXPECT_EQ(told(wsc, keys::show_no_effect_message_1), !k.died);
    EXPECT_EQ(told(wsc, keys::show_critical_hit_message_1), k.died);
    EXPECT_EQ(told(wsc, keys::show_target_died_message_1), k.died);
    // The action is counted even when the host refuses the slaying.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
  }
}

TEST(AgilityWeapon, SignedAmountHalvedOnlyForATargetThatChoseAnItem) {
  struct Case {
    const char* what;
    std::uint8_t agility, actor_status, defense, protection, chosen;
    std::uint8_t byte;
    int amount;  // signed, as RAM 0xDC0B holds it
  };
  const std::uint8_t b25 = byte_for(25, 13);  // random(0..25) = 13
  // Halving rounds down, also below zero: -5 becomes -3, then -2, where division toward zero would
  // end at -1. For the positive case 83 becomes 41, then 20. With agility 0 the random part is
  // random(0..0), so the byte 0x80 adds nothing.
  const std::vector<Case> cases = {
      // Blind: 40 halved to 20, 20 >> 2 = 5, x 10 = 50; 50 + 13 + 20.
      {"blind agility 40", 40, 0x08, 0, 0, 0xFF, b25, 83},
      {"defence above the amount", 0, 0, 200, 0, 0xFF, 0x80, -200},
      {"-5 halved twice", 0, 0, 5, 0x40, h::kShield, 0x80, -2},
      {"a quarter for guard and protection", 40, 0x08, 0, 0x40, h::kShield, b25, 20},
      {"no halving without a chosen item", 40, 0x08, 0, 0x40, 0xFF, b25, 83},
      {"an item without the guard bit: protection halves", 40, 0x08, 0, 0x40, h::kDullMark, b25,
       41},
  };
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(0, 4, hw::kPlainRapier, k.chosen);
    h::put_stats(wsc, 0, {.agility = k.agility});
    h::put_stats(wsc, 4, {.defense = k.defense, .protection = k.protection});
    hw::set_status(wsc, 0, k.actor_status);
    h::next_random_byte(wsc, k.byte);
    ASSERT_TRUE(world.run(hw::kAgilityWeapon));
    // The RAM word is unsigned, so the expected amount is cast to its two's complement form: -200
    // is stored as 0xFF38.
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), static_cast<std::uint16_t>(k.amount));
    // The single draw is the amount's random part, taken even when its range is 0..0; there is no
    // separate draw to hit.
    EXPECT_EQ(h::draws(wsc, k.byte), 1);
    // A negative amount must not heal: HP stays at 300 for -200 and -2, while 83 leaves 217.
    EXPECT_EQ(hw::hp(wsc, 4), k.amount > 0 ? 300 - k.amount : 300);
    EXPECT_EQ(told(wsc, keys::show_no_damage_message_1), k.amount < 1);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

TEST(AgilityWeapon, NothingThroughLetsAChosenItemCounter) {
  struct Case {
    const char* what;
    std::uint8_t chosen;
    std::uint16_t actor_hp;
  };
  // The target's strength 9 comes back on the actor (HP 40).
  const std::vector<Case> cases = {{"no chosen item", 0xFF, 40},
                                   {"a countering item", h::kBarbs, 31}};
  hw::HandlerWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    world.set_up(0, 4, hw::kPlainRapier, k.chosen);
    // Defence 50 keeps the actor's attack from getting through, and strength 9 is what the
    // counterattack deals: 40 - 9 = 31.
    h::put_stats(wsc, 4, {.strength = 9, .defense = 50});
    ASSERT_TRUE(world.run(hw::kAgilityWeapon));
    EXPECT_EQ(hw::hp(wsc, 0), k.actor_hp);
    EXPECT_EQ(hw::hp(wsc, 4), 300);
    // After the counterattack the acting actor and the target's choice must read as they did
    // before it, since both belong to the original action.
    EXPECT_EQ(wsc.ram[game::kActionActor], 0);
    EXPECT_EQ(wsc.ram[game::kTargetChosenItem], k.chosen);
  }
}

}  // namespace
}  // namespace tamrok::test
