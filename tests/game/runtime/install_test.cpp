// Install and the adapters on the rig cartridge: direct and fiber-run natives, call-outs into
// ROM code and the return traps, the keypad routine's once-per-frame rule, generations, a reset
// from inside a hook, exceptions, and the computed-handler dispatch. Translated routines are
// checked against the interpreter running the same ROM code by the differential harness.

#include "game/runtime/install.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <deque>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/registry.h"
#include "game/runtime/computed.h"
#include "game/runtime/computed_dispatch.h"

namespace tamrok::game {
namespace {

using test::game_rig_rom;
using test::GameRig;
namespace rig = test::rig;

// What the test natives saw and did.
struct Trace {
  int keypad_runs = 0;
  int callout_runs = 0;
  bool unwound = false;
  bool went_on = false;
  std::uint16_t sp_at_entry = 0;
};
// Natives are bound as plain function pointers and can't capture anything, so they report through
// this global, which SetUp clears before each test.
Trace g_trace;

// The destructor runs on a normal return as well as on cancellation. `unwound` therefore proves a
// cancellation just where the native can't have finished by itself, for instance while it is still
// parked in a call-out.
struct UnwindMark {
  ~UnwindMark() { g_trace.unwound = true; }
};

// Does what RETF does: offset first, then segment, the reverse of the order in which a far call
// pushes them. A native stands in for the whole routine, so it has to pop the caller's return
// address itself.
void far_return(Machine& m) {
  m.regs->ip = computed::pop(m);
  m.regs->cs = computed::pop(m);
}

// far_add (0x340100) translated: ADD AX, BX; MOV CX, 0x1111; STC; RETF.
void far_add(Machine& m) {
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  m.regs->cx = 0x1111;
  m.regs->flags |= emu::V30MZ::kCF;
  far_return(m);
}

// routine_callout (0x340300) translated before its callees: both are called out to the ROM
// (the example of docs/TRANSLATING.md).
void routine_callout_core(Machine& m) {
  m.call_far_at(rig::kFarAdd);
  m.call_near_at(rig::kNearSub);
  m.regs->ax = computed::increment<std::uint16_t>(m, m.regs->ax, false);
}

void routine_callout(Machine& m) {
  UnwindMark mark;
  ++g_trace.callout_runs;
  // SP before the native pushes anything. Both call-outs wait for this value, because the ROM's
  // return takes off just what the call-out pushed: 4 bytes for the far one, 2 for the near one.
  g_trace.sp_at_entry = m.regs->sp;
  routine_callout_core(m);
  far_return(m);
}

// rom_calls_routine (0x340500) translated: a call-out into code that is itself a native.
void rom_calls_routine(Machine& m) {
  m.call_far_at(rig::kRoutineCallout);
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, 0x0100, 0);
  far_return(m);
}

// A keypad routine: counts its runs.
void read_keypad(Machine& m) {
  ++g_trace.keypad_runs;
  far_return(m);
}

// routine_callout with a hook fired before its first call-out.
void routine_callout_with_hook(Machine& m) {
  UnwindMark mark;
  hooks::emit(hooks::Event::frame_wait, m, {5, 0, 0});
  // Stays false if a reset inside the hook unwinds the fiber at the emit above.
  g_trace.went_on = true;
  m.call_far_at(rig::kFarAdd);
  far_return(m);
}

void throwing(Machine&) {
  throw std::runtime_error("bad row in a table");
}

// on_fiber = 1 gives the native a stack of its own, which it needs to wait in a call-out; with 0
// it runs straight through.
constexpr Routine row(const char* name, std::uint32_t address, NativeFunction native,
                      std::uint8_t on_fiber) {
  return Routine{name, address, 0, native, 1, 0, on_fiber, 0, 0};
}

const Routine kFarAddRow = row("far_add", rig::kFarAdd, far_add, 0);
const Routine kCalloutRow = row("routine_callout", rig::kRoutineCallout, routine_callout, 1);
const Routine kRomCallsRow = row("rom_calls_routine", rig::kRomCallsRoutine, rom_calls_routine, 1);
const Routine kKeypadRow = row("read_keypad", kReadKeypadAddress, read_keypad, 0);

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = Trace{}; }

  // The routine at `address` called far with the scenario's AX = 5, BX = 7, once with `rows`
  // installed and once on the interpreter: the harness compares everything callers can see.
  static test::DiffCase scenario_case(const char* name, std::uint32_t address,
                                      std::vector<Routine> rows) {
    test::DiffCase c;
    c.name = name;
    c.address = address;
    c.rom = game_rig_rom();
    c.natives = std::move(rows);
    // The rig cartridge's routines are not the game's: the case's rows are its own registry.
    static std::deque<std::vector<Routine>> kept;
    // A deque leaves its earlier elements in place as it grows, so a view of one case's rows stays
    // valid when later cases are added.
    c.registry = kept.emplace_back(c.natives);
    c.setup = [](emu::Wsc& wsc) {
      wsc.cpu.ax = 5;
      wsc.cpu.bx = 7;
    };
    return c;
  }
  static void finish_scenario(GameRig& rig) {
    EXPECT_TRUE(rig.run_until([&] { return rig.ram8(rig::kDone) == 1; }, 4, "the scenario"));
  }
};

