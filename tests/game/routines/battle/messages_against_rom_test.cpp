// The battle engine's own messages against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), each on its registered row, in the battle world: the name and number
// builders, the footer and group suffix, the word list, the popup and the status-ended messages
// serve both sides, so the comparison is of the message alone. Every flag is compared. The
// cases reach each builder's branches (member and enemy, the first and the last of each, names
// empty and full, each enemy group), the group-count wordings and the amounts at their digit
// boundaries; a drawn comparison per family covers the rest.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/battle_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;

// The three enemy groups' monsters: a name of the full nine characters, an empty one and one of
// a single character; items the same with eight, none and one.
constexpr std::uint8_t kGroupMonsters[3] = {60, 61, 62};
constexpr std::uint8_t kLongItem = 0x30;
constexpr std::uint8_t kEmptyItem = 0x31;
constexpr std::uint8_t kShortItem = 0x32;

const std::vector<std::uint8_t>& message_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("message_standins"));
    c.put(w::kMonsterNames + 9 * 60, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});
    c.put(w::kMonsterNames + 9 * 61, {0xFF});
    c.put(w::kItemNames + 8 * kLongItem, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28});
    c.put(w::kItemNames + 8 * kEmptyItem, {0xD9, 0x29});
    return c.bytes();
  }();
  return image;
}

// What a message reads: who acts and on whom, the amount, the action item, the target spread
// with the enemy count and the targets already dealt with, the target's group, how long the
// leader's name is and AL.
struct Battle {
  int actor = 0;
  int target = 4;
  std::uint16_t amount = 0;
  std::uint8_t item = kShortItem;
  std::uint8_t spread = 0;
  std::uint8_t enemies = 27;
  std::uint8_t done = 0;
  std::uint8_t group = 0;
  int leader_length = 4;
  std::uint8_t al = 0;
};

void set_up(emu::Wsc& wsc, const Battle& b) {
  w::empty_battle(wsc, b.actor, b.target);
  for (int n = 0; n < game::kPartyActors; ++n) {
    w::put_actor(wsc, n, {.hp = static_cast<std::uint16_t>(40 + n)});
    // Full names of distinct characters; the leader's cut to its length (0 ends at once).
    for (int i = 0; i < 4; ++i) {
      wsc.ram[0xD001 + 31 * n + i] = static_cast<std::uint8_t>(0x80 + 8 * n + i);
    }
  }
  if (b.leader_length < 4) wsc.ram[0xD001 + b.leader_length] = 0xFF;
  for (int n = game::kPartyActors; n < game::kBattleActorCount; ++n) {
    w::put_actor(wsc, n, {.hp = 300, .monster = kGroupMonsters[(n - 4) % 3]});
  }
  for (int g = 0; g < 3; ++g) w::put_group(wsc, g, kGroupMonsters[g], 9);
  wsc.ram[0xD6D1] = b.enemies;
  wsc.ram[game::kTargetSpread] = b.spread;
  wsc.ram[0xDBF4] = b.done;
  wsc.ram[game::kTargetGroup] = b.group;
  wsc.ram[game::kActionItem] = b.item;
  wsc.ram[0xDC0B] = static_cast<std::uint8_t>(b.amount);
  wsc.ram[0xDC0C] = static_cast<std::uint8_t>(b.amount >> 8);
  wsc.cpu.ax = static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | b.al);
}

// The builders, the footer and the status-ended messages the stand-ins call, besides the
// world's translated screens.
std::vector<game::Routine> message_callees() {
  std::vector<game::Routine> rows;
  for (const std::uint32_t at : {0x3651C2u, 0x369E02u, 0x36A3DEu, 0x36B238u, 0x36B28Du, 0x36B2E2u,
                                 0x36B38Cu, 0x36B3E1u, 0x36B436u}) {
    rows.push_back(w::row_at(at));
  }
  return rows;
}

// One case of the message at `address` whose states are set up from `*battle`: the tables
// change the battle and run the same case on kept machines.
DiffCase message_case(std::uint32_t address, const std::shared_ptr<Battle>& battle) {
  return w::world_case(address, message_rom(), message_callees(),
                       [battle](emu::Wsc& wsc) { set_up(wsc, *battle); });
}

