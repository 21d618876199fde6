// The growth of the mutant members after a victory, in the battle world: the event chosen by the
// first draw at every boundary, the stat and maximum-HP gains with and without the host's answer,
// the use-count changes, and the ability replacement with the host's question, its refusal and a
// new-ability table the member holds whole.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/round_end_world.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace keys = game::text_keys;
using game::hooks::Value;
using round_end::Draw;
using Words = std::vector<std::uint16_t>;

// Runs the growth that follows a victory on a party written straight into RAM, with the deciding
// random draws scripted, and compares member records, messages and the number of draws with worked
// values. A test builds a cartridge holding the items and the new-ability table, writes the
// members with party, adds host hooks or settings if the case needs them, and then calls grow. The
// party step comes before grow because it also sets the first draw and clears the flag at
// kSomethingGrew. The last test leaves the growth out and calls the message routines by address.
constexpr std::uint32_t kGrow = 0x363B61;
constexpr std::uint32_t kNewAbilities = 0x382FC5;
constexpr std::uint16_t kSomethingGrew = 0xDC13;

// The defaults make a member that can grow: status 0 and race bit 0x20. The slots hold one of each
// kind: a count that may change, an unlimited one (254), an empty slot (255) and an item with
// fixed uses. A use-count event can therefore touch slot 0 only.
struct Member {
  std::uint8_t status = 0;
  std::uint16_t max_hp = 500;
  std::uint8_t race = 0x20;
  std::array<std::uint8_t, 4> stats = {50, 51, 52, 53};  // strength, defense, agility, magic
  std::array<std::pair<std::uint8_t, std::uint8_t>, 4> slots = {
      {{10, 5}, {11, 254}, {0xFF, 255}, {12, 3}}};
};

// Records are 31 bytes apart, so member 3 starts at 0xD000 + 93 = 0xD05D.
std::uint16_t member_at(int member) {
  return static_cast<std::uint16_t>(0xD000 + 31 * member);
}

// Words are stored low byte first: 500 is 0x01F4, so +8 gets 0xF4 and +9 gets 0x01. Slots take two
// bytes each from +15, item then uses, which puts slot 3's uses at +22. Other bytes of the record
// are left as they were.
void put_member(emu::Wsc& wsc, int member, const Member& m) {
  const std::uint16_t r = member_at(member);
  wsc.ram[r] = m.status;
  wsc.ram[r + 8] = static_cast<std::uint8_t>(m.max_hp);
  wsc.ram[r + 9] = static_cast<std::uint8_t>(m.max_hp >> 8);
  wsc.ram[r + 10] = m.race;
  for (int i = 0; i < 4; ++i) {
    wsc.ram[r + 11 + i] = m.stats[i];
    wsc.ram[r + 15 + 2 * i] = m.slots[i].first;
    wsc.ram[r + 16 + 2 * i] = m.slots[i].second;
  }
}

// Copies the whole record, so a comparison also catches a write to a byte that no case names.
std::vector<std::uint8_t> member_bytes(const emu::Wsc& wsc, int member) {
  const std::uint16_t r = member_at(member);
  return {wsc.ram.begin() + r, wsc.ram.begin() + r + 31};
}

// Items 10, 11 and 100-131 may change their uses (item i has 3 + i % 7 in full); 12 may not.
w::Cartridge world_cartridge(const std::vector<Draw>& draws,
                             std::optional<std::uint8_t> table_of_one = std::nullopt) {
  w::Cartridge c;
  c.random_table(round_end::random_bytes(draws));
  for (int id : {10, 11}) c.item(static_cast<std::uint8_t>(id), {.flags = 0x01, .uses = 9});
  c.item(12, {.flags = 0x00, .uses = 9});
  for (int i = 0; i < 32; ++i) {
    const auto id = static_cast<std::uint8_t>(100 + i);
    c.item(id, {.flags = 0x01, .uses = static_cast<std::uint8_t>(3 + id % 7)});
    // Entries lie two bytes apart and only the item byte is written here. With table_of_one all 32
    // entries name the same item, so a redraw cannot find another.
    c.put(kNewAbilities + 2 * i, {table_of_one.value_or(id)});
  }
  return c;
}

