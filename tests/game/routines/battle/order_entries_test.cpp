// One order entry in the battle world: whether the actor acts (knocked out, asleep, paralysed,
// confused), the use it spends and when, the four target modes with their summaries, Event 25
// around every entry, and the flash of an acting enemy group.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/round_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace rw = round_world;
namespace keys = game::text_keys;
using game::hooks::Args;
using game::hooks::Event;
using round_end::Draw;
using Words = std::vector<std::uint16_t>;

constexpr std::uint32_t kExecuteEntry = 0x360615;
constexpr std::uint16_t kEntry = 0xDB76;  // entry 0 carries every case's order

// Four standing members whose slot 0 holds `item` with `uses`; `group0` enemies of monster 50,
// then `group1` of monster 60, each with `enemy_hp`. Entry 0 = {action, target, kind, actor}.
void battle(emu::Wsc& wsc, int group0, int group1, std::uint16_t enemy_hp = 20) {
  w::empty_battle(wsc, 0, 0);
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {.hp = 40, .max_hp = 40, .slots = {0x0910}});
  int n = 4;
  for (int i = 0; i < group0; ++i) w::put_actor(wsc, n++, {.hp = enemy_hp, .monster = 50});
  for (int i = 0; i < group1; ++i) w::put_actor(wsc, n++, {.hp = enemy_hp, .monster = 60});
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(group0 + group1);
  wsc.ram[0xD6D4] = group1 > 0 ? 2 : 1;
  w::put_group(wsc, 0, 50, static_cast<std::uint8_t>(group0));
  if (group1 > 0) w::put_group(wsc, 1, 60, static_cast<std::uint8_t>(group1));
  wsc.ram[rw::kDamage] = 5;
  wsc.ram[0xEC7D] = 2;  // no flash unless a case asks for it
  round_end::first_draw_at_zero(wsc);
  wsc.cpu.di = kEntry;
}

void order(emu::Wsc& wsc, std::uint8_t action, std::uint8_t target, std::uint8_t kind,
           std::uint8_t actor) {
  w::put_order_entry(wsc, 0, action, target, kind, actor);
}

// The damage message as it tells a group's knock-outs: "<monster> <first> <count> <second>".
Words count_message(std::uint8_t monster, unsigned count) {
  Words words = {w::monster_word(monster), w::key_word(keys::show_damage_message_1)};
  for (const std::uint16_t digit : w::number_words(count)) words.push_back(digit);
  words.push_back(w::key_word(keys::show_damage_message_2));
  return words;
}

// Event 25's begin and end Args, in order.
struct Contexts {
  std::vector<Args> seen;
  game::hooks::Subscription sub;
  explicit Contexts(w::World& world)
      : sub(world.rig.session().registry.subscribe(
            Event::audio_context, [this](game::Machine&, const Args& a) { seen.push_back(a); })) {}
};

void expect_bracketed(const Contexts& c, int item) {
  ASSERT_EQ(c.seen.size(), 2u);
  EXPECT_EQ(c.seen[0].a, 1);
  EXPECT_EQ(c.seen[0].b, item);
  EXPECT_EQ(c.seen[1].a, 0);
  EXPECT_EQ(c.seen[1].b, 0);
}

