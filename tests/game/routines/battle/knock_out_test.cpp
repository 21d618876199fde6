// The knock-out check and the removal of a defeated enemy group in the battle world: the HP
// edges and the host's veto, the messages by side, the count of knock-outs, and the removal
// chosen by the group's monster (sound, transition, fade frames, sprite ports, hooks).

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace keys = game::text_keys;
using game::hooks::Event;
using game::hooks::VB;
using Words = std::vector<std::uint16_t>;

constexpr std::uint32_t kCheck = 0x364DCE;
constexpr std::uint32_t kRemove = 0x364E40;

std::vector<game::Routine> engine_rows() {
  return {w::row_at(kCheck), w::row_at(kRemove), w::row_at(0x36A907)};
}

// The battle palettes the shutter's removal reloads: 0x2000:0x1000 behind bank 0x21.
constexpr std::uint32_t kBattlePalettes = 0x211000;

w::Cartridge world_cartridge() {
  w::Cartridge c;
  c.sound_effect(154).sound_effect(162);
  c.put(0x382CE5, {0x11, 0x22, 0x33, 0x44});         // the first words of the boss palettes
  c.put(kBattlePalettes, {0x05, 0x06, 0x07, 0x08});  // and of the battle palettes
  return c;
}

bool carry(const emu::Wsc& wsc) {
  return (wsc.cpu.flags & emu::V30MZ::kCF) != 0;
}

// A party of four and group 0 of monster 50 with enemies 4 and 5; `actor` acts on `target`.
void battle(emu::Wsc& wsc, int actor, int target) {
  w::empty_battle(wsc, actor, target);
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {});
  w::put_actor(wsc, 4, {.monster = 50});
  w::put_actor(wsc, 5, {.monster = 50});
  wsc.ram[0xD6D1] = 2;
  w::put_group(wsc, 0, 50, 2);
}

struct HpCase {
  std::uint16_t hp;
  bool veto_hp;
  bool down;
  std::uint16_t hp_after;
  bool asks_hp;
};

TEST(KnockOutCheck, HpEdgesAndTheHostsVeto) {
  const std::vector<HpCase> cases = {
      {1, false, false, 1, false},    {0x7FFF, false, false, 0x7FFF, false},
      {0, false, true, 0, false},     {0, true, true, 0, false},
      {0x8000, false, true, 0, true}, {0x8000, true, true, 0x8000, true},
      {0xFFFF, false, true, 0, true}, {0xFFFF, true, true, 0xFFFF, true},
  };
  for (const HpCase& c : cases) {
    SCOPED_TRACE("HP 0x" + std::to_string(c.hp) + (c.veto_hp ? ", vetoed" : ""));
    w::World world(world_cartridge(), engine_rows());
    battle(world.wsc(), 4, 2);  // an enemy strikes party member 2
    const std::uint16_t record = game::battle_actor_record(2);
    world.rig.set_ram16(static_cast<std::uint16_t>(record + 3), c.hp);
    world.rig.set_ram8(game::kEntryKnockOuts, 7);
    std::vector<game::hooks::Args> hp_asks;
    auto veto = world.rig.session().registry.subscribe(
        VB::battle_actor_write, [&](game::Machine&, bool value, const game::hooks::Args& a) {
          if (a.b != 3) return value;
          hp_asks.push_back(a);
          return c.veto_hp ? false : value;
        });
    ASSERT_TRUE(world.call(kCheck));

    EXPECT_EQ(carry(world.wsc()), c.down);
    EXPECT_EQ(world.rig.ram16(static_cast<std::uint16_t>(record + 3)), c.hp_after);
    EXPECT_EQ(world.rig.ram8(static_cast<std::uint16_t>(record + 2)), c.down ? 0x01 : 0x00);
    EXPECT_EQ(world.rig.ram8(game::kEntryKnockOuts), c.down ? 8 : 7);
    ASSERT_EQ(hp_asks.size(), c.asks_hp ? 1u : 0u);
    if (c.asks_hp) {
      EXPECT_EQ(hp_asks[0].a, 2);
      EXPECT_EQ(hp_asks[0].c, 0);
    }
    EXPECT_EQ(w::messages(world.wsc()).size(), c.down ? 1u : 0u);
  }
}

struct MessageCase {
  const char* what;
  int actor;
  int target;
  std::uint8_t entry_flags;
  std::vector<Words> messages;
  Words second_line;  // of a two-popup sentence, told once: the window's second row
  int panel_draws;
};

