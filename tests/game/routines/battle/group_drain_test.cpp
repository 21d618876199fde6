// The group drain in the battle world: every other living actor drained in record order with its
// own message, the count of each enemy group's knock-outs told when the walk leaves it (the last
// left in RAM 0xDBF3), the actor's gain capped in a signed comparison and told as the whole
// amount drained, the party actor's life drain before the glow, and the later calls that only
// copy the count.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/routines.h"
#include "game/routines/battle/special_world.h"
#include "game/routines/registry.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace s = special_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;
using s::status;

constexpr std::uint32_t kGroupDrain = s::kGroupDrain;
constexpr std::uint32_t kLifeDrain = 0x372A70;

// What the messages told, each reduced to what the drain decides: a victim's loss as
// {name, amount...}, a group's count as {0xC0, name, count...}, the drained total as {0xD0,
// amount...}.
std::vector<Words> told(const emu::Wsc& wsc) {
  std::vector<Words> out;
  auto digits_between = [](const Words& m, std::size_t from, std::uint16_t end_key) {
    Words digits;
    for (std::size_t i = from; i < m.size() && m[i] != w::key_word(end_key); ++i) {
      if (m[i] >= w::digit_word(0) && m[i] <= w::digit_word(9)) digits.push_back(m[i]);
    }
    return digits;
  };
  for (const Words& m : w::messages(wsc)) {
    if (m.empty()) continue;
    if (m.back() == w::key_word(keys::show_drain_damage_to_target_message_2)) {
      // The amount is the last number before the closing key.
      Words loss = {m[0]};
      std::size_t at = m.size() - 1;
      while (at > 0 && m[at - 1] >= w::digit_word(0) && m[at - 1] <= w::digit_word(9)) --at;
      loss.insert(loss.end(), m.begin() + static_cast<std::ptrdiff_t>(at), m.end() - 1);
      out.push_back(loss);
    } else if (m.size() > 1 && m[1] == w::key_word(keys::show_damage_message_1)) {
      Words count = {0xC0, m[0]};
      const Words digits = digits_between(m, 2, keys::show_damage_message_2);
      count.insert(count.end(), digits.begin(), digits.end());
      out.push_back(count);
    } else if (std::find(m.begin(), m.end(), w::key_word(keys::show_hp_drained_message_1)) !=
               m.end()) {
      Words total = {0xD0};
      const Words digits = digits_between(m, 0, keys::show_hp_drained_message_1);
      total.insert(total.end(), digits.begin(), digits.end());
      out.push_back(total);
    }
  }
  return out;
}

Words loss(std::uint16_t name, unsigned amount) {
  Words words = {name};
  for (const std::uint16_t d : w::number_words(amount)) words.push_back(d);
  return words;
}
Words count(std::uint16_t name, unsigned n) {
  Words words = {0xC0, name};
  for (const std::uint16_t d : w::number_words(n)) words.push_back(d);
  return words;
}
Words total(unsigned amount) {
  Words words = {0xD0};
  for (const std::uint16_t d : w::number_words(amount)) words.push_back(d);
  return words;
}

// `actor` drains with power 20: member 2 is out of action, records 8 and 9 are passed over (out
// of action, empty), enemies 5 and 6 fall, one in each group.
void two_groups(s::SpecialWorld& world, int actor) {
  emu::Wsc& wsc = world.wsc();
  a::setup(world, actor, 4, s::kCutpurse);
  s::put_drain_groups(wsc);
  wsc.ram[0xDBF3] = 0x55;
}

TEST(GroupDrain, TheDispatchRunsItsBody) {
  int seen = 0;
  for (const game::ComputedTarget& t : game::computed_targets()) {
    if (t.address != kGroupDrain) continue;
    ++seen;
    EXPECT_EQ(t.core, game::execute_group_drain_action_core);
  }
  EXPECT_EQ(seen, 1);
}