TEST(OrderEntry, StatusChecksDecideWhetherTheActorActs) {
  struct Case {
    const char* what;
    std::uint8_t status;
    std::uint8_t recovery;  // the pseudo-items' power
    int draw;               // the confusion draw, -1 none
    std::uint8_t status_after;
    bool acts;
    game::TextKey message;
  };
  const std::vector<Case> cases = {
      {"knocked out", 0x01, 0, -1, 0x01, false, 0},
      {"asleep, stays asleep", 0x80, 0, -1, 0x80, false, keys::show_actor_asleep_message_1},
      {"asleep, wakes but loses the turn", 0x80, 101, -1, 0x00, false,
       keys::show_actor_awakened_message_1},
      {"paralysed, stays", 0x40, 0, -1, 0x40, false, keys::show_actor_paralyzed_message_1},
      {"paralysed, recovers but loses the turn", 0x40, 101, -1, 0x00, false,
       keys::show_actor_paralysis_ended_message_1},
      {"confused, draw 9 recovers and does nothing", 0x20, 0, 9, 0x00, false,
       keys::show_actor_recovered_message_1},
      {"confused, draw 10 acts", 0x20, 0, 10, 0x20, true, keys::show_actor_confused_message_1},
  };
  rw::Shared shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Draw> draws;
    if (c.draw >= 0) draws.push_back({0, 100, c.draw});
    w::World& world = shared.next(draws);
    emu::Wsc& wsc = world.wsc();
    // The recovery chances are the pseudo-items' power column.
    wsc.rom[w::kItemRecords + 8 * 253 + 4] = c.recovery;
    wsc.rom[w::kItemRecords + 8 * 254 + 4] = c.recovery;
    battle(wsc, 2, 0);
    wsc.ram[game::battle_actor_record(1) + 2] = c.status;
    order(wsc, 0, 4, 0x80, 1);  // member 1's slot 0 at group 0's first standing member
    Contexts contexts(world);
    ASSERT_TRUE(world.call(kExecuteEntry));
    EXPECT_EQ(rw::hits(wsc), c.acts ? std::vector<int>{4} : std::vector<int>{});
    EXPECT_EQ(rw::status_of(wsc, 1), c.status_after);
    const auto messages = w::messages(wsc);
    if (c.message == 0) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_FALSE(messages.empty());
      ASSERT_GE(messages.front().size(), 2u);
      EXPECT_EQ(messages.front()[1], w::key_word(c.message));
    }
    EXPECT_EQ(round_end::draws_made(wsc), c.status == 0x01 ? 0 : 1);
    expect_bracketed(contexts, wsc.ram[0xDBFC]);
    EXPECT_EQ(wsc.cpu.di, kEntry) << "every register kept";
  }
}

TEST(OrderEntry, CountsAPartyMembersUseBeforeAnyTarget) {
  struct Case {
    const char* what;
    std::uint8_t item;
    std::uint8_t uses;
    bool veto;
    std::uint8_t uses_after;
    int asks;
  };
  const std::vector<Case> cases = {
      {"last use of an item below 0x80", rw::kStrike, 1, false, 0xFF, 1},
      {"last use of an item at 0x80 or above", 0x90, 1, false, 0, 1},
      {"a use of several", rw::kStrike, 5, false, 4, 1},
      {"unlimited", rw::kStrike, 254, false, 254, 0},
      {"the host keeps the count", rw::kStrike, 5, true, 5, 1},
  };
  rw::Shared shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    battle(wsc, 1, 0);
    const auto slot = static_cast<std::uint16_t>(game::battle_actor_record(2) + 14 + 2 * 1);
    wsc.ram[slot] = c.item;
    wsc.ram[slot + 1] = c.uses;
    order(wsc, 1, 4, 0x80, 2);  // member 2's slot 1 at group 0
    std::vector<Args> asks;
    auto veto = world.rig.session().registry.subscribe(
        game::hooks::VB::consume_item_use, [&](game::Machine&, bool value, const Args& a) {
          asks.push_back(a);
          return c.veto ? false : value;
        });
    std::vector<int> uses_at_begin;
    auto begin = world.rig.session().registry.subscribe(
        Event::audio_context, [&](game::Machine& m, const Args& a) {
          if (a.a == 1) uses_at_begin.push_back(m.rd8(0, static_cast<std::uint16_t>(slot + 1)));
        });
    ASSERT_TRUE(world.call(kExecuteEntry));
    EXPECT_EQ(wsc.ram[slot + 1], c.uses_after);
    ASSERT_EQ(static_cast<int>(asks.size()), c.asks);
    if (c.asks == 1) {
      EXPECT_EQ(asks[0].a, 0);
      EXPECT_EQ(asks[0].b, 2);
      EXPECT_EQ(asks[0].c, c.item);
    }
    EXPECT_EQ(uses_at_begin, std::vector<int>{c.uses_after}) << "spent before Event 25 begins";
    EXPECT_EQ(wsc.ram[0xDBFC], c.item);
    EXPECT_EQ(rw::hits(wsc), std::vector<int>{4});
  }
}

