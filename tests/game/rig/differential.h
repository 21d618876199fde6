#pragma once

// The translators' differential harness: a translated routine against the ROM code it replaces.
//
// From one starting state (a snapshot, set-up code, or both; later also a frame of an input
// movie) the harness calls the routine's ROM address from a sentinel frame as the game's caller
// would (near, far, or an interrupt entry) and runs until the routine returns to the sentinel:
// once with the case's natives installed, once on the interpreter alone. Then it compares what
// callers and later code can see: the random draws (the game's random counter), every register
// and FLAGS (less the bits the case declares undefined), the multiplier's latch, the halt state,
// the 64 KiB of RAM, the ports (the sound unit caught up first), battery RAM with the cartridge's
// bank registers among the ports, parked fibers, the frame count, and the hooks the native fired
// against those the case expects (interpreted code fires none). The first difference is reported
// in the game's terms: "routine far_add (ROM 0x340100), far call: RAM 0x0300: ROM 0x05, native
// 0x06 (1 byte differs)".
//
// Natives are charged a flat 16 cycles, so the display line, the cycles within it, the timers,
// the pending interrupts (port 0xB4) and the CPU's cycle total differ after an interpreted run and
// are not compared, nor what the sound unit computes as it runs (its noise counter and output
// levels). A routine that does not wait runs with `tick(natives, false)`: no line ends,
// no interrupts come due. A routine that waits for frames (`frame_waits`) runs frame by frame on
// both sides, with the same scripted keys, until it returns; interrupts are then masked, or taken
// only as a frame begins (`interrupts_at_frames`), so both sides see them at the same point, or
// taken on every line as the handheld takes them (`interrupts_at_lines`), for a routine whose
// line handlers must run on their lines.
//
// Cartridges: with no ROM anywhere (CI, every machine here) a case runs against a stand-in
// assembled into a synthetic cartridge at the routine's ROM address. When TAMROK_TEST_ROM names a
// file with the supported cartridge's digest, `case_cartridge` gives the game's own image instead
// and the same case runs against the cartridge's code; cases that need it are skipped with one
// line when it is absent.
//
// Every row a case installs is the registry's own (registered_rows.h): the case takes its name,
// address, entry and row from the registry by ROM address,
//
//   DiffCase c = registered_case(0x3401BD);  // random_byte, a near return
//   c.rom = case_cartridge(menu_library_standins());
//   c.setup = [](emu::Wsc& wsc) { wsc.cpu.ax = 5; wsc.cpu.bx = 7; };
//   TAMROK_EXPECT_SAME_AS_ROM(c);
//
// and the harness refuses a row that differs from the registered one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/runtime/routine.h"

namespace tamrok::test {

// How the routine is entered: the return address the sentinel frame holds.
enum class Entry { near_call, far_call, interrupt };

// A hook the native is expected to fire, in order.
struct ExpectedHook {
  HookRecorder::Kind kind;
  int number;
  game::hooks::Args args;
};

struct DiffCase {
  DiffCase() = default;
  DiffCase(const DiffCase&) = default;
  DiffCase(DiffCase&&) = default;
  DiffCase& operator=(const DiffCase&) = default;
  DiffCase& operator=(DiffCase&&) = default;
  // The cartridge image goes back to the spares for the next machine or case (`cartridge_copy`):
  // taken from them and never returned, every case left the next to fault in 4 MiB of fresh
  // memory, a quarter of a routine test program's time in the sanitized build.
  ~DiffCase() { return_cartridge(std::move(rom)); }

