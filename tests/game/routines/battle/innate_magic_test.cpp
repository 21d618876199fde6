// The regeneration stance and the innate magic in the battle world: the stance's aura and the
// target it leaves, the innate magic's amount with and without the target's magic, its
// no-damage floor, the resistance told once per enemy group, and the animations it chooses.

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
using Played = a::Played;
using s::times_told;

// Builds the announcement as the words it is told in: the actor's name, the first text key, the
// item, then the second key. Comparing whole vectors catches a wrong order as well as a wrong
// word.
Words used_item_words(std::uint16_t actor_name, std::uint8_t item) {
  return {actor_name, w::key_word(keys::announce_used_battle_item_1), w::item_word(item),
          w::key_word(keys::announce_used_battle_item_2)};
}

// One world serves all the cases, so nothing may carry over between them: the second expects no
// animation right after the first played one.
TEST(RegenerationStance, AnnouncesAndGivesTheAuraForTheRegenerationItemOnly) {
  struct Case {
    const char* what;
    int actor;
    // The cursor alone separates the aura case (0xF0) from the plain one (0xEF). A count above 0
    // marks a later target, which gets neither announcement nor aura.
    std::uint8_t cursor, count;
    int target_after;
    std::vector<Played> played;
    bool announced;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"the regeneration item: the actor becomes the target", 1, 0xF0, 0, 1,
       {{s::kProtectiveAura, 5, 0x77}}, true},
      {"another item announces only", 1, 0xEF, 0, 4, {}, true},
      {"an enemy announces only", 5, 0xF0, 0, 4, {}, true},
      {"a later target only counts", 1, 0xF0, 3, 4, {}, false},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    // The item announced and the cursor are set apart: the message names a::kHealing in each
    // announced case, even where the cursor is 0xEF.
    a::setup(world, k.actor, 4, a::kHealing, k.cursor);
    wsc.ram[game::kEntryActionCount] = k.count;
    const auto record = game::battle_actor_record(k.actor);
    // Snapshot of the actor's 32-byte record. The stance may change the action's target and count,
    // but must leave the actor's own record as it was.
    const std::vector<std::uint8_t> before(wsc.ram.begin() + record, wsc.ram.begin() + record + 32);
    ASSERT_TRUE(world.call(s::kRegeneration, 2000));
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.target_after);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
    EXPECT_EQ(world.played, k.played);
    EXPECT_EQ(std::vector<std::uint8_t>(wsc.ram.begin() + record, wsc.ram.begin() + record + 32),
              before);
    const auto told = w::messages(wsc);
    if (k.announced) {
      ASSERT_EQ(told.size(), 1u);
      // Actors 0 to 3 are party members with names of their own; from 4 up they are enemies, named
      // by their monster, here 50.
      const std::uint16_t name = k.actor < 4 ? w::member_word(k.actor) : w::monster_word(50);
      EXPECT_EQ(told[0], used_item_words(name, a::kHealing));
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
}

// The bombs: power 100, elements 0x14. Magic 40: q = 10, product 1,000, draw 0..116.
TEST(InnateMagic, AmountIsPowerTimesQuarterMagicPlusMagicDrawAndMaskedTargetMagic) {
  struct Case {
    const char* what;
    std::uint8_t item, magic;
    // The test uses the target's index, not its magic: 4 AND 100 is 4, so its magic counts, while
    // 8 AND 100 is 0 and drops it.
    int target;  // the mask test: target AND power
    std::uint8_t target_magic;
    int draw;
    // For magic 40 against 7: 40 >> 2 is 10, times 100 is 1,000, plus 40 and 7 gives 1,047; the
    // highest draw, 116, makes it 1,163.
    int amount;  // below 1: the no-damage message
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"lowest draw, target magic counted (4 AND 100)", a::kBombs, 40, 4, 7, 0, 1047},
      {"highest draw, target magic counted", a::kBombs, 40, 4, 7, 116, 1163},
      {"the mask test rules the target's magic out (8 AND 100)", a::kBombs, 40, 8, 7, 0, 1040},
      {"magic 3: no product, no draw range", a::kBombs, 3, 8, 7, 0, 3},
      {"magic 0 and the target's masked out: nothing", a::kDudBombs, 0, 8, 9, 0, 0},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    // The draw's upper bound is half the product's low byte: 1,000 is 0x3E8, its low byte 0xE8 is
    // 232, and half of that is 116. The cast must come before the shift, or the bound would be
    // 500.
    const int high =
        static_cast<std::uint8_t>(k.item == a::kBombs ? (100 * (k.magic >> 2)) : 0) >> 1;
    const std::uint8_t byte = a::byte_for(high, k.draw);
    a::setup(world, 5, k.target, k.item, 0xFF, byte);
    h::put_stats(wsc, 5, {.magic = k.magic});
    h::put_stats(wsc, k.target, {.magic = k.target_magic});
    // 2,000 HP exceeds the largest amount, 1,163, so the HP lost shows the whole amount and never
    // stops at zero.
    a::set_hp(wsc, k.target, 2000, 2000);
    ASSERT_TRUE(world.call(s::kInnateMagic, 2000));
    // One draw is taken even when the range is empty, as with magic 3, whose product is 0.
    EXPECT_EQ(h::draws(wsc, byte), 1);
    EXPECT_EQ(a::hp(wsc, k.target), 2000 - (k.amount > 0 ? k.amount : 0));
    EXPECT_EQ(times_told(wsc, keys::show_no_damage_message_1), k.amount < 1 ? 1 : 0);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    if (k.amount > 0) EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.amount);
  }
}