// Member 0 as given, the others alive but no mutants.
void party(emu::Wsc& wsc, const Member& first) {
  w::empty_battle(wsc, 0, 0);
  put_member(wsc, 0, first);
  // 0xDF has every bit set except 0x20, so these members show that this one race bit decides who
  // grows.
  for (int n = 1; n < 4; ++n) put_member(wsc, n, {.race = 0xDF});
  round_end::first_draw_at_zero(wsc);
  // Cleared so that a 1 found afterwards can only come from the growth under test.
  wsc.ram[kSomethingGrew] = 0;
}

// Runs the growth; while the host's question is open, answers it with `answer` (the host's
// buttons) once the question takes buttons.
::testing::AssertionResult grow(w::World& world, std::uint16_t answer = emu::Wsc::kKeyA) {
  // The growth is started through the driver routine instead of world.call, because the host's
  // question has to be answered while the routine is still running. The driver gets the low 16
  // bits of the address, and its done flag must be 0 before the run, since a 1 there ends it.
  GameRig& rig = world.rig;
  rig.start_at(0x6000, static_cast<std::uint16_t>(w::kDriver));
  rig.set_ram16(w::kDriverTarget, static_cast<std::uint16_t>(kGrow));
  rig.set_ram8(w::kDriverDone, 0);
  int held = 0;
  return rig.run_until(
      [&] {
        game::Session& session = rig.session();
        if (session.prompt_active == 1) {
          // Sends no buttons for the first kPromptDelay polls of an open question and the answer
          // from then on, because the question does not take buttons at once.
          session.esper_input(rig.wsc(), ++held > game::Session::kPromptDelay ? answer : 0);
        }
        return rig.ram8(w::kDriverDone) == 1;
      },
      800, "the growth");
}

// Bytes not listed in changed are expected to keep their value.
struct OutcomeCase {
  int draw;
  std::vector<std::pair<int, std::uint8_t>> changed;  // member record offset, new byte
  game::TextKey first_key;                            // of the message; 0: none
  int draws;
};

// The rows take both ends of each range: 0-34 new ability, 35-68 maximum HP, 69-98 magic, 99-116
// agility, 117-134 strength, 135-142 defense, 143-146 use counts, and nothing from 147 on.
TEST(Growth, EventChosenByTheFirstDrawAtEveryBoundary) {
  // After the first draw every draw reads 0x80: gains of 3 (1-5), 2 (1-3) and 13 (10-15), use
  // count choice 2 with 5 fewer, slot 2 (empty) for a new ability, table index 18.
  const auto hp = [](int v) {
    // Splits the new maximum into its two record bytes: 513 is 0x0201, so +8 becomes 1 and +9
    // becomes 2.
    return std::vector<std::pair<int, std::uint8_t>>{{8, v & 0xFF}, {9, v >> 8}};
  };
  // In the first row slot 2 begins at 15 + 2 x 2 = 19, table index 18 holds item 118, and its full
  // uses are 3 + 118 % 7 = 9. In the use-count rows slot 0 goes from 5 to 0 at +16.
  const std::vector<OutcomeCase> cases = {
      {0, {{19, 118}, {20, 3 + 118 % 7}}, keys::show_ability_gained_message_1, 3},
      {34, {{19, 118}, {20, 3 + 118 % 7}}, keys::show_ability_gained_message_1, 3},
      {35, hp(513), keys::show_max_hp_growth_message_1, 2},
      {68, hp(513), keys::show_max_hp_growth_message_1, 2},
      {69, {{14, 56}}, keys::show_stat_e_growth_message_1, 2},
      {98, {{14, 56}}, keys::show_stat_e_growth_message_1, 2},
      {99, {{13, 54}}, keys::show_stat_d_growth_message_1, 2},
      {116, {{13, 54}}, keys::show_stat_d_growth_message_1, 2},
      {117, {{11, 53}}, keys::show_stat_b_growth_message_1, 2},
      {134, {{11, 53}}, keys::show_stat_b_growth_message_1, 2},
      {135, {{12, 54}}, keys::show_stat_c_growth_message_1, 2},
      {142, {{12, 54}}, keys::show_stat_c_growth_message_1, 2},
      {143, {{16, 0}}, keys::show_ability_uses_down_message_1, 3},
      {146, {{16, 0}}, keys::show_ability_uses_down_message_1, 3},
      {147, {}, 0, 1},
      {254, {}, 0, 1},  // the most a draw of 0-255 gives
  };
  round_end::SharedWorld shared(world_cartridge({}));
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE("first draw " + std::to_string(c.draw));
    w::World& world = shared.next({{0, 255, c.draw}});
    emu::Wsc& wsc = world.wsc();
    party(wsc, {});
    std::vector<std::uint8_t> expected = member_bytes(wsc, 0);
    for (const auto& [offset, value] : c.changed) expected[offset] = value;
    const std::vector<std::vector<std::uint8_t>> others = {
        member_bytes(wsc, 1), member_bytes(wsc, 2), member_bytes(wsc, 3)};
    ASSERT_TRUE(grow(world));
    EXPECT_EQ(member_bytes(wsc, 0), expected);
    for (int n = 1; n < 4; ++n) EXPECT_EQ(member_bytes(wsc, n), others[n - 1]) << "member " << n;
    // Counting the draws shows that no outcome takes an extra one, which would shift the results
    // of the members after it.
    EXPECT_EQ(round_end::draws_made(wsc), c.draws);
    const auto shown = w::messages(wsc);
    EXPECT_EQ(wsc.ram[kSomethingGrew], c.first_key != 0 ? 1 : 0);
    if (c.first_key == 0) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_GE(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][0], w::member_word(0));
    EXPECT_EQ(shown[0][1], w::key_word(c.first_key));
  }
}

