// Elemental magic, status magic and the scripture in the battle world: the elemental amount from
// the caster's magic and the item's power against the target's magic, doubled; the status roll
// with its wrapping margin, the bits already there, a refused write and the knock-out bits; a
// spell bounced back animated again on an enemy and the roles handed back; the scripture's species
// and its damage without defence.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/handler_world.h"
#include "game/routines/battle/spell_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace s = spell_world;
namespace hw = handler_world;
namespace keys = game::text_keys;
using Played = a::Played;
using hw::byte_for;
using hw::count_told;

// Entry addresses of the animation routines. The world logs each one that runs in its `played`
// list, so comparing that list with a vector checks which animations ran, how often and in what
// order.
constexpr std::uint32_t kSpellCasting = 0x378130;
constexpr std::uint32_t kFireOpening = 0x378EA0;
constexpr std::uint32_t kFireFlash = 0x379090;
constexpr std::uint32_t kScriptureOpening = 0x373780;
constexpr std::uint32_t kScriptureFlash = 0x373970;
constexpr std::uint32_t kScriptureClosing = 0x379AE0;
constexpr std::uint16_t kRedirected = 0xDBFA;

// Raises enemies 4 to 6 to 3000 HP so that a large hit is not cut short at zero: the highest
// damage expected here, 2312, still leaves 688. Members are not touched, so a test that strikes
// one must set its HP itself.
void big_enemies(emu::Wsc& wsc) {
  for (int n = 4; n <= 6; ++n) a::set_hp(wsc, n, 3000, 3000);
}

// Each row makes one first call of the handler and compares the HP lost, the amount word, the
// messages and the number of draws.
TEST(ElementalMagic, AmountDefenceAndResistance) {
  struct Case {
    const char* what;
    std::uint8_t item, magic, target_magic, elements, protection, byte;
    int damage;  // -1: the no-damage message
    bool resisted;
  };
  // Both items carry element bit 0x02. In a row's `elements` the bit drops the target's defence,
  // so magic 3 deals 6 even against magic 200; in `protection` it stops the spell outright.
  const std::vector<Case> cases = {
      {"magic 2: q 0, amount 2", s::kSpark, 2, 1, 0, 0, 0x80, 4, false},
      {"magic 3 against 3: nothing", s::kSpark, 3, 3, 0, 0, 0x80, -1, false},
      {"power 100, magic 40, lowest draw", s::kFire, 40, 0, 0, 0, 0x00, 2080, false},
      {"power 100, magic 40, middle draw", s::kFire, 40, 200, 0, 0, 0x80, 2196, false},
      {"power 100, magic 40, highest draw", s::kFire, 40, 0, 0, 0, 0xFF, 2312, false},
      {"a shared element bit: defence 0", s::kSpark, 3, 200, 0x02, 0, 0x80, 6, false},
      {"a resisted element", s::kFire, 40, 0, 0, 0x02, 0x80, 0, true},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, 0, 4, k.item, k.item, k.byte);
    big_enemies(wsc);
    h::put_stats(wsc, 0, {.magic = k.magic});
    h::put_stats(wsc, 4, {.magic = k.target_magic, .protection = k.protection,
                          .elements = k.elements});
    ASSERT_TRUE(world.call(s::kElemental, 3000));
    // Both -1 and a resisted row's 0 mean that the HP must stay at 3000; the two differ only in
    // the message expected below.
    const int dealt = k.damage > 0 ? k.damage : 0;
    EXPECT_EQ(a::hp(wsc, 4), 3000 - dealt);
    if (k.damage > 0) EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.damage);
    EXPECT_EQ(count_told(wsc, keys::show_no_damage_message_1), k.damage < 0 ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_element_resistance_message_1) > 0, k.resisted);
    // Resistance is settled before the random draw, so a resisted spell uses none. The 3 against 3
    // row still uses one although it deals nothing.
    EXPECT_EQ(h::draws(wsc, k.byte), k.resisted ? 0 : 1);
    // The count goes from 0 to 1 even when the target resists or takes no damage.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

// Two calls in a row without a setup between them, as when one spell goes on to a second target.
// The first call leaves the action count at 1, and the second must neither animate nor announce
// again.
TEST(ElementalMagic, AnimatedOnceByTheCursorItem) {
  s::SpellWorld world;
  emu::Wsc& wsc = world.wsc();
  s::setup(world, 0, 4, s::kFire, s::kFire);
  big_enemies(wsc);
  h::put_stats(wsc, 0, {.magic = 8});
  ASSERT_TRUE(world.call(s::kElemental, 3000));
  const std::vector<Played> first = {
      {kSpellCasting, 0, 0x77}, {kFireOpening, 0, 0x77}, {kFireFlash, 0, 0x77}};
  EXPECT_EQ(world.played, first);
  // Only the animation log is emptied here. The message log keeps running, which is why the
  // announcement is still expected exactly once after both calls.
  world.played.clear();
  wsc.ram[game::kActionTarget] = 5;
  ASSERT_TRUE(world.call(s::kElemental, 3000));
  EXPECT_TRUE(world.played.empty());
  EXPECT_EQ(count_told(wsc, keys::announce_battle_action_1), 1);
}

