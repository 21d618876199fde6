// The differential harness itself: a faithful native of each entry kind passes, and natives wrong
// by one flag, one RAM byte or one extra random draw are caught with a report that names the
// routine, the place and both values. Also the cartridge choice and the movie hook.

#include "game/rig/differential.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/registry.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/rig_wait_flag.h"

namespace tamrok::test {
namespace {

using game::Machine;
using game::Routine;
namespace computed = game::computed;

// far_add (0x340100): ADD AX, BX; MOV CX, 0x1111; STC; RETF.
void far_add(Machine& m) {
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  m.regs->cx = 0x1111;
  m.regs->flags |= emu::V30MZ::kCF;
  computed::far_return(m);
}
// ... without the STC.
void far_add_forgets_the_carry(Machine& m) {
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  m.regs->cx = 0x1111;
  computed::far_return(m);
}
// ... and a stray store.
void far_add_writes_a_byte(Machine& m) {
  m.wr8(0, 0x0300, 0x01);
  far_add(m);
}

// ... inside a frame saved and taken off again as the bodies opening with PUSHA, PUSH DS,
// PUSH ES, PUSH SS do (the ROM code saves nothing); with `stray`, also a store 40 bytes below it.
void far_add_in_a_saved_frame(Machine& m, bool stray) {
  computed::save_registers(m);
  for (int i = 0; i < 3; ++i) computed::push(m, 0x5A5A);
  if (stray) m.wr8(0, static_cast<std::uint16_t>(m.regs->sp - 40), 0x01);
  for (int i = 0; i < 3; ++i) computed::pop(m);
  computed::restore_registers(m);
  far_add(m);
}

// near_sub (0x340180): SUB AX, BX; RET.
void near_sub(Machine& m) {
  m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  computed::near_return(m);
}

// random_byte (0x3401BD): the draw, AX = the byte; FLAGS kept.
std::uint8_t next_random_byte(Machine& m) {
  const auto counter = static_cast<std::uint16_t>(m.rd16(0, rig::kRandomCounter) + 1);
  m.wr16(0, rig::kRandomCounter, counter);
  const auto index = static_cast<std::uint8_t>(counter + m.rd16(0, rig::kVblankCounter));
  return m.rd8(Machine::code_segment_of(rig::kRandomTable),
               static_cast<std::uint16_t>(rig::kRandomTable + index));
}
void random_byte(Machine& m) {
  m.regs->ax = next_random_byte(m);
  computed::far_return(m);
}
void random_byte_draws_twice(Machine& m) {
  next_random_byte(m);
  random_byte(m);
}

// routine_callout (0x340300) calling both callees out to the ROM, on a fiber.
void routine_callout(Machine& m) {
  m.call_far_at(rig::kFarAdd);
  m.call_near_at(rig::kNearSub);
  m.regs->ax = computed::increment<std::uint16_t>(m, m.regs->ax, false);
  computed::far_return(m);
}

// The handler of an interrupt entry: far_add's body ending in IRET (the ROM code at 0x340100
// ends in RETF, so the case places its own handler in a synthetic cartridge).
void interrupt_handler(Machine& m) {
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  computed::interrupt_return(m);
}

// The rig cartridge's wait_flag (rig_wait_flag.h) returning a frame late.
void wait_flag_twice(Machine& m) {
  m.wr8(0, rig::kVblankFlag, 0);
  for (int frames = 0; frames < 2;) {
    m.wsc->cpu.halted = true;
    m.wait_at_trap();
    if (m.rd8(0, rig::kVblankFlag) != 0) {
      ++frames;
      if (frames < 2) m.wr8(0, rig::kVblankFlag, 0);
    }
  }
  computed::test<std::uint8_t>(m, m.rd8(0, rig::kVblankFlag), 0xFF);
  computed::far_return(m);
}

Routine row(const char* name, std::uint32_t address, game::NativeFunction native,
            std::uint8_t on_fiber = 0) {
  return Routine{name, address, 0, native, 1, 0, on_fiber, 0, 0};
}

DiffCase rig_case(const char* name, std::uint32_t address, game::NativeFunction native,
                  Entry entry = Entry::far_call, std::uint8_t on_fiber = 0) {
  DiffCase c;
  c.name = name;
  c.address = address;
  c.entry = entry;
  c.rom = game_rig_rom();
  Routine own = row(name, address, native, on_fiber);
  own.near_return = entry == Entry::near_call ? 1 : 0;
  own.interrupt = entry == Entry::interrupt ? 1 : 0;
  c.natives = {own};
  c.setup = [](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);  // colour mode: the game's work RAM above 0x4000 is there
    wsc.cpu.ax = 0x1234;
    wsc.cpu.bx = 0x0FF0;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kZF;
    wsc.ram[rig::kRandomCounter] = 0x41;
    wsc.ram[rig::kVblankCounter] = 0x07;
  };
  return c;
}

// The rig cartridge's routines are not the game's: a case of them names its own rows as the
// registry they come from.
DiffResult run_rig(const DiffCase& c) {
  DiffCase own = c;
  std::vector<Routine> rows = c.natives;
  rows.insert(rows.end(), c.callees.begin(), c.callees.end());
  own.registry = rows;
  return run_differential(own);
}

#define EXPECT_RIG_SAME_AS_ROM(rig_differential_case)                                             \
  do {                                                                                            \
    const DiffResult rig_result_ = run_rig(rig_differential_case);                                \
    if (rig_result_.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << rig_result_.message; \
    EXPECT_EQ(rig_result_.verdict, DiffResult::Verdict::same) << rig_result_.message;             \
  } while (false)

TEST(DifferentialHarness, FaithfulNativesOfEveryEntryKindPass) {
  EXPECT_RIG_SAME_AS_ROM(rig_case("far_add", rig::kFarAdd, far_add));
  EXPECT_RIG_SAME_AS_ROM(rig_case("near_sub", rig::kNearSub, near_sub, Entry::near_call));
  EXPECT_RIG_SAME_AS_ROM(rig_case("random_byte", rig::kRandomByte, random_byte));
  EXPECT_RIG_SAME_AS_ROM(
      rig_case("routine_callout", rig::kRoutineCallout, routine_callout, Entry::far_call, 1));

  CartridgeImage image = game_image();
  image.put(0x340700, {0x01, 0xD8, 0xCF});  // ADD AX, BX; IRET
  DiffCase irq = rig_case("interrupt_handler", 0x340700, interrupt_handler, Entry::interrupt);
  irq.rom = image.bytes();
  EXPECT_RIG_SAME_AS_ROM(irq);
}

// Each wrong native, and the report's first line.
TEST(DifferentialHarness, CatchesAWrongFlagAByteAndAnExtraDraw) {
  struct Case {
    DiffCase c;
    std::string report;
  };
  const Case cases[] = {
      {rig_case("far_add", rig::kFarAdd, far_add_forgets_the_carry),
       "routine far_add (ROM 0x340100), far call: FLAGS: ROM 0x0007, native 0x0006 (CF differ)"},
      {rig_case("far_add", rig::kFarAdd, far_add_writes_a_byte),
       "routine far_add (ROM 0x340100), far call: RAM 0x0300: ROM 0x00, native 0x01 (1 byte "
       "differs)"},
      {rig_case("random_byte", rig::kRandomByte, random_byte_draws_twice),
       "routine random_byte (ROM 0x3401BD), far call: random draws (counter at RAM 0xC80A): ROM "
       "66, native 67"},
  };
  for (const Case& c : cases) {
    const DiffResult result = run_rig(c.c);
    EXPECT_EQ(result.verdict, DiffResult::Verdict::different) << c.report;
    EXPECT_EQ(result.message, c.report);
  }
}

// A native that declines leaves both sides to the cartridge's code, which always agrees with
// itself: the comparison fails unless the case is of the decline, and a case of the decline fails
// when the native runs instead.
TEST(DifferentialHarness, ADeclinedNativeIsNoComparison) {
  const auto declines = [](Machine& m) { game::decline_native(m); };
  const DiffResult blind = run_rig(rig_case("far_add", rig::kFarAdd, declines));
  EXPECT_EQ(blind.verdict, DiffResult::Verdict::different);
  EXPECT_EQ(blind.message,
            "routine far_add (ROM 0x340100), far call: the native declined (are its texts at "
            "hand?), so the cartridge's code ran on both sides and nothing of the native was "
            "compared");

  DiffCase expected = rig_case("far_add", rig::kFarAdd, declines);
  expected.native_declines = true;
  EXPECT_RIG_SAME_AS_ROM(expected);

  DiffCase ran = rig_case("far_add", rig::kFarAdd, far_add);
  ran.native_declines = true;
  const DiffResult result = run_rig(ran);
  EXPECT_EQ(result.verdict, DiffResult::Verdict::different);
  EXPECT_EQ(result.message,
            "routine far_add (ROM 0x340100), far call: the case expects the native to decline, "
            "and it ran");

  // A translated callee declining alike on both sides is no decline of the routine's.
  DiffCase callee = rig_case("routine_callout", rig::kRoutineCallout, routine_callout,
                             Entry::far_call, 1);
  callee.callees = {row("near_sub", rig::kNearSub, [](Machine& m) { game::decline_native(m); })};
  callee.callees.back().near_return = 1;
  EXPECT_RIG_SAME_AS_ROM(callee);
}

// A native's pushes within its step are not seen by the run, which notes the SP between steps:
// the frame it saved below the stack is dead stack all the same, and a store well below that
// frame is still a difference.
TEST(DifferentialHarness, FramesANativeSavesWithinItsStepAreDeadStack) {
  EXPECT_RIG_SAME_AS_ROM(
      rig_case("far_add", rig::kFarAdd, [](Machine& m) { far_add_in_a_saved_frame(m, false); }));
  const DiffResult stray = run_rig(
      rig_case("far_add", rig::kFarAdd, [](Machine& m) { far_add_in_a_saved_frame(m, true); }));
  EXPECT_EQ(stray.verdict, DiffResult::Verdict::different);
  EXPECT_EQ(stray.message,
            "routine far_add (ROM 0x340100), far call: RAM 0x1FBE: ROM 0x00, native 0x01 (1 byte "
            "differs)");
}

// Mono mode leaves RAM above 0x3FFF absent: a set-up that puts a fixture there in mono mode is
// refused, as neither side could read it; one that keeps to the low 16 KiB runs as before.
TEST(DifferentialHarness, ASetUpWritingAbsentMonoRamIsRefused) {
  DiffCase blind = rig_case("random_byte", rig::kRandomByte, random_byte);
  blind.setup = [](emu::Wsc& wsc) { wsc.ram[rig::kRandomCounter] = 0x41; };
  const DiffResult refused = run_rig(blind);
  EXPECT_EQ(refused.verdict, DiffResult::Verdict::different);
  EXPECT_EQ(refused.message,
            "routine random_byte (ROM 0x3401BD), far call: the set-up writes RAM 0xC80A, above "
            "0x3FFF, with the handheld in mono mode (port 0x60 = 0x00), where neither side can "
            "read it: set colour mode (port 0x60 = 0x80) first");

  DiffCase mono = rig_case("far_add", rig::kFarAdd, far_add);
  mono.setup = [](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x1234;
    wsc.cpu.bx = 0x0FF0;
    wsc.ram[0x3FFF] = 0x55;  // the last byte mono mode has
  };
  EXPECT_RIG_SAME_AS_ROM(mono);
}

// A routine that waits for the VBlank interrupt runs frame by frame on both sides; the
// interrupt is taken as a frame begins, so both meet it at the same point.
TEST(DifferentialHarness, FrameWaitsRunFrameByFrame) {
  const auto waiting = [](game::NativeFunction native) {
    DiffCase c = rig_case("wait_flag", rig::kWaitFlag, native, Entry::far_call, 1);
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 5;
    c.setup = [](emu::Wsc& wsc) {
      wsc.out8(0x60, 0x80);
      // The VBlank cause enabled, its vector at the rig's handler, interrupts on.
      constexpr std::uint8_t kBase = 0x08;
      wsc.out8(0xB0, kBase);
      wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
      const std::uint16_t vector = (kBase + emu::Wsc::kIrqVblank) * 4;
      wsc.ram[vector] = static_cast<std::uint8_t>(rig::kIrqCountVblank);
      wsc.ram[vector + 1] = static_cast<std::uint8_t>(rig::kIrqCountVblank >> 8);
      wsc.ram[vector + 2] = 0x00;
      wsc.ram[vector + 3] =
          static_cast<std::uint8_t>(Machine::code_segment_of(rig::kIrqCountVblank) >> 8);
      wsc.cpu.ds = 0;
      wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
    };
    return c;
  };
  EXPECT_RIG_SAME_AS_ROM(waiting(rig_wait_flag));
  // Started late in a frame, the wait runs through line 0, where the session fires its
  // per-frame hook on both sides: not the native's.
  DiffCase through_line0 = waiting(rig_wait_flag);
  through_line0.setup = [setup = through_line0.setup](emu::Wsc& wsc) {
    setup(wsc);
    wsc.line = 150;
  };
  EXPECT_RIG_SAME_AS_ROM(through_line0);
  const DiffResult late = run_rig(waiting(wait_flag_twice));
  EXPECT_EQ(late.verdict, DiffResult::Verdict::different);
  EXPECT_NE(late.message.find("frames run: ROM 1, native 2"), std::string::npos) << late.message;
}

TEST(DifferentialHarness, UndefinedFlagsAreLeftOut) {
  DiffCase c = rig_case("far_add", rig::kFarAdd, far_add_forgets_the_carry);
  c.undefined_flags = emu::V30MZ::kCF;
  EXPECT_RIG_SAME_AS_ROM(c);
}

TEST(DifferentialHarness, AHangAndAnUnexpectedHookAreReported) {
  // A native that halts for an interrupt the harness keeps masked.
  DiffCase hang = rig_case(
      "far_add", rig::kFarAdd,
      [](Machine& m) {
        m.wsc->cpu.halted = true;
        m.wait_at_trap();
      },
      Entry::far_call, 1);
  hang.step_budget = 500;
  const DiffResult hung = run_rig(hang);
  EXPECT_EQ(hung.verdict, DiffResult::Verdict::different);
  EXPECT_NE(hung.message.find("no return to the sentinel within 500 steps"), std::string::npos)
      << hung.message;
  EXPECT_NE(hung.message.find("(native side)"), std::string::npos) << hung.message;

  DiffCase loud = rig_case("far_add", rig::kFarAdd, [](Machine& m) {
    game::hooks::emit(game::hooks::Event::battle_start, m, {1, 2, 3});
    far_add(m);
  });
  const DiffResult fired = run_rig(loud);
  EXPECT_EQ(fired.verdict, DiffResult::Verdict::different);
  EXPECT_NE(fired.message.find("hook 0: event 0 battle_start {1, 2, 3}"), std::string::npos)
      << fired.message;
  EXPECT_NE(fired.message.find("{1, 2, 3} fired, none expected"), std::string::npos)
      << fired.message;
  loud.hooks = {
      {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::battle_start), {1, 2, 3}}};
  EXPECT_RIG_SAME_AS_ROM(loud);
}

TEST(DifferentialHarness, MoviesWaitForTheirLoader) {
  DiffCase c = rig_case("far_add", rig::kFarAdd, far_add);
  c.movie = "opening.tmv";
  c.movie_frame = 120;
  const DiffResult waiting = run_rig(c);
  EXPECT_EQ(waiting.verdict, DiffResult::Verdict::skipped);
  EXPECT_NE(waiting.message.find("input movies are not built yet"), std::string::npos);

  // A loader's snapshot is the starting state.
  set_movie_loader([](const std::vector<std::uint8_t>& rom, const std::string&, std::uint64_t frame,
                      std::string*) {
    emu::Wsc wsc(rom, 0);
    wsc.frame_counter = frame;
    wsc.cpu.sp = 0x1800;  // a snapshot brings its own stack
    wsc.ram[0x0300] = static_cast<std::uint8_t>(frame);
    return std::optional<emu::Wsc::Snapshot>(wsc.snapshot());
  });
  EXPECT_RIG_SAME_AS_ROM(c);
  // The stray store shows against the byte the snapshot brought.
  c.natives = {row("far_add", rig::kFarAdd, far_add_writes_a_byte)};
  const DiffResult stray = run_rig(c);
  EXPECT_EQ(stray.message,
            "routine far_add (ROM 0x340100), far call: RAM 0x0300: ROM 0x78, native 0x01 (1 byte "
            "differs)");
  set_movie_loader(nullptr);
}

TEST(DifferentialHarness, ACaseNeedingTheGameCartridgeSaysWhyItSkips) {
  if (game_cartridge())
    GTEST_SKIP() << "the game's cartridge is present; the rig's natives are not its routines";
  DiffCase c = rig_case("far_add", rig::kFarAdd, far_add);
  c.needs_game_cartridge = true;
  const DiffResult result = run_rig(c);
  EXPECT_EQ(result.verdict, DiffResult::Verdict::skipped);
  EXPECT_NE(result.message.find("routine far_add (ROM 0x340100), far call: needs the game's "
                                "cartridge: TAMROK_TEST_ROM"),
            std::string::npos)
      << result.message;
  EXPECT_EQ(result.message.find('\n'), std::string::npos) << "one line";
}

TEST(DifferentialHarness, TheGameCartridgeIsUsedOnlyWhenItIsTheSupportedOne) {
  std::string why;
  const auto& game = game_cartridge(&why);
  const std::vector<std::uint8_t> stand_in = game_rig_rom();
  if (game) {
    EXPECT_EQ(case_cartridge(stand_in), *game);
  } else {
    EXPECT_FALSE(why.empty()) << "no reason given for running without the game's cartridge";
    EXPECT_EQ(case_cartridge(stand_in), stand_in);
  }
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// Rows come from the registry: a row written in the test, a lost row, one entered by another kind
// of call than it returns with, or the routine's own row installed as a callee on both sides fails
// before anything runs.
TEST(DifferentialHarness, RowsMustBeTheRegisteredOnes) {
  const game::Routine registered = game::all_routines().front();
  DiffCase c = registered_case(registered.address);
  EXPECT_EQ(c.name, registered.name);
  EXPECT_EQ(c.entry, entry_of(registered));
  ASSERT_EQ(c.natives.size(), 1u);
  EXPECT_EQ(unregistered_rows(c), "");

  struct Fault {
    const char* what;
    void (*spoil)(DiffCase&);
    const char* says;
  };
  const Fault faults[] = {
      {"another native", [](DiffCase& k) { k.natives[0].native = far_add; },
       "is not the registered row"},
      {"another return kind",
       [](DiffCase& k) {
         k.natives[0].near_return ^= 1;
         k.entry = entry_of(k.natives[0]);
       },
       "is not the registered row"},
      {"entered by the other call",
       [](DiffCase& k) {
         k.entry = k.entry == Entry::near_call ? Entry::far_call : Entry::near_call;
       },
       "entered by another kind of call"},
      {"a row the registry lacks",
       [](DiffCase& k) {
         k.address = rig::kFarAdd;
         k.natives = {row("far_add", rig::kFarAdd, far_add)};
       },
       "is not in the registry"},
      {"a callee the registry lacks",
       [](DiffCase& k) { k.callees = {row("near_sub", rig::kNearSub, near_sub)}; },
       "the callee row at ROM 0x340180 is not in the registry"},
      {"a first row of another routine", [](DiffCase& k) { k.address += 1; },
       "not the routine's own"},
      {"its own row among the callees", [](DiffCase& k) { k.callees = {k.natives[0]}; },
       "own row among its callees"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    DiffCase k = c;
    k.rom = game_rig_rom();
    f.spoil(k);
    EXPECT_NE(unregistered_rows(k), "");
    const DiffResult result = run_differential(k);
    EXPECT_EQ(result.verdict, DiffResult::Verdict::different);
    EXPECT_NE(result.message.find(f.says), std::string::npos) << result.message;
  }
}

// ... wrong only when the sum passes 0x8000: no hand-picked case of the harness's tests meets it.
void far_add_wrong_past_0x8000(Machine& m) {
  const bool past = m.regs->ax + m.regs->bx > 0x8000;
  far_add(m);
  if (past) m.regs->cx = 0x1112;
}

// Random starting states find a fault only some states reach, and the report names the state's
// seed, so the state can be drawn again.
TEST(DifferentialHarness, RandomStatesFindAFaultOnlySomeStatesReach) {
  static const std::vector<Routine> faithful = {row("far_add", rig::kFarAdd, far_add)};
  static const std::vector<Routine> faulty = {
      row("far_add", rig::kFarAdd, far_add_wrong_past_0x8000)};
  const auto operands = [](Draw& d, emu::Wsc& wsc) {
    wsc.cpu.ax = d.word(0, 0x7FFF);
    wsc.cpu.bx = d.word(0, 0x7FFF);
  };
  DiffCase c = rig_case("far_add", rig::kFarAdd, far_add);
  c.registry = faithful;
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 20, operands);

  c.natives = faulty;
  c.registry = faulty;
  TAMROK_EXPECT_SAME_AS_ROM(c);  // the case's own state does not reach the fault
  const DiffResult found = run_random_differential(c, 20, operands);
  EXPECT_EQ(found.verdict, DiffResult::Verdict::different);
  EXPECT_NE(found.message.find("CX: ROM 0x1111, native 0x1112"), std::string::npos)
      << found.message;
  EXPECT_NE(found.message.find("[random state, TAMROK_DIFF_SEED=0x"), std::string::npos)
      << found.message;

  Draw d(7);
  const std::vector<std::uint8_t> table = d.distinct_bytes(16, 0x10, 0x30);
  ASSERT_EQ(table.size(), 16u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_GE(table[i], 0x10);
    EXPECT_LE(table[i], 0x30);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(table[i], table[j]);
  }
}

// A random comparison checks its rows on its first state, which no state changes, and fails
// there on a row the registry lacks; once it is done, the same case changed is checked again.
TEST(DifferentialHarness, ARandomComparisonChecksItsRowsOnItsFirstState) {
  static const std::vector<Routine> faithful = {row("far_add", rig::kFarAdd, far_add)};
  const auto operands = [](Draw& d, emu::Wsc& wsc) {
    wsc.cpu.ax = d.word(0, 0x7FFF);
    wsc.cpu.bx = d.word(0, 0x7FFF);
  };
  DiffCase c = rig_case("far_add", rig::kFarAdd, far_add);
  const DiffResult unregistered = run_random_differential(c, 3, operands);
  EXPECT_EQ(unregistered.verdict, DiffResult::Verdict::different);
  EXPECT_NE(unregistered.message.find("is not in the registry"), std::string::npos)
      << unregistered.message;
  c.registry = faithful;
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 3, operands);
  c.natives = {row("far_add", rig::kFarAdd, far_add_wrong_past_0x8000)};
  const DiffResult changed = run_differential(c);  // its own state does not reach the fault
  EXPECT_EQ(changed.verdict, DiffResult::Verdict::different);
  EXPECT_NE(changed.message.find("is not the registered row"), std::string::npos)
      << changed.message;
}

// ... leaving the picture undrawn when RAM 0x0310 is odd: a host switch the harness's kept
// machines must not carry into the next state.
void wait_flag_undrawn(Machine& m) {
  if (m.rd8(0, 0x0310) & 1) m.wsc->render_enabled = false;
  rig_wait_flag(m);
}

// What a state's draw meets: everything a routine can read of the machine, and what the host
// keeps beside it. Two states of one case must meet the same, however the one before ended.
struct Met {
  std::vector<std::uint8_t> ram;
  std::vector<std::uint8_t> ports;
  std::vector<std::uint8_t> sram;
  std::vector<std::uint16_t> registers;
  std::vector<std::uint16_t> framebuffer;
  std::vector<std::uint64_t> timing;
  std::size_t natives = 0;
  std::size_t parked = 0;
  bool render_enabled = true;
  bool operator==(const Met&) const = default;
};

Met met(const emu::Wsc& wsc) {
  const emu::V30MZ& cpu = wsc.cpu;
  const game::Session* session = game::Session::find(wsc);
  return Met{
      {wsc.ram.begin(), wsc.ram.end()},
      {wsc.ports.begin(), wsc.ports.end()},
      wsc.sram,
      {cpu.ax, cpu.bx, cpu.cx, cpu.dx, cpu.si, cpu.di, cpu.bp, cpu.sp, cpu.cs, cpu.ds, cpu.es,
       cpu.ss, cpu.ip, cpu.flags, static_cast<std::uint16_t>(cpu.halted)},
      wsc.framebuffer,
      {cpu.cycles, wsc.frame_counter, static_cast<std::uint64_t>(wsc.line),
       static_cast<std::uint64_t>(wsc.line_cycles), wsc.hblank_timer, wsc.vblank_timer, wsc.keys,
       wsc.prev_keys, wsc.keypad_read_frame, wsc.frame_complete, wsc.frame_in_progress,
       static_cast<std::uint64_t>(wsc.pending_cycles), wsc.apu.main_samples.size()},
      wsc.natives.size(),
      session != nullptr ? session->parked.size() : 0,
      wsc.render_enabled};
}

// A random comparison runs its states on kept machines: each state must begin as on new ones.
// The states here run whole frames, plant bytes in RAM, ports and battery RAM, hold keys, and
// some leave the native side's picture switched off; every state's draw must still meet what
// the first state met on new machines, side by side.
TEST(DifferentialHarness, EveryRandomStateBeginsAsOnNewMachines) {
  static const std::vector<Routine> rows = {row("wait_flag", rig::kWaitFlag, wait_flag_undrawn, 1)};
  DiffCase c = rig_case("wait_flag", rig::kWaitFlag, wait_flag_undrawn, Entry::far_call, 1);
  c.registry = rows;
  c.sram_size = 0x100;
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 5;
  c.setup = [](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);
    route_vblank_interrupt(wsc, rig::kIrqCountVblank);
    wsc.cpu.ds = 0;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
  };
  std::vector<Met> seen;  // by state: the ROM side, then the native side
  bool undrawn = false;
  const auto leftovers = [&](Draw& d, emu::Wsc& wsc) {
    seen.push_back(met(wsc));
    for (int i = 0; i < 8; ++i) wsc.ram[d.word(0x0300, 0x3FFF)] = d.byte(1, 0xFF);
    wsc.ram[0x0310] = d.byte();
    wsc.ports[0x1C + d.in(0, 3)] = d.byte(1, 0xFF);  // the mono palette: read by no one here
    wsc.sram[d.in(0, 0xFF)] = d.byte(1, 0xFF);
    wsc.keys = d.word(1, 0x0FFF);
    undrawn = undrawn || (wsc.ram[0x0310] & 1) != 0;
  };
  const DiffResult result = run_random_differential(c, 24, leftovers);
  EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  ASSERT_GE(seen.size(), 48u);
  EXPECT_TRUE(undrawn) << "no state switched the picture off";
  for (std::size_t i = 2; i < seen.size(); ++i) {
    EXPECT_TRUE(seen[i] == seen[i % 2])
        << "state " << i / 2 << ", " << (i % 2 == 0 ? "ROM" : "native") << " side";
  }
}

