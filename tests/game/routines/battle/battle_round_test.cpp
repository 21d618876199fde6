// The battle round in the battle world: Events 6 and 7 around the entries, the party's entries
// from their commands or kept as prepared, the pause, the surprise cleared, and a battle decided
// in the middle of the list; and the round and its walk over the order list against their
// stand-ins (or the game's code with TAMROK_TEST_ROM), in chosen cases and from drawn states.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/round_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace rw = round_world;
using game::hooks::Event;
using Kind = HookRecorder::Kind;

constexpr std::uint32_t kRunRound = 0x3604DA;
constexpr std::uint32_t kExecuteRound = 0x3605CF;
constexpr std::uint16_t kKept = 0xDD66;

// Four members whose commands aim slot 0 (the striking item) at group 0; member 3 is poisoned;
// `enemies` of monster 50 with `enemy_hp`. The party struck first, so the enemies do nothing.
void round_battle(emu::Wsc& wsc, int enemies, std::uint16_t enemy_hp, std::uint8_t damage) {
  w::empty_battle(wsc, 0, 0);
  for (int n = 0; n < 4; ++n) {
    w::put_actor(wsc, n, {.hp = 40, .max_hp = 40, .slots = {0x0910}});
    wsc.ram[game::battle_actor_record(n) + 10] = 100;  // magic: the poison round cures
    wsc.ram[0xDC62 + n] = 0;
    wsc.ram[0xDC6E + n] = 0;
    wsc.ram[0xDC20 + n] = 4;
    wsc.ram[0xDC6A + n] = 0x80;
    wsc.ram[kKept + n] = 0;
  }
  wsc.ram[game::battle_actor_record(3) + 2] = 0x10;
  for (int i = 0; i < enemies; ++i) w::put_actor(wsc, 4 + i, {.hp = enemy_hp, .monster = 50});
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
  wsc.ram[0xD6D4] = 1;
  w::put_group(wsc, 0, 50, static_cast<std::uint8_t>(enemies));
  wsc.ram[rw::kDamage] = damage;
  wsc.ram[0xEC7D] = 2;
  wsc.ram[0xDCC2] = 0x55;
  round_end::first_draw_at_zero(wsc);
}

// Event ids in order: 6, 7 and 25's begins.
struct EventLog {
  std::vector<int> ids;
  std::vector<game::hooks::Subscription> subs;
  explicit EventLog(w::World& world) {
    for (const Event e : {Event::battle_round_start, Event::battle_round_end}) {
      subs.push_back(world.rig.session().registry.subscribe(
          e, [this, e](game::Machine&, const game::hooks::Args&) {
            ids.push_back(static_cast<int>(e));
          }));
    }
    subs.push_back(world.rig.session().registry.subscribe(
        Event::audio_context, [this](game::Machine&, const game::hooks::Args& a) {
          if (a.a == 1) ids.push_back(25);
        }));
  }
};

TEST(BattleRound, EntriesFromCommandsOrKeptThenUpkeepAndPause) {
  rw::Shared shared;
  w::World& world = shared.next();
  emu::Wsc& wsc = world.wsc();
  round_battle(wsc, 1, 200, 5);
  // Member 0's entry was prepared before the round (a failed escape does this).
  w::put_order_entry(wsc, 0, 0xFF, 0, 1, 0);
  wsc.ram[kKept] = 0xFF;
  EventLog log(world);
  ASSERT_TRUE(world.call(kRunRound, 400));
  EXPECT_EQ(log.ids, (std::vector<int>{6, 25, 25, 25, 25, 25, 7}));
  std::vector<int> hits = rw::hits(wsc);
  EXPECT_EQ(hits, (std::vector<int>{4, 4, 4})) << "member 0 only kept its empty entry";
  const std::uint16_t entries = 0xDB76;
  std::vector<int> actors;
  for (int k = 0; k < 5; ++k) actors.push_back(wsc.ram[entries + 4 * k + 3]);
  std::sort(actors.begin(), actors.end());
  EXPECT_EQ(actors, (std::vector<int>{0, 1, 2, 3, 4})) << "all five entries, shuffled";
  for (int k = 0; k < 5; ++k) {
    const auto at = static_cast<std::uint16_t>(entries + 4 * k);
    if (wsc.ram[at + 3] == 0) {
      EXPECT_EQ(wsc.ram[at], 0xFF) << "kept as prepared";
    } else if (wsc.ram[at + 3] < 4) {
      EXPECT_EQ(wsc.ram[at + 1], 4);
      EXPECT_EQ(wsc.ram[at + 2], 0x80);
    }
  }
  EXPECT_EQ(round_end::draws_made(wsc), 101) << "the shuffle's 100 and the poison round's one";
  EXPECT_EQ(rw::status_of(wsc, 3), 0x00) << "the poison round ran";
  EXPECT_EQ(wsc.ram[0xDCC2], 0x01);
  EXPECT_EQ(wsc.ram[0xEC7D], 0);
  // The round's pause of 6 frames, after the 8 the poison round's message takes to type.
  EXPECT_EQ(w::ram16(wsc, w::kFrames), 6 + 8);
}

