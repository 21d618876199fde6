// Reflection and resistance in the battle world: which items turn an effect back, the exchange of
// caster and target, the resistance flag and its message told once per group, and the silent
// check; and the actor-failure line the escape messages share.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/v30mz/v30mz.h"
#include "game/routines/battle/hit_world.h"
#include "game/routines/battle/routines.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;

constexpr std::uint32_t kPrepare = 0x366854;
constexpr std::uint32_t kImmunity = 0x366923;
// Set to 1 when the effect is turned back. The byte after it keeps the number of the original
// caster.
constexpr std::uint16_t kRedirected = 0xDBFA;
constexpr std::uint16_t kRedirectedActor = 0xDBFB;
constexpr std::uint16_t kReflected = 0xDCBB;
// Set to 1 when the target resists. kPrepare clears it before its check, while kImmunity leaves an
// old value standing.
constexpr std::uint16_t kResisted = 0xDCD3;
// 1 silences the resistance message; 0 and 2 let it be told.
constexpr std::uint16_t kQuiet = 0xDCD4;

// The first line of each joined message: the target's name and its first key.
Words reflected_line(std::uint16_t target_word) {
  return {target_word, w::key_word(keys::show_magic_reflected_or_game_over_message_1)};
}
// Four words, since the item's name stands between the two halves of the sentence.
Words resisted_line(std::uint16_t target_word, std::uint8_t item) {
  return {target_word, w::key_word(keys::show_element_resistance_message_1), w::item_word(item),
          w::key_word(keys::show_element_resistance_message_2)};
}

h::HitWorld reflection_world() {
  return h::HitWorld({kPrepare, kImmunity, 0x369FBD, 0x36BBF9});
}

// Turning back swaps the two sides: member 1 casting on enemy 6 becomes enemy 6 casting on member
// 1. The target's chosen item decides it, and needs both bits; with bit 3 alone the effect goes on
// to enemy 6.
TEST(Reflection, OnlyBitsThreeAndSevenTogetherTurnTheEffectBack) {
  struct Case {
    const char* what;
    std::uint8_t chosen;
    bool reflected;
  };
  const std::vector<Case> cases = {{"bit 3 alone", h::kMirrorMark, false},
                                   {"bits 3 and 7", h::kMirror, true},
                                   {"no chosen item", 0xFF, false},
                                   {"every bit", h::kEverything, true},
                                   {"a guard item", h::kShield, false}};
  h::HitWorld world = reflection_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 1, 6, h::kBlade, k.chosen);  // member 1 casts on enemy 6 (group 1)
    // 0x77 and 0x55 are marker values: the caster byte must keep its own unless bit 3 is found,
    // and the resistance flag must be cleared in every case.
    wsc.ram[kRedirectedActor] = 0x77;
    wsc.ram[kResisted] = 0x55;
    wsc.cpu.dx = 0x1234;
    ASSERT_TRUE(world.call(kPrepare));
    EXPECT_EQ(wsc.ram[kRedirected], k.reflected ? 1 : 0);
    EXPECT_EQ(wsc.ram[kReflected], k.reflected ? 1 : 0);
    EXPECT_EQ(wsc.ram[kResisted], 0);
    // Bit 3 notes the caster even when bit 7 then says no.
    const bool marked = k.chosen == h::kMirrorMark || k.reflected;
    EXPECT_EQ(wsc.ram[kRedirectedActor], marked ? 1 : 0x77);
    EXPECT_EQ(wsc.ram[game::kActionActor], k.reflected ? 6 : 1);
    EXPECT_EQ(wsc.ram[game::kActionTarget], k.reflected ? 1 : 6);
    // Only the high byte of DX changes, to the new caster: 0x1234 becomes 0x0634.
    EXPECT_EQ(wsc.cpu.dx, k.reflected ? 0x0634 : 0x1234);
    // A party member is in no enemy group.
    EXPECT_EQ(wsc.ram[game::kTargetGroup], k.reflected ? 3 : 0);
    EXPECT_EQ(wsc.cpu.bx, 5);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, 10);
    // AL at 0 with the zero flag set is the answer for a target that does not resist.
    EXPECT_EQ(wsc.cpu.ax & 0xFF, 0);
    EXPECT_NE(wsc.cpu.flags & emu::V30MZ::kZF, 0);
    const auto told = w::messages(wsc);
    if (k.reflected) {
      // Names enemy 6, who was aimed at and turned the effect back, although it is the actor by
      // now.
      EXPECT_EQ(told, (std::vector<Words>{reflected_line(w::monster_word(51))}));
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
}

// Resistance is checked after the exchange, so it is the caster's own protection that counts: 0x02
// shared with the blade's 0x0A leaves 0x02, which comes back in AL. Both flags end up set.
TEST(Reflection, AReflectedEffectTheCasterResistsTellsBoth) {
  h::HitWorld world = reflection_world();
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 2, 5, h::kBlade, h::kMirror);
  h::put_stats(wsc, 2, {.protection = 0x02});  // the blade's elements are 0x0A
  wsc.ram[game::kEntryActionCount] = 3;        // a party member is told whatever the count
  ASSERT_TRUE(world.call(kPrepare));
  EXPECT_EQ(wsc.ram[kRedirected], 1);
  EXPECT_EQ(wsc.ram[kReflected], 1);
  EXPECT_EQ(wsc.ram[kResisted], 1);
  EXPECT_EQ(wsc.cpu.ax & 0xFF, 0x02);
  // SI is left on the record of the new target, here the caster itself.
  EXPECT_EQ(wsc.cpu.si, game::battle_actor_record(2));
  const std::uint16_t caster = static_cast<std::uint16_t>(w::member_word(2));
  // The reflection is told first, and the second message still names the blade, the item the
  // caster used.
  EXPECT_EQ(w::messages(wsc), (std::vector<Words>{reflected_line(w::monster_word(50)),
                                                  resisted_line(caster, h::kBlade)}));
}