// A set-up that varies a table in the cartridge image says so, and every state meets the image
// as built: the kept machines get it back, where they would otherwise keep the last state's.
TEST(DifferentialHarness, EveryRandomStateMeetsTheCartridgeAsBuilt) {
  static const std::vector<Routine> rows = {row("far_add", rig::kFarAdd, far_add)};
  DiffCase c = rig_case("far_add", rig::kFarAdd, far_add);
  c.registry = rows;
  c.setup_writes_cartridge = true;
  const std::size_t at = c.rom.size() / 2;  // a byte no routine of the rig reads
  std::vector<std::uint8_t> seen;
  const DiffResult result =
      run_random_differential(c, 6, [&seen, at](Draw& d, emu::Wsc& wsc) {
        seen.push_back(wsc.rom[at]);
        wsc.rom[at] = static_cast<std::uint8_t>(wsc.rom[at] ^ d.byte(1, 0xFF));
      });
  EXPECT_EQ(result.verdict, DiffResult::Verdict::same) << result.message;
  ASSERT_EQ(seen.size(), 12u);  // both sides of every state
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[0]) << "draw " << i;
}

// A case that ends hands its cartridge image to the next copy: each case taking one from the
// spares and never handing it back left the next to fault in 4 MiB of fresh memory.
TEST(DifferentialHarness, ACaseThatEndsHandsItsImageToTheNextCopy) {
  const std::vector<std::uint8_t> image = game_rig_rom();
  std::vector<std::vector<std::uint8_t>> held;  // every spare taken, so the next comes from the case
  for (int i = 0; i < 8; ++i) held.push_back(cartridge_copy(image));
  const std::uint8_t* memory = nullptr;
  {
    DiffCase c;
    c.rom = cartridge_copy(image);
    memory = c.rom.data();
  }
  const std::vector<std::uint8_t> next = cartridge_copy(image);
  EXPECT_EQ(next.data(), memory);
  EXPECT_TRUE(next == image);
}

