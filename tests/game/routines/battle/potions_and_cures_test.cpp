// Potions and status cures in the battle world: the rolled, capped healing and the amount told,
// the glow's palette by the item under the member's cursor, the announcement alone for an enemy's
// item or an enemy target; the cure's kept bits, its messages in the order of the bits, the silent
// bits, the item cursor moved after confusion and left alone on an enemy.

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
namespace keys = game::text_keys;
using Played = a::Played;
using handler_world::count_told;
using handler_world::told_at;

// Runs the cases one after another in one world, relying on s::setup to start each afresh. No
// effect depends on the roll, not on the HP gained: a member at 100 of 100 gets 0 back and is
// still told of a recovery, while a roll of 0 brings the no-effect message.
TEST(Potion, RollCapPaletteAndSides) {
  // Power 20 and table byte 0x80: 20 + random(0..10) = 25.
  struct Case {
    const char* what;
    int actor, target;
    // The palette follows cursor, the item in the actor's list, and not item, the one being used:
    // herb used with 0x00 under the cursor gives 0x02 instead of 0x0A. count is the entry's action
    // count before the call, so 0 stands for the entry's first target.
    std::uint8_t item, cursor, count;
    std::uint16_t hp, max;
    // after is the capped sum and told the part of it that was gained: 90 + 25 is cut to 100, so
    // told is 10, not 25.
    std::uint16_t after, told;  // HP after, RAM 0xDC0B
    bool no_effect;
    std::vector<Played> played;
    std::uint8_t palette_after;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"healed by 25", 0, 1, s::kHerb, s::kHerb, 0, 50, 100, 75, 25, false,
       {{a::kHealingGlow, 0x0A, 0}}, 0x0A},
      {"at its maximum: 0 restored", 0, 1, s::kHerb, s::kHerb, 0, 100, 100, 100, 0, false,
       {{a::kHealingGlow, 0x0A, 0}}, 0x0A},
      {"capped at the maximum", 0, 1, s::kHerb, s::kHerb, 0, 90, 100, 100, 10, false,
       {{a::kHealingGlow, 0x0A, 0}}, 0x0A},
      {"a roll of 0", 0, 1, s::kTonic, s::kTonic, 0, 50, 100, 50, 0xEEEE, true,
       {{a::kHealingGlow, 0x01, 0}}, 0x01},
      {"any other cursor item", 0, 1, s::kHerb, 0x00, 0, 50, 100, 75, 25, false,
       {{a::kHealingGlow, 0x02, 0}}, 0x02},
      {"an enemy's potion", 5, 1, s::kHerb, 0xFF, 0, 50, 100, 75, 25, false, {}, 0x55},
      {"on an enemy", 0, 4, s::kHerb, s::kHerb, 0, 50, 100, 75, 25, false, {}, 0x55},
      {"a later target", 0, 1, s::kHerb, s::kHerb, 1, 50, 100, 75, 25, false, {}, 0x55},
  };
  // clang-format on
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, k.actor, k.target, k.item, k.cursor, 0x80, k.count);
    a::set_hp(wsc, k.target, k.hp, k.max);
    // Both bytes are filled with 0xEE first, so that an amount of 0 has to be written by the
    // handler and can't be a leftover.
    wsc.ram[0xDC0B] = 0xEE;
    wsc.ram[0xDC0C] = 0xEE;
    ASSERT_TRUE(world.call(s::kPotion, 2000));
    EXPECT_EQ(a::hp(wsc, k.target), k.after);
    // With no effect the word must be 0, so the 0xEEEE in that row is never compared.
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), k.no_effect ? 0 : k.told);
    EXPECT_EQ(world.played, k.played);
    // 0x55 is expected where no glow plays: the handler must leave the palette byte alone then,
    // not merely skip the animation.
    EXPECT_EQ(wsc.ram[0xDC12], k.palette_after);
    // One draw is used up even when the cap leaves nothing to restore, which keeps the random
    // sequence the same whatever the target's HP.
    EXPECT_EQ(h::draws(wsc, 0x80), 1);
    EXPECT_EQ(count_told(wsc, keys::announce_used_battle_item_1), k.count == 0 ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), k.no_effect ? 1 : 0);
    EXPECT_EQ(count_told(wsc, keys::show_target_hp_recovery_message_1), k.no_effect ? 0 : 1);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], k.count + 1);
  }
}