TEST_F(InstallTest, BindsTheChosenRowsAndTheTwelveTraps) {
  GameRig rig(game_rig_rom());
  const Routine rows[] = {kFarAddRow, kCalloutRow, kKeypadRow};
  install(rig.wsc(), rows, nullptr);
  EXPECT_EQ(rig.wsc().natives.size(), 3u + 12u);
  for (const std::uint32_t trap : kReturnTraps) EXPECT_TRUE(rig.wsc().natives.contains(trap));

  GameRig only(game_rig_rom());
  // A name restricts the binding to the matching row. The traps are bound whatever the name
  // selects, even when it matches nothing, as the next case shows.
  install(only.wsc(), rows, "read_keypad");
  EXPECT_EQ(only.wsc().natives.size(), 1u + 12u);
  EXPECT_TRUE(only.wsc().natives.contains(kReadKeypadAddress));

  GameRig none(game_rig_rom());
  install(none.wsc(), rows, "read_Keypad");
  EXPECT_EQ(none.wsc().natives.size(), 12u) << "names compare byte-wise";

  GameRig registry(game_rig_rom());
  install(registry.wsc(), nullptr);
  EXPECT_EQ(registry.wsc().natives.size(), all_routines().size() + 12);
  EXPECT_EQ(registry.session().generation, 1u) << "install starts a generation";
}

TEST_F(InstallTest, ADirectNativeRunsInPlaceOfTheRomCodeForSixteenCycles) {
  GameRig rig(game_rig_rom());
  rig.install({kFarAddRow});
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  // Stops at 4000:0100, which is ROM address 0x340100, before anything there has run. The single
  // tick below then covers the native alone, and the cycle difference is its fixed cost.
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.cpu().cs == 0x4000 && rig.cpu().ip == 0x0100; },
                                  100, "far_add's entry"));
  const std::uint64_t cycles = rig.cpu().cycles;
  rig.wsc().tick(true, true);
  EXPECT_EQ(rig.cpu().cycles - cycles, static_cast<std::uint64_t>(kNativeCycles));
  EXPECT_TRUE(rig.session().parked.empty()) << "a routine without on_fiber parked";
  finish_scenario(rig);
  // The native's sum is 12, the ROM's near_sub takes BX off again to give 5, and the increment
  // makes it 6, so this also checks that the native returned properly into ROM code.
  EXPECT_EQ(rig.ram16(rig::kResultAx), 6) << "the rig's scenario: (5 + 7) - 7 + 1";
  TAMROK_EXPECT_SAME_AS_ROM(scenario_case("far_add", rig::kFarAdd, {kFarAddRow}));
}