// The machines of one comparison serve the next case's sides with that case's cartridge: here
// the second's far_add subtracts, which the same native must be found to differ from, where the
// first case's image left in the machines would have it pass.
TEST(DifferentialHarness, MachinesServeTheNextCaseWithItsOwnCartridge) {
  EXPECT_RIG_SAME_AS_ROM(rig_case("far_add", rig::kFarAdd, far_add));
  DiffCase subtracting = rig_case("far_add", rig::kFarAdd, far_add);
  ASSERT_EQ(subtracting.rom[rig::kFarAdd], 0x01);  // ADD AX, BX
  subtracting.rom[rig::kFarAdd] = 0x29;            // SUB AX, BX
  const DiffResult result = run_rig(subtracting);
  EXPECT_EQ(result.verdict, DiffResult::Verdict::different);
  EXPECT_EQ(result.message,
            "routine far_add (ROM 0x340100), far call: AX: ROM 0x0244, native 0x2224");
  EXPECT_RIG_SAME_AS_ROM(rig_case("far_add", rig::kFarAdd, far_add));
}

// Callees that fire a hook of their own, on both sides.
void far_add_announced(Machine& m) {
  game::hooks::emit(game::hooks::Event::battle_start, m, {7, 0, 0});
  far_add(m);
}
void near_sub_announced(Machine& m) {
  game::hooks::emit(game::hooks::Event::battle_start, m, {9, 0, 0});
  near_sub(m);
}

