// The upkeep at the end of a round in the battle world: knocked-out and unused records zeroed
// under the host's veto, which records get a poison round, the poison round's draw against the
// magic, its amount, message and meter in that order, the knock-out it may cause, and the order
// in which the actors are visited.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/round_end_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace keys = game::text_keys;
using game::hooks::VB;
using round_end::Draw;

// All three tests call this routine alone and reach the poison round through it, so what they
// check is the state left after the whole visit of the actors.
constexpr std::uint32_t kClear = 0x360CB7;
// A poison round that hurts leaves the actor's index here. After actors 0, 5 and 30 it holds 30,
// the last one hurt.
constexpr std::uint16_t kFirstEntryActor = 0xDB79;

// Sets offset 10 of the record, the value that the poison draw is compared with. The tests call it
// after `battle`, which resets the world and fills in the actors.
void put_magic(emu::Wsc& wsc, int actor, std::uint8_t magic) {
  wsc.ram[game::battle_actor_record(actor) + 10] = magic;
}

// The HP word is at offset 3 of the record, the same 3 that the write hook receives as its second
// argument.
std::uint16_t hp_of(const emu::Wsc& wsc, int actor) {
  return w::ram16(wsc, static_cast<std::uint16_t>(game::battle_actor_record(actor) + 3));
}

std::uint8_t status_of(const emu::Wsc& wsc, int actor) {
  return wsc.ram[game::battle_actor_record(actor) + 2];
}

// A battle whose records are all unused but `actors`; group 0 is monster 50.
void battle(emu::Wsc& wsc, const std::vector<std::pair<int, w::Actor>>& actors) {
  // The order matters: the battle is emptied first, then the chosen actors are put into it.
  // `SharedWorld::next` must already have run, because it copies the starting RAM back over
  // everything set here.
  w::empty_battle(wsc, 0, 0);
  for (const auto& [index, actor] : actors) w::put_actor(wsc, index, actor);
  wsc.ram[0xD6D1] = 3;
  w::put_group(wsc, 0, 50, 3);
  round_end::first_draw_at_zero(wsc);
  // The high bytes are markers: the first test expects 0xAB and 0xCD to be still there after the
  // call, while the low bytes change.
  wsc.cpu.bx = 0xAB00;
  wsc.cpu.cx = 0xCD00;
}

// One record's state before the call and what must follow: its HP, how often the host is asked
// about a write, and how many random draws are made.
struct CleanUpCase {
  const char* what;
  std::uint8_t status;
  std::uint16_t hp;
  bool veto;
  std::uint16_t hp_after;
  int asks;
  int draws;
};

TEST(RoundUpkeep, KnockedOutRecordsAndWhoGetsAPoisonRound) {
  const std::vector<CleanUpCase> cases = {
      {"unused record", 0xFF, 0x1234, false, 0, 1, 0},
      {"unused record, vetoed", 0xFF, 0x1234, true, 0x1234, 1, 0},
      {"knocked out at HP 0 asks nothing", 0x01, 0, true, 0, 0, 0},
      {"knocked out and poisoned: no poison round", 0x11, 7, false, 0, 1, 0},
      {"poisoned and out of action: no poison round", 0x12, 7, false, 7, 0, 0},
      {"out of action alone", 0x02, 7, false, 7, 0, 0},
      {"poisoned: a poison round", 0x10, 70, false, 70, 0, 1},
  };
  round_end::SharedWorld shared{w::Cartridge()};
  for (const CleanUpCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The one scripted draw is 0, below the magic of 100 given to the record, so a poison round
    // cures. The HP then stays at 70 and no write is asked about, which leaves the draw count as
    // the only sign that the round took place.
    w::World& world = shared.next({{0, 100, 0}});
    emu::Wsc& wsc = world.wsc();
    battle(wsc, {{6, {.status = c.status, .hp = c.hp, .max_hp = 16, .monster = 50}}});
    put_magic(wsc, 6, 100);  // a poison round here cures
    std::vector<game::hooks::Args> asks;
    auto veto = world.rig.session().registry.subscribe(
        VB::battle_actor_write, [&](game::Machine&, bool value, const game::hooks::Args& a) {
          asks.push_back(a);
          // Answering false refuses the write, so the vetoed record keeps its 0x1234. Otherwise
          // the value passes through unchanged.
          return c.veto ? false : value;
        });
    ASSERT_TRUE(world.call(kClear));
    EXPECT_EQ(hp_of(wsc, 6), c.hp_after);
    ASSERT_EQ(static_cast<int>(asks.size()), c.asks);
    if (c.asks == 1) {
      EXPECT_EQ(asks[0].a, 6);
      EXPECT_EQ(asks[0].b, 3);
      EXPECT_EQ(asks[0].c, 0);
    }
    EXPECT_EQ(round_end::draws_made(wsc), c.draws);
    // The low byte of CX ends one past record 30, and that of BX at 0.
    EXPECT_EQ(wsc.cpu.cx & 0xFF, 31);
    EXPECT_EQ(wsc.cpu.bx & 0xFF, 0);
    EXPECT_EQ(wsc.cpu.cx >> 8, 0xCD);
    EXPECT_EQ(wsc.cpu.bx >> 8, 0xAB);
  }
}