TEST(BattleRound, TheLastEnemyDownEndsTheRoundAtOnce) {
  rw::Shared shared;
  w::World& world = shared.next();
  emu::Wsc& wsc = world.wsc();
  round_battle(wsc, 1, 5, 100);
  EventLog log(world);
  ASSERT_TRUE(world.call(kRunRound, 400));
  EXPECT_EQ(rw::hits(wsc), std::vector<int>{4}) << "the later entries do not run";
  EXPECT_EQ(log.ids.front(), 6);
  EXPECT_EQ(log.ids.back(), 7);
  EXPECT_EQ(round_end::draws_made(wsc), 100) << "no poison round";
  EXPECT_EQ(rw::status_of(wsc, 3), 0x10);
  EXPECT_EQ(wsc.ram[0xDCC2], 0x03);
  EXPECT_EQ(wsc.ram[0xEC7D], 0);
}

// The standing counts are recounted as the round begins, before the first entry acts, and
// again once the entries are done: enemy 5 stood down before the round while its group's count
// still held it, and the host writes a stale count as each action begins.
TEST(BattleRound, RecountsTheStandingEnemiesAtBothEnds) {
  rw::Shared shared;
  w::World& world = shared.next();
  emu::Wsc& wsc = world.wsc();
  round_battle(wsc, 2, 200, 5);
  wsc.ram[game::battle_actor_record(5) + game::kActorStatus] = 0x01;
  std::vector<int> at_actions;
  int at_end = -1;
  const game::hooks::Subscription actions = world.rig.session().registry.subscribe(
      Event::audio_context, [&at_actions](game::Machine& m, const game::hooks::Args& a) {
        if (a.a != 1) return;
        at_actions.push_back(m.rd8(0, game::kGroupStanding));
        m.wr8(0, game::kGroupStanding, 9);
      });
  const game::hooks::Subscription end = world.rig.session().registry.subscribe(
      Event::battle_round_end, [&at_end](game::Machine& m, const game::hooks::Args&) {
        at_end = m.rd8(0, game::kGroupStanding);
      });
  ASSERT_TRUE(world.call(kRunRound, 400));
  ASSERT_FALSE(at_actions.empty());
  EXPECT_EQ(at_actions.front(), 1) << "recounted before the first entry";
  EXPECT_EQ(at_end, 1) << "recounted after the last";
}

// --- Against the stand-ins ---

DiffCase round_case(std::uint32_t address, int enemies, std::uint16_t enemy_hp,
                    std::uint8_t damage, bool kept) {
  w::Cartridge cartridge(load_cartridge("battle_round_standins"));
  for (int i = 0; i < 128; ++i) cartridge.handler(i, rw::kIdleHandler);
  cartridge.handler(5, rw::kStrikeHandler);
  cartridge.item(rw::kStrike, {.action = 5});
  std::vector<game::Routine> callees;
  std::vector<game::Routine> stand_ins;
  for (const game::Routine& r : rw::rows()) {
    if (r.address == address) continue;
    (std::string(r.name).rfind("rw_", 0) == 0 ? stand_ins : callees).push_back(r);
  }
  callees.push_back(w::row_at(0x340000));
  DiffCase c = w::world_case(
      address, cartridge.bytes(), callees,
      [=](emu::Wsc& wsc) {
        round_battle(wsc, enemies, enemy_hp, damage);
        if (kept) {
          w::put_order_entry(wsc, 0, 0xFF, 0, 1, 0);
          wsc.ram[kKept] = 0xFF;
        }
        if (address == kExecuteRound) {
          for (int k = 0; k < 4; ++k) w::put_order_entry(wsc, k, 0, 4, 0x80, static_cast<std::uint8_t>(k));
          w::put_order_entry(wsc, 4, 0xFF, 4, 1, 4);
          wsc.ram[0xDCC2] = 0;
        }
      });
  c.stand_ins.insert(c.stand_ins.end(), stand_ins.begin(), stand_ins.end());
  if (address == kRunRound) {
    c.hooks = {{Kind::event, static_cast<int>(Event::battle_round_start), {0, 0, 0}},
               {Kind::event, static_cast<int>(Event::battle_round_end), {0, 0, 0}}};
  }
  return c;
}

