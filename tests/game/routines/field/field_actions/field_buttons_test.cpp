// The field's buttons and events: A on the cell in front (its event, the vehicle action, or
// nothing), the checks that come before any button (a step under way, a queued event, the host's
// floor request), the menu refused without a category; and in the running field loop a queued
// event reaching its handler, Start opening the field menu and the field coming back (rebuilt
// after a load), and the host's floor teleport.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_actions/field_actions_world.h"
#include "game/routines/field/field_actions/routines.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using field_actions::mark_registers;
using field_actions::one_flag_word;
using field_actions::registers_kept;
using field_world::World;
using game::hooks::Event;
using game::hooks::Value;

// Tests the field's buttons and events at two levels. The direct tests build a World, write the
// cell flags, position, keys and pending event into RAM, call one routine and then read the queued
// event, registers and hooks. The GameMain tests install all routines, let enter_field bring the
// loop to its first step, and only then change RAM, press keys or answer the host's request,
// waiting on hooks for the result. Both share this image with its facing deltas; the loop tests
// add a stub menu and a floor record to it.
CartridgeImage buttons_image() {
  CartridgeImage image = field_world::image();
  image.put16(0x350B5C, 0xFF00).put16(0x350B5E, 0x0001);  // facing deltas: up, right,
  image.put16(0x350B60, 0x0100).put16(0x350B62, 0x00FF);  // down, left
  return image;
}

// What a routine leaves in RAM 0xC826 and 0xC827 when it queues an event.
struct Queued {
  std::uint8_t code, argument;  // code 0xFF: nothing queued
};
constexpr std::uint8_t kNone = 0xFF;

// With nothing queued only the pending byte is checked, because the code and argument have no
// meaning then. An event queued by a button has the pending value 1.
void expect_queued(World& w, Queued q, const char* what) {
  if (q.code == kNone) {
    EXPECT_EQ(w.rig.ram8(0xC825), 0) << what << ": nothing queued";
    return;
  }
  EXPECT_EQ(w.rig.ram8(0xC825), 1) << what << ": pending";
  EXPECT_EQ(w.rig.ram8(0xC826), q.code) << what << ": event code";
  EXPECT_EQ(w.rig.ram8(0xC827), q.argument) << what << ": argument";
}

TEST(InteractWithFacingCell, TheCellInFrontOrTheVehicle) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::uint8_t travel_mode;
    Queued queued;
  };
  // 0x2305 splits into bit 13, code 3 (bits 8-11) and argument 5 (low byte), hence {3, 5}. 0x3305
  // and 0xA305 are the same cell with bit 12 or bit 15 added. On foot that leaves nothing to do,
  // while riding it falls through to the vehicle action, code 12.
  const Case cases[] = {
      {"an A-button cell (bit 13)", 0x2305, 0, {3, 5}},
      {"an A-button cell (bit 14), code bits 8-11", 0x4A07, 0, {0x0A, 7}},
      {"bit 12 holds it back", 0x3305, 0, {kNone, 0}},
      {"bit 15 holds it back", 0xA305, 0, {kNone, 0}},
      {"plain ground on foot", 0x0000, 0, {kNone, 0}},
      {"plain ground riding: the vehicle action", 0x0000, 2, {12, 0}},
      {"a held-back cell riding: the vehicle action", 0x3305, 1, {12, 0}},
  };
  for (const Case& c : cases) {
    World w(buttons_image());
    one_flag_word(w, c.flags);
    w.rig.set_ram8(0xD0DD, 5);
    w.rig.set_ram8(0xD0DE, 5);
    w.rig.set_ram8(0xC810, 1);
    w.rig.set_ram8(0xD0D6, c.travel_mode);
    // Marked just before the call, since the map load in one_flag_word runs on the same machine's
    // registers.
    mark_registers(w.m);
    game::interact_with_facing_cell_core(w.m);
    expect_queued(w, c.queued, c.what);
    EXPECT_TRUE(registers_kept(w.m)) << c.what;
  }
}

