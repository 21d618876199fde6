// Whole battles frame by frame from `run_battle` to their end, over the battle screens' own
// bodies: the setup builds the party's actors and one enemy group from a formation, the opening
// leaves the top menu open, keys choose each member's striking item and the enemy group through
// the command menus, the rounds run until a side is down, and the palettes fade. Stand-ins serve
// the strike handler, and the meat menu and the debug menu where their texts are missing.
// Victory with its write-back, meat, growth, gold and the party sorted by status; escapes that
// succeed or fail; the party's wipe-out and the game's restart; the debug menu's cancel; the
// tune; one unused draw before every input step.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/hook_recorder.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle/round_world.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/battle_setup_cases.h"
#include "game/routines/battle_screens/command_menus_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace rw = round_world;
namespace keys = game::text_keys;
using game::Machine;
using game::hooks::Event;

// What the stand-ins note, and the plan the keys follow (RAM the battle does not use).
constexpr std::uint16_t kPlan = 0xEC60;        // per visit of the top menu: 1 run, 0 fight
constexpr std::uint16_t kScripted = 0xEC68;    // keys of the first reads, up to six; 0 ends them
constexpr std::uint16_t kScriptedAt = 0xEC6E;  // the scripted keys read so far
constexpr std::uint16_t kPlanAt = 0xEC6F;      // the visits confirmed so far
constexpr std::uint16_t kReads = 0xEC70;       // word: key reads so far
constexpr std::uint16_t kHeldTo = 0xEC72;      // word: reads up to this one see no key
constexpr std::uint16_t kMeatMenu = 0xEC76;    // the monster id it was opened for, 0 none
constexpr std::uint16_t kDebugAnswer = 0xEC74;
// Clear of RAM 0xEC78-0xEC79, where the group dissolve keeps its steps.
constexpr std::uint16_t kDone = 0xEC75;  // 1: run_battle returned, 2: the game's main reached
constexpr std::uint32_t kFarDriver = 0x36F100;
constexpr std::uint32_t kMain = 0x340EE0;

constexpr game::TextKey kFirstDebugKey = keys::draw_debug_extended_menu_1;
constexpr game::TextKey kLastDebugKey = keys::draw_debug_configuration_values_16;
std::uint16_t debug_key_offset(game::TextKey key) {
  return static_cast<std::uint16_t>(0xEE00 + 8 * (key - 0x117));
}

constexpr std::uint8_t kFormation = 8;
constexpr std::uint32_t kFormationRecord = setup_data::kFormationRecords + 16 * kFormation;
constexpr std::uint8_t kStrikeUses = 9;
constexpr int kFadeInFrames = 16;

namespace stand_in {

void bump(Machine& m, std::uint16_t at) {
  m.wr8(0, at, static_cast<std::uint8_t>(m.rd8(0, at) + 1));
}
// 0x34005C: the scripted keys first; then A on every read, but for the reads held back; at the
// top menu X1 until the entry the plan names is chosen, then A.
void keypad(Machine& m) {
  const auto reads = static_cast<std::uint16_t>(m.rd16(0, kReads) + 1);
  m.wr16(0, kReads, reads);
  std::uint16_t pressed = commands::kA;
  const std::uint8_t scripted_at = m.rd8(0, kScriptedAt);
  const std::uint8_t scripted =
      scripted_at < 6 ? m.rd8(0, static_cast<std::uint16_t>(kScripted + scripted_at)) : 0;
  if (scripted != 0) {
    pressed = scripted;
    bump(m, kScriptedAt);
  } else if (reads <= m.rd16(0, kHeldTo)) {
    pressed = 0;
  } else if (m.rd8(0, 0xD6E2) == 0) {
    const std::uint8_t visit = m.rd8(0, kPlanAt);
    const bool run = m.rd8(0, static_cast<std::uint16_t>(kPlan + visit)) == 1;
    if (run != (m.rd8(0, 0xDC61) == 2)) {
      pressed = commands::kX1;
    } else {
      bump(m, kPlanAt);
    }
  }
  m.wr16(0, 0xC804, pressed);
  m.wr16(0, 0xC806, pressed);
  m.regs->ax = pressed;
  game::computed::far_return(m);
}
void transformation(Machine& m) {  // 0x364610
  m.wr8(0, kMeatMenu, m.rd8(0, 0xD719));
  game::computed::near_return(m);
}
void debug_menu(Machine& m) {  // 0x365A3D
  m.wr8(0, 0xDD2A, m.rd8(0, kDebugAnswer));
  game::computed::far_return(m);
}

}  // namespace stand_in