// The item decides which status bits survive. The antidote takes away 0x10 and 0x80, so 0x9C
// becomes 0x0C and two cures are told, poison (0x10) before sleep (0x80). With 0x0C neither bit is
// there to clear, and the result is no effect.
TEST(StatusCure, KeptBitsMessagesAndFrame) {
  struct Case {
    const char* what;
    // after is the status with the cured bits gone. Clearing 0x01 or 0x02 counts as an effect
    // although no message names it, so the panels are still redrawn.
    std::uint8_t item, status, after;
    std::vector<game::TextKey> told;  // in order
    bool no_effect;
    int redraws;  // the panels redrawn before the one-frame wait
  };
  const std::vector<Case> cases = {
      {"every present bit kept", s::kAntidote, 0x0C, 0x0C, {}, true, 0},
      {"sleep and poison", s::kAntidote, 0x9C, 0x0C,
       {keys::show_target_poison_ended_message_1, keys::show_target_awakened_message_1}, false, 1},
      {"all six told in the order of the bits", s::kPanacea, 0xFC, 0x00,
       {keys::show_target_curse_ended_message_1, keys::show_target_sight_restored_message_1,
        keys::show_target_poison_ended_message_1, keys::show_target_sanity_restored_message_1,
        keys::show_target_paralysis_ended_message_1, keys::show_target_awakened_message_1},
       false, 1},
      {"bit 0x01 silently", s::kPanacea, 0x01, 0x00, {}, false, 1},
      {"bit 0x02 silently", s::kPanacea, 0x02, 0x00, {}, false, 1},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, 0, 2, k.item, k.item);
    handler_world::set_status(wsc, 2, k.status);
    // Marked just before the call, so that panels found drawn afterwards can only have been drawn
    // by the cure.
    w::mark_panels_undrawn(wsc);
    ASSERT_TRUE(world.call(s::kCure, 2000));
    EXPECT_EQ(handler_world::status(wsc, 2), k.after);
    EXPECT_EQ(count_told(wsc, keys::show_no_effect_message_1), k.no_effect ? 1 : 0);
    // Starts below 0 so that a message at position 0 would pass. Each later one must lie strictly
    // after the one before, which checks the order and not just the presence.
    int last = -1;
    for (const game::TextKey key : k.told) {
      const int at = told_at(wsc, key);
      EXPECT_GT(at, last) << key;
      last = at;
    }
    const auto all = w::messages(wsc);
    // The 1 is the announcement. Counting the whole list catches a message for a silent bit, which
    // the lookups above would not notice.
    EXPECT_EQ(all.size(), 1 + k.told.size() + (k.no_effect ? 1 : 0));
    // Tells whether the panels were drawn, not how often, so redraws is either 0 or 1 in the
    // table.
    EXPECT_EQ(w::panels_drawn(wsc), k.redraws == 1);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
  }
}

// The antidote is used throughout and only the cursor item changes, so the palettes can't come
// from the item in use. 0x00, which has no palette of its own, gets 0x01, the same as 0x05.
TEST(StatusCure, PaletteByCursorItemOnlyForAMemberOnAMember) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t cursor;
    std::vector<Played> played;
  };
  const std::vector<Case> cases = {
      {"0x05", 0, 1, 0x05, {{s::kStatusCureAnimation, 0x01, 0x77}}},
      {"0x06", 0, 1, 0x06, {{s::kStatusCureAnimation, 0x02, 0x77}}},
      {"0x7C", 0, 1, 0x7C, {{s::kStatusCureAnimation, 0x05, 0x77}}},
      {"0x7D", 0, 1, 0x7D, {{s::kStatusCureAnimation, 0x09, 0x77}}},
      {"0x84", 0, 1, 0x84, {{s::kStatusCureAnimation, 0x00, 0x77}}},
      {"0x7B", 0, 1, 0x7B, {{s::kStatusCureAnimation, 0x03, 0x77}}},
      {"another item", 0, 1, 0x00, {{s::kStatusCureAnimation, 0x01, 0x77}}},
      {"an enemy's cure", 5, 1, 0xFF, {}},
      {"on an enemy", 0, 5, 0x05, {}},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, k.actor, k.target, s::kAntidote, k.cursor);
    // Poison, which the antidote cures, so the cases without an animation still have a working
    // cure behind them.
    handler_world::set_status(wsc, k.target, 0x10);
    ASSERT_TRUE(world.call(s::kCure, 2000));
    EXPECT_EQ(world.played, k.played);
    if (k.played.empty()) EXPECT_EQ(wsc.ram[0xDC12], 0x55);
    EXPECT_EQ(count_told(wsc, keys::announce_used_battle_item_1), 1);
  }
}