// Paths that wait for no frame: A on an A-button cell in front, and everything that comes first.
TEST(ProcessFieldAction, WhatComesBeforeTheButtons) {
  struct Case {
    const char* what;
    std::uint16_t step;
    std::uint8_t pending;
    std::uint16_t keys;
    int floor;  // the host's Value 4 answer (0: none)
    std::uint8_t tower, travel_mode;
    bool idle;  // Event 4 fired
    Queued queued;
  };
  using K = emu::Wsc;
  // Each floor case breaks a single condition: floor 3 is within the counter's 5 but the player is
  // riding, floor 24 is refused although the counter is 30, and floor 6 is above a counter of 5.
  // Even a refused floor uses up the button press, so the A-button cell queues nothing.
  const Case cases[] = {
      {"A on an A-button cell", 0, 0, K::kKeyA, 0, 0, 0, true, {3, 5}},
      {"A and Start: A wins", 0, 0, K::kKeyA | K::kKeyStart, 0, 0, 0, true, {3, 5}},
      {"a step under way", 0x0001, 0, K::kKeyA, 0, 0, 0, false, {kNone, 0}},
      {"no keys", 0, 0, 0, 0, 0, 0, true, {kNone, 0}},
      {"a floor while riding swallows A", 0, 0, K::kKeyA, 3, 5, 1, true, {kNone, 0}},
      {"floor 24 swallows A", 0, 0, K::kKeyA, 24, 30, 0, true, {kNone, 0}},
      {"a floor above the tower counter swallows A", 0, 0, K::kKeyA, 6, 5, 0, true, {kNone, 0}},
  };
  for (const Case& c : cases) {
    World w(buttons_image());
    // Every cell is an A-button cell, so an empty queue means that A was held back and not that
    // there was nothing to act on.
    one_flag_word(w, 0x2305);
    w.rig.set_ram8(0xC810, 1);
    w.rig.set_ram16(0xD515, c.step);
    w.rig.set_ram8(0xC825, c.pending);
    w.rig.set_ram16(0xC804, c.keys);
    w.rig.set_ram8(0xD0DA, c.tower);
    w.rig.set_ram8(0xD0D6, c.travel_mode);
    HookRecorder hooks(w.rig.session());
    // Declared outside the `if` so that the subscription object lives until the routine has run.
    game::hooks::Subscription floor;
    if (c.floor != 0) {
      floor = w.rig.session().registry.subscribe(
          Value::field_action_override,
          [f = c.floor](game::Machine&, int, const game::hooks::Args&) { return f; });
    }
    // A warp would write this byte, so it is compared with its value before the call.
    const std::uint8_t floor_before = w.rig.ram8(0xD84B);
    game::process_field_action_core(w.m);
    EXPECT_EQ(hooks.count(Event::field_action), c.idle ? 1 : 0) << c.what << ": Event 4";
    expect_queued(w, c.queued, c.what);
    EXPECT_EQ(w.rig.ram8(0xD84B), floor_before) << c.what << ": no warp";
    if (c.step != 0) EXPECT_EQ(w.m.regs->ax, c.step) << c.what << ": AX the step";
  }
}

TEST(ProcessFieldAction, AQueuedEventHoldsEveryButtonBack) {
  World w(buttons_image());
  one_flag_word(w, 0x2305);
  w.rig.set_ram8(0xC825, 2);
  // The cell in front would queue code 3 with pending 1, so 0x21 and 2 still standing afterwards
  // prove that A did not get through.
  w.rig.set_ram8(0xC826, 0x21);
  w.rig.set_ram16(0xC804, emu::Wsc::kKeyA);
  HookRecorder hooks(w.rig.session());
  game::process_field_action_core(w.m);
  EXPECT_EQ(hooks.count(Event::field_action), 0);
  EXPECT_EQ(w.rig.ram8(0xC826), 0x21) << "the queued event stands";
  // The whole of AX is compared, so AH has to be 0 as well.
  EXPECT_EQ(w.m.regs->ax, 2) << "AL the pending value";
}