TEST(KnockOutCheck, TellsTheKnockOutByTheSides) {
  const std::vector<MessageCase> cases = {
      {"a party member felled by a friend",
       1,
       3,
       0x01,
       {{w::member_word(3), w::key_word(keys::show_target_description_message_1)}},
       {w::key_word(keys::show_target_description_message_2)},
       1},
      {"a party member felled by an enemy",
       5,
       0,
       0x00,
       {{w::member_word(0), w::key_word(keys::show_target_died_message_1),
         w::key_word(keys::show_target_died_message_2)}},
       {},
       1},
      {"an enemy felled by a single-target action",
       0,
       4,
       0x01,
       {{w::monster_word(50), w::key_word(keys::show_target_knocked_out_message_1)}},
       {},
       0},
      {"an enemy felled by a group action: the summary tells it", 0, 4, 0x00, {}, {}, 0},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    w::World world(world_cartridge(), engine_rows());
    battle(world.wsc(), c.actor, c.target);
    const std::uint16_t record = game::battle_actor_record(c.target);
    world.rig.set_ram16(static_cast<std::uint16_t>(record + 3), 0);
    world.rig.set_ram8(game::kEntryFlags, c.entry_flags);
    ASSERT_TRUE(world.call(kCheck));
    EXPECT_TRUE(carry(world.wsc()));
    EXPECT_EQ(w::messages(world.wsc()), c.messages);
    if (!c.second_line.empty()) EXPECT_EQ(w::words_at(world.wsc(), 0xD596), c.second_line);
    EXPECT_EQ(world.rig.ram8(w::kPanelDraws), c.panel_draws);
    EXPECT_EQ(world.rig.ram8(w::kSkillListDraws), c.panel_draws);
    if (c.panel_draws != 0) {
      EXPECT_EQ(world.rig.ram8(w::kSkillListMask), 0x0F);
    }
    EXPECT_EQ(world.rig.ram8(w::kTallies), c.target >= 4 ? 1 : 0) << "enemies only";
    EXPECT_EQ(world.rig.ram8(game::kEntryKnockOuts), 1);
  }
}

TEST(KnockOutCheck, ADownEnemyCheckedAgainIsCountedAndRemovedAgain) {
  w::World world(world_cartridge(), engine_rows());
  battle(world.wsc(), 0, 4);
  world.wsc().ram[0xD6D1] = 1;
  w::put_actor(world.wsc(), 5, {.status = 0xFF});
  world.rig.set_ram16(game::battle_actor_record(4) + 3, 0);
  ASSERT_TRUE(world.call(kCheck));
  ASSERT_TRUE(world.call(kCheck));
  EXPECT_EQ(world.rig.ram8(game::kEntryKnockOuts), 2);
  EXPECT_EQ(world.rig.ram8(w::kDissolves), 2);
  EXPECT_EQ(world.rig.ram8(game::kGroupStanding), 0);
}

// A handler's road: the meter lowers the target's HP by DX, then the knock-out check.
void hit_driver(game::Machine& m) {
  m.call_near_at(0x364FB1);
  game::check_target_knocked_out_core(m);
  game::computed::near_return(m);
}

struct HitCase {
  int target;
  std::uint16_t hp;
  std::uint16_t amount;
  std::uint16_t hp_after;
  bool down;
};

TEST(KnockOutCheck, FollowsTheMetersHit) {
  const std::vector<HitCase> cases = {
      {1, 30, 29, 1, false},       {1, 30, 30, 0, true},
      {1, 30, 500, 0, true},       {5, 30, 0xFFF6, 40, false},  // healing
      {5, 30, 0xFF00, 100, false},                              // healing stops at the maximum
      {5, 30, 31, 0, true},
  };

  for (const HitCase& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.target) + ", HP " + std::to_string(c.hp) + " less " +
                 std::to_string(c.amount));
    std::vector<game::Routine> rows = engine_rows();
    rows.push_back(game::Routine{"hit_driver", 0x36F100, 0, hit_driver, 1, 1, 1, 0, 0});
    w::World world(world_cartridge(), rows);
    battle(world.wsc(), 0, c.target);
    world.rig.set_ram16(static_cast<std::uint16_t>(game::battle_actor_record(c.target) + 3), c.hp);
    world.rig.start_at(0x6000, static_cast<std::uint16_t>(w::kDriver));
    world.wsc().cpu.dx = c.amount;
    world.rig.set_ram16(w::kDriverTarget, 0xF100);
    ASSERT_TRUE(
        world.rig.run_until([&] { return world.rig.ram8(w::kDriverDone) == 1; }, 100, "the hit"));
    EXPECT_EQ(world.rig.ram16(static_cast<std::uint16_t>(game::battle_actor_record(c.target) + 3)),
              c.hp_after);
    EXPECT_EQ(carry(world.wsc()), c.down);
    EXPECT_EQ(world.rig.ram16(0xDC0B), c.amount);
    EXPECT_EQ(world.rig.ram8(game::kEntryActionCount), c.target < 4 ? 1 : 0);
    EXPECT_EQ(world.rig.ram8(game::kEntryKnockOuts), c.down ? 1 : 0);
  }
}