// A poison round cures when the draw is below the magic: 49 against 50 cures, 50 against 50 hurts.
// The amount is the maximum HP divided by 16, rounded down, so 15 gives 0 and 0xFFFF gives 4095.
// Cured cases list 0.
struct PoisonCase {
  std::uint8_t magic;
  std::uint16_t max_hp;
  int draw;
  bool cures;
  std::uint16_t amount;
};

// True when the poison's amount fells the member: its knock-out message is then the last.
bool down_by(const PoisonCase& c, std::uint16_t hp) {
  return c.amount >= hp;
}

TEST(RoundUpkeep, PoisonRoundByMagicAndMaximumHp) {
  const std::vector<PoisonCase> cases = {
      {0, 16, 0, false, 1},       {50, 16, 49, true, 0},           {50, 16, 50, false, 1},
      {101, 16, 100, true, 0},    {50, 15, 50, false, 0},          {50, 0xFFFF, 50, false, 4095},
      {100, 0x0FFF, 99, true, 0}, {100, 0x0FFF, 100, false, 0xFF},
  };
  round_end::SharedWorld shared{w::Cartridge()};
  for (const PoisonCase& c : cases) {
    SCOPED_TRACE("magic " + std::to_string(c.magic) + ", maximum HP " + std::to_string(c.max_hp) +
                 ", draw " + std::to_string(c.draw));
    // The draw is turned into a table byte by `raw_for`: 50 becomes 127, as (100 * 127 + 128) /
    // 256 is 50.
    w::World& world = shared.next({{0, 100, c.draw}});
    emu::Wsc& wsc = world.wsc();
    // The HP is chosen so that both outcomes occur: amounts of 0 and 1 leave a member with 10 HP
    // standing, while 255 and 4095 fell one with 100.
    const std::uint16_t hp = c.max_hp < 100 ? 10 : 100;
    battle(wsc, {{1, {.status = 0x14, .hp = hp, .max_hp = c.max_hp, .monster = 0x77}}});
    put_magic(wsc, 1, c.magic);
    wsc.ram[game::kActionItem] = 0x33;
    int messages_before_meter = -1;
    auto meter = world.rig.session().registry.subscribe(
        VB::battle_actor_write, [&](game::Machine&, bool value, const game::hooks::Args& a) {
          // Only the first HP write counts. The number of messages shown by then tells whether the
          // amount came before the meter; -1 means no HP write was seen.
          if (a.b == 3 && messages_before_meter < 0) {
            messages_before_meter = static_cast<int>(w::messages(wsc).size());
          }
          return value;
        });
    // A filler that is neither 10 nor 100, so finding the HP here later proves that the call wrote
    // it.
    world.rig.set_ram16(0xDC0F, 0xA5A5);
    ASSERT_TRUE(world.call(kClear));
    EXPECT_EQ(round_end::draws_made(wsc), 1);
    const auto shown = w::messages(wsc);
    ASSERT_FALSE(shown.empty());
    if (c.cures) {
      // Only the poison bit 0x10 is cleared from 0x14; bit 0x04 stays.
      EXPECT_EQ(status_of(wsc, 1), 0x04);
      EXPECT_EQ(wsc.ram[game::kTargetGroup], 0x04) << "the new status byte";
      EXPECT_EQ(wsc.ram[game::kActionActor], 1);
      EXPECT_EQ(hp_of(wsc, 1), hp);
      // A cure leaves the action item alone, whereas a round that hurts sets it to 0, as checked
      // further down.
      EXPECT_EQ(wsc.ram[game::kActionItem], 0x33);
      EXPECT_EQ(shown[0],
                (std::vector<std::uint16_t>{w::member_word(1),
                                            w::key_word(keys::show_actor_poison_ended_message_1),
                                            w::key_word(keys::show_actor_poison_ended_message_2)}));
      continue;
    }
    EXPECT_EQ(w::ram16(wsc, 0xDC0B), c.amount);
    EXPECT_EQ(wsc.ram[kFirstEntryActor], 1);
    EXPECT_EQ(wsc.ram[game::kActionActor], 1);
    EXPECT_EQ(wsc.ram[game::kActionTarget], 1);
    EXPECT_EQ(wsc.ram[game::kActionItem], 0);
    EXPECT_EQ(wsc.ram[game::kEntryFlags], 1);
    EXPECT_EQ(wsc.ram[game::kTargetGroup], 3) << "a party member belongs to no group";
    // One sentence over two popups: the host is told of the first, the amount is the second's.
    EXPECT_EQ(shown[0], (std::vector<std::uint16_t>{
                            w::member_word(1), w::key_word(keys::show_actor_amount_message_1)}));
    // The knock-out message comes last and takes the place of the amount's popup, so these words
    // can be compared only while the member stands.
    if (!down_by(c, hp)) {
      std::vector<std::uint16_t> second = w::number_words(c.amount);
      second.push_back(w::key_word(keys::show_actor_amount_message_2));
      EXPECT_EQ(w::words_at(wsc, 0xD596), second);
    }
    EXPECT_EQ(w::ram16(wsc, 0xDC0F), hp) << "the meter ran: the HP it found";
    if (c.amount > 0) {
      EXPECT_EQ(messages_before_meter, 1) << "the amount is told before the meter";
    }
    const bool down = down_by(c, hp);
    EXPECT_EQ(hp_of(wsc, 1), down ? 0 : hp - c.amount);
    // The knock-out adds bit 0x01 to 0x14 and keeps the poison bit.
    EXPECT_EQ(status_of(wsc, 1), down ? 0x15 : 0x14) << "knocked out by the poison";
    EXPECT_EQ(shown.size(), down ? 2u : 1u) << "the knock-out's own message";
  }
}