TEST(TryOpenFieldMenu, AKeyWithoutACategoryIsRefused) {
  World w(buttons_image());
  HookRecorder hooks(w.rig.session());
  w.rig.set_ram16(0xC804, emu::Wsc::kKeyY2);
  w.rig.set_ram16(0xD501, 0x1234);
  // CF is cleared first, so finding it set is the routine's own answer.
  w.m.regs->flags &= ~V30MZ::kCF;
  game::try_open_field_menu_core(w.m);
  EXPECT_NE(w.m.regs->flags & V30MZ::kCF, 0) << "CF: the menu may not open";
  EXPECT_EQ(w.rig.ram16(0xD501), 0x1234) << "the scene callbacks stand";
  EXPECT_EQ(hooks.count(Event::frame_wait), 0) << "no fade";
}

// --- The running field loop ---

constexpr std::uint16_t kMenuCalls = 0xDF84;
// The stub menu stores AX here; the word before it counts the stub's calls. Both are plain RAM
// words that the tests read back.
constexpr std::uint16_t kMenuKeys = 0xDF86;

CartridgeImage loop_image() {
  CartridgeImage image = buttons_image();
  // open_party_menu: counts its calls and keeps AX.
  image.put(0x34133A, {0x36, 0xFF, 0x06, 0x84, 0xDF,  // inc word [ss:0xDF84]
                       0x36, 0xA3, 0x86, 0xDF,        // mov [ss:0xDF86], ax
                       0xCB});                        // retf
  // The warp's line handler acknowledges the line-compare interrupt.
  image.put(0x35BC4D, {0x50, 0xB0, 0x10, 0xE6, 0xB6, 0x58, 0xCF});
  // Floor records are 4 bytes each, so floor 3 starts at offset 12. It holds the map, x 9, y 7 and
  // facing 2, the values the floor teleport test looks for on arrival.
  image.put(0x358941 + 4 * 3, {field_world::kMap, 9, 7, 2});  // floor 3
  return image;
}

// Starts the loop by running a far call written into RAM at 0x600, then waits for the first field
// step. It has to return void because ASSERT_TRUE leaves it with a plain return. Tests make their
// changes after this, when the field is already set up.
void enter_field(World& w) {
  w.rig.install(game::all_routines());
  const std::uint8_t enter[] = {0x9A, 0x64, 0x05, 0x00, 0x50};  // call 0x5000:0x0564
  for (std::size_t i = 0; i < sizeof enter; ++i) {
    w.rig.set_ram8(static_cast<std::uint16_t>(0x600 + i), enter[i]);
  }
  w.rig.cpu().cs = 0;
  w.rig.cpu().ip = 0x600;
  // The loop is entered directly, with no start-up code to enable interrupts first.
  w.rig.cpu().flags |= V30MZ::kIF;
  HookRecorder loop(w.rig.session());
  ASSERT_TRUE(
      w.rig.run_until([&] { return loop.count(Event::field_step) > 0; }, 60, "the field loop"));
}

TEST(GameMain, AQueuedEventRunsItsHandlerOnce) {
  World w(loop_image());
  enter_field(w);
  w.rig.set_ram8(0xC826, 0x25);
  w.rig.set_ram8(0xC827, 9);
  // The value 2, not 1, shows that the handler gets the pending byte itself in AL.
  w.rig.set_ram8(0xC825, 2);
  w.rig.set_ram8(0xD52C, 0);
  w.rig.set_ram8(0xD6EE, 7);
  w.rig.set_ram16(0xD5A1, 0x1234);
  // More than one frame, so that an event left pending would run its handler again and push the
  // count past 1.
  w.rig.run_frames(3);
  EXPECT_EQ(w.rig.ram16(field_world::kEventStubCalls), 1) << "the handler ran once";
  EXPECT_EQ(w.rig.ram8(field_world::kEventStubValue), 2) << "AL the queued value";
  EXPECT_EQ(w.rig.ram8(0xC825), 0) << "no longer pending";
  EXPECT_EQ(w.rig.ram8(0xD52C), 0) << "the no-dash flag put back";
  EXPECT_EQ(w.rig.ram8(0xD6EE), 0);
  EXPECT_EQ(w.rig.ram16(0xD5A1), 0);
}