TEST(Growth, StatMessageWordsAndWhoGrows) {
  // Two pairs of draws for four members: 120 is strength with a gain of 4 for member 0, and 70 is
  // magic with a gain of 2 for member 3. Members 1 and 2 must take no draw, or member 3 would not
  // get its pair.
  w::World world(world_cartridge({{0, 255, 120}, {1, 5, 4}, {0, 255, 70}, {1, 5, 2}}),
                 round_end::engine_rows());
  emu::Wsc& wsc = world.wsc();
  party(wsc, {});
  // Both keep the default race with bit 0x20, so their status alone holds them back.
  put_member(wsc, 1, {.status = 0x02});            // out of action
  put_member(wsc, 2, {.status = 0x01});            // knocked out
  put_member(wsc, 3, {.stats = {50, 51, 52, 9}});  // grows magic
  ASSERT_TRUE(grow(world));
  EXPECT_EQ(wsc.ram[member_at(0) + 11], 54);
  EXPECT_EQ(wsc.ram[member_at(1) + 14], 53);
  EXPECT_EQ(wsc.ram[member_at(3) + 14], 11);
  const auto shown = w::messages(wsc);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (Words{w::member_word(0), w::key_word(keys::show_stat_b_growth_message_1),
                             w::key_word(keys::show_stat_b_growth_message_2),
                             w::key_word(keys::show_stat_b_growth_message_3), w::digit_word(4),
                             w::key_word(keys::show_stat_b_growth_message_4)}));
  EXPECT_EQ(shown[1][0], w::member_word(3));
  EXPECT_EQ(shown[1][4], w::digit_word(2));
}

struct GainCase {
  int stat;
  std::optional<int> answer;  // the host's; none: no subscriber
  int after;
};