TEST(DifferentialHarness, ACalleesHookTheRomSideAloneFiresIsPassedOver) {
  // The native runs far_add's work itself, quietly (as a caller's scope can keep a callee's
  // hook back), calls near_sub out, and fires a hook of its own. The ROM side fires far_add's
  // hook and near_sub's; the native side near_sub's and its own.
  DiffCase c = rig_case(
      "routine_callout", rig::kRoutineCallout,
      [](Machine& m) {
        m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
        m.regs->cx = 0x1111;
        m.regs->flags |= emu::V30MZ::kCF;
        m.call_near_at(rig::kNearSub);
        m.regs->ax = computed::increment<std::uint16_t>(m, m.regs->ax, false);
        game::hooks::emit(game::hooks::Event::battle_start, m, {1, 2, 3});
        computed::far_return(m);
      },
      Entry::far_call, 1);
  c.callees = {row("far_add", rig::kFarAdd, far_add_announced),
               row("near_sub", rig::kNearSub, near_sub_announced)};
  c.callees[1].near_return = 1;
  c.hooks = {
      {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::battle_start), {1, 2, 3}}};
  EXPECT_RIG_SAME_AS_ROM(c);
  // A hook of the native's own is still its own when the ROM side fires none like it.
  c.hooks.clear();
  const DiffResult extra = run_rig(c);
  EXPECT_EQ(extra.verdict, DiffResult::Verdict::different);
  EXPECT_NE(extra.message.find("{1, 2, 3} fired, none expected"), std::string::npos)
      << extra.message;
}