TEST(RoundUpkeep, VisitsTheActorsInIndexOrder) {
  // A draw of 100 hurts unless the magic is above 100, so three such draws make all three actors
  // lose HP.
  const std::vector<Draw> draws = {{0, 100, 100}, {0, 100, 100}, {0, 100, 100}};
  w::World world(w::Cartridge().random_table(round_end::random_bytes(draws)),
                 round_end::engine_rows());
  emu::Wsc& wsc = world.wsc();
  // The maximums differ so that the amounts do too: 2, 3 and 4. Actors 5 and 30 are the same
  // monster and their messages begin with the same word, so the amount and the index left behind
  // show which came last.
  battle(wsc, {{0, {.status = 0x10, .hp = 32, .max_hp = 32, .monster = 0x77}},
               {5, {.status = 0x10, .hp = 48, .max_hp = 48, .monster = 50}},
               {30, {.status = 0x10, .hp = 64, .max_hp = 64, .monster = 50}}});
  ASSERT_TRUE(world.call(kClear));
  EXPECT_EQ(round_end::draws_made(wsc), 3);
  const auto shown = w::messages(wsc);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0][0], w::member_word(0));
  EXPECT_EQ(shown[1][0], w::monster_word(50));
  EXPECT_EQ(shown[2][0], w::monster_word(50));
  EXPECT_EQ(w::words_at(wsc, 0xD596),
            (std::vector<std::uint16_t>{w::digit_word(4),
                                        w::key_word(keys::show_actor_amount_message_2)}))
      << "a sixteenth of 64, the last actor's";
  EXPECT_EQ(wsc.ram[kFirstEntryActor], 30);
  EXPECT_EQ(wsc.ram[game::kTargetGroup], 0) << "enemy 30 is of group 0";
  // Actor 5 loses 48 / 16 = 3.
  EXPECT_EQ(hp_of(wsc, 5), 45);
}

}  // namespace
}  // namespace tamrok::test