// Without an answer, or with one equal to the drawn gain, a sum above 99 gives nothing: 97 + 3 =
// 100 leaves 97. A different answer is capped instead, so 97 with 5 becomes 99. Zero and negative
// answers change nothing, and a stat already above 99 keeps its value.
TEST(Growth, StatGainsTheHostsAnswerAndTheCap) {
  // Strength with a drawn gain of 3.
  const std::vector<GainCase> cases = {
      {97, {}, 97},  {96, {}, 99},   {99, {}, 99},   {99, 5, 99},      {97, 3, 97},
      {97, 0, 97},   {97, -5, 97},   {97, 5, 99},    {97, 1000, 99},   {97, 1, 98},
      {120, 5, 120}, {120, -5, 120}, {120, {}, 120}, {120, 1000, 120}, {10, 4, 14},
  };
  round_end::SharedWorld shared(world_cartridge({}));
  for (const GainCase& c : cases) {
    SCOPED_TRACE("stat " + std::to_string(c.stat) + ", answer " +
                 (c.answer ? std::to_string(*c.answer) : "none"));
    w::World& world = shared.next({{0, 255, 120}, {1, 5, 3}});
    emu::Wsc& wsc = world.wsc();
    party(wsc, {.stats = {static_cast<std::uint8_t>(c.stat), 51, 52, 53}});
    std::vector<game::hooks::Args> asked;
    std::optional<game::hooks::Subscription> filter;
    if (c.answer) {
      filter = world.rig.session().registry.subscribe(
          Value::stat_gain, [&](game::Machine&, int value, const game::hooks::Args& a) {
            // The filter sees the drawn gain before any cap is applied.
            EXPECT_EQ(value, 3);
            asked.push_back(a);
            return *c.answer;
          });
    }
    ASSERT_TRUE(grow(world));
    EXPECT_EQ(wsc.ram[member_at(0) + 11], c.after);
    const bool grew = c.after != c.stat;
    EXPECT_EQ(wsc.ram[kSomethingGrew], grew ? 1 : 0);
    EXPECT_EQ(w::messages(wsc).size(), grew ? 1u : 0u);
    if (grew) {
      // The amount word holds what was really gained: 97 with an answer of 5 tells 2, not 5.
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), c.after - c.stat);
    }
    if (c.answer) {
      // The host is asked exactly once, even for a stat already at 99 or above. It is given the
      // stat's record offset, 11, and the member, 0.
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].a, 11);
      EXPECT_EQ(asked[0].b, 0);
    }
  }
}

// The shown field is separate from the two HP values because an answer of -3 leaves 500 unchanged
// and still brings a message and the flag.
struct HpCase {
  std::uint16_t before;
  std::optional<int> answer;
  std::uint16_t after;
  bool shown;
};

// Unlike a stat, maximum HP is capped even without an answer: 995 + 10 = 1005 becomes 999. At 999
// or above nothing is gained or told, so 1200 is not lowered either.
TEST(Growth, MaximumHpGainTheHostsAnswerAndTheCap) {
  const std::vector<HpCase> cases = {
      {995, {}, 999, true},   {989, {}, 999, true}, {500, {}, 510, true},
      {999, {}, 999, false},  {999, 5, 999, false}, {1200, {}, 1200, false},
      {500, 2000, 999, true}, {500, -3, 500, true}, {500, 7, 507, true},
  };
  round_end::SharedWorld shared(world_cartridge({}));
  for (const HpCase& c : cases) {
    SCOPED_TRACE("maximum HP " + std::to_string(c.before));
    w::World& world = shared.next({{0, 255, 40}, {10, 15, 10}});
    emu::Wsc& wsc = world.wsc();
    party(wsc, {.max_hp = c.before});
    std::vector<game::hooks::Args> asked;
    std::optional<game::hooks::Subscription> filter;
    if (c.answer) {
      filter = world.rig.session().registry.subscribe(
          Value::stat_gain, [&](game::Machine&, int value, const game::hooks::Args& a) {
            EXPECT_EQ(value, 10);
            asked.push_back(a);
            return *c.answer;
          });
    }
    ASSERT_TRUE(grow(world));
    EXPECT_EQ(w::ram16(wsc, static_cast<std::uint16_t>(member_at(0) + 8)), c.after);
    EXPECT_EQ(wsc.ram[kSomethingGrew], c.shown ? 1 : 0);
    const auto shown = w::messages(wsc);
    ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      // After a negative answer this is 0: the amount told is the difference applied, not the
      // answer.
      EXPECT_EQ(w::ram16(wsc, 0xDC0B), c.after - c.before);
      EXPECT_EQ(shown[0][1], w::key_word(keys::show_max_hp_growth_message_1));
    }
    if (c.before == 995) {
      EXPECT_EQ(shown[0][4], w::digit_word(4)) << "995 + 10 shows 4";
    }
    if (c.answer) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].a, 8);
    }
  }
}