  std::string name;         // the routine's name, for the report
  std::uint32_t address{};  // its ROM address (bank 0x34-0x3F in bits 16-23)
  Entry entry = Entry::far_call;
  std::vector<std::uint8_t> rom;       // the cartridge both sides run (see case_cartridge)
  // The set-up writes the cartridge image (a table the routine reads, varied per drawn state): a
  // machine kept between states gets the image back before each, so no state sees another's.
  bool setup_writes_cartridge = false;
  bool needs_game_cartridge = false;   // runs only against the game's own code
  std::vector<game::Routine> natives;  // installed on the native side (the routine's row first)
  // Translated callees, installed on both sides: the ROM side's calls into them then run the
  // same bodies the native side calls directly, and the comparison is of the routine alone.
  std::vector<game::Routine> callees;
  // Stand-ins of routines not translated yet, written in C++ by a test fixture (the battle
  // world's screens, say): installed on both sides like the callees, and, being no routine of
  // the game's, never checked against the registry.
  std::vector<game::Routine> stand_ins;
  // The table every row above must come from, unchanged: the game's registry unless empty (only
  // the harness's own tests, with the rig cartridge's routines, name another). A row written in
  // a test, or one the registry lost or registered with another return, fails the case.
  std::span<const game::Routine> registry;
  std::uint64_t sram_size = 0;

  // The starting state: a snapshot (restored first), then set-up code; the stack is SS:SP =
  // 0000:2000 unless either sets it. A movie and frame stand for a snapshot taken from play.
  std::optional<emu::Wsc::Snapshot> snapshot;
  std::function<void(emu::Wsc&)> setup;
  std::string movie;
  std::uint64_t movie_frame = 0;

  // FLAGS bits the routine leaves undefined to its callers: none unless the case names them, for
  // its routine alone and only where its description or the cartridge's code leaves them so.
  // TAMROK_DIFF_ALL_FLAGS=1 in the environment compares them all the same, to survey which
  // declarations still hold.
  std::uint16_t undefined_flags = 0;
  bool frame_waits = false;           // runs frame by frame until it returns
  bool interrupts_at_frames = false;  // with frame_waits: interrupts taken as a frame begins
  // With frame_waits: interrupts taken wherever the handheld takes them, on any line, on both
  // sides (a line timer that fires on every line, whose handler must run on its line for the
  // VBlank that ends a frame wait to come at all). The handlers must be the game's own on both
  // sides, registered natives among the callees or code both sides interpret; they run at
  // whatever point of the routine their line finds it, which differs between the sides by the
  // natives' flat charge, so only what the handlers leave whatever their timing is compared
  // alike (a handler that writes the line's ports from a table the routine fills).
  bool interrupts_at_lines = false;
  std::vector<KeyStep> keys;          // with frame_waits: keys by frame, as GameRig scripts them
  // The case is of the native declining (its texts missing, say): it must decline, and both sides
  // run the cartridge's routine. Any other case fails when the routine's native declines, since
  // the comparison would then be of the cartridge's code with itself.
  bool native_declines = false;
  std::uint64_t step_budget = 1'000'000;  // steps before a run counts as hung
  std::uint64_t frame_budget = 600;       // with frame_waits: frames before it counts as hung
  std::uint16_t random_counter = 0xC80A;  // the game's random counter: one step per draw
  std::vector<ExpectedHook> hooks;        // what the native fires
  // Near entries: the routine returns to its caller's caller (a guard that drops its caller's
  // return address so that the caller goes no further); the sentinel frame holds both returns.
  bool returns_past_caller = false;
  // The routine's callee left the game's code for another place (the battle engine's restart
  // after a wiped-out party) that the case makes the sentinel: the native's fiber stays parked
  // in the call, as the ROM side's translated callee's does, and the two counts are compared.
  bool leaves_elsewhere = false;
  // A routine that never returns (the reset, the game's entry, a loop that hands the processor
  // to another place): the run ends when the processor arrives at this place, before anything
  // there runs, instead of at the sentinel. Both sides must arrive; what they hold then is
  // compared as after a return. The place is compared as the address its segment and offset
  // make, so 0xFC00:0x0000 and 0xF000:0xC000 are one place.
  struct Place {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
  };
  std::optional<Place> stops_at;
  // In place of `hooks`, for random states whose hooks follow from what the routine did: the
  // hooks the native fires, read from the ROM side's machine after its return (a queued event,
  // a flag the routine left), so that no test restates the routine to predict them.
  std::function<std::vector<ExpectedHook>(const emu::Wsc& rom_after)> hooks_after;
};

// The result of one comparison: the same, different (with the first difference), or skipped
// (with the reason, e.g. the case needs the game's cartridge).
struct DiffResult {
  enum class Verdict { same, different, skipped } verdict = Verdict::same;
  std::string message;
};

DiffResult run_differential(const DiffCase& c);

// The two machines of a comparison, kept for the next comparison of the same case: building a
// machine (its cartridge image copied, its memory faulted in) costs more than most routines
// take to run, and a random comparison runs hundreds of states of one case. A kept machine is
// brought back to the state it was built in: power-on reset, the snapshot taken when it was
// built, no session, natives or callbacks. One that a routine left with a host feature switched
// on (a display capture, host text, a held machine) is built afresh instead. When the
// comparisons are done the machines serve the next case's, in the same state, with that case's
// cartridge copied in; a single comparison's machines are drawn and sound as new ones. A kept
// machine keeps its cartridge image: a case whose set-up writes it says so
// (`setup_writes_cartridge`).
// The case must outlive the machines run on it: a case destroyed hands its image back to the
// spares, and another case may then hold the same memory.
class DiffMachines {
 public:
  class Kept {
   public:
    Kept();
    ~Kept();
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    // The machine for a side of `c`, in the state a new one would have; `keep`: one built now
    // is kept for the next comparison.
    GameRig& machine_for(const DiffCase& c, bool keep);