TEST(GroupDrain, VictimsInRecordOrderAndEachGroupsKnockOuts) {
  s::SpecialWorld world;
  emu::Wsc& wsc = world.wsc();
  two_groups(world, 0);
  a::set_hp(wsc, 0, 30, 100);
  ASSERT_TRUE(world.call(kGroupDrain, 20000));
  // Group 0's count is told at group 1's first record, named after that record's monster; group
  // 1's count is left for the order entry.
  EXPECT_EQ(told(wsc),
            (std::vector<Words>{loss(w::member_word(1), 20), loss(w::member_word(3), 20),
                                loss(w::monster_word(50), 20), loss(w::monster_word(50), 20),
                                count(w::monster_word(51), 1), loss(w::monster_word(51), 20),
                                loss(w::monster_word(51), 20), total(120)}));
  EXPECT_EQ(wsc.ram[0xDBF3], 1);
  const std::vector<std::pair<int, std::uint16_t>> hps = {{1, 21}, {2, 42}, {3, 23},  {4, 280},
                                                          {5, 0},  {6, 0},  {7, 280}, {8, 300}};
  for (const auto& [n, hp] : hps) EXPECT_EQ(a::hp(wsc, n), hp) << n;
  EXPECT_EQ(status(wsc, 5) & 0x01, 1);
  EXPECT_EQ(status(wsc, 6) & 0x01, 1);
  EXPECT_EQ(a::hp(wsc, 0), 100) << "30 + 120, capped";
  EXPECT_EQ(wsc.ram[0xDBFF], 7) << "the last victim";
  EXPECT_EQ(s::times_told(wsc, keys::announce_used_battle_item_1), 1);
  // The party actor's life drain (from member 3), then the glow on the actor.
  EXPECT_EQ(world.played, (std::vector<a::Played>{{kLifeDrain, 3, 0xFF}, {0x376C80, 2, 0xFF}}));
}

TEST(GroupDrain, TheActorsGain) {
  struct Case {
    const char* what;
    std::uint8_t item;
    std::uint16_t hp, max;
    std::vector<int> living;  // besides the actor, enemy 4
    std::uint16_t after;
    unsigned told;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"3 victims at 200: capped at the maximum, the whole 600 told", h::kHeavy, 500, 900, {0, 5, 6}, 900, 600},
      {"power 0: every victim told 0, nothing gained", a::kBlank, 100, 900, {0, 5}, 100, 0},
      {"no one else alive", h::kHeavy, 100, 900, {}, 100, 0},
      // 0x7F00 + 600 is negative as a signed word: below the maximum, so it stays.
      {"a sum past 0x7FFF compares below the maximum", h::kHeavy, 0x7F00, 0x7FFF, {0, 5, 6}, 0x8158, 600},
  };
  // clang-format on
  s::SpecialWorld world;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    emu::Wsc& wsc = world.wsc();
    a::setup(world, 4, 0, k.item);
    for (const int n : {0, 1, 2, 3, 5, 6}) {
      const bool alive = std::find(k.living.begin(), k.living.end(), n) != k.living.end();
      wsc.ram[game::battle_actor_record(n) + 2] = alive ? 0 : 0x01;
    }
    a::set_hp(wsc, 4, k.hp, k.max);
    ASSERT_TRUE(world.call(kGroupDrain, 5000));
    EXPECT_EQ(a::hp(wsc, 4), k.after);
    const std::vector<Words> messages = told(wsc);
    ASSERT_EQ(messages.size(), k.living.size() + 1);
    EXPECT_EQ(messages.back(), total(k.told));
    // An enemy drainer only glows.
    EXPECT_EQ(world.played, (std::vector<a::Played>{{0x376C80, 2, 0xFF}}));
  }
}

TEST(GroupDrain, ALaterCallOnlyCopiesTheFirstCallsCount) {
  s::SpecialWorld world;
  emu::Wsc& wsc = world.wsc();
  two_groups(world, 4);
  wsc.ram[game::kEntryActionCount] = 1;
  wsc.ram[0xEC85] = 2;
  const std::vector<std::uint8_t> before(wsc.ram.begin() + 0xD71A,
                                         wsc.ram.begin() + 0xD71A + 31 * 32);
  ASSERT_TRUE(world.call(kGroupDrain, 2000));
  EXPECT_EQ(wsc.ram[0xDBF3], 2);
  EXPECT_EQ(wsc.ram[game::kEntryActionCount], 2);
  EXPECT_TRUE(w::messages(wsc).empty());
  EXPECT_TRUE(world.played.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(wsc.ram.begin() + 0xD71A, wsc.ram.begin() + 0xD71A + 31 * 32),
            before);
}

}  // namespace
}  // namespace tamrok::test