// The field after tells a skipped slot from one that was handled but kept its count; only the
// second sets the flag and the action item.
struct UsesCase {
  std::uint8_t old;
  int choice;
  std::optional<int> change;          // the second draw, 0 to the item's full 9
  std::optional<std::uint8_t> after;  // none: the slot is skipped
  game::TextKey message;              // 0: none
};

// Choice 0 halves the count (10 to 5, while 1 stays 1), choice 1 adds the second draw up to 99,
// choice 2 subtracts it down to 0, and choice 3 sets the item's full 9, which lowers a count of
// 12. A count of 0 is skipped by choices 0 and 2, and 99 by choice 1.
TEST(Growth, UseCountChanges) {
  const std::vector<UsesCase> cases = {
      {1, 0, {}, 1, 0},
      {10, 0, {}, 5, keys::show_ability_uses_down_message_1},
      {0, 0, {}, {}, 0},
      {7, 1, 0, 7, 0},
      {7, 1, 3, 10, keys::show_ability_uses_up_message_1},
      {98, 1, 5, 99, keys::show_ability_uses_up_message_1},
      {99, 1, 5, {}, 0},
      {7, 2, 0, 7, 0},
      {3, 2, 5, 0, keys::show_ability_uses_down_message_1},
      {0, 2, 5, {}, 0},
      {4, 3, {}, 9, keys::show_ability_uses_up_message_1},
      {9, 3, {}, 9, 0},
      {12, 3, {}, 9, keys::show_ability_uses_down_message_1},
  };
  round_end::SharedWorld shared(world_cartridge({}));
  for (const UsesCase& c : cases) {
    SCOPED_TRACE("uses " + std::to_string(c.old) + ", choice " + std::to_string(c.choice));
    std::vector<Draw> draws = {{0, 255, 144}, {0, 3, c.choice}};
    // Only choices 1 and 2 take this draw.
    if (c.change) draws.push_back({0, 9, *c.change});
    w::World& world = shared.next(draws);
    emu::Wsc& wsc = world.wsc();
    // Slot 1 alone may change: slot 0 is unlimited, slot 2 empty, slot 3's item has fixed uses.
    party(wsc, {.slots = {{{11, 254}, {10, c.old}, {0xFF, 255}, {12, 4}}}});
    // A marker that is no item of this test, to show whether the action item was written.
    wsc.ram[game::kActionItem] = 0x44;
    ASSERT_TRUE(grow(world));
    // The amount is drawn even when the slot is then skipped, as with 99 uses and choice 1.
    EXPECT_EQ(round_end::draws_made(wsc), static_cast<int>(draws.size()));
    EXPECT_EQ(wsc.ram[member_at(0) + 18], c.after.value_or(c.old));
    EXPECT_EQ(wsc.ram[member_at(0) + 16], 254);
    EXPECT_EQ(wsc.ram[member_at(0) + 22], 4);
    // The walk goes on past the changed slot to the end of the list, so this byte holds slot 3's
    // count and not slot 1's.
    EXPECT_EQ(wsc.ram[0xEC97], 4) << "the last slot's uses";
    // The flag is set even when the count comes out unchanged and no message is told, as with 7
    // uses and a draw of 0.
    EXPECT_EQ(wsc.ram[kSomethingGrew], c.after ? 1 : 0);
    EXPECT_EQ(wsc.ram[game::kActionItem], c.after ? 10 : 0x44);
    if (c.after) {
      EXPECT_EQ(wsc.ram[0xEC98], *c.after);
    }
    const auto shown = w::messages(wsc);
    ASSERT_EQ(shown.size(), c.message != 0 ? 1u : 0u);
    if (c.message != 0) {
      EXPECT_EQ(shown[0], (Words{w::member_word(0), w::key_word(c.message), w::item_word(10),
                                 w::key_word(c.message + 1), w::key_word(c.message + 2)}));
    }
  }
}

// The answers are picked to expose an unwanted question: B for the empty slot would refuse the
// ability, and 0 sends no button to a question that should not open.
struct ReplaceCase {
  const char* what;
  int slot;
  bool confirm;
  std::uint16_t answer;
  bool stored;
};