TEST_F(InstallTest, ACallOutParksResumesAtTheTrapAndReturnsTheRightRegisters) {
  GameRig rig(game_rig_rom());
  rig.install({kCalloutRow});
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  // The counter goes up before the first call-out, but both happen within one tick, so the fiber
  // is already parked when the loop stops.
  ASSERT_TRUE(rig.run_ticks_until([&] { return g_trace.callout_runs == 1; }, 100,
                                  "routine_callout's native"));
  // Parked inside the far call-out: the ROM's far_add runs on the interpreter.
  ASSERT_EQ(rig.session().parked.size(), 1u) << rig.where();
  EXPECT_EQ(rig.session().parked.back().cs, 0x4000);
  EXPECT_EQ(rig.session().parked.back().sp, g_trace.sp_at_entry);
  EXPECT_EQ(rig.cpu().cs, 0x4000);
  EXPECT_EQ(rig.cpu().ip, 0x0100);
  // far_add's RETF lands on the trap, which resumes the fiber; it parks again in the near call.
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.cpu().ip == 0x0180; }, 100, "near_sub"));
  // Still one entry, but a new wait: the trap resumed the fiber, and the near call-out parked it
  // again.
  EXPECT_EQ(rig.session().parked.size(), 1u);
  EXPECT_EQ(rig.session().parked.back().sp, g_trace.sp_at_entry)
      << "the near call-out waits for SP as it was before its push";

  finish_scenario(rig);
  EXPECT_TRUE(rig.session().parked.empty());
  // Resuming continues the native after its call-out; starting it again from the top would have
  // counted 2.
  EXPECT_EQ(g_trace.callout_runs, 1);
  TAMROK_EXPECT_SAME_AS_ROM(scenario_case("routine_callout", rig::kRoutineCallout, {kCalloutRow}));
}

TEST_F(InstallTest, NestedCallOutsResumeTheInnerFiberFirst) {
  GameRig rig(game_rig_rom());
  rig.install({kCalloutRow, kRomCallsRow});
  rig.start_at(rig::kCodeSegment, rig::kScenarioNested);
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.session().parked.size() == 2; }, 200,
                                  "two parked fibers"));
  // Entries lie in the order of parking, the outer routine first. If the outer native waits at SP
  // = S, its far call has pushed 4 bytes, so the inner one starts and waits at S - 4. Both
  // references are used up before finish_scenario empties the list they point into.
  const Session::Suspended& outer = rig.session().parked[0];
  const Session::Suspended& inner = rig.session().parked[1];
  EXPECT_LT(inner.sp, outer.sp) << "the inner call-out's stack lies below the outer one's";
  finish_scenario(rig);
  EXPECT_EQ(rig.ram16(rig::kResultAx), 6 + 0x100);
  EXPECT_TRUE(rig.session().parked.empty());
  TAMROK_EXPECT_SAME_AS_ROM(
      scenario_case("rom_calls_routine", rig::kRomCallsRoutine, {kCalloutRow, kRomCallsRow}));
}

TEST_F(InstallTest, AReturnTrapWithNoMatchingFiberDeclines) {
  GameRig rig(game_rig_rom());
  rig.install({kCalloutRow});
  // The trap address is also a real ROM byte. With nobody parked the trap has to refuse, and the
  // interpreter executes the instruction there; IP then wraps from 0xFFFF to 0.
  rig.start_at(rig::kBankSegment, 0xFFFF);
  rig.cpu().ax = 1;
  rig.wsc().tick(true, true);
  EXPECT_EQ(rig.cpu().ax, 2) << "the interpreter ran INC AX at ROM 0x34FFFF";
  EXPECT_EQ(rig.cpu().ip, 0x0000);

  // A parked fiber waiting for another SP stays parked.
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  ASSERT_TRUE(
      rig.run_ticks_until([&] { return rig.session().parked.size() == 1; }, 100, "a parked fiber"));
  // Goes to the trap by hand with SP 0x10 lower than it is inside far_add. The address is that of
  // a real return and just the stack differs, so a trap that ignored SP would wrongly resume the
  // fiber.
  rig.cpu().ip = 0xFFFF;
  rig.cpu().sp = static_cast<std::uint16_t>(rig.cpu().sp - 0x10);
  const std::uint16_t ax = rig.cpu().ax;
  rig.wsc().tick(true, true);
  EXPECT_EQ(rig.cpu().ax, ax + 1);
  EXPECT_EQ(rig.session().parked.size(), 1u);
}

