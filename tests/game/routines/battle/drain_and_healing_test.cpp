// The HP drain and the healing magic in the battle world: the drain's immunity, hit test, amount,
// glow and follow-up, the healing's amount and cap, the animations each chooses with the
// placement byte RAM 0xDD73 they leave, and the shared used-item popup.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/action_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using Played = a::Played;

constexpr std::uint32_t kDrainHandler = 0x367463;
constexpr std::uint32_t kHealingHandler = 0x3675DD;
constexpr std::uint32_t kLifeDrain = 0x372A70;
constexpr std::uint32_t kHitSprite = 0x370160;

Words drained_words(unsigned amount) {
  Words words = w::number_words(amount);
  words.push_back(w::key_word(keys::show_hp_drained_message_1));
  words.push_back(w::key_word(keys::show_hp_drained_message_2));
  return words;
}

// Magic 16 and the second byte 0xFF: 4 x 4 + 16 + random(0..16) >> 1 = 40 drained. Agility 200
// against 0 always hits; 0 against 0 never does.
TEST(HpDrain, ImmunityMissAndHitByActorAndTargetSide) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t species, cursor, actor_agility;
    std::uint16_t target_hp, actor_hp, actor_max;
    int draws;
    std::uint16_t target_after, actor_after;
    std::vector<Played> played;
    Words last_message;
  };
  const std::uint16_t no_effect = w::key_word(keys::show_no_effect_message_1);
  const std::uint16_t missed = w::key_word(keys::show_attack_missed_message_1);
  // clang-format off
  const std::vector<Case> cases = {
      {"an immune species", 0, 4, 0x30, 0xB6, 200, 300, 40, 100, 0, 300, 40,
       {{kLifeDrain, 0, 0}}, Words{no_effect}},
      {"a miss", 0, 4, 0, 0xB7, 0, 300, 40, 100, 1, 300, 40, {{kLifeDrain, 3, 0}},
       Words{missed}},
      // The target had 10 HP; the actor gains all 40 but stops at its maximum of 60. The enemy's
      // knock-out is told by the entry's summary, not here.
      {"10 HP drained for 40", 0, 4, 0, 0x34, 200, 10, 40, 60, 2, 0, 60,
       {{kHitSprite, 8, 0x77}, {kLifeDrain, 3, 0}, {a::kHealingGlow, 1, 0}},
       drained_words(40)},
      {"a member draining a member glows only", 0, 1, 0, 0xB6, 200, 300, 40, 100, 2, 260, 80,
       {{a::kHealingGlow, 1, 0}}, drained_words(40)},
      {"an enemy draining", 5, 1, 0, 0xFF, 200, 300, 100, 300, 2, 260, 140, {},
       drained_words(40)},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, k.target, a::kDrain, k.cursor, 0xFE);
    h::put_stats(wsc, k.actor, {.agility = k.actor_agility, .magic = 16});
    wsc.ram[game::battle_actor_record(k.target) + 1] = k.species;
    a::set_hp(wsc, k.target, k.target_hp, 300);
    a::set_hp(wsc, k.actor, k.actor_hp, k.actor_max);
    ASSERT_TRUE(world.call(kDrainHandler, 2000));
    EXPECT_EQ(h::draws(wsc, 0xFE), k.draws);
    EXPECT_EQ(a::hp(wsc, k.target), k.target_after);
    EXPECT_EQ(a::hp(wsc, k.actor), k.actor_after);
    EXPECT_EQ(world.played, k.played);
    const auto told = w::messages(wsc);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.back(), k.last_message);
    EXPECT_EQ(wsc.ram[game::battle_actor_record(k.target) + 2] & 0x01, k.target_after == 0 ? 1 : 0);
    // The target index is the target's again after the glow on the actor.
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.target);
  }
}

TEST(HpDrain, StandingTargetStrikesBackByItsChosenItem) {
  struct Case {
    const char* what;
    std::uint8_t chosen;
    Words reaction;  // the retaliation's first message
    int draws;
  };
  // The first popup of the target's attack message, naming the holder.
  const Words attack_words = {w::key_word(keys::show_target_attack_message_1),
                              w::key_word(keys::show_target_attack_message_2), w::monster_word(50),
                              w::key_word(keys::show_target_attack_message_3)};
  // clang-format off
  const std::vector<Case> cases = {
      {"nothing chosen", 0xFF, {}, 2},
      {"the drain bit before the status bit", h::kLeech,
       Words{w::monster_word(50), w::key_word(keys::show_target_item_message_1),
             w::item_word(h::kLeech), w::key_word(keys::show_target_item_message_2)}, 2},
      {"the status bit", h::kCurseCharm, attack_words, 2},
      // The fixed damage draws up to its power.
      {"the fixed-damage bit", h::kSpikes, attack_words, 3},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 0, 4, a::kDrain, 0xFF, 0xFE);
    // Protected against the status item alone.
    h::put_stats(wsc, 0, {.agility = 200, .magic = 16, .protection = 0x20});
    a::set_hp(wsc, 0, 200, 300);
    wsc.ram[game::kTargetChosenItem] = k.chosen;
    ASSERT_TRUE(world.call(kDrainHandler, 3000));
    EXPECT_EQ(h::draws(wsc, 0xFE), k.draws);
    EXPECT_EQ(a::hp(wsc, 4), 260);
    const auto told = w::messages(wsc);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[1], drained_words(40));
    if (k.reaction.empty()) {
      EXPECT_EQ(told.size(), 2u);
    } else {
      ASSERT_GE(told.size(), 3u);
      EXPECT_EQ(told[2], k.reaction);
    }
  }
}

