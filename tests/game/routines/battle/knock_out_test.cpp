// The knock-out check and the removal of a defeated enemy group in the battle world: the HP
// edges and the host's veto, the messages by side and the member panels redrawn, the count of
// knock-outs, and the removal chosen by the group's monster (sound, transition rows, frames,
// sprite and interrupt ports, dissolve steps, hooks).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/machine_hooks.h"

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
// The figures' standing and knocked-out pose maps at 0xA000:0x09E0 and 0x09F8 (port 0xC0 at
// 0xFF), their first words distinct so that a figure cell tells the pose drawn.
constexpr std::uint32_t kStandingPose = 0x3A09E0;
constexpr std::uint32_t kKnockedOutPose = 0x3A09F8;

// The top-left cell of member n's figure in pose `first_word`.
std::uint16_t figure_word(int member, std::uint16_t first_word) {
  return static_cast<std::uint16_t>(first_word + 0x3180 + 0x210 * member);
}

w::Cartridge world_cartridge() {
  w::Cartridge c;
  c.sound_effect(154).sound_effect(162);
  c.put(0x382CE5, {0x11, 0x22, 0x33, 0x44});         // the first words of the boss palettes
  c.put(kBattlePalettes, {0x05, 0x06, 0x07, 0x08});  // and of the battle palettes
  c.sound_effect(153);
  c.put(0x3EBC18, {0x77, 0x33, 0x11, 0x00});  // the dissolve's masks at 0xE000:0xBC18
  c.put(kStandingPose, {0x01, 0x00});
  c.put(kKnockedOutPose, {0x04, 0x00});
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
    world.rig.set_ram8(game::kGroupStanding, 9);  // stale: only a recount lowers it
    ASSERT_TRUE(world.call(kCheck));
    EXPECT_TRUE(carry(world.wsc()));
    EXPECT_EQ(w::messages(world.wsc()), c.messages);
    if (!c.second_line.empty()) EXPECT_EQ(w::words_at(world.wsc(), 0xD596), c.second_line);
    EXPECT_EQ(w::panels_drawn(world.wsc()), c.panel_draws != 0);
    if (c.panel_draws != 0) {
      // Drawn after the status took the knock-out: the target down, the others standing.
      for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(w::figure_cell(world.wsc(), n), figure_word(n, n == c.target ? 4 : 1))
            << "member " << n;
      }
    }
    EXPECT_EQ(world.rig.ram8(w::kSkillListDraws), c.panel_draws);
    if (c.panel_draws != 0) {
      EXPECT_EQ(world.rig.ram8(w::kSkillListMask), 0x0F);
    }
    EXPECT_EQ(world.rig.ram8(game::kGroupStanding), c.target >= 4 ? 1 : 9)
        << "recounted for an enemy only: enemy 5 stands";
    EXPECT_EQ(world.rig.ram8(game::kEntryKnockOuts), 1);
  }
}

// The removal's transitions run as the battle screens' own: what they leave is seen in the
// transition rows (one 4-byte entry a display line from RAM 0xC885), the ports, the frames
// waited, and the dissolve steps the host is shown.
constexpr std::uint16_t kTransitionRows = 0xC885;

std::vector<std::pair<int, int>>* g_dissolve_steps = nullptr;
void note_dissolve_step(game::Machine&, int group, int step) {
  g_dissolve_steps->push_back({group, step});
}

// The machine's dissolve hook noting each step (group, step) while it lives.
struct DissolveSteps {
  std::vector<std::pair<int, int>> steps;
  game::MachineHooks* hooks;
  explicit DissolveSteps(w::World& world) : hooks(world.rig.machine().hooks) {
    g_dissolve_steps = &steps;
    hooks->enemy_dissolve_hook = note_dissolve_step;
  }
  ~DissolveSteps() {
    hooks->enemy_dissolve_hook = nullptr;
    g_dissolve_steps = nullptr;
  }
};