TEST_F(InstallTest, TheKeypadRoutineRunsAtMostOncePerFrame) {
  GameRig rig(game_rig_rom());
  rig.install({kKeypadRow});
  rig.start_at(rig::kCodeSegment, rig::kStart);
  ASSERT_TRUE(rig.run_ticks_until([&] { return g_trace.keypad_runs == 1; }, 100, "the first read"));
  EXPECT_TRUE(rig.session().parked.empty()) << "the first read of a frame waited";
  // The second read of the frame parks a wait at the trap instead of running the native, even
  // though the keypad row has on_fiber = 0.
  ASSERT_TRUE(rig.run_ticks_until([&] { return !rig.session().parked.empty(); }, 100,
                                  "the second read of the frame"));
  EXPECT_TRUE(rig.wsc().idle_until_line_end);
  EXPECT_EQ(rig.cpu().ip, 0xFFFF);

  rig.run_frames(5);
  // The read made before run_frames is the one of frame 0, so five frames give 5 reads and not 6.
  EXPECT_EQ(g_trace.keypad_runs, 5) << "one read in each of frames 0-4";
  EXPECT_EQ(rig.ram16(rig::kLoopCount), 5) << "the game's loop ran once per read";
  EXPECT_EQ(rig.ram16(rig::kRomKeypadCalls), 0) << "the ROM's keypad routine ran";
}

TEST_F(InstallTest, ANewGenerationCancelsParkedFibers) {
  GameRig rig(game_rig_rom());
  const Routine rows[] = {kCalloutRow};
  install(rig.wsc(), rows, nullptr);
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  ASSERT_TRUE(
      rig.run_ticks_until([&] { return rig.session().parked.size() == 1; }, 100, "a parked fiber"));
  // The first native is still inside its far call-out and can't have returned, so `unwound` below
  // can come from the cancellation alone.
  install(rig.wsc(), rows, nullptr);
  EXPECT_TRUE(rig.session().parked.empty());
  EXPECT_TRUE(g_trace.unwound) << "the cancelled native's stack was not unwound";
  EXPECT_EQ(rig.session().generation, 2u);
  // far_add still returns to the trap; nobody waits there any more.
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.cpu().ip == 0xFFFF; }, 100, "the trap"));
  const std::uint16_t ax = rig.cpu().ax;
  rig.wsc().tick(true, true);
  EXPECT_EQ(rig.cpu().ax, ax + 1) << "the trap declined to the interpreter";
}

TEST_F(InstallTest, TheMainRoutineStartsANewGeneration) {
  GameRig rig(game_rig_rom());
  int main_runs = 0;
  // The lambda has to convert to a plain function pointer and can't capture main_runs, so it
  // reaches the counter through a static pointer that is set again on each run of the test.
  static int* runs;
  runs = &main_runs;
  const Routine rows[] = {kCalloutRow, row(
                                           "main", kMainAddress,
                                           [](Machine& m) {
                                             ++*runs;
                                             far_return(m);
                                           },
                                           0)};
  install(rig.wsc(), rows, nullptr);
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  ASSERT_TRUE(
      rig.run_ticks_until([&] { return rig.session().parked.size() == 1; }, 100, "a parked fiber"));
  // Enters main by setting CS:IP while the other routine's fiber is still parked. install made
  // generation 1; entering main makes generation 2, and the parked fiber goes with the old one.
  rig.cpu().cs = 0x4000;
  rig.cpu().ip = 0x0EE0;
  rig.wsc().tick(true, true);
  EXPECT_EQ(main_runs, 1);
  EXPECT_EQ(rig.session().generation, 2u);
  EXPECT_TRUE(rig.session().parked.empty());
  EXPECT_TRUE(g_trace.unwound);
}

