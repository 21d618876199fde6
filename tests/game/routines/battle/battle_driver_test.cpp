// Whole battles frame by frame in the battle world, from `run_battle` to their end: the menus and
// the setup are stand-ins that fill the commands and move the menu state by a script, the
// handlers strike through the meter. Victory with its write-back, meat, growth, gold and sort;
// escapes that succeed or fail; the party's wipe-out and the game's restart; the debug menu's
// cancel; the tune; one unused draw before every input step.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle/round_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace rw = round_world;
namespace keys = game::text_keys;
using game::Machine;
using game::hooks::Event;

// What the stand-ins note, and the script they follow (RAM the battle does not use).
constexpr std::uint16_t kScript = 0xEC60;  // menu states: setup takes the first, menus the next
constexpr std::uint16_t kScriptAt = 0xEC6F;
constexpr std::uint16_t kTuneAtFadeIn = 0xEC70;
constexpr std::uint16_t kSetups = 0xEC71;
constexpr std::uint16_t kFlushes = 0xEC72;  // word
constexpr std::uint16_t kFades = 0xEC74;
constexpr std::uint16_t kDispatches = 0xEC75;
constexpr std::uint16_t kMeatMenu = 0xEC76;  // the monster id it was opened for, 0 none
constexpr std::uint16_t kSorts = 0xEC77;
constexpr std::uint16_t kDebugAnswer = 0xEC5E;
// Clear of RAM 0xEC78-0xEC79, where the group dissolve keeps its steps.
constexpr std::uint16_t kDone = 0xEC5F;  // 1: run_battle returned, 2: the game's main reached
constexpr std::uint32_t kFarDriver = 0x36F100;
constexpr std::uint32_t kMain = 0x340EE0;

namespace stand_in {

void bump(Machine& m, std::uint16_t at) {
  m.wr8(0, at, static_cast<std::uint8_t>(m.rd8(0, at) + 1));
}
void next_state(Machine& m) {
  const std::uint8_t at = m.rd8(0, kScriptAt);
  m.wr8(0, 0xD6E2, m.rd8(0, static_cast<std::uint16_t>(kScript + at)));
  m.wr8(0, kScriptAt, static_cast<std::uint8_t>(at + 1));
}
void setup_battle(Machine& m) {  // 0x361A21
  bump(m, kSetups);
  next_state(m);
  game::computed::near_return(m);
}
void fade_in(Machine& m) {  // 0x3619E1
  m.wr8(0, kTuneAtFadeIn, m.rd8(0, 0xC820));
  game::computed::near_return(m);
}
void command_menu(Machine& m) {  // 0x3611FF: every member aims slot 0 at group 0
  for (int n = 0; n < 4; ++n) {
    m.wr8(0, static_cast<std::uint16_t>(0xDC62 + n), 0);
    m.wr8(0, static_cast<std::uint16_t>(0xDC6E + n), 0);
    m.wr8(0, static_cast<std::uint16_t>(0xDC20 + n), 4);
    m.wr8(0, static_cast<std::uint16_t>(0xDC6A + n), 0x80);
  }
  next_state(m);
  game::computed::near_return(m);
}
void flush(Machine& m) {  // 0x360142
  m.wr16(0, kFlushes, static_cast<std::uint16_t>(m.rd16(0, kFlushes) + 1));
  game::computed::far_return(m);
}
void fade_out(Machine& m) {  // 0x3619B6
  bump(m, kFades);
  game::computed::near_return(m);
}
void dispatcher(Machine& m) {  // 0x361D60
  bump(m, kDispatches);
  game::computed::near_return(m);
}
void transformation(Machine& m) {  // 0x364610
  m.wr8(0, kMeatMenu, m.rd8(0, 0xD719));
  game::computed::near_return(m);
}
void sort(Machine& m) {  // 0x363F20
  bump(m, kSorts);
  game::computed::near_return(m);
}
void debug_menu(Machine& m) {  // 0x365A3D
  m.wr8(0, 0xDD2A, m.rd8(0, kDebugAnswer));
  game::computed::far_return(m);
}
void nothing(Machine& m) {
  game::computed::near_return(m);
}

}  // namespace stand_in