TEST(OrderEntry, EntriesThatCarryNothingOut) {
  struct Case {
    const char* what;
    std::uint8_t action, target;
    std::uint8_t target_status;
    int item;  // Event 25's X
  };
  const std::vector<Case> cases = {
      {"a member's empty entry", 0xFF, 0, 0x00, -1},
      // The target resolution cancels the entry (action byte 0xFF) before Event 25 begins.
      {"a member's target already down", 0, 3, 0x01, -1},
  };
  rw::Shared shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    battle(wsc, 1, 0);
    wsc.ram[game::battle_actor_record(3) + 2] = c.target_status;
    wsc.ram[0xDBFC] = rw::kStrike;
    order(wsc, c.action, c.target, 0, 1);
    Contexts contexts(world);
    ASSERT_TRUE(world.call(kExecuteEntry));
    EXPECT_TRUE(rw::hits(wsc).empty());
    const auto messages = w::messages(wsc);
    ASSERT_EQ(messages.size(), 1u) << "announced once";
    EXPECT_EQ(messages[0].back(), w::key_word(keys::show_battle_actor_failure_1));
    expect_bracketed(contexts, c.item);
  }
  // An enemy's single target already down: announced, not struck.
  w::World& world = shared.next();
  emu::Wsc& wsc = world.wsc();
  battle(wsc, 1, 0);
  wsc.ram[game::battle_actor_record(0) + 2] = 0x01;
  order(wsc, rw::kStrike, 0, 1, 4);
  ASSERT_TRUE(world.call(kExecuteEntry));
  EXPECT_TRUE(rw::hits(wsc).empty());
  EXPECT_EQ(wsc.ram[0xDBFF], 0);
  EXPECT_EQ(wsc.ram[0xEC83], 0);
}

TEST(OrderEntry, WholePartyStopsWhenTheBattleIsDecided) {
  struct Case {
    const char* what;
    std::uint8_t damage;
    std::vector<int> hits;
    std::uint8_t count_after;  // RAM 0xDBF7
    std::uint8_t end_flags;
  };
  const std::vector<Case> cases = {
      {"everyone struck, the count reset", 1, {0, 2, 3}, 0, 0},
      // Each strike counts three times: the dispatch, the meter (a party target) and the entry.
      {"the last member down ends it", 100, {0, 2, 3}, 9, 0x04},
  };
  rw::Shared shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    battle(wsc, 1, 0);
    wsc.ram[game::battle_actor_record(1) + 2] = 0x01;
    wsc.ram[rw::kDamage] = c.damage;
    order(wsc, rw::kStrike, 0, 0x02, 4);
    ASSERT_TRUE(world.call(kExecuteEntry));
    EXPECT_EQ(rw::hits(wsc), c.hits);
    EXPECT_EQ(wsc.ram[0xDBF7], c.count_after);
    EXPECT_EQ(wsc.ram[0xDCC2], c.end_flags);
    EXPECT_EQ(wsc.ram[kEntry + 1], 3) << "the entry's target follows the member struck";
  }
  // The party struck down before its last member: the remaining one is not reached.
  w::World& world = shared.next();
  emu::Wsc& wsc = world.wsc();
  battle(wsc, 1, 0);
  for (int n = 2; n < 4; ++n) wsc.ram[game::battle_actor_record(n) + 2] = 0xFF;
  wsc.ram[rw::kDamage] = 100;
  order(wsc, rw::kStrike, 0, 0x04, 4);
  ASSERT_TRUE(world.call(kExecuteEntry));
  EXPECT_EQ(rw::hits(wsc), (std::vector<int>{0, 1}));
  EXPECT_EQ(wsc.ram[0xDCC2], 0x04);
}