TEST_F(InstallTest, ResetNativesReleasesAHeldMachine) {
  GameRig rig(game_rig_rom());
  static Session* session;
  session = &rig.session();
  // With this set, allow_esper_change holds the machine and keeps the calling fiber waiting, so
  // the native does not get past that call.
  session->confirm_esper_change = 1;
  const Routine rows[] = {row(
      "transform", rig::kRoutineCallout,
      [](Machine& m) {
        UnwindMark mark;
        session->allow_esper_change(m, 0, 1, 2);
      },
      1)};
  install(rig.wsc(), rows, nullptr);
  rig.start_at(rig::kBankSegment, 0x0300);
  rig.wsc().tick(true, true);
  ASSERT_TRUE(rig.wsc().held);
  ASSERT_NE(session->held_fiber, nullptr);
  // Releasing the machine has to go together with cancelling the fiber, or the machine would stay
  // held for a fiber that no longer exists.
  reset_natives(rig.wsc(), rows, nullptr);
  EXPECT_FALSE(rig.wsc().held);
  EXPECT_EQ(session->held_fiber, nullptr);
  EXPECT_TRUE(g_trace.unwound);
  EXPECT_EQ(rig.wsc().natives.size(), 1u + 12u);
}

TEST_F(InstallTest, AResetFromInsideAHookAbandonsTheRunningRoutine) {
  GameRig rig(game_rig_rom());
  static const Routine rows[] = {
      row("routine_callout", rig::kRoutineCallout, routine_callout_with_hook, 1), kKeypadRow};
  emu::Wsc& wsc = rig.wsc();
  // The callback runs on the routine's own fiber. Once the machine is reset, the routine has
  // nothing valid to return to: its far_return would pop an address off the fresh machine's stack.
  // The emit must therefore unwind the routine and not come back to it.
  hooks::Subscription reset_button = rig.session().registry.subscribe(
      hooks::Event::frame_wait, [&wsc](Machine&, const hooks::Args&) {
        // The shell's reset action, taken while the routine is inside its hook.
        wsc.reset();
        reset_natives(wsc, rows, nullptr);
      });
  install(wsc, rows, nullptr);
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  ASSERT_TRUE(rig.run_ticks_until([&] { return g_trace.unwound; }, 100, "the hook"));
  EXPECT_FALSE(g_trace.went_on) << "the routine ran on into the new game";
  EXPECT_TRUE(rig.session().parked.empty());
  EXPECT_EQ(rig.session().generation, 3u) << "install, then reset_natives' two";
  EXPECT_EQ(wsc.natives.size(), 2u + 12u);
  // FFFF:0000 is the processor's start address after a reset; another value would mean that the
  // abandoned routine still moved CS:IP.
  EXPECT_EQ(rig.cpu().cs, 0xFFFF) << "the machine was left where the reset put it";
  EXPECT_EQ(rig.cpu().ip, 0x0000);
  // Unsubscribed before the game runs again, so that a frame_wait fired in the frames below can't
  // reset the machine once more.
  reset_button.reset();
  // The game starts over: the boot jump to the keypad loop.
  rig.run_frames(3);
  EXPECT_GE(rig.ram16(rig::kLoopCount), 2) << rig.where();
}