TEST(Growth, AbilityReplacementAndTheHostsQuestion) {
  const std::vector<ReplaceCase> cases = {
      {"into an empty slot: no question", 2, true, emu::Wsc::kKeyB, true},
      {"replacing, no question asked", 0, false, 0, true},
      {"replacing, answered yes", 0, true, emu::Wsc::kKeyA, true},
      {"replacing, answered no", 3, true, emu::Wsc::kKeyB, false},
  };
  for (const ReplaceCase& c : cases) {
    // The third draw, 72, leads to index 18 and the fourth, 20, to index 5. Item 21 is rejected
    // because slot 1 already holds it, which costs one more draw.
    SCOPED_TRACE(c.what);
    // Table index 18 holds item 21, which the member has: drawn again, index 5 (item 105).
    w::World world(world_cartridge({{0, 255, 20}, {0, 3, c.slot}, {0, 144, 72}, {0, 144, 20}})
                       .put(kNewAbilities + 2 * 18, {21}),
                   round_end::engine_rows());
    emu::Wsc& wsc = world.wsc();
    // Slot 2 names item 22 but has 255 uses, and it is treated as empty: the use byte marks an
    // empty slot.
    party(wsc, {.slots = {{{20, 3}, {21, 4}, {22, 255}, {23, 5}}}});
    game::Session& session = world.rig.session();
    session.confirm_esper_change = c.confirm ? 1 : 0;
    // The kept mark is back to 0 once the growth ends, so it has to be sampled while each popup is
    // raised.
    std::vector<std::uint8_t> kept_at_popups;
    auto popups = session.registry.subscribe(game::hooks::Event::status_popup,
                                             [&](game::Machine&, const game::hooks::Args&) {
                                               kept_at_popups.push_back(session.esper_kept);
                                             });
    ASSERT_TRUE(grow(world, c.answer));
    const bool empty = c.slot == 2;
    const std::uint16_t slot = static_cast<std::uint16_t>(member_at(0) + 15 + 2 * c.slot);
    EXPECT_EQ(round_end::draws_made(wsc), 4);
    // Only the slot 3 case is refused, so the kept values are that slot's 23 and 5. Item 105 comes
    // with 3 + 105 % 7 = 3 uses.
    EXPECT_EQ(wsc.ram[slot], c.stored ? 105 : 23);
    EXPECT_EQ(wsc.ram[slot + 1], c.stored ? 3 + 105 % 7 : 5);
    EXPECT_EQ(wsc.ram[kSomethingGrew], c.stored ? 1 : 0);
    EXPECT_EQ(session.esper_kept, 0);
    if (!empty && c.confirm) {
      // The question carries the member, the old item and the new one.
      EXPECT_EQ(session.prompt_values, (std::array<std::int32_t, 3>{0, 20 + c.slot, 105}));
    }
    const auto shown = w::messages(wsc);
    // A refusal brings a message too; the kept mark seen by the popup is what tells it from a
    // replacement.
    ASSERT_EQ(shown.size(), 1u);
    if (empty) {
      EXPECT_EQ(wsc.ram[game::kActionItem], 105);
      EXPECT_EQ(shown[0],
                (Words{w::member_word(0), w::key_word(keys::show_ability_gained_message_1),
                       w::item_word(105), w::key_word(keys::show_ability_gained_message_2),
                       w::key_word(keys::show_ability_gained_message_3)}));
      EXPECT_EQ(kept_at_popups, std::vector<std::uint8_t>{0});
    } else {
      EXPECT_EQ(wsc.ram[game::kActionItem], 20 + c.slot) << "the old ability";
      EXPECT_EQ(wsc.ram[game::kTargetChosenItem], 105) << "the new ability";
      EXPECT_EQ(shown[0][1], w::key_word(keys::show_ability_replaced_message_1));
      EXPECT_EQ(shown[0][2], w::item_word(static_cast<std::uint8_t>(20 + c.slot)));
      ASSERT_FALSE(kept_at_popups.empty());
      for (const std::uint8_t kept : kept_at_popups) EXPECT_EQ(kept, c.stored ? 0 : 1);
    }
  }
}