game::Routine stand_in_row(const char* name, std::uint32_t address, void (*fn)(Machine&),
                           bool near) {
  return game::Routine{name, address, 0, fn, 1, static_cast<std::uint8_t>(near ? 1 : 0), 0, 0, 0};
}

std::vector<game::Routine> driver_rows() {
  namespace s = stand_in;
  std::vector<game::Routine> rows = rw::rows();
  for (const std::uint32_t address : {0x360062, 0x360186, 0x36AA95, 0x36AADC, 0x36AB1B, 0x36AB9C,
                                      0x3651C2, 0x3DD434, 0x340000, 0x340369, 0x34047F, 0x340B73}) {
    rows.push_back(w::row_at(address));
  }
  for (const game::Routine& r : commands::command_rows()) rows.push_back(r);
  for (const std::uint32_t at :
       {0x3621EF, 0x3625A9, 0x364091, 0x36668A, 0x3666AC, 0x36C2EB, 0x36C333}) {
    rows.push_back(w::row_at(at));
  }
  rows.push_back(stand_in_row("dw_transformation", 0x364610, s::transformation, true));
  rows.push_back(stand_in_row("dw_debug_menu", 0x365A3D, s::debug_menu, false));
  return rows;
}

// A monster record: meat bits, level, no gear, HP, stats. Two strikes of 100 fell one of 150.
std::vector<std::uint8_t> enemy_record(std::uint8_t meat, std::uint16_t hp) {
  return {meat, 1, 0, static_cast<std::uint8_t>(hp), static_cast<std::uint8_t>(hp >> 8),
          5, 5, 5, 5, 0, 0};
}

w::Cartridge driver_cartridge() {
  w::Cartridge c = commands::command_cartridge();
  setup_data::put_battle_data(c);
  for (int i = 0; i < 128; ++i) c.handler(i, rw::kIdleHandler);
  c.handler(5, rw::kStrikeHandler);
  c.item(rw::kStrike, {.flags = 1, .target = 0x80, .action = 5, .uses = kStrikeUses});
  const std::pair<std::uint8_t, std::vector<std::uint8_t>> monsters[] = {
      {50, enemy_record(3, 150)}, {51, enemy_record(1, 150)}, {52, enemy_record(0, 150)},
      {172, enemy_record(0, 150)}, {188, enemy_record(0, 150)}, {189, enemy_record(0, 150)},
      {198, enemy_record(0, 150)}, {199, enemy_record(0, 150)}, {200, enemy_record(0, 150)}};
  for (const auto& [id, record] : monsters) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      c.put(w::kMonsterRecords + 16 * id + static_cast<std::uint32_t>(i), {record[i]});
    }
  }
  // The debug menus' texts, two characters each, at the offsets their table entries name.
  for (game::TextKey key = kFirstDebugKey; key <= kLastDebugKey; ++key) {
    const auto ch = static_cast<std::uint8_t>(0x10 + 2 * (key - kFirstDebugKey));
    c.put(0x380000 + debug_key_offset(key), {ch, static_cast<std::uint8_t>(ch + 1), 0xFF});
  }
  // Formation 8: one group of one monster (the case writes its id).
  const auto record = static_cast<std::uint16_t>(0x3000 + 16 * kFormation);
  c.put(setup_data::kFormationPointers + 2 * kFormation,
        {static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(record >> 8)});
  c.put(kFormationRecord, {0x01, 50, 0x11});
  // CALL FAR 0x6000:0x0062; MOV BYTE [SS:kDone], 1; JMP $
  c.put(kFarDriver, {0x9A, 0x62, 0x00, 0x00, 0x60, 0x36, 0xC6, 0x06,
                     static_cast<std::uint8_t>(kDone), static_cast<std::uint8_t>(kDone >> 8), 0x01,
                     0xEB, 0xFE});
  // The game's main: MOV BYTE [SS:kDone], 2; JMP $
  c.put(kMain, {0x36, 0xC6, 0x06, static_cast<std::uint8_t>(kDone),
                static_cast<std::uint8_t>(kDone >> 8), 0x02, 0xEB, 0xFE});
  return c;
}

struct Member {
  std::uint8_t status = 0;
  std::uint16_t hp = 40;
};