TEST(InnateMagic, AResistedElementIsToldToAMemberAlwaysAndToAGroupOnce) {
  struct Case {
    const char* what;
    int target;
    std::uint8_t count;
    bool told;
  };
  const std::vector<Case> cases = {{"the group's first target", 4, 0, true},
                                   {"a later target of the group", 5, 1, false},
                                   {"a member on a later call", 1, 2, true}};
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 6, k.target, a::kBombs);
    h::put_stats(wsc, 6, {.magic = 40});
    // The bombs' elements 0x14 are bits 0x10 and 0x04; sharing only 0x04 with the protection is
    // enough to resist the whole attack.
    h::put_stats(wsc, k.target, {.protection = 0x04});
    a::set_hp(wsc, k.target, 2000, 2000);
    wsc.ram[game::kEntryActionCount] = k.count;
    // Cleared for each case, so that the 1 expected below comes from this call and not from the
    // previous case.
    wsc.ram[0xDCD4] = 0;
    ASSERT_TRUE(world.call(s::kInnateMagic, 2000));
    // A resisted attack takes no random draw and costs no HP, yet it still advances the action
    // count, which later targets depend on to stay silent.
    EXPECT_EQ(h::draws(wsc, 0x80), 0);
    EXPECT_EQ(a::hp(wsc, k.target), 2000);
    EXPECT_EQ(wsc.ram[0xDCD3], 1);
    EXPECT_EQ(wsc.ram[0xDCD4], 1);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
    EXPECT_EQ(times_told(wsc, keys::show_element_resistance_message_1), k.told ? 1 : 0);
  }
}

// An animation needs both a member acting and an enemy as target; the last two cases break one
// condition each. The announcement is told in every case.
TEST(InnateMagic, TheFirstCallAnnouncesAndAnimatesForAMemberOnAnEnemy) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t cursor;
    // Compared in order, so where two animations are listed both must play, the first one first.
    std::vector<Played> played;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"psychoblast, placed at 0xFF", 0, 4, 0xED, {{0x372E80, 4, 0xFF}}},
      {"earthquake", 0, 4, 0x1C, {{0x374040, 0, 0x77}}},
      {"tornado", 0, 4, 0xC0, {{0x374410, 1, 0x77}}},
      {"acid rain", 0, 4, 0xC1, {{0x3747D0, 0, 0x77}, {0x374980, 0, 0x77}}},
      {"whirlpool", 0, 4, 0xC2, {{0x374140, 0, 0x77}, {0x374300, 0, 0x77}}},
      {"flare", 0, 4, 0x6E, {{0x378130, 0, 0x77}, {0x373B50, 1, 0x77}}},
      {"flare, the second item", 0, 4, 0xC9, {{0x378130, 0, 0x77}, {0x373B50, 1, 0x77}}},
      {"the second earthquake", 0, 4, 0xBF, {{0x374040, 0, 0x77}}},
      {"any other item", 0, 4, 0x12, {}},
      {"a member on a member", 0, 1, 0xED, {}},
      {"an enemy", 5, 1, 0xED, {}},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, k.actor, k.target, a::kDudBombs, k.cursor);
    a::set_hp(wsc, k.target, 2000, 2000);
    ASSERT_TRUE(world.call(s::kInnateMagic, 20000));
    EXPECT_EQ(world.played, k.played);
    // No magic on either side: the animations leave the target whole.
    EXPECT_EQ(a::hp(wsc, k.target), 2000);
    const auto told = w::messages(wsc);
    // A minimum, not an exact count: with an amount of 0 the no-damage message can follow the
    // announcement, which must still come first.
    ASSERT_GE(told.size(), 1u);
    const std::uint16_t name = k.actor < 4 ? w::member_word(k.actor) : w::monster_word(50);
    EXPECT_EQ(told[0], (Words{name, w::key_word(keys::announce_innate_battle_attack_1),
                              w::item_word(a::kDudBombs),
                              w::key_word(keys::announce_innate_battle_attack_2)}));
  }
}

}  // namespace
}  // namespace tamrok::test