std::vector<game::Routine> driver_rows() {
  auto row = [](const char* name, std::uint32_t address, void (*fn)(Machine&), bool near) {
    return game::Routine{name, address, 0, fn, 1, static_cast<std::uint8_t>(near ? 1 : 0), 0, 0, 0};
  };
  namespace s = stand_in;
  std::vector<game::Routine> rows = rw::rows();
  for (const std::uint32_t address :
       {0x360062, 0x360186, 0x36AA95, 0x36AADC, 0x36AB1B, 0x36AB9C, 0x3651C2, 0x3DD434}) {
    rows.push_back(w::row_at(address));
  }
  rows.push_back(row("dw_setup_battle", 0x361A21, s::setup_battle, true));
  rows.push_back(row("dw_fade_in", 0x3619E1, s::fade_in, true));
  rows.push_back(row("dw_opening", 0x366507, s::nothing, true));
  rows.push_back(row("dw_status_sprites", 0x3630D1, s::nothing, true));
  rows.push_back(row("dw_flush", 0x360142, s::flush, false));
  rows.push_back(row("dw_fade_out", 0x3619B6, s::fade_out, true));
  rows.push_back(row("dw_command_menu", 0x3611FF, s::command_menu, true));
  rows.push_back(row("dw_blink", 0x3632C5, s::nothing, true));
  rows.push_back(row("dw_dispatcher", 0x361D60, s::dispatcher, true));
  rows.push_back(row("dw_transformation", 0x364610, s::transformation, true));
  rows.push_back(row("dw_sort", 0x363F20, s::sort, true));
  rows.push_back(row("dw_debug_menu", 0x365A3D, s::debug_menu, false));
  return rows;
}

w::Cartridge driver_cartridge() {
  w::Cartridge c = rw::cartridge();
  c.sound_effect(147);
  c.monster(50, {3}).monster(51, {1}).monster(52, {0}).monster(172, {0}).monster(199, {0});
  // CALL FAR 0x6000:0x0062; MOV BYTE [SS:kDone], 1; JMP $
  c.put(kFarDriver, {0x9A, 0x62, 0x00, 0x00, 0x60, 0x36, 0xC6, 0x06,
                     static_cast<std::uint8_t>(kDone), static_cast<std::uint8_t>(kDone >> 8), 0x01,
                     0xEB, 0xFE});
  // The game's main: MOV BYTE [SS:kDone], 2; JMP $
  c.put(kMain, {0x36, 0xC6, 0x06, static_cast<std::uint8_t>(kDone),
                static_cast<std::uint8_t>(kDone >> 8), 0x02, 0xEB, 0xFE});
  return c;
}

class SharedDriver {
 public:
  SharedDriver()
      : world(driver_cartridge(), driver_rows()),
        fresh_(world.wsc().ram.begin(), world.wsc().ram.end()) {}

  // A battle of four members against `enemies` of `monster`; the menu states `script`.
  w::World& next(std::uint8_t monster, int enemies, std::uint16_t enemy_hp,
                 std::vector<std::uint8_t> script, const std::vector<round_end::Draw>& draws = {},
                 std::uint8_t filler = 0x10) {
    emu::Wsc& wsc = world.wsc();
    std::copy(fresh_.begin(), fresh_.end(), wsc.ram.begin());
    const std::vector<std::uint8_t> table = round_end::random_bytes(draws, filler);
    std::copy(table.begin(), table.end(), wsc.rom.begin() + w::kRandomTable);
    w::empty_battle(wsc, 0, 0);
    for (int n = 0; n < 4; ++n) {
      w::put_actor(wsc, n, {.hp = 40, .max_hp = 40, .slots = {0x0910, 0x0511}});
    }
    for (int i = 0; i < enemies; ++i) {
      w::put_actor(wsc, 4 + i, {.hp = enemy_hp, .monster = monster});
    }
    wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
    wsc.ram[0xD6D4] = 1;
    w::put_group(wsc, 0, monster, static_cast<std::uint8_t>(enemies));
    wsc.ram[rw::kDamage] = 100;
    wsc.ram[0xEC7D] = 2;  // the enemies never act
    for (std::size_t i = 0; i < script.size(); ++i) wsc.ram[kScript + i] = script[i];
    round_end::first_draw_at_zero(wsc);
    w::vblank_interrupt(wsc);
    // A pressed on every other frame, so that new presses and repeats both come.
    std::vector<KeyStep> steps;
    for (std::uint64_t f = 0; f < 4000; f += 2) {
      steps.push_back({wsc.frame_counter + f, emu::Wsc::kKeyA});
      steps.push_back({wsc.frame_counter + f + 1, 0});
    }
    world.rig.script_keys(std::move(steps));
    return world;
  }