// After confusion is cured the cursor goes to the target's first slot that holds a usable item
// with uses left, or to slot 7 if there is none.
TEST(StatusCure, ConfusionCuredMovesTheItemCursor) {
  struct Case {
    const char* what;
    int target;
    std::vector<std::uint16_t> slots;
    // Row and offset add up to the slot. The row goes no further than 2 and the offset takes the
    // rest: slot 1 is 1 + 0, slot 4 is 2 + 2, slot 7 is 2 + 5.
    std::uint8_t row, offset;
  };
  // A slot word has the item in its low byte and the uses in its high byte, here 3. A slot with 0
  // uses or 0xFF uses does not qualify, nor does an unusable item with uses left.
  const std::uint16_t usable = s::kUsable | 0x0300;
  const std::uint16_t used_up = s::kUsable;
  const std::uint16_t unusable = s::kUnusable | 0x0300;
  const std::vector<Case> cases = {
      {"no slot qualifies: slot 7", 1, {used_up, unusable, 0xFF00 | s::kUsable}, 2, 5},
      {"the first qualifying in slot 4", 1, {used_up, unusable, 0, 0, usable, usable}, 2, 2},
      {"slot 1", 1, {unusable, usable}, 1, 0},
  };
  s::SpellWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    s::setup(world, 0, k.target, s::kPanacea, s::kPanacea);
    // The target is member 1 and the actor member 0, so replacing these slots leaves the actor's
    // own cursor item in place. Status 0x20 is the confusion.
    w::put_actor(wsc, k.target, {.status = 0x20, .slots = k.slots});
    wsc.ram[game::kCommandRows + k.target] = 0;
    wsc.ram[game::kCommandScrolls + k.target] = 0;
    ASSERT_TRUE(world.call(s::kCure, 2000));
    EXPECT_EQ(wsc.ram[game::kCommandRows + k.target], k.row);
    EXPECT_EQ(wsc.ram[game::kCommandScrolls + k.target], k.offset);
    EXPECT_EQ(count_told(wsc, keys::show_target_sanity_restored_message_1), 1);
  }
}

// The command rows and scrolls are indexed by party member, so index 6 would fall on bytes that
// belong to something else. The status and message must still change as they do for a member; just
// the cursor step is left out.
TEST(StatusCure, ConfusionCuredOnAnEnemyLeavesThePartyCommandBytes) {
  s::SpellWorld world;
  emu::Wsc& wsc = world.wsc();
  s::setup(world, 0, 6, s::kPanacea, s::kPanacea);
  handler_world::set_status(wsc, 6, 0x20);
  // Each of the 43 bytes gets the low byte of its own address, 0x62 to 0x8C, so no two are alike
  // and a stray write or a shifted copy shows up.
  for (std::uint16_t at = 0xDC62; at <= 0xDC8C; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
  ASSERT_TRUE(world.call(s::kCure, 2000));
  EXPECT_EQ(handler_world::status(wsc, 6), 0);
  for (std::uint16_t at = 0xDC62; at <= 0xDC8C; ++at) {
    EXPECT_EQ(wsc.ram[at], static_cast<std::uint8_t>(at)) << "RAM 0x" << std::hex << at;
  }
  EXPECT_EQ(count_told(wsc, keys::show_target_sanity_restored_message_1), 1);
}

}  // namespace
}  // namespace tamrok::test