   private:
    // Hands the machine to the next comparison's sides (any case's), or drops it when a routine
    // left it with a host feature switched on.
    void give_back();

    std::unique_ptr<GameRig> rig_;
    const std::uint8_t* rom_ = nullptr;  // the image it was built from
    std::unique_ptr<emu::Wsc::Snapshot> built_;
  };
  Kept rom_side;
  Kept native_side;
  bool keep = true;  // false: every machine is built for one comparison alone
  // Run after the case's own set-up on both sides: the state a random comparison drew. The case
  // itself stays as the test made it, so no state copies it (and its 4 MiB cartridge).
  std::function<void(emu::Wsc&)> state_setup;
};

// The comparison on kept machines, for the states of one case (a kept machine is matched to the
// case's cartridge image by its address and built afresh for another).
DiffResult run_differential(const DiffCase& c, DiffMachines& machines);

// The game's cartridge when TAMROK_TEST_ROM names a file with the supported digest (read once),
// else nothing; `why` says what was found instead.
const std::optional<std::vector<std::uint8_t>>& game_cartridge(std::string* why = nullptr);
// The cartridge a case runs against: the game's own when present, else `stand_in`.
std::vector<std::uint8_t> case_cartridge(std::vector<std::uint8_t>&& stand_in);
// The same for a stand-in kept by the test (a copy, in reused memory: see `cartridge_copy`).
std::vector<std::uint8_t> case_cartridge(std::span<const std::uint8_t> stand_in);

// Starting states from play: turns an input movie and a frame number into a snapshot. Input
// movies are not built yet; until their loader is set, a case naming a movie is skipped.
using MovieLoader = std::function<std::optional<emu::Wsc::Snapshot>(
    const std::vector<std::uint8_t>& rom, const std::string& movie, std::uint64_t frame,
    std::string* error)>;
void set_movie_loader(MovieLoader loader);

}  // namespace tamrok::test

// Expects the case's native to leave what the ROM code leaves; skips the test when the case
// cannot run here (say, it needs the game's cartridge).
#define TAMROK_EXPECT_SAME_AS_ROM(differential_case)                              \
  do {                                                                            \
    const ::tamrok::test::DiffResult tamrok_result_ =                             \
        ::tamrok::test::run_differential(differential_case);                      \
    if (tamrok_result_.verdict == ::tamrok::test::DiffResult::Verdict::skipped) { \
      GTEST_SKIP() << tamrok_result_.message;                                     \
    }                                                                             \
    EXPECT_EQ(tamrok_result_.verdict, ::tamrok::test::DiffResult::Verdict::same)  \
        << tamrok_result_.message;                                                \
  } while (false)