  ::testing::AssertionResult run() {
    world.rig.start_at(0x6000, static_cast<std::uint16_t>(kFarDriver));
    world.rig.wsc().cpu.ss = 0;
    world.rig.wsc().cpu.sp = w::kStack;
    return world.rig.run_until([this] { return world.rig.ram8(kDone) != 0; }, 3000, "the battle");
  }

  w::World world;

 private:
  std::vector<std::uint8_t> fresh_;
};

std::vector<int> battle_events(const HookRecorder& hooks) {
  std::vector<int> out;
  for (const auto& r : hooks.records()) {
    if (r.kind != HookRecorder::Kind::event) continue;
    if (r.number == 0 || r.number == 1 || r.number == 6 || r.number == 7 || r.number == 10) {
      out.push_back(r.number);
    }
  }
  return out;
}

bool shown(const emu::Wsc& wsc, game::TextKey key) {
  for (const auto& message : w::messages(wsc)) {
    for (const std::uint16_t word : message) {
      if (word == w::key_word(key)) return true;
    }
  }
  return false;
}

TEST(BattleDriver, VictoryWritesThePartyBackAndPaysOut) {
  SharedDriver shared;
  w::World& world = shared.next(50, 1, 5, {0, 5});
  emu::Wsc& wsc = world.wsc();
  wsc.ram[0xC883] = 1;  // the meat drops for sure
  wsc.ram[game::battle_actor_record(1) + 2] = 0x05;  // knocked out and cursed
  wsc.ram[game::battle_actor_record(2) + 2] = 0x18;  // blind and poisoned
  wsc.ram[game::battle_actor_record(3) + 2] = 0xFF;  // no one
  for (int i = 0; i < 16; ++i) wsc.ram[0xEC87 + i] = static_cast<std::uint8_t>(0x30 + i);
  HookRecorder hooks(world.rig.session());
  ASSERT_TRUE(shared.run());
  EXPECT_EQ(wsc.ram[kDone], 1) << "a far return to the caller";
  EXPECT_EQ(battle_events(hooks), (std::vector<int>{0, 6, 7, 10, 1}));
  EXPECT_EQ(wsc.ram[kTuneAtFadeIn], 145);
  EXPECT_EQ(wsc.ram[0xC820], 149) << "the victory tune";
  EXPECT_TRUE(shown(wsc, keys::show_party_victory_message_1));
  const std::uint8_t statuses[] = {0x00, 0x05, 0x08, 0xFF};
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const auto party = static_cast<std::uint16_t>(0xD000 + 31 * m);
    EXPECT_EQ(wsc.ram[party], statuses[m]);
    EXPECT_EQ(w::ram16(wsc, static_cast<std::uint16_t>(party + 6)),
              w::ram16(wsc, static_cast<std::uint16_t>(game::battle_actor_record(m) + 3)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wsc.ram[party + 11 + i], 0x30 + 4 * i + m);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(wsc.ram[party + 15 + i], wsc.ram[game::battle_actor_record(m) + 14 + i]);
    }
  }
  EXPECT_EQ(wsc.ram[kMeatMenu], 50);
  EXPECT_EQ(wsc.ram[0xD6E2], 8);
  EXPECT_EQ(wsc.ram[kSorts], 1);
  EXPECT_EQ(wsc.ram[kFades], 1);
  // The input steps: the first, then one per loop frame; each follows one unused draw. The
  // round adds its shuffle's 100.
  EXPECT_EQ(round_end::draws_made(wsc), 1 + w::ram16(wsc, kFlushes) + 100);
}

