// The battle menus' own steps against their stand-ins
// (tests/cartridges/routines/battle_screens/battle_steps_standins.asm): the step back through
// the menu's back stack, the round's reopening and the step to the next member who chooses. The
// menu dispatcher, the state log, the item list's drawing and everything they draw run as
// natives on both sides, so the comparison is of the steps' own choices: which member, which
// state, which depth, whether the list is redrawn, and the registers they leave.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle_screens/battle_setup_cases.h"
#include "game/routines/battle_screens/command_menus_cases.h"
#include "support/cartridge_image.h"

namespace tamrok::test::commands {
namespace {

// The stand-ins' rooms in bank 0x36: from the step back (0x18F4) to the end of the opening.
constexpr std::uint32_t kStepsFrom = 0x361800;
constexpr std::uint32_t kStepsTo = 0x366800;

// The drawn states of the dearest steps, in CPU of the sanitized tests. A set-up state builds the
// whole battle (about 20 ms); an opening state runs its frames, up to 32 of the confirm wait
// (about 6 ms); the menu steps redraw the menu, a frame of it in the top menu: the step back
// about 5 ms, the step to the next member about 9 ms, the round's reopening about 17 ms.
constexpr int kSetupStates = 200;
constexpr int kOpeningStates = 200;
constexpr int kBacktrackStates = 200;
constexpr int kNextMemberStates = 200;
constexpr int kReopenStates = 200;

// The command cartridge with the steps' stand-ins laid into rooms it leaves empty.
const std::vector<std::uint8_t>& steps_rom() {
  static const std::vector<std::uint8_t> image = [] {
    // The opening's rolls by the random counter's start: 9, 10, 0 and 100.
    w::Cartridge base = command_cartridge({random_byte_for(0, 100, 9), random_byte_for(0, 100, 10),
                                           random_byte_for(0, 100, 0),
                                           random_byte_for(0, 100, 100)});
    setup_data::put_battle_data(base);
    std::vector<std::uint8_t> out = base.bytes();
    const std::vector<std::uint8_t> steps = load_cartridge("battle_steps_standins");
    for (std::uint32_t at = kStepsFrom; at < kStepsTo; ++at) {
      if (steps[at] == 0xFF) continue;
      if (out[at] != 0xFF) ADD_FAILURE() << "the steps' stand-ins overlay ROM 0x" << std::hex << at;
      out[at] = steps[at];
    }
    return out;
  }();
  return image;
}

// What the steps call, and what that calls: the dispatcher and its drawing, the state log, the
// item list, the menus' callees, the frame wait; the setup's screen fill, copies, actors, skill
// list, formation pictures, figures and status sprites.
constexpr std::uint32_t kStepCallees[] = {
    0x361D60, 0x361976, 0x362EAC, 0x36306E, 0x3634F1, 0x363579, 0x3632EC, 0x363434, 0x3653BF,
    0x3401D7, 0x3402BC, 0x34028E, 0x340582, 0x3621EF, 0x3625A9, 0x36271F, 0x362E00, 0x36368F,
    0x36C877, 0x361C98, 0x36507D, 0x3630D1, 0x365422, 0x3653A8, 0x365450, 0x3655A0, 0x362987,
    0x363714, 0x365373, 0x3657E1, 0x364D87, 0x363860, 0x34047F, 0x340503, 0x340369, 0x34075B,
    0x3653EF, 0x3652DA, 0x36530D, 0x365340};

using State = std::function<void(emu::Wsc&)>;

DiffCase step_case(std::uint32_t routine, State state) {
  DiffCase c = registered_case(routine);
  c.rom = case_cartridge(std::span<const std::uint8_t>(steps_rom()));
  std::vector<std::uint32_t> wanted(std::begin(kStepCallees), std::end(kStepCallees));
  wanted.push_back(0x340009);
  for (const std::uint32_t at : menus::menu_callees()) wanted.push_back(at);
  for (const game::Routine& r : w::library_rows()) c.callees.push_back(r);
  for (const game::Routine& r : w::screen_rows()) c.callees.push_back(r);
  for (const std::uint32_t at : wanted) {
    if (at == routine) continue;
    const bool listed = std::any_of(c.callees.begin(), c.callees.end(),
                                    [at](const game::Routine& r) { return r.address == at; });
    if (!listed) c.callees.push_back(registered_row(at));
  }
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  if (routine == 0x361D60) {
    // The dispatcher tells the host the state it draws, which it leaves as it found it.
    c.hooks_after = [](const emu::Wsc& rom_after) {
      return std::vector<ExpectedHook>{
          {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::battle_menu),
           {rom_after.ram[0xD6E2], 0, 0}}};
    };
  }
  c.setup = [state = std::move(state)](emu::Wsc& wsc) {
    command_state(wsc);
    state(wsc);
    wsc.cpu.sp = kMenuStack;
    w::vblank_interrupt(wsc);
    wsc.cpu.set_flag(emu::V30MZ::kIF, true);  // the dispatcher's top menu waits for a frame
  };
  return c;
}

void member(emu::Wsc& wsc, int k, std::uint8_t status) {
  w::put_actor(wsc, k,
               {.status = status,
                .hp = static_cast<std::uint16_t>(40 + k),
                .max_hp = 99,
                .slots = {slot(kAllyItem, 3), slot(kEnemyItem, static_cast<std::uint8_t>(k + 1))}});
}

// Members 0-3 with `statuses`, member `current` in `state`, the back stack `stack` (bottom
// first), the round's variables set so that their clearing shows.
State menus(std::uint8_t state, std::uint8_t current, std::vector<std::uint8_t> statuses,
            std::vector<std::uint8_t> stack = {0, 1}) {
  return [=](emu::Wsc& wsc) {
    for (int k = 0; k < 4; ++k) member(wsc, k, statuses[k]);
    wsc.ram[0xD6D4] = 2;
    w::put_group(wsc, 0, 5, 1);
    w::put_group(wsc, 1, 6, 2);
    wsc.ram[0xD6E1] = current;
    wsc.ram[0xD6E2] = state;
    wsc.ram[0xD70B] = static_cast<std::uint8_t>(stack.size());
    for (std::size_t d = 0; d < stack.size(); ++d) wsc.ram[0xD6E3 + d] = stack[d];
    wsc.ram[0xD6E3 + stack.size()] = 0x33;  // above the top: never read
    for (const std::uint16_t at : {0xDC5F, 0xDC60, 0xDC5E, 0xD60E, 0xDCC2}) {
      wsc.ram[at] = static_cast<std::uint8_t>(at);
    }
  };
}

struct StepCase {
  const char* what;
  State state;
};

void expect_same(std::uint32_t routine, const std::vector<StepCase>& cases) {
  for (const StepCase& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(step_case(routine, k.state));
  }
}

// The statuses that stop the member's search and those that pass it: each bit of the masks.
constexpr std::uint8_t kChoosingBits[] = {0x04, 0x08, 0x10};
constexpr std::uint8_t kPassingBits[] = {0x01, 0x02, 0x20, 0x40, 0x80};

TEST(BattleStepsAgainstRom, Backtrack) {
  std::vector<StepCase> cases = {
      {"state 0 does nothing", menus(0, 2, {0, 0, 0, 0})},
      {"from member 2 to member 1", menus(1, 2, {0, 0, 0, 0})},
      {"member 0 stays", menus(1, 0, {0, 0, 0, 0x01})},
      {"member 0 taken though it cannot choose", menus(1, 3, {0x40, 0x01, 0x80, 0})},
      {"from member 3 past member 2", menus(1, 3, {0, 0, 0x02, 0})},
      {"state 1 popped to 0 redraws nothing more than the dispatcher", menus(1, 1, {0, 0, 0, 0}, {0})},
      {"state 1 popped to 1", menus(1, 2, {0, 0, 0, 0}, {0, 1, 1})},
      {"state 2 popped to 1 keeps the member", menus(2, 2, {0x01, 0x01, 0, 0})},
      {"state 4 popped to 1 keeps the member", menus(4, 1, {0, 0, 0, 0}, {0, 1})},
      {"state 1 popped to 2", menus(1, 3, {0, 0, 0, 0}, {0, 1, 2})},
      {"state 1 popped to 4", menus(1, 3, {0, 0, 0, 0}, {0, 1, 4})},
  };
  for (const std::uint8_t bit : kChoosingBits) {
    cases.push_back({"a bit that may choose stops the step", menus(1, 2, {0, bit, 0, 0})});
  }
  for (const std::uint8_t bit : kPassingBits) {
    cases.push_back({"a bit that cannot choose is passed", menus(1, 3, {0, 0, bit, 0})});
  }
  expect_same(0x3618F4, cases);
}

TEST(BattleStepsAgainstRom, NextMember) {
  std::vector<StepCase> cases = {
      {"member 3 starts the round", menus(1, 3, {0, 0, 0, 0})},
      {"member 2 to member 3", menus(1, 2, {0, 0, 0, 0})},
      {"member 0 to member 1", menus(2, 0, {0, 0, 0, 0})},
      {"member 1 past members who cannot choose starts the round", menus(4, 1, {0, 0, 0x01, 0xFF})},
      {"member 0 past two to member 3", menus(1, 0, {0, 0x80, 0x20, 0x1C})},
  };
  for (const std::uint8_t bit : kChoosingBits) {
    cases.push_back({"a bit that may choose is taken", menus(1, 0, {0, bit, 0, 0})});
  }
  for (const std::uint8_t bit : kPassingBits) {
    cases.push_back({"a bit that cannot choose is passed", menus(1, 0, {0, bit, 0, 0})});
  }
  expect_same(0x364D3E, cases);
}

TEST(BattleStepsAgainstRom, Reopen) {
  expect_same(0x36198E, {{"from the item list", menus(1, 2, {0, 0, 0, 0})},
                         {"from the top menu", menus(0, 0, {0, 0x01, 0, 0})}});
}

// The setup of formation `formation` for members with statuses `statuses` (0xFF: an empty
// place), each with the item slots `slots` ({id, uses} words from slot 0, the rest empty).
State party(std::uint8_t formation, std::vector<std::uint8_t> statuses,
            std::vector<std::vector<std::uint16_t>> slots) {
  return [=](emu::Wsc& wsc) {
    for (int k = 0; k < 4; ++k) {
      const int at = 0xD000 + 31 * k;
      wsc.ram[at] = statuses[static_cast<std::size_t>(k)];
      wsc.ram[at + 5] = static_cast<std::uint8_t>(k);
      for (int i = 0; i < 4; ++i) wsc.ram[at + 11 + i] = static_cast<std::uint8_t>(90 + 4 * k + i);
      for (int i = 0; i < 16; ++i) {
        const auto& mine = slots[static_cast<std::size_t>(k)];
        const std::uint16_t word = i / 2 < static_cast<int>(mine.size()) ? mine[i / 2] : 0xFFFF;
        wsc.ram[at + 15 + i] = static_cast<std::uint8_t>(i % 2 == 0 ? word : word >> 8);
      }
    }
    wsc.ram[0xC818] = formation;
    wsc.ram[0xC819] = 0x5A;
    wsc.ram[0xC81A] = static_cast<std::uint8_t>(formation + 7);
    for (const std::uint16_t at : {0xDCC2, 0xDBF8, 0xDC17, 0xDC16, 0xD6E1, 0xDD75, 0xDD74, 0xEC7A,
                                   0xEC7B, 0xEC7C, 0xDC04, 0xDD66, 0xDD69, 0xDD77, 0xEC81, 0xD70B}) {
      wsc.ram[at] = static_cast<std::uint8_t>(at | 1);
    }
  };
}

TEST(BattleStepsAgainstRom, Setup) {
  const std::uint16_t usable = slot(kAllyItem, 3), field = slot(kFieldOnlyItem, 3);
  const std::uint16_t used_up = slot(kAllyItem, 0), unlimited = slot(kAllyItem, 0xFF);
  const std::uint16_t almost = slot(kAllyItem, 0xFE);
  std::vector<StepCase> cases = {
      {"the first slot usable, the last, none, an empty place", party(0, {0, 0x04, 0x20, 0xFF},
        {{usable}, {field, used_up, unlimited, field, field, field, field, usable}, {field}, {}})},
      {"slots 1 and 2 (row 1, row 2), 254 uses", party(5, {0, 0, 0x01, 0},
        {{field, usable}, {used_up, unlimited, usable}, {almost}, {0xFFFF, field, field, usable}})},
      {"scroll offsets 1 to 4", party(2, {0xFF, 0, 0, 0},
        {{}, {field, field, field, usable}, {field, field, field, field, usable},
         {field, field, field, field, field, field, usable}})},
  };
  // The formations themselves are the actors' business (SetupHelpersAgainstRom): one with no
  // groups and one with three full ones.
  for (const std::uint8_t formation : {1, 3}) {
    cases.push_back({"formation", party(formation, {0, 0, 0, 0},
                                        {{usable}, {usable}, {usable}, {usable}})});
  }
  expect_same(0x361A21, cases);
}

TEST(BattleStepsAgainstRom, SetupDrawn) {
  const DiffCase c = step_case(0x361A21, [](emu::Wsc&) {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, kSetupStates, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    std::vector<std::uint8_t> statuses;
    std::vector<std::vector<std::uint16_t>> slots(4);
    for (int k = 0; k < 4; ++k) {
      statuses.push_back(d.one_of<std::uint8_t>({0, 0, 0x01, 0x20, 0xFF}));
      for (int i = 0; i < 8; ++i) {
        const std::uint8_t id = d.one_of<std::uint8_t>({kAllyItem, kEnemyItem, kFieldOnlyItem,
                                                        setup_data::kBattleGear, 0xFF});
        slots[static_cast<std::size_t>(k)].push_back(
            slot(id, d.one_of<std::uint8_t>({0, 1, 3, 0xFE, 0xFF})));
      }
    }
    party(d.byte(0, 7), statuses, slots)(wsc);
    wsc.ram[0xC80A] = d.byte();
  });
}

// The opening with `items` held ({actor, item id} in the actor's slot 5), the roll that the
// table's entry `roll` gives (9, 10, 0, 100), and A pressed from frame `press` on (0: never).
struct OpeningCase {
  const char* what;
  std::vector<std::pair<int, std::uint8_t>> items;
  int roll;
  std::uint64_t press;
  std::uint8_t once = 0;  // 0xDC04 before
};

DiffCase opening_case(const OpeningCase& k) {
  DiffCase c = step_case(0x366507, [k](emu::Wsc& wsc) {
    for (int n = 0; n < 31; ++n) {
      for (int i = 14; i < 30; ++i) wsc.ram[0xD71A + 32 * n + i] = static_cast<std::uint8_t>(n + i);
    }
    for (const auto& [actor, item] : k.items) wsc.ram[0xD71A + 32 * actor + 14 + 2 * 5] = item;
    for (int i = 0; i < 16; ++i) wsc.ram[0xDB76 + i] = static_cast<std::uint8_t>(0x30 + i);
    for (int m = 0; m < 4; ++m) wsc.ram[0xDD66 + m] = static_cast<std::uint8_t>(m);
    wsc.ram[0xD0E3] = 1;
    wsc.ram[0xD6E2] = 5;
    wsc.ram[0xDC04] = k.once;
    wsc.ram[0xDCBB] = 0x77;
    wsc.ram[0xEC7D] = 0x66;
    wsc.ram[0xD60E] = 0x55;
    wsc.ram[0xC80A] = static_cast<std::uint8_t>(k.roll - 1);
  });
  for (const std::uint32_t at : {0x36668A, 0x3666AC, 0x36C2EB, 0x36C333, 0x340000, 0x34005C}) {
    c.callees.push_back(registered_row(at));
  }
  // A pressed anew every other frame from `press` on, so that the confirm wait sees it whenever
  // it starts; no key at all lets the wait run its 32 frames.
  c.keys = {{0, 0}};
  for (std::uint64_t f = k.press; k.press != 0 && f < k.press + 120; f += 2) {
    c.keys.push_back({f, kA});
    c.keys.push_back({f + 1, 0});
  }
  return c;
}

TEST(BattleStepsAgainstRom, Opening) {
  const std::vector<OpeningCase> cases = {
      {"nobody holds 0xF9", {}, 0, 0},
      {"both sides hold 0xF9", {{5, 0xF9}, {2, 0xF9}}, 0, 0},
      {"enemy 0xF9, party 0xFA", {{30, 0xF9}, {0, 0xFA}}, 0, 0},
      {"enemy 0xF9, party 0xFB", {{4, 0xF9}, {3, 0xFB}}, 0, 0},
      {"enemy 0xF9 rolls 9, A at once", {{4, 0xF9}}, 0, 6},
      {"enemy 0xF9 rolls 9, no A: 32 frames", {{4, 0xF9}}, 0, 0},
      {"enemy 0xF9 rolls 10", {{4, 0xF9}}, 1, 0},
      {"enemy 0xF9 rolls 0", {{30, 0xF9}}, 2, 3},
      {"party 0xF9 rolls 9", {{1, 0xF9}}, 0, 4},
      {"party 0xF9 rolls 10", {{3, 0xF9}}, 1, 0},
      {"party 0xF9 rolls 100", {{0, 0xF9}}, 3, 0},
      {"party 0xF9, enemy 0xFA", {{1, 0xF9}, {12, 0xFA}}, 0, 0},
      {"party 0xF9, enemy 0xFB", {{1, 0xF9}, {30, 0xFB}}, 0, 0},
      {"a second call", {{4, 0xF9}}, 0, 0, 1},
      {"a second call, 0xDC04 = 0x80", {}, 0, 0, 0x80},
  };
  for (const OpeningCase& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(opening_case(k));
  }
}

TEST(BattleStepsAgainstRom, OpeningDrawn) {
  const DiffCase c = opening_case({"drawn", {}, 0, 9});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, kOpeningStates, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    for (int held = d.in(0, 3); held > 0; --held) {
      wsc.ram[0xD71A + 32 * d.in(0, 30) + 14 + 2 * d.in(0, 7)] =
          d.one_of<std::uint8_t>({0xF9, 0xFA, 0xFB});
    }
    wsc.ram[0xC80A] = static_cast<std::uint8_t>(d.byte(0, 3) - 1);  // rolls 9, 10, 0 or 100
    wsc.ram[0xDC04] = d.chance(1, 8) ? std::uint8_t{1} : std::uint8_t{0};
  });
}