TEST(BattleRoundAgainstRom, RunAndExecuteRound) {
  struct Case {
    const char* what;
    int enemies;
    std::uint16_t enemy_hp;
    std::uint8_t damage;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"a whole round", 2, 200, 5, false},
      {"an entry kept", 2, 200, 5, true},
      {"decided in the middle", 1, 5, 100, false},
  };
  for (const std::uint32_t address : {kRunRound, kExecuteRound}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      const DiffCase c = round_case(address, k.enemies, k.enemy_hp, k.damage, k.kept);
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Drawn rounds: the members' statuses and HP at the edges the entries and the end check compare
// (out of the fight, 0 HP, one HP, full), each member's command or a kept entry, one to three
// groups' worth of enemies standing or down, the surprise, and the strike's amount around the
// targets' HP.
TEST(BattleRoundAgainstRom, DrawnRounds) {
  const DiffCase c = round_case(kRunRound, 1, 200, 5, false);
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    const std::uint8_t statuses[] = {0x00, 0x00, 0x00, 0x01, 0x02, 0x04, 0x08,
                                     0x10, 0x20, 0x40, 0x80, 0x03, 0xFF};
    auto status = [&] { return statuses[d.in(0, sizeof statuses - 1)]; };
    for (int n = 0; n < 4; ++n) {
      const std::uint16_t hp = d.one_of<std::uint16_t>({0, 1, 5, 39, 40});
      w::put_actor(wsc, n, {.status = status(), .hp = hp, .max_hp = 40,
                            .slots = {0x0910, 0x0911, 0x0500 | rw::kStrike, 0x0000 | rw::kStrike}});
      wsc.ram[game::battle_actor_record(n) + 10] = d.one_of<std::uint8_t>({0, 99, 100});
      wsc.ram[0xDC62 + n] = d.byte(0, 2);  // the row and scroll of the slot chosen
      wsc.ram[0xDC6E + n] = d.byte(0, 1);
      const bool ally = d.chance(1, 4);
      wsc.ram[0xDC20 + n] = ally ? d.byte(0, 3) : 4;
      wsc.ram[0xDC6A + n] = ally ? 0x01 : d.one_of<std::uint8_t>({0x80, 0x20, 0x40});
      wsc.ram[kKept + n] = 0;
      if (d.chance(1, 5)) {
        // An entry prepared before the round (the failed escape's, or the surprise's).
        w::put_order_entry(wsc, n, 0xFF, d.byte(), d.one_of<std::uint8_t>({0, 1, 0x80}),
                           static_cast<std::uint8_t>(n));
        wsc.ram[kKept + n] = 0xFF;
      }
    }
    const int enemies = d.one_of({1, 2, 3, 6});
    for (int i = 0; i < enemies; ++i) {
      w::put_actor(wsc, 4 + i, {.status = d.chance(1, 4) ? status() : std::uint8_t{0},
                                .hp = d.one_of<std::uint16_t>({0, 1, 99, 100, 101, 200}),
                                .monster = 50});
    }
    wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
    w::put_group(wsc, 0, 50, static_cast<std::uint8_t>(enemies));
    wsc.ram[rw::kDamage] = d.one_of<std::uint8_t>({0, 1, 39, 40, 100, 101, 255});
    wsc.ram[0xEC7D] = d.byte(0, 2);
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
