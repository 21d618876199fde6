// The whole meat menu against its stand-in (or the game's code with TAMROK_TEST_ROM), by key
// script on both sides: the cursor on the question's two lines and back, the member cursor
// stepping both ways past members who cannot act and wrapping, a member who cannot eat, going
// back, and eating with and without a change, with none, one or every member able to act; and
// drawn parties under one script that passes each of those ways.

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/battle_screens/transformation_menu_cases.h"

namespace tamrok::test::screens::meat_menu {
namespace {

constexpr std::uint16_t kX3 = 0x40;

// The drawn parties' states: each runs the menu through its whole key script, about 24 ms of CPU
// in the sanitized tests.
constexpr int kDrawnPartyStates = 200;

// What the menu's own body calls at ROM addresses, registered natives on both sides: the frame,
// the keypad, the sound driver, its screens and cursor, the member cursor and cursor tiles, the
// background clear, the formation set, the window, the no-effect and result messages, the
// effect, the member's rebuild and history entry, the actors' graphics, the skill list and the
// member panels; and what those screens call in turn at ROM addresses.
const std::vector<std::uint32_t>& menu_callees() {
  static const std::vector<std::uint32_t> addresses = {
      0x3664EF, 0x3DD434, 0x36419F, 0x364A06, 0x363434, 0x3653BF, 0x36548C, 0x362E00,
      0x340503, 0x36B1BA, 0x379900, 0x3411F8, 0x345EB7, 0x361C98, 0x36271F, 0x362A39,
      0x36AC12, 0x36ABBD, 0x364134, 0x36517E, 0x364091, 0x34028E, 0x340582, 0x34078A};
  return addresses;
}

ExpectedHook menu_event(int a) {
  return {HookRecorder::Kind::event,
          static_cast<int>(game::hooks::Event::transformation_menu),
          {a, 0, 0}};
}

// Each of `presses` held for one frame with three frames of release after it, from frame 200
// on (past the meat's popup, while the menu waits for A).
std::vector<KeyStep> key_script(const std::vector<std::uint16_t>& presses) {
  std::vector<KeyStep> steps = {{0, 0}};
  for (std::size_t i = 0; i < presses.size(); ++i) {
    steps.push_back({200 + 4 * i, presses[i]});
    steps.push_back({201 + 4 * i, 0});
  }
  return steps;
}

// Every party actor able to act (status 0) or not (0x01 or 0x02, as `statuses` says), each
// member of monster `types[m]` and able to eat when `eats[m]`.
struct Party {
  std::array<std::uint8_t, 4> statuses{0, 0, 0, 0};
  std::array<std::uint8_t, 4> types{kEater, kEater, kEater, kEater};
  std::array<bool, 4> eats{true, true, true, true};
  std::uint8_t meat = kMeat;
};

void put_party(emu::Wsc& wsc, const Party& p) {
  for (int m = 0; m < 4; ++m) {
    const auto k = static_cast<std::size_t>(m);
    w::put_actor(wsc, m, {.status = p.statuses[k], .hp = 50, .max_hp = 99});
    wsc.ram[game::battle_actor_record(m) + 31] = p.types[k];
    wsc.ram[0xD000 + 31 * m + 5] = p.types[k];
    wsc.ram[0xD000 + 31 * m + 10] = static_cast<std::uint8_t>(p.eats[k] ? 0x40 : 0xBF);
  }
}

DiffCase menu_case(const std::vector<std::uint16_t>& presses) {
  DiffCase c = registered_case(kRunMenu);
  c.rom = case_cartridge(menu_rom());
  for (const std::uint32_t callee : window_library()) c.callees.push_back(registered_row(callee));
  for (const std::uint32_t callee : window_routines()) c.callees.push_back(registered_row(callee));
  for (const std::uint32_t callee : menu_callees()) c.callees.push_back(registered_row(callee));
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.keys = key_script(presses);
  c.frame_budget = 800 + 4 * presses.size();
  return c;
}

void menu_state(emu::Wsc& wsc, const Party& p) {
  common_state(wsc);
  load_transformation_menu_lines(wsc, 0xEE00);
  // The skill list's line, without which its native declines where the stand-in calls it.
  game::TextTable& table = game::Session::of(wsc).text_table;
  table.blob[0xEF00] = 0x11;
  table.blob[0xEF01] = 0xFF;
  table.key_offsets[keys::draw_battle_skill_list_1] = 0xEF00;
  table.original_key_offsets[keys::draw_battle_skill_list_1] = 0xEF00;
  vblank_interrupt(wsc);
  wsc.ram[0xD0E6] = 1;
  wsc.ram[0xD719] = p.meat;
  wsc.ram[0xD0E7] = 0xF7;  // every option but the preview
  wsc.ram[kProgressBlock + 2] = 5;
  // What the menu sets before it reads: each its own value, so that a dropped store shows.
  const std::uint16_t kept[] = {0xD6E2, 0xD712, 0xD714, 0xD6E1, 0xDC66, 0xD715,
                                0xD716, 0xD713, 0xDB79, 0xDBFE, 0xEC81, 0xD60E};
  for (std::size_t i = 0; i < std::size(kept); ++i) {
    wsc.ram[kept[i]] = static_cast<std::uint8_t>(0x71 + i);
  }
  put_party(wsc, p);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
}

// A script that eats (or is refused) and then presses A every third press until the menu ends.
std::vector<std::uint16_t> then_a(std::vector<std::uint16_t> presses) {
  for (int i = 0; i < 120; ++i) presses.push_back(i % 3 == 0 ? kA : 0);
  return presses;
}

TEST(TransformationMenuAgainstRom, KeyScripts) {
  struct Case {
    std::string what;
    Party party;
    std::vector<std::uint16_t> presses;
    std::vector<int> events;
  };
  const Party all;
  Party none;
  none.statuses = {0x02, 0x01, 0x03, 0x02};
  Party one;
  one.statuses = {0x01, 0x02, 0x00, 0x01};
  Party mixed;
  mixed.statuses = {0x00, 0x01, 0x00, 0x02};
  mixed.eats = {false, true, true, false};
  Party blank_meat;
  blank_meat.meat = kBlankNamedMeat;
  Party no_pair;
  no_pair.types = {kNoPair, kNoPair, kNoPair, kNoPair};
  const std::vector<Case> cases = {
      {"leave at once", all, {kA, kX1, kA}, {1, 2, 0}},
      {"a meat whose name starts with the blank", blank_meat, {kA, kX1, kA}, {1, 2, 0}},
      {"X3 moves to leave", all, {kA, kX3, kA}, {1, 2, 0}},
      {"the cursor back on eat and down again", all, {kA, kX1, kX3, kX1, kA}, {1, 2, 0}},
      {"A and X1 together is A", all, {kA, kA | kX1, kB, kX1, kA}, {1, 2, 3, 2, 0}},
      {"B at the question does nothing", all, {kA, kB, kX1, kA}, {1, 2, 0}},
      {"B in the member choice goes back", all, {kA, kA, kB, kX1, kA}, {1, 2, 3, 2, 0}},
      {"refused, then back and out", mixed, {kA, kA, kA, kB, kX1, kA}, {1, 2, 3, 5, 2, 0}},
      {"right past members who cannot act, wrapping",
       mixed,
       {kA, kA, kX2, kX2, kX2, kB, kX1, kA},
       {1, 2, 3, 2, 0}},
      {"left past members who cannot act, wrapping",
       mixed,
       {kA, kA, kX4, kX4, kX4, kX2 | kX4, kB, kX1, kA},
       {1, 2, 3, 2, 0}},
      {"one member able to act", one, {kA, kA, kX2, kX4, kB, kX1, kA}, {1, 2, 3, 2, 0}},
      {"no member able to act", none, {kA, kA, kX2, kX4, kX4, kB, kX1, kA}, {1, 2, 3, 2, 0}},
      {"eating changes the member", all, then_a({kA, kA, kA}), {1, 2, 3, 4, 0}},
      {"eating changes nothing", no_pair, then_a({kA, kA, kA}), {1, 2, 3, 4, 0}},
      {"the last member eats", mixed, then_a({kA, kA, kX4, kX4, kA, kX2, kA}), {1, 2, 3, 5, 4, 0}},
  };
  // One case and one pair of machines for the table: only the script, the party and the events
  // change from case to case, so the machines are built once (and not drawn).
  DiffCase c = menu_case({});
  DiffMachines machines;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.keys = key_script(k.presses);
    c.frame_budget = 800 + 4 * k.presses.size();
    c.setup = [party = k.party](emu::Wsc& wsc) { menu_state(wsc, party); };
    c.hooks.clear();
    for (const int e : k.events) c.hooks.push_back(menu_event(e));
    const DiffResult result = run_differential(c, machines);
    if (result.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << result.message;
    EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  }
}

// Drawn parties under one script: the question's cursor down and back, the member choice, a
// step right and two left, A on the member found there (who eats, or is refused and the menu
// goes back and leaves). The actors' statuses (each bit of the mask), who can eat, the members'
// types (a change, no pair, the result's own type), the preview option and the first free
// history slot are drawn (the meat is the one the world's meat tables know); the events follow
// from whether the member ate, which the ROM side's menu level tells.
TEST(TransformationMenuAgainstRom, DrawnParties) {
  DiffCase c = menu_case(then_a({kA, kX1, kX1, kA, kX2, kX4, kX4, kA, kB, kX1, kA}));
  c.setup = [](emu::Wsc& wsc) { menu_state(wsc, Party{}); };
  c.hooks_after = [](const emu::Wsc& rom_after) {
    const std::vector<int> events = rom_after.ram[0xD712] == 1 ? std::vector<int>{1, 2, 3, 4, 0}
                                                               : std::vector<int>{1, 2, 3, 5, 2, 0};
    std::vector<ExpectedHook> hooks;
    for (const int e : events) hooks.push_back(menu_event(e));
    return hooks;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, kDrawnPartyStates, [](Draw& d, emu::Wsc& wsc) {
    Party p;
    for (std::size_t m = 0; m < 4; ++m) {
      p.statuses[m] = d.one_of<std::uint8_t>({0x00, 0x00, 0x01, 0x02, 0x03});
      p.types[m] = d.one_of<std::uint8_t>({kEater, kEater, kNoPair, kBecomes});
      p.eats[m] = d.chance(2, 3);
    }
    // A battle won leaves a member able to act: the cursor reaches the others only by the menu's
    // own stepping, which passes over them (the no-one-can-act start is a key script's case).
    bool any = false;
    for (const std::uint8_t status : p.statuses) any = any || (status & 0x03) == 0;
    if (!any) p.statuses[d.in(0, 3)] = 0;
    put_party(wsc, p);
    // The preview draws the pictures of the member's monster and the one it becomes: only the
    // eater and the monster it becomes have pictures in this world.
    bool pictured = true;
    for (const std::uint8_t type : p.types) pictured = pictured && type != kNoPair;
    wsc.ram[0xD0E7] = static_cast<std::uint8_t>(pictured && d.chance(1, 2) ? 0xFF : 0xF7);
    wsc.ram[kProgressBlock + 2] = d.byte(0, 99);
  });
}

}  // namespace
}  // namespace tamrok::test::screens::meat_menu