// Groups with `standing` counts (the number of groups its size), member `current` in `state`,
// member 2 with nothing it can use.
State dispatched(std::uint8_t state, std::uint8_t current, std::vector<std::uint8_t> standing) {
  return [=](emu::Wsc& wsc) {
    menus(state, current, {0, 0x04, 0, 0x01})(wsc);
    w::put_actor(wsc, 2, {.status = 0, .hp = 30, .max_hp = 99,
                          .slots = {slot(kFieldOnlyItem, 3), slot(kAllyItem, 0)}});
    wsc.ram[0xD6D4] = static_cast<std::uint8_t>(standing.size());
    for (std::size_t g = 0; g < 3; ++g) {
      const std::uint8_t count = g < standing.size() ? standing[g] : 0;
      w::put_group(wsc, static_cast<int>(g), static_cast<std::uint8_t>(5 + g), count);
    }
    for (int m = 0; m < 4; ++m) {
      wsc.ram[0xDC62 + m] = static_cast<std::uint8_t>(m % 3);
      wsc.ram[0xDC6E + m] = static_cast<std::uint8_t>(m);
      wsc.ram[0xDC66 + m] = 0x5A;
    }
    for (const std::uint16_t at : {0xDD74, 0xDD75, 0xDC61, 0xDC17, 0xDD77}) wsc.ram[at] = 0x33;
  };
}