TEST(ElementalMagic, ReflectedSpellsAnimateOnEnemiesAndHandTheRolesBack) {
  struct Case {
    const char* what;
    int actor, target, struck;
    std::uint8_t group_after;
  };
  // The enemy's fire turned back by member 1 strikes the enemy and is animated for it then; the
  // member's fire turned back by enemy 6 strikes the member and is animated only as it was cast.
  // Either way the fire plays once.
  const std::vector<Case> cases = {
      {"an enemy's spell reflected by a member", 5, 1, 5, 0xEE},
      {"a member's spell reflected by an enemy", 0, 6, 0, 1},
  };
  // The world is shared by the cases, and the exact list of three animations can hold for the
  // second case only if the setup empties the log.
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, k.actor, k.target, s::kFire, s::kFire);
    // The mirror as the target's chosen item is what turns the spell back.
    wsc.ram[game::kTargetChosenItem] = h::kMirror;
    big_enemies(wsc);
    // Member 0 is struck by its own fire in the second case and needs the same large HP as the
    // enemies.
    a::set_hp(wsc, 0, 3000, 3000);
    h::put_stats(wsc, k.actor, {.magic = 8});
    h::put_stats(wsc, k.target, {.magic = 8});
    // 0xEE is a marker that shows whether the handler wrote the target group. A `group_after` of
    // 0xEE means that the group is left unchecked; the second case expects 1, the group of enemy
    // 6.
    wsc.ram[game::kTargetGroup] = 0xEE;
    ASSERT_TRUE(world.call(s::kElemental, 3000));
    EXPECT_EQ(wsc.ram[kRedirected], 1);
    // The caster was the one struck, yet after the call actor and target must read as they did
    // before the cast.
    EXPECT_EQ(wsc.ram[game::kActionActor], k.actor);
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.target);
    if (k.group_after != 0xEE) EXPECT_EQ(wsc.ram[game::kTargetGroup], k.group_after);
    EXPECT_LT(a::hp(wsc, k.struck), 3000);
    const std::vector<Played> fire = {
        {kSpellCasting, 0, 0x77}, {kFireOpening, 0, 0x77}, {kFireFlash, 0, 0x77}};
    EXPECT_EQ(world.played, fire);
    EXPECT_EQ(count_told(wsc, keys::show_magic_reflected_or_game_over_message_1), 1);
  }
}

TEST(StatusMagic, RollBitsAndWrites) {
  struct Case {
    const char* what;
    std::uint8_t item, magic, target_magic, elements, status, byte;
    bool veto;
    std::uint8_t after;
    int draws;
  };
  // The chance to resist is the target's magic plus 20, kept to a byte, less the caster's magic,
  // against a draw of 0 to 99. 30 against 30 gives 20, so draw 19 resists and draw 20 does not; 5
  // against 90 gives 105, which no draw reaches. 240 plus 20 wraps to 4, and less 4 leaves 0, so
  // nothing is drawn.
  const std::vector<Case> cases = {
      {"30 against 30: draw 19 fails", s::kSleep, 30, 30, 0, 0, byte_for(100, 19), false, 0, 1},
      {"30 against 30: draw 20 holds", s::kSleep, 30, 30, 0, 0, byte_for(100, 20), false, 0x80, 1},
      {"5 against 90: always fails", s::kSleep, 5, 90, 0, 0, 0xFF, false, 0, 1},
      {"target 240 wraps to 4: no roll", s::kSleep, 4, 240, 0, 0, 0x00, false, 0x80, 0},
      {"a shared element bit: no roll", s::kSleep, 0, 200, 0x04, 0, 0x00, false, 0x80, 0},
      {"a bit already there", s::kSleep, 200, 0, 0, 0x80, 0x00, false, 0x80, 0},
      {"a refused write", s::kSleep, 200, 0, 0, 0x10, 0x00, true, 0x10, 0},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    const bool veto = k.veto;
    // Stands in for a host that may refuse the status write. Returning `!veto && value` keeps a
    // refusal already made by another subscriber, and the loop-scoped local ties this one to its
    // own case.
    const game::hooks::Subscription refusal = world.rig.session().registry.subscribe(
        game::hooks::VB::battle_actor_write,
        [veto](game::Machine&, bool value, const game::hooks::Args&) { return !veto && value; });
    s::setup(world, 0, 4, k.item, k.item, k.byte);
    h::put_stats(wsc, 0, {.magic = k.magic});
    h::put_stats(wsc, 4, {.magic = k.target_magic, .elements = k.elements});
    hw::set_status(wsc, 4, k.status);
    // Must come before the call, so that panels found drawn afterwards were drawn by the handler.
    w::mark_panels_undrawn(wsc);
    ASSERT_TRUE(world.call(s::kStatusMagic, 3000));
    EXPECT_EQ(hw::status(wsc, 4), k.after);
    // True only if the call added a bit. A status that was already 0x80 and stays 0x80 counts as
    // no effect, just like a failed roll or a refused write.
    const bool landed = (k.after & ~k.status) != 0;
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), landed ? 0 : 1);
    EXPECT_EQ(h::draws(wsc, k.byte), k.draws);
    // Only a status that took hold redraws the panels before its one-frame wait.
    EXPECT_EQ(w::panels_drawn(wsc), landed);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