TEST(GameMain, StartOpensTheFieldMenuAndTheFieldComesBack) {
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "a save loaded in the menu" : "the menu closed");
    World w(loop_image());
    enter_field(w);
    w.rig.set_ram8(0xC810, 2);
    // The stub menu never loads a save, so the test sets the request that a load would leave
    // behind.
    w.rig.session().field_menu_rebuild = loaded ? 1 : 0;
    HookRecorder hooks(w.rig.session());
    const std::uint64_t now = w.rig.wsc().frame_counter;
    // Start is down for one frame only, so the menu does not open a second time when the field
    // returns.
    w.rig.script_keys({{now, emu::Wsc::kKeyStart}, {now + 1, 0}});
    ASSERT_TRUE(w.rig.run_until([&] { return w.rig.ram16(kMenuCalls) == 1; }, 30, "the menu"));
    EXPECT_EQ(w.rig.ram16(kMenuKeys), emu::Wsc::kKeyStart) << "AX the keys that opened it";
    // Five samples across the 0x800 bytes, at offsets 0, 0x1F0, 0x3E0, 0x5D0 and 0x7C0.
    for (std::uint16_t at = 0; at < 0x800; at += 0x1F0) {
      EXPECT_EQ(w.rig.ram8(0x3800 + at), w.rig.ram8(0xC000 + at)) << "backup at " << at;
    }
    // Steps from before the menu are already recorded, so the wait is for one more than this
    // count.
    const std::size_t before = hooks.events(Event::field_step).size();
    ASSERT_TRUE(w.rig.run_until([&] { return hooks.events(Event::field_step).size() > before; },
                                120, "the field"));
    int fades = 0;
    // Waits whose first argument is 3 are the fades; the comparison adds 1 for each and 0 for the
    // others.
    for (const auto& e : hooks.events(Event::frame_wait)) fades += e.args.a == 3;
    EXPECT_EQ(fades, 2) << "faded out before and after the menu";
    EXPECT_EQ(w.rig.ram16(kMenuCalls), 1);
    // Facing was set to 2 above, so 0 can only come from the rebuild.
    EXPECT_EQ(w.rig.ram8(0xC810), loaded ? 0 : 2) << "facing: kept, or reset by the rebuild";
    EXPECT_EQ(w.rig.session().field_menu_rebuild, 0);
  }
}

TEST(GameMain, TheHostsFloorRequestWarpsAndRebuildsTheField) {
  World w(loop_image());
  enter_field(w);
  // The counter of 5 covers floor 3; a floor above it would be refused.
  w.rig.set_ram8(0xD0DA, 5);
  int requests = 1;
  auto floor = w.rig.session().registry.subscribe(
      Value::field_action_override, [&](game::Machine&, int, const game::hooks::Args& args) {
        EXPECT_EQ(args.a, 5) << "Args a: the tower counter";
        // Answers floor 3 once and 0 from then on. The loop keeps asking, and a constant 3 would
        // ask for the warp again after each arrival.
        return requests-- > 0 ? 3 : 0;
      });
  HookRecorder hooks(w.rig.session());
  ASSERT_TRUE(
      w.rig.run_until([&] { return hooks.count(Event::destination_warp) == 2; }, 120, "the warp"));
  const std::size_t before = hooks.events(Event::field_step).size();
  ASSERT_TRUE(w.rig.run_until([&] { return hooks.events(Event::field_step).size() > before; }, 120,
                              "the field"));
  // Floor 3's arrival record (RAM 0xD84B itself lies in the map decoder's ring, which the
  // rebuild's map load overwrites).
  EXPECT_EQ(w.rig.ram8(0xD0DC), field_world::kMap);
  EXPECT_EQ(w.rig.ram8(0xD0DD), 9) << "x";
  EXPECT_EQ(w.rig.ram8(0xD0DE), 7) << "y";
  EXPECT_EQ(w.rig.ram8(0xC810), 2) << "facing";
  EXPECT_EQ(w.rig.ram8(0xD0AF), 0x66) << "the first vehicle parked at the tower";
  EXPECT_EQ(w.rig.ram16(0xD0B0), 0x1F20);
}

}  // namespace
}  // namespace tamrok::test