// The battle's RAM: the party `members` with the striking item, formation 8 with its encounter
// words, the keys' plan, the random counter before the table's first byte, the VBlank interrupt.
void put_battle(emu::Wsc& wsc, const std::vector<std::uint8_t>& plan,
                const std::vector<Member>& members) {
  commands::command_state(wsc);
  wsc.ram[0xC818] = kFormation;
  wsc.ram[0xC819] = 0;
  wsc.ram[0xC81A] = 3;
  for (int k = 0; k < 4; ++k) {
    const int at = 0xD000 + 31 * k;
    wsc.ram[at] = members[k].status;
    wsc.ram[at + 5] = static_cast<std::uint8_t>(k);
    wsc.ram[at + 6] = static_cast<std::uint8_t>(members[k].hp);
    wsc.ram[at + 7] = static_cast<std::uint8_t>(members[k].hp >> 8);
    wsc.ram[at + 8] = 40;
    wsc.ram[at + 9] = 0;
    const std::uint8_t stats[] = {120, 99, 100, static_cast<std::uint8_t>(30 + k)};
    for (int i = 0; i < 4; ++i) wsc.ram[at + 11 + i] = stats[i];
    for (int s = 0; s < 16; ++s) wsc.ram[at + 15 + s] = 0xFF;
    wsc.ram[at + 15] = rw::kStrike;
    wsc.ram[at + 16] = kStrikeUses;
  }
  wsc.ram[rw::kDamage] = 100;
  for (std::size_t i = 0; i < plan.size(); ++i) wsc.ram[kPlan + i] = plan[i];
  round_end::first_draw_at_zero(wsc);
  w::vblank_interrupt(wsc);
}

// The cartridge's bytes a battle reads that differ by case: the random table and the monster of
// formation 8.
void put_case_rom(std::span<std::uint8_t> rom, std::uint8_t monster,
                  const std::vector<round_end::Draw>& draws, std::uint8_t filler) {
  const std::vector<std::uint8_t> table = round_end::random_bytes(draws, filler);
  std::copy(table.begin(), table.end(), rom.begin() + w::kRandomTable);
  rom[kFormationRecord] = 0x01;
  rom[kFormationRecord + 1] = monster;
}

game::Routine keypad_row() {
  return stand_in_row("dw_keypad", 0x34005C, stand_in::keypad, false);
}

// The groups dissolved in the battle under way: the dissolve tells the host its step 0 once for
// each group it removes.
int g_dissolves = 0;
void count_dissolve(game::Machine&, int, int step) {
  if (step == 0) ++g_dissolves;
}

class SharedDriver {
 public:
  SharedDriver()
      : world(driver_cartridge(), driver_rows()),
        fresh_(world.wsc().ram.begin(), world.wsc().ram.end()) {
    world.rig.install({keypad_row()});
    world.rig.machine().hooks->enemy_dissolve_hook = count_dissolve;
  }
  ~SharedDriver() { world.rig.machine().hooks->enemy_dissolve_hook = nullptr; }
  SharedDriver(const SharedDriver&) = delete;
  SharedDriver& operator=(const SharedDriver&) = delete;

  // A battle of the party `members` against one `monster`; the top menu's choices `plan`.
  w::World& next(std::uint8_t monster, std::vector<std::uint8_t> plan,
                 const std::vector<round_end::Draw>& draws = {}, std::uint8_t filler = 0x10,
                 const std::vector<Member>& members = {{}, {}, {}, {}}) {
    emu::Wsc& wsc = world.wsc();
    std::copy(fresh_.begin(), fresh_.end(), wsc.ram.begin());
    put_case_rom(wsc.rom, monster, draws, filler);
    put_battle(wsc, plan, members);
    // The game's interrupt base, whose vectors the group removals point at their line handlers.
    route_vblank_interrupt(wsc, w::kIrqVblank, 0x20);
    g_dissolves = 0;
    return world;
  }