TEST(BattleStepsAgainstRom, Dispatcher) {
  expect_same(0x361D60, {
      {"state 0: the top menu", dispatched(0, 1, {2, 1})},
      {"state 1: an item list", dispatched(1, 1, {2, 1})},
      {"state 1: nothing to use", dispatched(1, 2, {2, 1})},
      {"state 2: three groups, the first standing", dispatched(2, 0, {1, 2, 3})},
      {"state 2: three groups, the second standing first", dispatched(2, 1, {0, 2, 3})},
      {"state 2: three groups, only the last standing", dispatched(2, 3, {0, 0, 3})},
      {"state 2: two groups, the first down", dispatched(2, 1, {0, 2})},
      {"state 2: two groups, the first standing", dispatched(2, 0, {4, 0})},
      {"state 2: one group down", dispatched(2, 1, {0})},
      {"state 2: nothing to use", dispatched(2, 2, {1, 2})},
      {"state 3", dispatched(3, 0, {1})},
      {"state 4: a party member as target", dispatched(4, 3, {1})},
      {"state 4: nothing to use", dispatched(4, 2, {1})},
      {"state 5: the round", dispatched(5, 0, {1, 1})},
      {"state 6", dispatched(6, 0, {1})},
      {"state 7", dispatched(7, 0, {1})},
      {"state 8: the battle's end", dispatched(8, 0, {1})},
      {"state 0xFF", dispatched(0xFF, 0, {1})},
  });
}