TEST(Growth, NewAbilityTableTheMemberHoldsWhole) {
  // Each of the 32 entries is item 21, which slot 1 holds, so every draw from the table is
  // rejected.
  w::World world(world_cartridge({{0, 255, 10}, {0, 3, 1}}, 21), round_end::engine_rows());
  emu::Wsc& wsc = world.wsc();
  party(wsc, {.slots = {{{20, 3}, {21, 4}, {22, 255}, {23, 5}}}});
  const std::vector<std::uint8_t> before = member_bytes(wsc, 0);
  ASSERT_TRUE(grow(world));
  // The redraws are limited, so the routine ends instead of looping; it then leaves the record,
  // the flag and the messages untouched.
  EXPECT_EQ(round_end::draws_made(wsc), 2 + 256) << "the event, the slot and 256 redraws";
  EXPECT_EQ(member_bytes(wsc, 0), before);
  EXPECT_EQ(wsc.ram[kSomethingGrew], 0);
  EXPECT_TRUE(w::messages(wsc).empty());
}

struct MessageCase {
  std::uint32_t address;
  game::TextKey first_key;
  bool with_amount;  // a stat message: three keys, the amount, a key; else key, item, two keys
};

// The amount, the items and the member are planted by hand, as no growth runs before these calls.
TEST(Growth, MessagesThroughTheirRomAddresses) {
  const std::vector<MessageCase> cases = {
      {0x36BD14, keys::show_max_hp_growth_message_1, true},
      {0x36BDB4, keys::show_stat_b_growth_message_1, true},
      {0x36BE54, keys::show_stat_e_growth_message_1, true},
      {0x36BEF4, keys::show_stat_d_growth_message_1, true},
      {0x36BF94, keys::show_stat_c_growth_message_1, true},
      {0x36C034, keys::show_ability_gained_message_1, false},
      {0x36C1AD, keys::show_ability_uses_up_message_1, false},
      {0x36C24C, keys::show_ability_uses_down_message_1, false},
      {0x36C0CF, keys::show_ability_replaced_message_1, false},
  };
  round_end::SharedWorld shared(world_cartridge({}));
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.first_key);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    party(wsc, {});
    world.rig.set_ram16(0xDC0B, 27);
    wsc.ram[game::kActionItem] = 105;
    wsc.ram[game::kTargetChosenItem] = 106;
    // The member is in the low byte; the 0x77 above it must not disturb the name and has to
    // survive the call.
    wsc.cpu.ax = 0x7702;  // member 2
    wsc.cpu.bx = 0x1111;
    wsc.cpu.cx = 0x2222;
    wsc.cpu.dx = 0x3333;
    wsc.cpu.di = 0x4444;
    ASSERT_TRUE(world.call(c.address));
    const auto shown = w::messages(wsc);
    ASSERT_EQ(shown.size(), 1u) << "a joined message is told once";
    // The keys of one message are consecutive, so each is reached from the first by its position.
    const auto key = [&](int i) {
      return w::key_word(static_cast<game::TextKey>(c.first_key + i));
    };
    if (c.with_amount) {
      EXPECT_EQ(shown[0], (Words{w::member_word(2), key(0), key(1), key(2), w::digit_word(2),
                                 w::digit_word(7), key(3)}));
    } else if (c.address == 0x36C0CF) {
      EXPECT_EQ(shown[0], (Words{w::member_word(2), key(0), w::item_word(105), key(1)}));
      // The replacement message names two items: the old one, 105, in the captured message and the
      // new one, 106, in the words at 0xD64F.
      EXPECT_EQ(w::words_at(wsc, 0xD64F), Words{w::item_word(106)}) << "the second page's item";
    } else {
      EXPECT_EQ(shown[0], (Words{w::member_word(2), key(0), w::item_word(105), key(1), key(2)}));
    }
    EXPECT_EQ(wsc.cpu.ax, 0x7702) << "every register kept";
    EXPECT_EQ(wsc.cpu.bx, 0x1111);
    EXPECT_EQ(wsc.cpu.cx, 0x2222);
    EXPECT_EQ(wsc.cpu.dx, 0x3333);
    EXPECT_EQ(wsc.cpu.di, 0x4444);
  }
}

}  // namespace
}  // namespace tamrok::test