// A direct native whose hook resets: the routine ends on the old game's stack, then the reset
// happens, instead of the routine popping its return address off the fresh machine.
void direct_with_hook(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {5, 0, 0});
  // Here this line is expected to be reached, unlike in the fiber-run native: a direct native has
  // no stack of its own to unwind, so the reset waits for it.
  g_trace.went_on = true;
  g_trace.sp_at_entry = m.regs->sp;
  far_return(m);
}

TEST_F(InstallTest, AResetFromAHookOfADirectNativeWaitsForItsReturn) {
  GameRig rig(game_rig_rom());
  static const Routine rows[] = {row("far_add", rig::kFarAdd, direct_with_hook, 0)};
  emu::Wsc& wsc = rig.wsc();
  bool reset_ran = false;
  hooks::Subscription reset_button =
      rig.session().registry.subscribe(hooks::Event::frame_wait, [&](Machine&, const hooks::Args&) {
        wsc.reset();
        // Sampled right after the reset call, while the native is still running: CS at 0xFFFF here
        // would mean that the reset took effect at once.
        reset_ran = wsc.cpu.cs == 0xFFFF;
        reset_natives(wsc, rows, nullptr);
      });
  install(wsc, rows, nullptr);
  rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.cpu().cs == 0x4000 && rig.cpu().ip == 0x0100; },
                                  100, "far_add's entry"));
  const std::uint16_t sp = rig.cpu().sp;
  // One tick covers the native, its far return and then the postponed reset, so CS:IP ends at
  // FFFF:0000 and not at far_add's caller.
  rig.wsc().tick(true, true);
  EXPECT_TRUE(g_trace.went_on);
  EXPECT_FALSE(reset_ran) << "the machine was reset under the running native";
  EXPECT_EQ(g_trace.sp_at_entry, sp) << "the native saw another stack";
  EXPECT_EQ(rig.cpu().cs, 0xFFFF) << "the reset did not happen after the native";
  EXPECT_EQ(rig.cpu().ip, 0x0000);
  // The deferral count must be back at 0 and the request used up, so that nothing of this reset
  // carries over into later ticks.
  EXPECT_EQ(wsc.reset_deferral, 0);
  EXPECT_FALSE(wsc.reset_requested);
}

TEST_F(InstallTest, AnExceptionInAFiberRunNativeReachesTheCaller) {
  GameRig rig(game_rig_rom());
  rig.install({row("throwing", rig::kRoutineCallout, throwing, 1)});
  rig.start_at(rig::kBankSegment, 0x0300);
  // The exception is thrown on the fiber's stack and has to cross over to the stack that called
  // tick. Afterwards no fiber may be left parked or current.
  EXPECT_THROW(rig.wsc().tick(true, true), std::runtime_error);
  EXPECT_TRUE(rig.session().parked.empty());
  EXPECT_EQ(Fiber::current(), nullptr);
}

TEST_F(InstallTest, StartYieldingMakesAnUnstartedFiberOverTheMachine) {
  GameRig rig(game_rig_rom());
  static std::uint16_t seen_sp;
  rig.cpu().sp = 0x1234;
  // Making the fiber runs nothing; the first resume runs it to its end, and it then reads the SP
  // set above from the same machine.
  std::unique_ptr<Fiber> fiber =
      start_yielding(rig.wsc(), [](Machine& m) { seen_sp = m.regs->sp; });
  EXPECT_FALSE(fiber->started());
  EXPECT_TRUE(fiber->resume());
  EXPECT_EQ(seen_sp, 0x1234);
}

// A handler table with one translated target, and one the ROM still serves.
void handler_body(Machine& m) {
  m.regs->dx = 0xBEEF;
}
constexpr ComputedTarget kTargets[] = {
    {0x340180, "near_sub", nullptr},
    {0x340300, "translated_handler", handler_body},
};