TEST(BattleDriver, TheFirstVictoryWaitEndsAfterTwelvePolls) {
  SharedDriver shared;
  for (const int press_after : {40, 0}) {
    SCOPED_TRACE(press_after);
    w::World& world = shared.next(50, 1, 5, {0, 5});
    emu::Wsc& wsc = world.wsc();
    world.rig.script_keys({});
    // From the round's end, A comes `press_after` frames later, then on every other frame.
    int frames_at_round_end = -1;
    int frames_at_message = -1;
    auto round_end = world.rig.session().registry.subscribe(
        Event::battle_round_end, [&](Machine&, const game::hooks::Args&) {
          frames_at_round_end = w::ram16(wsc, w::kFrames);
          std::vector<KeyStep> steps;
          for (std::uint64_t f = 0; f < 2000; f += 2) {
            steps.push_back({wsc.frame_counter + press_after + f, emu::Wsc::kKeyA});
            steps.push_back({wsc.frame_counter + press_after + f + 1, 0});
          }
          world.rig.script_keys(std::move(steps));
        });
    auto popup = world.rig.session().registry.subscribe(
        Event::status_popup, [&](Machine&, const game::hooks::Args&) {
          if (frames_at_round_end >= 0 && frames_at_message < 0) {
            frames_at_message = w::ram16(wsc, w::kFrames);
          }
        });
    ASSERT_TRUE(shared.run());
    const int polls = frames_at_message - frames_at_round_end;
    if (press_after > 12) {
      EXPECT_EQ(polls, 12);
    } else {
      EXPECT_LT(polls, 12);
      EXPECT_GE(polls, 1);
    }
  }
}

TEST(BattleDriver, MeatDropsByItsChance) {
  struct Case {
    const char* what;
    std::uint8_t monster;
    std::uint8_t filler;  // every later draw of 0-70 gives 4 (0x10) or 13 (0x30)
    std::uint8_t meat;    // the monster whose menu opened, 0 none
    int meat_draws;
  };
  const std::vector<Case> cases = {
      {"chance 10, draw 4: drops", 51, 0x10, 51, 1},
      {"chance 10, draw 13: keeps it", 51, 0x30, 0, 1},
      {"no meat: no draw", 52, 0x10, 0, 0},
  };
  SharedDriver shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next(c.monster, 1, 5, {0, 5}, {}, c.filler);
    emu::Wsc& wsc = world.wsc();
    ASSERT_TRUE(shared.run());
    EXPECT_EQ(wsc.ram[kMeatMenu], c.meat);
    EXPECT_EQ(round_end::draws_made(wsc), 1 + w::ram16(wsc, kFlushes) + 100 + c.meat_draws);
    EXPECT_EQ(wsc.ram[kSorts], 1);
  }
}