TEST(OrderEntry, OneGroupAndItsSummary) {
  struct Case {
    const char* what;
    int enemies;
    int others;  // members of group 1
    std::uint8_t damage;
    std::uint16_t weak_hp;  // the group's first member's HP
    Words message;          // the summary, empty for none
  };
  const std::vector<Case> cases = {
      {"no one down: no summary", 3, 1, 1, 20, {}},
      {"some down: their count", 3, 1, 10, 5, count_message(50, 1)},
      {"the group defeated", 3, 1, 100, 5,
       {w::monster_word(50), w::key_word(keys::show_target_group_defeated_message_1)}},
      {"a single enemy knocked out", 1, 0, 100, 5,
       {w::monster_word(50), w::key_word(keys::show_target_knocked_out_message_1)}},
  };
  rw::Shared shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    battle(wsc, c.enemies, c.others);
    wsc.ram[game::battle_actor_record(4) + 3] = static_cast<std::uint8_t>(c.weak_hp);
    wsc.ram[rw::kDamage] = c.damage;
    order(wsc, 0, 4, 0x20, 0);  // member 0's slot 0 at group 0
    ASSERT_TRUE(world.call(kExecuteEntry));
    std::vector<int> expected;
    for (int n = 4; n < 4 + c.enemies; ++n) expected.push_back(n);
    EXPECT_EQ(rw::hits(wsc), expected) << "only group 0 is struck";
    std::vector<Words> summaries;
    for (const Words& m : w::messages(wsc)) {
      if (m.size() >= 2 && (m[1] == w::key_word(keys::show_damage_message_1) ||
                            m[1] == w::key_word(keys::show_target_group_defeated_message_1) ||
                            m[1] == w::key_word(keys::show_target_knocked_out_message_1))) {
        summaries.push_back(m);
      }
    }
    EXPECT_EQ(summaries, c.message.empty() ? std::vector<Words>{} : std::vector<Words>{c.message});
    EXPECT_EQ(wsc.ram[0xEC83], 1);
    EXPECT_EQ(wsc.ram[0xDBF3], 0);
  }
}

TEST(OrderEntry, AllEnemiesAndTheirSummaries) {
  struct Case {
    const char* what;
    std::uint8_t item;
    bool eliminates;
    std::vector<int> hits;
    std::vector<Words> summaries;
  };
  // Each count names the group's monster through the enemy struck last.
  const Words group0 = count_message(50, 2);
  const Words group1 = count_message(60, 1);
  const Words defeat = {w::key_word(keys::show_enemy_defeat_count_message_1),
                        w::key_word(keys::show_enemy_defeat_count_message_2)};
  const Words eliminated = {w::key_word(keys::show_enemies_eliminated_message_1)};
  const std::vector<Case> cases = {
      {"a count per group, then the defeat count", rw::kStrike, false, {4, 5, 6},
       {group0, group1, defeat}},
      {"item 238 counts nothing aloud", 238, false, {4, 5, 6}, {defeat}},
      // The first record of each later group is struck even when down: record 7 is unused.
      {"removed outright: only the eliminated message", rw::kStrike, true, {4, 5, 6, 7},
       {eliminated}},
  };
  rw::Shared shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    battle(wsc, 2, 1);
    wsc.ram[game::battle_actor_record(0) + 14] = c.item;
    wsc.ram[rw::kDamage] = 100;
    wsc.ram[rw::kEliminates] = c.eliminates ? 1 : 0;
    order(wsc, 0, 4, 0x40, 0);
    ASSERT_TRUE(world.call(kExecuteEntry));
    EXPECT_EQ(rw::hits(wsc), c.hits);
    std::vector<Words> summaries;
    for (const Words& m : w::messages(wsc)) {
      const bool count = m.size() >= 2 && m[1] == w::key_word(keys::show_damage_message_1);
      if (count || m == defeat || m == eliminated) summaries.push_back(m);
    }
    EXPECT_EQ(summaries, c.summaries);
    EXPECT_EQ(wsc.ram[0xEC83], 2);
    EXPECT_EQ(wsc.ram[0xDCC2], 0x02);
  }
}