TEST_F(InstallTest, ComputedHandlersRunTheirBodyOrTheRom) {
  GameRig rig(game_rig_rom());
  emu::Wsc& wsc = rig.wsc();
  wsc.cpu.cs = 0x4000;
  wsc.cpu.sp = 0x2000;
  Machine m = Machine::of(wsc);
  // CS and the offset form the key: 0x4000 and 0x0300 give 0x340300, the second row. Its body is
  // called as a plain C++ function, which works here even though the test isn't on a fiber and
  // couldn't wait in a call-out.
  dispatch_computed(m, 0x0300, kTargets);
  EXPECT_EQ(wsc.cpu.dx, 0xBEEF);
  EXPECT_EQ(wsc.cpu.sp, 0x2000) << "a direct call pushes nothing";
  // 0x4000 * 16 + 0x198B = 0x4198B, and 0x300000 added to that gives 0x34198B.
  EXPECT_EQ(computed_key(0x4000, 0x198B), 0x34198Bu);

  // Not translated: the fiber parks in the near call-out until the ROM handler returns.
  static const ComputedTarget* targets = kTargets;
  rig.install({row(
      "dispatcher", 0x340400,
      [](Machine& mm) {
        // The ROM's near_sub leaves 9 - 4 = 5 in AX. Copying it to DX after the dispatch shows
        // that the native went on once the handler returned and that it saw the handler's
        // registers.
        mm.regs->ax = 9;
        mm.regs->bx = 4;
        dispatch_computed(mm, 0x0180, std::span(targets, 2));
        mm.regs->dx = mm.regs->ax;
        far_return(mm);
      },
      1)});
  rig.start_at(rig::kBankSegment, 0x0400);
  wsc.tick(true, true);
  ASSERT_EQ(rig.session().parked.size(), 1u);
  EXPECT_EQ(rig.session().parked.back().sp, 0x2000);
  EXPECT_EQ(wsc.cpu.ip, 0x0180);
  ASSERT_TRUE(rig.run_ticks_until([&] { return rig.session().parked.empty(); }, 20, "the return"));
  EXPECT_EQ(wsc.cpu.dx, 5) << "AX - BX computed by the ROM handler";

  // The game's dispatcher: no handler body exists yet, so every target goes to the ROM.
  rig.install({row(
      "game_dispatcher", 0x340400,
      [](Machine& mm) {
        dispatch_computed_handler_core(mm, 0x0180);
        far_return(mm);
      },
      1)});
  rig.start_at(rig::kBankSegment, 0x0400);
  // This native loads neither register, so they are set from outside, after start_at.
  wsc.cpu.ax = 9;
  wsc.cpu.bx = 4;
  wsc.tick(true, true);
  EXPECT_EQ(rig.session().parked.size(), 1u);
  EXPECT_EQ(wsc.cpu.ip, 0x0180);
}

TEST_F(InstallTest, TheRecorderSeesHooksByFrame) {
  GameRig rig(game_rig_rom());
  test::HookRecorder recorder(rig.session());
  Machine m = rig.machine();
  hooks::emit(hooks::Event::battle_start, m);
  EXPECT_EQ(hooks::filter(hooks::Value::battle_gold, m, 120), 120);
  // With the CPU halted no game code runs, so the records that follow come from the frames
  // themselves. Of the three frames the first fires no scene_settings, which leaves 2, starting in
  // frame 1.
  rig.cpu().halted = true;
  rig.run_frames(3);  // the first frame after power-on ends before line 0
  EXPECT_EQ(recorder.count(hooks::Event::battle_start), 1);
  ASSERT_EQ(recorder.count(hooks::Event::scene_settings), 2) << recorder.describe();
  EXPECT_EQ(recorder.events(hooks::Event::scene_settings)[0].frame, 1u);
  ASSERT_FALSE(recorder.records().empty());
  // Records keep the order of firing: index 0 is battle_start and index 1 the filter, whose 120
  // passed through unchanged.
  EXPECT_EQ(recorder.records()[1].kind, test::HookRecorder::Kind::value);
  EXPECT_EQ(recorder.records()[1].value, 120);
}

}  // namespace
}  // namespace tamrok::game