Words recovered_words(int target, unsigned amount) {
  Words words = {w::name_word(target), w::key_word(keys::show_target_hp_recovery_message_1)};
  for (const std::uint16_t digit : w::number_words(amount)) words.push_back(digit);
  for (const game::TextKey key :
       {keys::show_target_hp_recovery_message_2, keys::show_target_hp_recovery_message_3,
        keys::show_target_hp_recovery_message_4}) {
    words.push_back(w::key_word(key));
  }
  return words;
}

TEST(MagicHealing, RestoresFromBothMagicsCappedAtTheMaximum) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint16_t hp, max;
    std::uint8_t byte;
    std::uint16_t restored;
  };
  // Power 8, actor magic 40, target magic 5: 8 x 10 + random(0..40) + 40 + 5.
  // clang-format off
  const std::vector<Case> cases = {
      {"the lowest draw", 0, 1, 41, 300, 0x00, 125},
      {"the highest draw", 0, 1, 41, 300, 0xFF, 165},
      {"capped at the maximum", 0, 1, 200, 250, 0xFF, 50},
      {"a member at its maximum", 0, 1, 300, 300, 0x00, 0},
      {"an enemy healer", 5, 6, 41, 300, 0x00, 125},
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, k.target, a::kHealing, 0xFF, k.byte);
    h::put_stats(wsc, k.actor, {.magic = 40});
    h::put_stats(wsc, k.target, {.magic = 5});
    a::set_hp(wsc, k.target, k.hp, k.max);
    ASSERT_TRUE(world.call(kHealingHandler, 1000));
    EXPECT_EQ(h::draws(wsc, k.byte), 1);
    EXPECT_EQ(a::hp(wsc, k.target), k.hp + k.restored);
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.restored);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    const auto told = w::messages(wsc);
    ASSERT_EQ(told.size(), 2u);
    const std::uint16_t actor_name = k.actor < 4 ? w::member_word(k.actor) : w::monster_word(50);
    EXPECT_EQ(told[0],
              (Words{actor_name, w::key_word(keys::announce_used_battle_item_1),
                     w::item_word(a::kHealing), w::key_word(keys::announce_used_battle_item_2)}));
    const std::uint16_t target_name = k.target < 4 ? w::member_word(k.target) : w::monster_word(51);
    Words expected = recovered_words(k.target, k.restored);
    expected[0] = target_name;
    EXPECT_EQ(told[1], expected);
    EXPECT_TRUE(world.played.empty());
  }
}

TEST(MagicHealing, AnimationAndPlacementByTheItemUnderTheCursor) {
  struct Case {
    std::uint8_t cursor;
    int target;
    std::vector<Played> played;
  };
  // The placement byte starts at 0x77: 0x82 leaves it there.
  // clang-format off
  const std::vector<Case> cases = {
      {0x02, 1, {{a::kSpellCasting, 0, 0x77}, {a::kHealingGlow, 2, 0}}},
      {0x03, 1, {{a::kHealingGlow, 2, 0}}},
      {0x81, 1, {{a::kSpellCasting, 0, 0x77}, {a::kHealingGlow, 2, 0}}},
      {0x82, 1, {{a::kSpellCasting, 0, 0x77}, {a::kHealingGlow, 2, 0x77}}},
      {0x04, 1, {}},
      {0x02, 4, {}},  // an enemy target: nothing plays
  };
  // clang-format on
  a::ActionWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "item 0x" << std::hex << int{k.cursor} << " target " << k.target);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 0, k.target, a::kHealing, k.cursor);
    ASSERT_TRUE(world.call(kHealingHandler, 1000));
    EXPECT_EQ(world.played, k.played);
    EXPECT_EQ(wsc.ram[0xDD73], k.played.empty() ? 0x77 : k.played.back().placement);
  }
}

TEST(MagicHealing, LaterTargetsOfTheEntryAreNeitherAnnouncedNorAnimated) {
  a::ActionWorld world;
  emu::Wsc& wsc = world.wsc();
  a::setup(world, 0, 1, a::kHealing, 0x02);
  wsc.ram[game::kEntryActionCount] = 1;
  ASSERT_TRUE(world.call(kHealingHandler, 1000));
  EXPECT_TRUE(world.played.empty());
  const auto told = w::messages(wsc);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].front(), w::member_word(1));
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
}

}  // namespace
}  // namespace tamrok::test