// Group 1's first working palette word, noted by the case's frame wait as each frame ends
// (words at RAM the battle does not use).
constexpr std::uint16_t kGroupOnePalette = 0xC400 + 32 * 5;
constexpr std::uint16_t kPaletteAtFrame = 0xEC50;
constexpr int kNotedFrames = 16;

void wait_noting_the_palette(game::Machine& m) {
  const std::uint16_t frame = m.rd16(0, w::kFrames);
  if (frame < kNotedFrames) {
    m.wr16(0, static_cast<std::uint16_t>(kPaletteAtFrame + 2 * frame), m.rd16(0, kGroupOnePalette));
  }
  m.wr16(0, w::kFrames, static_cast<std::uint16_t>(frame + 1));
  game::computed::far_return(m);
}

// The flash alternates the formation's tint (the block at 0xE000:0xB818) and the group's own
// palette (its record's, at 0xE000:0x6000), five frames each, and ends on its own.
TEST(OrderEntry, AnActingEnemyGroupFlashesUnlessThePartyStruckFirst) {
  constexpr std::uint16_t kTint = 0x0111;
  constexpr std::uint16_t kOwn = 0x0222;
  rw::Shared shared;
  shared.world.rig.install(std::vector<game::Routine>{
      {"oe_wait_vblank", 0x340009, 0, wait_noting_the_palette, 1, 0, 0, 0, 0}});
  for (const std::uint8_t surprise : {0, 2}) {
    SCOPED_TRACE(surprise);
    w::World& world = shared.next();
    emu::Wsc& wsc = world.wsc();
    wsc.rom[0x3EB818] = static_cast<std::uint8_t>(kTint);
    wsc.rom[0x3EB819] = static_cast<std::uint8_t>(kTint >> 8);
    wsc.rom[0x3E6000] = static_cast<std::uint8_t>(kOwn);
    wsc.rom[0x3E6001] = static_cast<std::uint8_t>(kOwn >> 8);
    battle(wsc, 1, 1);
    world.rig.set_ram16(0xD50C + 2, 0x6000);  // group 1's record: its palettes,
    world.rig.set_ram8(0xD50C + 8, 0);        // variant 0,
    world.rig.set_ram8(0xD50C + 11, 1);       // one palette
    world.rig.set_ram16(kGroupOnePalette, 0x5A5A);
    wsc.ram[0xEC7D] = surprise;
    order(wsc, rw::kStrike, 0, 1, 5);  // the group-1 enemy strikes member 0
    ASSERT_TRUE(world.call(kExecuteEntry));
    EXPECT_EQ(rw::hits(wsc), std::vector<int>{0});
    // The strike on member 0 goes through the meter, whose shake takes 16 frames of its own.
    constexpr int kShakeFrames = 16;
    if (surprise == 2) {
      EXPECT_EQ(w::ram16(wsc, kGroupOnePalette), 0x5A5A) << "no flash";
      EXPECT_EQ(w::ram16(wsc, w::kFrames), kShakeFrames);
      continue;
    }
    EXPECT_EQ(wsc.ram[0xD70D], 1) << "the actor's group";
    std::vector<std::uint16_t> noted;
    for (int frame = 0; frame < kNotedFrames; ++frame) {
      noted.push_back(w::ram16(wsc, static_cast<std::uint16_t>(kPaletteAtFrame + 2 * frame)));
    }
    std::vector<std::uint16_t> expected;
    for (const std::uint16_t word : {kTint, kOwn, kTint}) expected.insert(expected.end(), 5, word);
    expected.push_back(kOwn);  // the shake's first frame, after the last step
    EXPECT_EQ(noted, expected);
    EXPECT_EQ(w::ram16(wsc, w::kFrames), 15 + kShakeFrames);
  }
}

}  // namespace
}  // namespace tamrok::test