TEST(BattleDriver, EscapesAndTheTune) {
  struct Case {
    const char* what;
    std::uint8_t monster;
    bool impossible;
    int draw;  // the escape draw, -1 none
    bool escapes_at_once;
    std::uint8_t tune;
  };
  const std::vector<Case> cases = {
      {"draw 49 escapes", 50, false, 49, true, 145},
      {"draw 50 fails", 172, false, 50, false, 143},
      {"escape impossible: no draw", 199, true, -1, false, 142},
  };
  SharedDriver shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<round_end::Draw> draws = {{0, 100, 0}};
    if (c.draw >= 0) draws.push_back({0, 100, c.draw});
    // A failed attempt costs a round; then the menus report the party escaped.
    w::World& world = shared.next(c.monster, 1, 200, {6, 7}, draws);
    emu::Wsc& wsc = world.wsc();
    wsc.ram[0xD70E] = c.impossible ? 0x01 : 0x00;
    wsc.ram[0xD6D5] = c.monster;
    HookRecorder hooks(world.rig.session());
    ASSERT_TRUE(shared.run());
    EXPECT_EQ(wsc.ram[kDone], 1);
    EXPECT_EQ(wsc.ram[kTuneAtFadeIn], c.tune);
    const std::vector<int> events = c.escapes_at_once ? std::vector<int>{0, 10, 1}
                                                      : std::vector<int>{0, 6, 7, 10, 1};
    EXPECT_EQ(battle_events(hooks), events);
    EXPECT_EQ(shown(wsc, keys::show_cannot_escape_message_1), !c.escapes_at_once);
    EXPECT_TRUE(shown(wsc, keys::show_party_escaped_message_1));
    EXPECT_EQ(wsc.ram[0xD70E] & 0x04, 0x04);
    EXPECT_EQ(wsc.ram[0xDCBC], c.escapes_at_once ? 1 : 0);
    EXPECT_TRUE(rw::hits(wsc).empty()) << "the party's round was lost";
    EXPECT_EQ(wsc.ram[kMeatMenu], 0);
    EXPECT_EQ(wsc.ram[kSorts], 1);
    if (!c.escapes_at_once) {
      for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(wsc.ram[0xDB76 + 4 * m], 0xFF);
        EXPECT_EQ(wsc.ram[0xDD66 + m], 0);  // cleared again by the next command input
      }
    }
  }
}

TEST(BattleDriver, AWipedOutPartyRestartsTheGame) {
  SharedDriver shared;
  w::World& world = shared.next(50, 1, 200, {5});
  emu::Wsc& wsc = world.wsc();
  for (int m = 0; m < 4; ++m) wsc.ram[game::battle_actor_record(m) + 2] = 0x01;
  const std::vector<std::uint8_t> party(wsc.ram.begin() + 0xD000, wsc.ram.begin() + 0xD07C);
  HookRecorder hooks(world.rig.session());
  ASSERT_TRUE(shared.run());
  EXPECT_EQ(wsc.ram[kDone], 2) << "the game's main";
  EXPECT_EQ(wsc.cpu.cs, 0x4000);
  EXPECT_EQ(w::ram16(wsc, wsc.cpu.sp), 0x0116) << "the step's return address left behind";
  EXPECT_EQ(battle_events(hooks), (std::vector<int>{0, 6, 7})) << "no Event 1";
  EXPECT_EQ(wsc.ram[0xC820], 150);
  EXPECT_TRUE(shown(wsc, keys::show_party_wiped_out_message_1));
  EXPECT_EQ(wsc.ram[kFades], 1);
  EXPECT_EQ(std::vector<std::uint8_t>(wsc.ram.begin() + 0xD000, wsc.ram.begin() + 0xD07C), party)
      << "nothing written back";
}

TEST(BattleDriver, TheDebugMenuCancelsTheBattle) {
  SharedDriver shared;
  w::World& world = shared.next(50, 1, 200, {5});
  emu::Wsc& wsc = world.wsc();
  wsc.ram[0xC81C] = 1;
  wsc.ram[kDebugAnswer] = 0xFF;
  wsc.ram[0xDD2D] = 7;
  HookRecorder hooks(world.rig.session());
  ASSERT_TRUE(shared.run());
  EXPECT_EQ(wsc.ram[kDone], 1);
  EXPECT_EQ(battle_events(hooks), (std::vector<int>{0, 1}));
  EXPECT_EQ(wsc.ram[kSetups], 0);
  EXPECT_EQ(wsc.ram[0xDD2D], 0) << "the debug values cleared first";
  EXPECT_EQ(round_end::draws_made(wsc), 0);
}

}  // namespace
}  // namespace tamrok::test