// Runs the message at each address in every battle of `battles`.
void expect_each_same(std::initializer_list<std::uint32_t> addresses,
                      const std::vector<std::pair<std::string, Battle>>& battles) {
  for (const std::uint32_t address : addresses) {
    auto battle = std::make_shared<Battle>();
    const DiffCase c = message_case(address, battle);
    DiffMachines machines;
    for (const auto& [what, b] : battles) {
      SCOPED_TRACE(what);
      *battle = b;
      const DiffResult result = run_differential(c, machines);
      if (result.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << result.message;
      EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
    }
  }
}

// A state from the ranges the messages read: the first and last member and enemy come up as
// often as the rest, amounts at their digit boundaries as often as any.
void draw_battle(Draw& d, emu::Wsc& wsc) {
  d.registers(wsc);
  Battle b;
  b.actor = static_cast<int>(d.one_of<std::uint32_t>({0, 3, 4, 30, d.in(0, 30)}));
  b.target = static_cast<int>(d.one_of<std::uint32_t>({0, 3, 4, 30, d.in(0, 30)}));
  b.amount = d.one_of<std::uint16_t>({0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 0xFFFF, d.word()});
  b.item = d.one_of<std::uint8_t>({kLongItem, kEmptyItem, kShortItem, d.byte()});
  b.spread = d.one_of<std::uint8_t>({0, 1, 2, d.byte()});
  b.enemies = d.one_of<std::uint8_t>({1, 2, d.byte(1, 27)});
  b.done = d.byte();
  b.group = d.byte(0, 3);
  b.leader_length = static_cast<int>(d.in(0, 4));
  b.al = static_cast<std::uint8_t>(wsc.cpu.ax);
  set_up(wsc, b);
}

void expect_randomly_same(std::initializer_list<std::uint32_t> addresses, int states) {
  for (const std::uint32_t address : addresses) {
    const DiffCase c = message_case(address, std::make_shared<Battle>());
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, states, draw_battle);
  }
}

// The actor's name (a member's, or its group's monster name) with the message's keys; the theft
// result names the leader besides.
constexpr std::initializer_list<std::uint32_t> kActorMessages = {
    0x36A9F1,  // show_actor_confused_message
    0x36AB5A,  // show_actor_fled_message
    0x36B17B,  // show_actor_self_destructed_message
    0x36B7AC,  // show_actor_duplicated_message
    0x36B801,  // show_actor_hp_restored_message
    0x36BB2A,  // show_gold_theft_result_message
};

// The target's name by one of three builders, with a footer, a group suffix, an item's name or
// nothing more; the cured status by the lowest bit of AL.
constexpr std::initializer_list<std::uint32_t> kTargetMessages = {
    0x369FBD,  // show_element_resistance_message
    0x36A399,  // show_no_damage_message
    0x36A907,  // show_target_description_message
    0x36B750,  // show_scripture_ineffective_message
    0x36BBF9,  // show_magic_reflected_or_game_over_message
};

// The leader's name or no name at all.
constexpr std::initializer_list<std::uint32_t> kPartyMessages = {
    0x36A341,  // show_futile_self_destruct_message
    0x36AA95,  // show_party_wiped_out_message
    0x36AADC,  // show_party_victory_message
    0x36AB1B,  // show_party_escaped_message
    0x36AB9C,  // show_cannot_escape_message
};

// An amount from RAM 0xDC0B, with or without the target's name.
constexpr std::initializer_list<std::uint32_t> kAmountMessages = {
    0x36A771,  // show_target_consumed_message
    0x36AD9E,  // show_target_defense_increased_message
    0x36AE3A,  // show_target_status_defense_increased_message
    0x36AED6,  // show_target_strength_increased_message
    0x36B869,  // show_target_strength_decreased_message
    0x36B902,  // show_target_agility_decreased_message
    0x36B99B,  // show_target_magic_or_defense_decreased_message
    0x36BACD,  // show_gold_stolen_message
    0x36C35C,  // show_multi_hit_count_message
};

constexpr std::uint32_t kCuredStatus = 0x36BCCF;

TEST(BattleMessagesAgainstRom, ActorMessages) {
  expect_each_same(kActorMessages,
                   {
                       {"the leader, its name empty", {.actor = 0, .leader_length = 0}},
                       {"the leader, its name one short of full", {.actor = 0, .leader_length = 3}},
                       {"the last member", {.actor = 3}},
                       {"the first enemy: group 0's full name", {.actor = 4}},
                       {"an enemy of group 1: an empty name", {.actor = 5}},
                       {"the last enemy, of group 2", {.actor = 30}},
                   });
}