TEST(BattleStepsAgainstRom, DispatcherDrawn) {
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
      step_case(0x361D60, [](emu::Wsc&) {}), 200, [](Draw& d, emu::Wsc& wsc) {
        std::vector<std::uint8_t> standing(d.in(0, 3));
        for (std::uint8_t& c : standing) c = d.one_of<std::uint8_t>({0, 0, 1, 5});
        dispatched(d.one_of<std::uint8_t>({0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9}), d.byte(0, 3),
                   standing)(wsc);
        d.registers(wsc);
      });
}

// States drawn from what the steps read: the member, the state and the back stack below it, each
// member's status with the masks' bits in varying patterns, and every register.
void drawn_menus(Draw& d, emu::Wsc& wsc) {
  std::vector<std::uint8_t> statuses;
  for (int k = 0; k < 4; ++k) {
    statuses.push_back(d.chance(1, 2) ? std::uint8_t{0} : d.one_of<std::uint8_t>({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1C, 0xE3, 0xFF}));
  }
  std::vector<std::uint8_t> stack(d.in(1, 4));
  for (std::uint8_t& s : stack) s = d.one_of<std::uint8_t>({0, 1, 2, 4, 5});
  const std::uint8_t state = d.one_of<std::uint8_t>({0, 1, 1, 2, 4});
  menus(state, d.byte(0, 3), statuses, stack)(wsc);
  d.registers(wsc);
}

TEST(BattleStepsAgainstRom, DrawnMenus) {
  const std::pair<std::uint32_t, int> counts[] = {
      {0x3618F4, kBacktrackStates}, {0x364D3E, kNextMemberStates}, {0x36198E, kReopenStates}};
  for (const auto& [routine, count] : counts) {
    SCOPED_TRACE(routine);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(step_case(routine, [](emu::Wsc&) {}), count, drawn_menus);
  }
}

}  // namespace
}  // namespace tamrok::test::commands