TEST(StatusMagic, KnockOutBitsAndPartyTargets) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item;
    std::uint16_t hp_after;
    bool shaken;
    bool removed;  // the target's group dissolves
  };
  // Group 0 is enemies 4 and 5, group 1 enemy 6 alone.
  const std::vector<Case> cases = {
      {"bit 0x01 on an enemy", 0, 4, s::kDoom, 0, false, false},
      {"bit 0x01 on the last of its group", 0, 6, s::kDoom, 0, false, true},
      {"bit 0x02 alone keeps the HP", 0, 6, s::kStun, 300, false, true},
      {"sleep on a member shakes the screen", 5, 1, s::kSleep, 41, true, false},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, k.actor, k.target, k.item, 0xFF);
    if (k.target == 6) wsc.ram[game::kTargetGroup] = 1;
    h::put_stats(wsc, k.actor, {.magic = 200});
    // Listens for screen shakes and so has to exist before the handler is called.
    const w::PartyHitShakes shakes(world.rig.session());
    ASSERT_TRUE(world.call(s::kStatusMagic, 3000));
    EXPECT_EQ(a::hp(wsc, k.target), k.hp_after);
    // Doom and stun both count as knock-outs, although stun leaves the HP at 300; sleep does not
    // count.
    const bool counted = k.item != s::kSleep;
    EXPECT_EQ(wsc.ram[game::kEntryKnockOuts], counted ? 1 : 0);
    EXPECT_EQ(shakes.targets, k.shaken ? std::vector<int>{k.target} : std::vector<int>{});
    EXPECT_EQ(wsc.ram[w::kDissolveSteps] != 0, k.removed) << "the group's dissolve";
  }
}

TEST(Scripture, SpeciesDamageAndAnimations) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t magic, species, byte;
    int damage;  // 0: ineffective
    bool animated;
  };
  // Species 0x30 is hit because it contains the scroll's bit 0x20, while 0x10 does not. With magic
  // 40 the draw moves the damage from 540 through 560 to 580.
  const std::vector<Case> cases = {
      {"magic 40, power 50, lowest", 0, 4, 40, 0x20, 0x00, 540, true},
      {"magic 40, power 50, middle", 0, 4, 40, 0x30, 0x80, 560, true},
      {"magic 40, power 50, highest", 0, 4, 40, 0x20, 0xFF, 580, true},
      {"magic 3: the draw alone", 0, 4, 3, 0x20, 0xFF, 6, true},
      {"magic 0: nothing dealt", 0, 4, 0, 0x20, 0xFF, 0, true},
      {"a wrong species", 0, 4, 40, 0x10, 0x80, 0, true},
      {"an enemy's scripture on a member", 5, 1, 40, 0x20, 0x00, 540, false},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, k.actor, k.target, s::kScroll, s::kScroll, k.byte);
    big_enemies(wsc);
    // Member 1 is the target of the last case, which `big_enemies` does not cover.
    a::set_hp(wsc, 1, 3000, 3000);
    h::put_stats(wsc, k.actor, {.magic = k.magic});
    wsc.ram[game::battle_actor_record(k.target) + 1] = k.species;
    ASSERT_TRUE(world.call(s::kScripture, 3000));
    // Taken from the species and not from the damage, since the magic 0 row deals nothing but
    // still counts as a hit: it uses a draw and gives no ineffective message.
    const bool hit = (k.species & 0x20) != 0;
    EXPECT_EQ(a::hp(wsc, k.target), 3000 - k.damage);
    EXPECT_EQ(h::draws(wsc, k.byte), hit ? 1 : 0);
    const std::vector<Played> three = {{kScriptureOpening, 0, 0x77},
                                       {kScriptureFlash, 0, 0x77},
                                       {kScriptureClosing, 0, 0x77}};
    // A wrong species does not suppress the animations; the only row without them is the enemy's
    // scripture.
    EXPECT_EQ(world.played, k.animated ? three : std::vector<Played>{});
    const auto told = w::messages(wsc);
    if (!hit) {
      // The announcement, then the ineffective message, whose two popups the log shows joined
      // as its first: the target and its group's suffix.
      ASSERT_EQ(told.size(), 2u);
      EXPECT_EQ(told[1].back(), w::key_word(keys::append_target_group_suffix_3));
      // Its second popup's words, the ineffective line alone, still in the word list.
      EXPECT_EQ(
          w::words_at(wsc, 0xD55A),
          std::vector<std::uint16_t>{w::key_word(keys::show_scripture_ineffective_message_1)});
    } else {
      EXPECT_EQ(count_told(wsc, keys::show_scripture_ineffective_message_1), 0);
    }
  }
}

}  // namespace
}  // namespace tamrok::test