  ::testing::AssertionResult run() {
    world.rig.start_at(0x6000, static_cast<std::uint16_t>(kFarDriver));
    world.rig.wsc().cpu.ss = 0;
    world.rig.wsc().cpu.sp = commands::kMenuStack;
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

// The menu states each redraw began with (Event 5).
std::vector<int> redraws(const HookRecorder& hooks) {
  std::vector<int> states;
  for (const auto& r : hooks.events(Event::battle_menu)) states.push_back(r.args.a);
  return states;
}

// Frame waits of `kind` (Event 32) outside the meat menu.
int count_frame_waits(const HookRecorder& hooks, int kind) {
  int n = 0;
  bool in_meat_menu = false;
  for (const auto& r : hooks.records()) {
    if (r.kind != HookRecorder::Kind::event) continue;
    if (r.number == static_cast<int>(Event::transformation_menu)) in_meat_menu = r.args.a != 0;
    if (r.number == static_cast<int>(Event::frame_wait) && r.args.a == kind && !in_meat_menu) ++n;
  }
  return n;
}

// The driver's input steps: one before its loop, then one after each loop frame's flush (each
// battle frame flushed outside the meat menu is the loop's, the fade-in's or one after a group's
// dissolve).
int input_steps(const HookRecorder& hooks) {
  return 1 + count_frame_waits(hooks, 5) - kFadeInFrames - g_dissolves;
}

// The party's slots by the member each holds now (its name's character less 0xF0).
std::vector<int> party_order(const emu::Wsc& wsc) {
  std::vector<int> order;
  for (int slot = 0; slot < 4; ++slot) order.push_back(wsc.ram[0xD000 + 31 * slot + 1] - 0xF0);
  return order;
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
  // Member 1 is knocked out and cursed, member 2 blind and poisoned, slot 3 holds no one.
  w::World& world = shared.next(50, {0}, {}, 0x10, {{}, {0x05, 0}, {0x18, 40}, {0xFF, 0}});
  emu::Wsc& wsc = world.wsc();
  wsc.ram[0xC883] = 1;  // the meat drops for sure
  HookRecorder hooks(world.rig.session());
  int tune_at_round = -1;
  auto round = world.rig.session().registry.subscribe(
      Event::battle_round_start,
      [&](Machine&, const game::hooks::Args&) { tune_at_round = wsc.ram[0xC820]; });
  // The status sprites as the loop drew them before the first enemy target menu opened: member
  // 2's blindness mark (sprite 19 on), member 0's none (sprite 11 hidden at Y 144, X 0).
  std::vector<int> sprites;
  // Member 0's figure cell (screen 1, row 16, column 1) as each redraw begins: the panels draw it
  // before the opening as the loop does before each step.
  std::vector<std::pair<int, int>> figure_cells;
  auto list = world.rig.session().registry.subscribe(
      Event::battle_menu, [&](Machine&, const game::hooks::Args& a) {
        figure_cells.emplace_back(a.a, w::ram16(wsc, 0x1800 + 64 * 16 + 2));
        if (a.a != 2 || !sprites.empty()) return;
        for (const int sprite : {19, 11}) {
          sprites.push_back(wsc.ram[0xC000 + 4 * sprite + 2]);
          sprites.push_back(wsc.ram[0xC000 + 4 * sprite + 3]);
        }
      });
  // The party's records as the write-back left them, before the sort (Event 10 follows it).
  std::vector<std::uint8_t> written;
  auto write_back = world.rig.session().registry.subscribe(
      Event::battle_input, [&](Machine&, const game::hooks::Args&) {
        written.assign(wsc.ram.begin() + 0xD000, wsc.ram.begin() + 0xD000 + 4 * 31);
      });
  ASSERT_TRUE(shared.run());
  EXPECT_EQ(sprites, (std::vector<int>{108, 112, 0x90, 0}));
  ASSERT_GE(figure_cells.size(), 3u);
  const auto loop_drawn = std::find_if(figure_cells.begin(), figure_cells.end(),
                                       [](const auto& cell) { return cell.first == 2; });
  ASSERT_NE(loop_drawn, figure_cells.end());
  EXPECT_EQ(figure_cells[1].second, loop_drawn->second) << "the figure before the opening";
  EXPECT_NE(figure_cells[1].second, figure_cells[0].second);
  ASSERT_EQ(written.size(), 4u * 31);
  EXPECT_EQ(wsc.ram[kDone], 1) << "a far return to the caller";
  EXPECT_EQ(battle_events(hooks), (std::vector<int>{0, 6, 7, 10, 1}));
  EXPECT_EQ(tune_at_round, 145);
  EXPECT_EQ(wsc.ram[0xC820], 149) << "the victory tune";
  EXPECT_TRUE(shown(wsc, keys::show_party_victory_message_1));
  // The setup's picture, the opening's top menu, member 0's list and the enemy group, member 2's
  // list and the enemy group (member 1 cannot act, slot 3 is empty), then the victory's.
  EXPECT_EQ(redraws(hooks), (std::vector<int>{5, 0, 1, 2, 1, 2, 5, 8}));
  EXPECT_EQ(rw::hits(wsc), (std::vector<int>{4, 4})) << "members 0 and 2 struck the enemy";
  for (const int m : {0, 2}) {
    EXPECT_EQ(wsc.ram[0xDC20 + m], 4) << "the enemy group chosen for member " << m;
    EXPECT_EQ(wsc.ram[0xDC6A + m], 0x80);
  }
  const std::uint8_t statuses[] = {0x00, 0x05, 0x08, 0xFF};
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const std::uint8_t* party = written.data() + 31 * m;
    const std::uint16_t actor = game::battle_actor_record(m);
    EXPECT_EQ(party[0], statuses[m]);
    EXPECT_EQ(party[6] | party[7] << 8, w::ram16(wsc, static_cast<std::uint16_t>(actor + 3)));
    // The stats saved at the setup, before it clamped them to 99.
    const std::uint8_t stats[] = {120, 99, 100, static_cast<std::uint8_t>(30 + m)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(party[11 + i], stats[i]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(party[15 + i], wsc.ram[actor + 14 + i]);
  }
  // Sorted by status: the blind member before the knocked-out one, the empty slot last.
  EXPECT_EQ(party_order(wsc), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(std::vector<std::uint8_t>(wsc.ram.begin() + 0xD000 + 31, wsc.ram.begin() + 0xD000 + 62),
            std::vector<std::uint8_t>(written.begin() + 62, written.begin() + 93))
      << "member 2's whole record in slot 1";
  EXPECT_EQ(wsc.ram[kMeatMenu], 50);
  EXPECT_EQ(wsc.ram[0xD6E2], 8);
  EXPECT_EQ(count_frame_waits(hooks, 3), 1) << "one fade to black";
  // The group's roll, one unused draw before each input step, the round's shuffle.
  EXPECT_EQ(round_end::draws_made(wsc), 1 + input_steps(hooks) + 100);
}

TEST(BattleDriver, TheFirstVictoryWaitEndsAfterTwelvePolls) {
  SharedDriver shared;
  for (const int held : {40, 0}) {
    SCOPED_TRACE(held);
    w::World& world = shared.next(50, {0});
    emu::Wsc& wsc = world.wsc();
    // From the round's end, no key for `held` reads.
    int frames_at_round_end = -1;
    int frames_at_message = -1;
    auto round_end = world.rig.session().registry.subscribe(
        Event::battle_round_end, [&](Machine&, const game::hooks::Args&) {
          frames_at_round_end = w::ram16(wsc, w::kFrames);
          world.rig.set_ram16(kHeldTo, static_cast<std::uint16_t>(w::ram16(wsc, kReads) + held));
        });
    auto popup = world.rig.session().registry.subscribe(
        Event::status_popup, [&](Machine&, const game::hooks::Args&) {
          if (frames_at_round_end >= 0 && frames_at_message < 0) {
            frames_at_message = w::ram16(wsc, w::kFrames);
          }
        });
    ASSERT_TRUE(shared.run());
    const int polls = frames_at_message - frames_at_round_end;
    if (held > 12) {
      EXPECT_EQ(polls, 12);
    } else {
      EXPECT_EQ(polls, 1);
    }
  }
}

TEST(BattleDriver, MeatDropsByItsChance) {
  // Without the meat menu's texts the cartridge's menu opens (here a stand-in that notes the
  // meat); with them the menu's body runs: A past the meat's picture, then at its question X1 to
  // "leave" and A.
  struct Case {
    const char* what;
    std::uint8_t monster;
    std::uint8_t filler;  // every later draw of 0-70 gives 4 (0x10) or 13 (0x30)
    bool texts;
    std::uint8_t meat;  // the monster whose menu opened, 0 none
    int meat_draws;
  };
  const std::vector<Case> cases = {
      {"chance 10, draw 4: drops", 51, 0x10, false, 51, 1},
      {"chance 10, draw 13: keeps it", 51, 0x30, false, 0, 1},
      {"no meat: no draw", 52, 0x10, false, 0, 0},
      {"the menu's body opens for the meat", 51, 0x10, true, 51, 1},
      {"the menu's body: no meat", 51, 0x30, true, 0, 1},
  };
  SharedDriver shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::World& world = shared.next(c.monster, {0}, {}, c.filler);
    emu::Wsc& wsc = world.wsc();
    if (c.texts) screens::load_transformation_menu_lines(wsc, 0xE000);
    std::vector<std::pair<int, int>> meat_menu;  // Event 21's values, with the meat then
    auto opened = world.rig.session().registry.subscribe(
        Event::transformation_menu, [&](Machine&, const game::hooks::Args& a) {
          meat_menu.emplace_back(a.a, wsc.ram[0xD719]);
          if (a.a != 2) return;  // the question: X1 to "leave", A
          const std::uint8_t presses[] = {commands::kX1, commands::kA, 0};
          for (int i = 0; i < 3; ++i) wsc.ram[kScripted + i] = presses[i];
          wsc.ram[kScriptedAt] = 0;
        });
    HookRecorder hooks(world.rig.session());
    ASSERT_TRUE(shared.run());
    EXPECT_EQ(wsc.ram[kMeatMenu], c.texts ? 0 : c.meat);
    if (c.texts && c.meat != 0) {
      // Opened, the question asked, closed; both presses read.
      EXPECT_EQ(meat_menu,
                (std::vector<std::pair<int, int>>{{1, c.meat}, {2, c.meat}, {0, c.meat}}));
      EXPECT_EQ(wsc.ram[kScriptedAt], 2);
    } else {
      EXPECT_TRUE(meat_menu.empty());
    }
    EXPECT_EQ(wsc.ram[0xD6E2], 8) << "the battle went on to its end";
    EXPECT_EQ(round_end::draws_made(wsc), 1 + input_steps(hooks) + 100 + c.meat_draws);
  }
}

TEST(BattleDriver, EscapesAndTheTune) {
  struct Case {
    const char* what;
    std::uint8_t monster;
    bool impossible;
    std::vector<std::uint8_t> plan;
    int first, then;  // every draw of 0-100 until the first round's end, and after it
    std::vector<int> events;
    bool escapes;
    std::uint8_t tune;
  };
  const std::vector<Case> cases = {
      {"draw 49 escapes", 50, false, {1}, 49, 49, {0, 10, 1}, true, 145},
      // The boss tune belongs to 172 and 189-198 alone.
      {"monster 188 escaped", 188, false, {1}, 49, 49, {0, 10, 1}, true, 145},
      {"monster 189 escaped", 189, false, {1}, 49, 49, {0, 10, 1}, true, 143},
      {"monster 198 escaped", 198, false, {1}, 49, 49, {0, 10, 1}, true, 143},
      {"monster 200 escaped", 200, false, {1}, 49, 49, {0, 10, 1}, true, 145},
      {"draw 50 fails, a round lost, then 49", 172, false, {1, 1}, 50, 49, {0, 6, 7, 10, 1}, true,
       143},
      {"escape impossible: no draw, a round lost, then a victory", 199, true, {1, 0}, 50, 50,
       {0, 6, 7, 6, 7, 10, 1}, false, 142},
  };
  SharedDriver shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Member 1 is blind: the party's sort puts it after the others on either way out.
    w::World& world = shared.next(c.monster, c.plan, {}, round_end::raw_for(0, 100, c.first),
                                  {{}, {0x08, 40}, {}, {}});
    emu::Wsc& wsc = world.wsc();
    if (c.impossible) wsc.rom[kFormationRecord] = 0x11;
    int tune_at_round = -1;
    std::vector<std::vector<std::uint8_t>> entries_at_round;
    auto round = world.rig.session().registry.subscribe(
        Event::battle_round_start, [&](Machine&, const game::hooks::Args&) {
          tune_at_round = wsc.ram[0xC820];
          entries_at_round.emplace_back(wsc.ram.begin() + 0xDB76, wsc.ram.begin() + 0xDB86);
        });
    auto round_end = world.rig.session().registry.subscribe(
        Event::battle_round_end, [&](Machine&, const game::hooks::Args&) {
          std::fill_n(wsc.rom.begin() + w::kRandomTable, 256, round_end::raw_for(0, 100, c.then));
        });
    HookRecorder hooks(world.rig.session());
    ASSERT_TRUE(shared.run());
    EXPECT_EQ(wsc.ram[kDone], 1);
    EXPECT_EQ(battle_events(hooks), c.events);
    if (tune_at_round >= 0) EXPECT_EQ(tune_at_round, c.tune);
    EXPECT_EQ(wsc.ram[0xC820], c.escapes ? c.tune : 149);
    EXPECT_EQ(shown(wsc, keys::show_cannot_escape_message_1), c.plan.size() > 1);
    EXPECT_EQ(shown(wsc, keys::show_party_escaped_message_1), c.escapes);
    EXPECT_EQ(shown(wsc, keys::show_party_victory_message_1), !c.escapes);
    EXPECT_EQ((wsc.ram[0xD70E] & 0x04) != 0, c.escapes);
    EXPECT_EQ(wsc.ram[0xDCBC], c.escapes ? 1 : 0);
    if (c.plan.size() > 1) {
      // The failed attempt's round: the party's entries do nothing.
      ASSERT_FALSE(entries_at_round.empty());
      for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(entries_at_round[0][4 * m], 0xFF);
        EXPECT_EQ(entries_at_round[0][4 * m + 3], m);
      }
    }
    EXPECT_EQ(rw::hits(wsc).empty(), c.escapes) << "only a fought round strikes";
    EXPECT_EQ(wsc.ram[kMeatMenu], 0);
    EXPECT_EQ(party_order(wsc), (std::vector<int>{0, 2, 3, 1}));
  }
}

TEST(BattleDriver, AWipedOutPartyRestartsTheGame) {
  SharedDriver shared;
  w::World& world = shared.next(50, {0}, {}, 0x10, {{0x01, 0}, {0x01, 0}, {0x01, 0}, {0x01, 0}});
  emu::Wsc& wsc = world.wsc();
  HookRecorder hooks(world.rig.session());
  ASSERT_TRUE(shared.run());
  const std::vector<std::uint8_t> party(wsc.ram.begin() + 0xD000, wsc.ram.begin() + 0xD07C);
  EXPECT_EQ(wsc.ram[kDone], 2) << "the game's main";
  EXPECT_EQ(wsc.cpu.cs, 0x4000);
  EXPECT_EQ(w::ram16(wsc, wsc.cpu.sp), 0x0116) << "the step's return address left behind";
  EXPECT_EQ(battle_events(hooks), (std::vector<int>{0, 6, 7})) << "no Event 1";
  EXPECT_EQ(wsc.ram[0xC820], 150);
  EXPECT_TRUE(shown(wsc, keys::show_party_wiped_out_message_1));
  EXPECT_EQ(count_frame_waits(hooks, 3), 1) << "one fade to black";
  EXPECT_TRUE(rw::hits(wsc).empty());
  for (int m = 0; m < 4; ++m) EXPECT_EQ(wsc.ram[0xD000 + 31 * m + 15 + 1], kStrikeUses);
}

TEST(BattleDriver, TheDebugMenuCancelsTheBattle) {
  // Without the debug menus' texts the cartridge's menu answers (here a stand-in); with them the
  // menu's body runs, and X1 then A on its last line leaves without a battle.
  SharedDriver shared;
  for (const bool texts : {false, true}) {
    SCOPED_TRACE(texts ? "the menu's body" : "the cartridge's menu");
    w::World& world = shared.next(50, {0});
    emu::Wsc& wsc = world.wsc();
    wsc.ram[0xC81C] = 1;
    wsc.ram[kDebugAnswer] = texts ? 0x00 : 0xFF;
    // The debug values and the members' stat bonuses (RAM 0xDD5A, 0xDD5E and 0xDD62 + m) left
    // by a battle before.
    const std::vector<std::uint16_t> cleared = {0xDD2D, 0xDD2E, 0xDD2F, 0xDD5A, 0xDD5B, 0xDD5C,
                                                0xDD5D, 0xDD5E, 0xDD5F, 0xDD60, 0xDD61, 0xDD62,
                                                0xDD63, 0xDD64, 0xDD65};
    for (std::size_t i = 0; i < cleared.size(); ++i) {
      wsc.ram[cleared[i]] = static_cast<std::uint8_t>(7 + i);
    }
    wsc.ram[0xD6CD] = 0x5A;
    if (texts) {
      game::TextTable& table = game::Session::of(wsc).text_table;
      for (game::TextKey key = kFirstDebugKey; key <= kLastDebugKey; ++key) {
        const std::uint16_t at = debug_key_offset(key);
        for (int i = 0; i < 3; ++i) table.blob[at + i] = wsc.rom[0x380000 + at + i];
        table.key_offsets[key] = at;
        table.original_key_offsets[key] = at;
      }
      wsc.ram[kScripted] = commands::kX1;
      wsc.ram[kScripted + 1] = commands::kA;
    }
    HookRecorder hooks(world.rig.session());
    ASSERT_TRUE(shared.run());
    EXPECT_EQ(wsc.ram[kDone], 1);
    EXPECT_EQ(wsc.ram[0xDD2A], 0xFF);
    EXPECT_EQ(battle_events(hooks), (std::vector<int>{0, 1}));
    EXPECT_TRUE(redraws(hooks).empty());
    EXPECT_EQ(wsc.ram[0xD6CD], 0x5A) << "no setup";
    for (const std::uint16_t at : cleared) {
      EXPECT_EQ(wsc.ram[at], 0) << "RAM 0x" << std::hex << at << ", cleared first";
    }
    EXPECT_EQ(round_end::draws_made(wsc), 0);
    EXPECT_EQ(wsc.ram[kScriptedAt], texts ? 2 : 0) << "the keys the menu read";
  }
}

// --- Against the stand-in ---

// `run_battle` against its stand-in: both sides run the same battle screens, input step, round
// and library natives, the ROM side reaching the screens at their addresses, the native through
// their bodies; RAM, registers, frames and draws must come out the same.
DiffCase driver_case(std::uint8_t monster, const std::vector<std::uint8_t>& plan,
                     std::uint8_t filler, const std::vector<Member>& members,
                     std::uint8_t debug_answer) {
  w::Cartridge cartridge = driver_cartridge();
  const std::vector<std::uint8_t> stand_in = load_cartridge("battle_driver_standins");
  for (std::uint32_t at = 0x360062; at < 0x360119; ++at) cartridge.put(at, {stand_in[at]});
  std::vector<std::uint8_t> rom = cartridge.bytes();
  put_case_rom(rom, monster, {}, filler);
  DiffCase c = registered_case(0x360062);
  c.rom = case_cartridge(std::move(rom));
  std::vector<game::Routine> rows = w::stand_in_rows();
  for (const game::Routine& r : w::library_rows()) rows.push_back(r);
  for (const game::Routine& r : w::screen_rows()) rows.push_back(r);
  for (const game::Routine& r : driver_rows()) rows.push_back(r);
  for (const std::uint32_t at :
       {0x361A21, 0x3619E1, 0x362A39, 0x366507, 0x3630D1, 0x360142, 0x3619B6, 0x3401D7}) {
    rows.push_back(w::row_at(at));
  }
  rows.push_back(keypad_row());
  // The last row at an address wins, as installing them in order would leave it.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      later = later || rows[j].address == rows[i].address;
    }
    if (later || rows[i].address == c.address) continue;
    const std::string name = rows[i].name;
    const bool stand_in_row = name.rfind("sw_", 0) == 0 || name.rfind("rw_", 0) == 0 ||
                              name.rfind("dw_", 0) == 0;
    (stand_in_row ? c.stand_ins : c.callees).push_back(rows[i]);
  }
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 3000;
  c.setup = [plan, members, debug_answer](emu::Wsc& wsc) {
    w::load_battle_texts(wsc);
    put_battle(wsc, plan, members);
    route_vblank_interrupt(wsc, w::kIrqVblank, 0x20);
    if (debug_answer != 0) {
      wsc.ram[0xC81C] = 1;
      wsc.ram[kDebugAnswer] = debug_answer;
    }
    wsc.cpu.sp = commands::kMenuStack;
  };
  c.hooks = {{HookRecorder::Kind::event, static_cast<int>(Event::battle_start), {0, 0, 0}},
             {HookRecorder::Kind::event, static_cast<int>(Event::battle_end), {0, 0, 0}}};
  return c;
}

TEST(BattleDriverAgainstRom, WholeBattles) {
  struct Case {
    const char* what;
    std::uint8_t monster;
    std::vector<std::uint8_t> plan;
    std::uint8_t filler;
    std::vector<Member> members;
    std::uint8_t debug_answer;  // 0: no debug menu
  };
  const std::vector<Case> cases = {
      {"a victory with a meat drop", 50, {0}, 0x10, {{}, {0x05, 0}, {0x18, 40}, {0xFF, 0}}, 0},
      {"an escape at once", 172, {1}, round_end::raw_for(0, 100, 49), {{}, {}, {}, {}}, 0},
      {"a failed escape, then a victory", 199, {1, 0}, round_end::raw_for(0, 100, 50),
       {{}, {0x08, 40}, {}, {}}, 0},
      {"the debug menu cancels", 50, {0}, 0x10, {{}, {}, {}, {}}, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const DiffCase c = driver_case(k.monster, k.plan, k.filler, k.members, k.debug_answer);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