TEST(DifferentialHarness, HooksAreNamedInReports) {
  EXPECT_EQ(hook_title(HookRecorder::Kind::event, 20), "event 20 item_message");
  EXPECT_EQ(hook_title(HookRecorder::Kind::value, 14), "value 14 field_damage");
  EXPECT_EQ(hook_title(HookRecorder::Kind::veto, 0), "veto 0 consume_item_use");
  EXPECT_EQ(hook_title(HookRecorder::Kind::event, game::hooks::kEventCount), "event 43 (unknown)");
}

// A routine that never returns is compared where the case stops it: both sides arrive at the
// place, and what they hold there is compared; a native that jumps elsewhere is reported with
// the place it never reached.
// jump_on (0x340700): MOV AX, 5; JMP FAR 0x4000:0x0720, where a HLT waits.
template <std::uint16_t kAx, std::uint16_t kIp>
void jump_on(Machine& m) {
  m.regs->ax = kAx;
  m.regs->cs = 0x4000;
  m.regs->ip = kIp;
}

TEST(DifferentialHarness, ARoutineThatNeverReturnsIsComparedWhereItArrives) {
  CartridgeImage image = game_image();
  image.put(0x340700, {0xB8, 0x05, 0x00, 0xEA, 0x20, 0x07, 0x00, 0x40});
  image.put(0x340720, {0xF4});
  const auto jumping = [&image](game::NativeFunction native) {
    DiffCase c = rig_case("jump_on", 0x340700, native);
    c.natives[0].no_return = 1;
    c.rom = image.bytes();
    c.stops_at = DiffCase::Place{0x4000, 0x0720};
    c.step_budget = 500;
    return c;
  };
  EXPECT_RIG_SAME_AS_ROM(jumping(jump_on<5, 0x0720>));
  DiffCase same_place = jumping(jump_on<5, 0x0720>);
  same_place.stops_at = DiffCase::Place{0x4070, 0x0020};  // the address 0x40720 too
  EXPECT_RIG_SAME_AS_ROM(same_place);

  const DiffResult wrong = run_rig(jumping(jump_on<6, 0x0720>));
  EXPECT_EQ(wrong.verdict, DiffResult::Verdict::different);
  EXPECT_NE(wrong.message.find("AX: ROM 0x0005, native 0x0006"), std::string::npos)
      << wrong.message;
  const DiffResult astray = run_rig(jumping(jump_on<5, 0x0721>));
  EXPECT_EQ(astray.verdict, DiffResult::Verdict::different);
  EXPECT_NE(astray.message.find("no arrival at 4000:0720 within 500 steps"), std::string::npos)
      << astray.message;
  EXPECT_NE(astray.message.find("(native side)"), std::string::npos) << astray.message;
}

}  // namespace
}  // namespace tamrok::test