TEST(KnockOutCheck, ADownEnemyCheckedAgainIsCountedAndRemovedAgain) {
  w::World world(world_cartridge(), engine_rows());
  battle(world.wsc(), 0, 4);
  world.wsc().ram[0xD6D1] = 1;
  w::put_actor(world.wsc(), 5, {.status = 0xFF});
  world.rig.set_ram16(game::battle_actor_record(4) + 3, 0);
  DissolveSteps dissolve(world);
  ASSERT_TRUE(world.call(kCheck));
  ASSERT_TRUE(world.call(kCheck));
  EXPECT_EQ(world.rig.ram8(game::kEntryKnockOuts), 2);
  // Group 0's picture has no tiles: each dissolve is over after its first step.
  EXPECT_EQ(dissolve.steps, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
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

enum class Removal { none, sweep, shutter, dissolve };

struct RemovalCase {
  const char* what;
  std::uint8_t monster;
  bool member_standing;
  Removal removal;
  int sound;   // -1 none
  int frames;  // frames waited in all
};

// What the host sees when the transition's first raster event of its own is told (the sweep's
// start of its columns, the shutter's end): the frames waited so far, the sprites shown, the target
// palettes.
struct AtRasterEvent {
  int a = -1, frames = -1;
  std::uint8_t port06 = 0xEE, target0 = 0xEE, target3 = 0xEE;
};

TEST(GroupRemoval, ChosenByTheGroupsMonster) {
  const std::vector<RemovalCase> cases = {
      {"the special actor sweeps", 199, false, Removal::sweep, 162, 486},
      {"a boss shutters, between four and sixteen fade frames", 172, false, Removal::shutter, 154,
       4 + 194 + 16},
      {"a boss of 189-198 shutters", 190, false, Removal::shutter, 154, 214},
      {"any other monster dissolves in 5-frame steps, then a frame is presented", 50, false,
       Removal::dissolve, 153, 4 * 5 + 1},
      {"a member standing: only the tally", 50, true, Removal::none, -1, 0},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    w::World world(world_cartridge(), engine_rows());
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 0, 7);
    // The game's interrupt base, whose vectors the transitions point at their line handlers:
    // the sweep's line timer fires between its frame waits.
    route_vblank_interrupt(wsc, w::kIrqVblank, 0x20);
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
    // Group 1's picture: two tiles of the erased (0xFF) picture bank from 0xE000:0x4000, at
    // tiles 808-809, which the dissolve masks clear in four steps.
    world.rig.set_ram16(0xD50C, 0x4000);
    world.rig.set_ram16(0xD512, 2);
    for (int i = 0; i < 64; ++i) wsc.ram[0x4000 + 32 * 808 + i] = 0x5A;
    for (int at = kTransitionRows; at < kTransitionRows + 320; ++at) wsc.ram[at] = 0x5A;
    wsc.out8(0x05, 0x10);
    wsc.out8(0x06, 0x20);
    wsc.out8(0xB2, 0x40);
    HookRecorder hooks(world.rig.session(), false);
    DissolveSteps dissolve(world);
    AtRasterEvent at_event;
    const game::hooks::Subscription raster = world.rig.session().registry.subscribe(
        Event::battle_raster_effect, [&at_event](game::Machine& m, const game::hooks::Args& a) {
          if (a.a < 2 || at_event.a >= 0) return;
          at_event.a = a.a;
          at_event.frames = m.rd16(0, w::kFrames);
          at_event.port06 = m.in8(0x06);
          at_event.target0 = m.rd8(0, 0xC600);
          at_event.target3 = m.rd8(0, 0xC603);
        });
    ASSERT_TRUE(world.call(kRemove));

    EXPECT_EQ(wsc.ram[game::kGroupStanding + 2], c.member_standing ? 1 : 0);
    EXPECT_EQ(wsc.ram[game::kGroupStanding], 2) << "the other group recounted";
    EXPECT_EQ(w::ram16(wsc, w::kFrames), c.frames);
    EXPECT_EQ(wsc.in8(0xB2), 0x40) << "the line interrupts off again";
    if (c.removal == Removal::none) {
      EXPECT_EQ(wsc.in8(0x05), 0x10);
      EXPECT_EQ(wsc.in8(0x06), 0x20);
    }
    if (c.removal == Removal::sweep) {
      EXPECT_EQ(at_event.a, 3);
      EXPECT_EQ(at_event.frames, 17) << "the columns begin after the 16 brightening frames and one";
      EXPECT_EQ(at_event.port06, 0) << "no sprite shows while the group goes";
      for (int line = 0; line < 80; ++line) {
        const int row = kTransitionRows + 4 * line;
        ASSERT_EQ(wsc.ram[row], 112) << "line " << line;
        ASSERT_EQ(wsc.ram[row + 2], 112) << "line " << line;
      }
    }
    if (c.removal == Removal::shutter) {
      EXPECT_EQ(at_event.a, 2);
      EXPECT_EQ(at_event.frames, 4 + 193) << "after the four fade frames";
      EXPECT_EQ(at_event.port06, 0);
      EXPECT_EQ(at_event.target0, 0x11) << "the boss palettes copied into the target set";
      EXPECT_EQ(at_event.target3, 0x44);
      EXPECT_EQ(w::ram16(wsc, kTransitionRows), 152) << "the top half slid out";
      EXPECT_EQ(w::ram16(wsc, kTransitionRows + 4 * 79), 0xFF70) << "the bottom half slid out";
      EXPECT_EQ(wsc.ram[0xC600], 0x05) << "the battle palettes reloaded into the target set";
      EXPECT_EQ(wsc.ram[0xC603], 0x08);
      EXPECT_EQ(wsc.in8(0xC2), 0x21);
    }
    if (c.removal == Removal::dissolve) {
      EXPECT_EQ(dissolve.steps, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
      for (int i = 0; i < 64; ++i) ASSERT_EQ(wsc.ram[0x4000 + 32 * 808 + i], 0) << i;
      EXPECT_EQ(wsc.ram[game::kTargetGroup], 1);
      EXPECT_EQ(wsc.in8(0x06), 8) << "the presented frame shows sprites 0-7";
    } else {
      EXPECT_TRUE(dissolve.steps.empty());
    }
    if (c.removal != Removal::sweep && c.removal != Removal::shutter) {
      EXPECT_EQ(wsc.ram[kTransitionRows], 0x5A) << "no transition ran";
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
    const bool raster_scope = c.removal == Removal::sweep || c.removal == Removal::shutter;
    std::vector<std::string> expected = {"25 {6,0}"};
    if (raster_scope) expected.push_back("40 {1,1}");
    if (c.sound >= 0)
      expected.push_back(std::to_string(static_cast<int>(Event::sound_dispatch)) + " {" +
                         std::to_string(c.sound) + ",1}");
    if (c.removal == Removal::sweep) expected.push_back("40 {3,112}");
    if (raster_scope) expected.push_back("40 {2,0}");
    if (raster_scope) expected.push_back("40 {0,1}");
    expected.push_back("25 {0,0}");
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace tamrok::test