struct RemovalCase {
  const char* what;
  std::uint8_t monster;
  bool member_standing;
  int sound;              // -1 none
  std::uint16_t counter;  // the stand-in reached
  int frames_before;      // fade frames before the transition
  int frames;             // fade frames in all
  bool raster_scope;
};

TEST(GroupRemoval, ChosenByTheGroupsMonster) {
  const std::vector<RemovalCase> cases = {
      {"the special actor sweeps", 199, false, 162, w::kSweeps, 0, 0, true},
      {"a boss shutters", 172, false, 154, w::kShutters, 4, 20, true},
      {"a boss of 189-198 shutters", 190, false, 154, w::kShutters, 4, 20, true},
      {"any other monster dissolves, then a frame is presented", 50, false, -1, w::kDissolves, 0, 1,
       false},
      {"a member standing: only the tally", 50, true, -1, 0, 0, 0, false},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    w::World world(world_cartridge(), engine_rows());
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 0, 7);
    // Group 1 of the case's monster: enemies 6 and 7; group 0 of another monster.
    w::put_actor(wsc, 4, {.monster = 60});
    w::put_actor(wsc, 5, {.monster = 60});
    w::put_actor(wsc, 6, {.status = 0x01, .hp = 0, .monster = c.monster});
    w::put_actor(wsc, 7,
                 {.status = static_cast<std::uint8_t>(c.member_standing ? 0 : 1),
                  .hp = static_cast<std::uint16_t>(c.member_standing ? 5 : 0),
                  .monster = c.monster});
    wsc.ram[0xD6D1] = 4;
    w::put_group(wsc, 0, 60, 9);
    w::put_group(wsc, 1, c.monster, 9);
    wsc.ram[0xD559] = 0x21;  // the battle palettes at 0x2000:0x1000
    wsc.ram[0xD553] = 0x00;
    wsc.ram[0xD554] = 0x10;
    wsc.out8(0x05, 0x10);
    wsc.out8(0x06, 0x20);
    HookRecorder hooks(world.rig.session(), false);
    ASSERT_TRUE(world.call(kRemove));

    EXPECT_EQ(wsc.ram[w::kTallies], 1);
    EXPECT_EQ(wsc.ram[game::kGroupStanding + 2], c.member_standing ? 1 : 0);
    EXPECT_EQ(wsc.ram[game::kGroupStanding], 2) << "the other group recounted";
    for (const std::uint16_t counter : {w::kSweeps, w::kShutters, w::kDissolves}) {
      EXPECT_EQ(wsc.ram[counter], counter == c.counter ? 1 : 0)
          << "counter 0x" << std::hex << counter;
    }
    EXPECT_EQ(w::ram16(wsc, w::kFrames), c.frames);
    if (c.counter != 0) {
      EXPECT_EQ(w::ram16(wsc, w::kFramesAtRemoval), c.frames_before);
      EXPECT_EQ(wsc.ram[w::kSpritePorts], 0);
      EXPECT_EQ(wsc.ram[w::kSpritePorts + 1], 0);
    } else {
      EXPECT_EQ(wsc.in8(0x05), 0x10);
      EXPECT_EQ(wsc.in8(0x06), 0x20);
    }
    if (c.counter == w::kDissolves) {
      EXPECT_EQ(wsc.ram[w::kDissolvedGroup], 1);
      EXPECT_EQ(wsc.ram[game::kTargetGroup], 1);
      EXPECT_EQ(wsc.in8(0x06), 8) << "the presented frame shows sprites 0-7";
    }
    if (c.counter == w::kShutters) {
      EXPECT_EQ(wsc.ram[w::kTargetAtRemoval], 0x11)
          << "the boss palettes copied into the target set";
      EXPECT_EQ(wsc.ram[w::kTargetAtRemoval + 1], 0x44);
      EXPECT_EQ(wsc.ram[0xC600], 0x05) << "the battle palettes reloaded into the target set";
      EXPECT_EQ(wsc.ram[0xC603], 0x08);
      EXPECT_EQ(wsc.in8(0xC2), 0x21);
    }

    std::vector<std::string> seen;
    for (const HookRecorder::Record& r : hooks.records()) {
      const auto event = static_cast<Event>(r.number);
      if (event == Event::audio_context || event == Event::battle_raster_effect ||
          event == Event::sound_dispatch) {
        seen.push_back(std::to_string(r.number) + " {" + std::to_string(r.args.a) + "," +
                       std::to_string(r.args.b) + "}");
      }
    }
    std::vector<std::string> expected = {"25 {6,0}"};
    if (c.raster_scope) expected.push_back("40 {1,1}");
    if (c.sound >= 0)
      expected.push_back(std::to_string(static_cast<int>(Event::sound_dispatch)) + " {" +
                         std::to_string(c.sound) + ",1}");
    if (c.raster_scope) expected.push_back("40 {0,1}");
    expected.push_back("25 {0,0}");
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace tamrok::test