// Protection 0x08 shares a bit with the blade's 0x0A, so all three enemies resist. The flag is
// needed for each of them, the message just for the first.
TEST(Reflection, AResistingGroupIsToldOnceAndFlaggedForEach) {
  h::HitWorld world = reflection_world();
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 0, 4, h::kBlade, 0xFF);
  for (const int enemy : {4, 5, 6}) h::put_stats(wsc, enemy, {.protection = 0x08});
  int resisted = 0;
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE("target " + std::to_string(4 + n));
    wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(4 + n);
    // Raised by hand with the target, in the way the action count grows as an entry works through
    // its targets.
    wsc.ram[game::kEntryActionCount] = static_cast<std::uint8_t>(n);
    ASSERT_TRUE(world.call(kPrepare));
    // The flag is cleared at the start of each call, so a sum of 3 means that each call set it
    // anew.
    resisted += wsc.ram[kResisted];
  }
  EXPECT_EQ(resisted, 3);
  // The battle is set up once, before the loop, so this counts the messages of all three calls
  // together.
  EXPECT_EQ(w::messages(wsc).size(), 1u);
}

// 0x02 and 0x08 each share a bit with the blade's 0x0A and so resist; 0xF5 has all the other bits
// and does not. The quiet switch affects the message and not the flag.
TEST(Reflection, TheImmunityCheckIsSilentOnRequestAndNeverClearsTheFlag) {
  struct Case {
    const char* what;
    std::uint8_t protection, quiet;
    bool resisted, told;
  };
  const std::vector<Case> cases = {{"resisted and told", 0x02, 0, true, true},
                                   {"resisted quietly", 0x08, 1, true, false},
                                   {"switch 2 tells", 0x08, 2, true, true},
                                   {"not resisted", 0xF5, 0, false, false}};
  h::HitWorld world = reflection_world();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    h::battle(wsc, 4, 1, h::kBlade, 0xFF);
    h::put_stats(wsc, 1, {.protection = k.protection});
    wsc.ram[kQuiet] = k.quiet;
    wsc.ram[kResisted] = 0x55;
    wsc.cpu.bx = 0xBEEF;
    ASSERT_TRUE(world.call(kImmunity));
    // 0x55 must survive when nothing is resisted: a caller that wants a fresh answer has to clear
    // the flag first.
    EXPECT_EQ(wsc.ram[kResisted], k.resisted ? 1 : 0x55);
    // AL is a plain 1 here even when the shared bit is 0x08, where kPrepare gave back the bit
    // itself.
    EXPECT_EQ(wsc.cpu.ax & 0xFF, k.resisted ? 1 : 0);
    EXPECT_EQ(wsc.cpu.bx, 0xBEEF);
    EXPECT_EQ(wsc.cpu.cx & 0xFF, 10);
    EXPECT_EQ(wsc.cpu.si, game::battle_actor_record(1));
    EXPECT_EQ(w::messages(wsc).size(), k.told ? 1u : 0u);
    if (!k.resisted) {
      EXPECT_NE(wsc.cpu.flags & emu::V30MZ::kZF, 0);
    }
  }
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// The actor-failure line with one or two cartridge texts, run on a fiber through a test row.
void failure_with_two_texts(game::Machine& m) {
  // The message function takes text offsets and not key words. The second one may be 0, which
  // leaves the line with a single text.
  game::battle_actor_failure_message(m, w::key_text_offset(keys::show_attack_missed_message_1),
                                     w::key_text_offset(keys::show_no_effect_message_1));
  // The wrapper is entered as a routine of its own, so it has to do the return itself.
  game::computed::near_return(m);
}
void failure_with_one_text(game::Machine& m) {
  game::battle_actor_failure_message(m, w::key_text_offset(keys::show_attack_missed_message_1), 0);
  game::computed::near_return(m);
}

// Registers the two wrappers as extra rows at addresses of their own, so that world.call can run
// them like cartridge routines. The actor is enemy 6, so the lines open with a monster's name and
// not a member's.
TEST(FailureMessage, NamesTheActorAndOneOrTwoTexts) {
  constexpr std::uint32_t kTwo = 0x36EF00;
  constexpr std::uint32_t kOne = 0x36EF10;
  w::World world(h::cartridge(), [&] {
    std::vector<game::Routine> rows = h::HitWorld::rows({});
    rows.push_back({"t_failure_two", kTwo, 0, failure_with_two_texts, 1, 1, 1, 0, 0});
    rows.push_back({"t_failure_one", kOne, 0, failure_with_one_text, 1, 1, 1, 0, 0});
    return rows;
  }());
  emu::Wsc& wsc = world.wsc();
  h::battle(wsc, 6, 1, h::kBlade, 0xFF);
  // Set once and checked after both calls, so a change to AX or SI in either of them fails the
  // test.
  wsc.cpu.ax = 0x1234;
  wsc.cpu.si = 0x4321;
  ASSERT_TRUE(world.call(kTwo));
  ASSERT_TRUE(world.call(kOne));
  EXPECT_EQ(wsc.cpu.ax, 0x1234);
  EXPECT_EQ(wsc.cpu.si, 0x4321);
  const Words missed = {w::monster_word(51), w::key_word(keys::show_attack_missed_message_1)};
  Words both = missed;
  both.push_back(w::key_word(keys::show_no_effect_message_1));
  // One message per call, in calling order: the texts of a call are joined in one line behind the
  // name.
  EXPECT_EQ(w::messages(wsc), (std::vector<Words>{both, missed}));
}

}  // namespace
}  // namespace tamrok::test