TEST(BattleMessagesAgainstRom, TargetMessages) {
  expect_each_same(
      kTargetMessages,
      {
          {"a member hit by a member, the item's name full",
           {.actor = 1, .target = 0, .item = kLongItem}},
          {"the last member hit by an enemy, the item's name empty",
           {.actor = 30, .target = 3, .item = kEmptyItem, .group = 2}},
          {"an enemy, one of a group", {.actor = 2, .target = 4, .spread = 1, .enemies = 2}},
          {"an enemy alone in the battle", {.actor = 0, .target = 5, .spread = 1, .enemies = 1}},
          {"the last enemy, the 10th target of all",
           {.actor = 3, .target = 30, .spread = 2, .enemies = 27, .done = 9}},
          {"an enemy, the 256th target",
           {.actor = 4, .target = 6, .spread = 1, .done = 255, .group = 3}},
          {"an enemy singled out", {.actor = 0, .target = 4, .spread = 0, .enemies = 3}},
      });
}

TEST(BattleMessagesAgainstRom, CuredStatusByItsLowestBit) {
  std::vector<std::pair<std::string, Battle>> battles;
  for (const auto& [what, al] : std::initializer_list<std::pair<const char*, std::uint8_t>>{
           {"none", 0x00},
           {"knock-out", 0x01},
           {"0x02", 0x02},
           {"curse", 0x04},
           {"sight", 0x08},
           {"poison", 0x10},
           {"sanity", 0x20},
           {"paralysis", 0x40},
           {"sleep", 0x80},
           {"knock-out before all", 0xFF},
           {"0x02 before curse", 0x06},
           {"sight before sleep", 0x88},
           {"paralysis before sleep", 0xC0}}) {
    battles.push_back({what, {.target = 4, .spread = 1, .enemies = 3, .al = al}});
  }
  battles.push_back({"sleep, on a member", {.target = 3, .al = 0x80}});
  expect_each_same({kCuredStatus}, battles);
}

TEST(BattleMessagesAgainstRom, PartyMessages) {
  std::vector<std::pair<std::string, Battle>> battles;
  for (int length = 0; length <= 4; ++length) {
    battles.push_back(
        {"a leader's name of " + std::to_string(length), {.actor = 4, .leader_length = length}});
  }
  expect_each_same(kPartyMessages, battles);
}

TEST(BattleMessagesAgainstRom, AmountsAtTheirDigitBoundaries) {
  std::vector<std::pair<std::string, Battle>> battles;
  int target = 0;
  for (const std::uint16_t amount : {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 0xFFFF}) {
    // Members and enemies in turn: the first and last of each, singled out and in a group.
    static constexpr int kTargets[] = {0, 4, 3, 30};
    battles.push_back({"amount " + std::to_string(amount),
                       {.actor = kTargets[(target + 1) % 4],
                        .target = kTargets[target % 4],
                        .amount = amount,
                        .spread = static_cast<std::uint8_t>(target % 3),
                        .enemies = static_cast<std::uint8_t>(1 + target % 2),
                        .done = static_cast<std::uint8_t>(amount)}});
    ++target;
  }
  expect_each_same(kAmountMessages, battles);
}

// Each drawn state runs the message's popups frame by frame, a few milliseconds in the sanitized
// tests: 200 states a message keep each call under a second.
constexpr int kDrawnStates = 200;

TEST(BattleMessagesAgainstRom, DrawnActorMessages) {
  expect_randomly_same(kActorMessages, kDrawnStates);
}

TEST(BattleMessagesAgainstRom, DrawnTargetMessages) {
  expect_randomly_same(kTargetMessages, kDrawnStates);
  // Most bytes of AL have a low bit that ends the message at once: fewer of its states reach the
  // line than the others' do.
  expect_randomly_same({kCuredStatus}, kDrawnStates);
}

TEST(BattleMessagesAgainstRom, DrawnPartyMessages) {
  expect_randomly_same(kPartyMessages, kDrawnStates);
}

TEST(BattleMessagesAgainstRom, DrawnAmountMessages) {
  expect_randomly_same(kAmountMessages, kDrawnStates);
}

}  // namespace
}  // namespace tamrok::test
