#pragma once

// The rig every game-routine test builds on: a handheld with a 4 MiB cartridge (the rig
// cartridge, or a synthetic image with tables and code placed at chosen ROM addresses), the
// routines a test chooses installed at their addresses, a frame driver with scripted keys whose
// frame budget turns a hang into a failure, RAM snapshots and diffs, and a hook recorder
// (hook_recorder.h). Failures are described in the game's terms: frame, CS:IP, parked fibers.
// A translated routine is compared with its ROM code by the differential harness built on it
// (differential.h).
//
//   GameRig rig(game_rig_rom());
//   rig.install(rows);                        // or install_named({"read_keypad"})
//   rig.start_at(rig::kCodeSegment, rig::kScenarioCallout);
//   ASSERT_TRUE(rig.run_until([&] { return rig.ram8(rig::kDone) == 1; }, 10, "the scenario"));

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc/wsc.h"
#include "game/rig/ram_snapshot.h"
#include "game/rig/rig_cartridge.h"
#include "game/runtime/machine.h"
#include "game/runtime/routine.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::test {

// The size of the game's cartridge: bank registers are masked to 64 banks as on the handheld.
inline constexpr std::size_t kGameRomSize = 0x400000;

// The assembled rig cartridge, its address table checked (a mismatch fails the calling test).
std::vector<std::uint8_t> game_rig_rom();

// A copy of a cartridge image for a new machine. A random comparison makes two machines for
// every starting state, each with its own copy of a 4 MiB image: in fresh memory, under the
// sanitizers, copying byte by byte and faulting every page in took most of the comparison's time.
// So a finished rig hands its image back and the next copy reuses that memory.
std::vector<std::uint8_t> cartridge_copy(std::span<const std::uint8_t> image);
// Hands an image no longer needed to the next copy (a few are kept).
void return_cartridge(std::vector<std::uint8_t>&& image);

// An empty 4 MiB image (0xFF, with the footer) to place tables and code in by ROM address.
inline CartridgeImage game_image() {
  return CartridgeImage(kGameRomSize);
}

// Routes the VBlank interrupt, the only one enabled, to the handler at ROM `handler` through the
// vectors from `base`; the CPU's interrupt flag stays as it is.
inline void route_vblank_interrupt(emu::Wsc& wsc, std::uint32_t handler, std::uint8_t base = 0x08) {
  wsc.out8(0xB0, base);
  wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
  const std::uint16_t vector = (base + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = static_cast<std::uint8_t>(handler);
  wsc.ram[vector + 1] = static_cast<std::uint8_t>(handler >> 8);
  wsc.ram[vector + 2] = 0x00;
  wsc.ram[vector + 3] = static_cast<std::uint8_t>(game::Machine::code_segment_of(handler) >> 8);
}

// Keys held from `frame` (the frame counter before the frame runs) on, until the next step.
struct KeyStep {
  std::uint64_t frame;
  std::uint16_t keys;
};

// Sets `wsc`'s keys to those `steps` hold at its frame counter (the last step begun by then).
void apply_key_script(emu::Wsc& wsc, std::span<const KeyStep> steps);

class GameRig {
 public:
  explicit GameRig(std::vector<std::uint8_t>&& rom, std::uint64_t sram_size = 0);
  // A copy of `rom` (into memory a finished rig left, see `cartridge_copy`).
  explicit GameRig(std::span<const std::uint8_t> rom, std::uint64_t sram_size = 0)
      : GameRig(cartridge_copy(rom), sram_size) {}
  explicit GameRig(const CartridgeImage& image, std::uint64_t sram_size = 0)
      : GameRig(std::span<const std::uint8_t>(image.bytes()), sram_size) {}
  ~GameRig();
  GameRig(const GameRig&) = delete;
  GameRig& operator=(const GameRig&) = delete;

  emu::Wsc& wsc() { return *wsc_; }
  emu::V30MZ& cpu() { return wsc_->cpu; }
  // The machine's session (made on first use, which also installs the line-0 callback).
  game::Session& session() { return game::Session::of(*wsc_); }
  // A view as natives get it.
  game::Machine machine() { return game::Machine::of(*wsc_); }

  // Binds exactly these rows (and the return traps), as `install` does for the registry.
  void install(std::span<const game::Routine> rows);
  void install(std::initializer_list<game::Routine> rows) {
    install(std::span<const game::Routine>(rows.begin(), rows.size()));
  }
  // Binds the registry rows with these names; a name the registry lacks fails the test.
  void install_named(std::initializer_list<const char*> names);

  // CS:IP = cs:ip with the scenario stack: DS = ES = SS = 0, SP = 0x2000, interrupts off.
  void start_at(std::uint16_t cs, std::uint16_t ip);

  // --- Frame driver ---

  // Keys to hold, by frame; replaces an earlier script.
  void script_keys(std::vector<KeyStep> steps) { keys_ = std::move(steps); }
  // Runs `frames` frames with the scripted keys.
  void run_frames(int frames);
  // Runs frame by frame until `done` holds (checked before each frame); fails after
  // `frame_budget` frames naming `what` and where the machine is.
  ::testing::AssertionResult run_until(const std::function<bool()>& done, int frame_budget,
                                       std::string_view what);
  // The same step by step (`Wsc::run_ticks`: the machine's own frame bookkeeping, keys set as
  // each frame begins), for what happens within a frame.
  ::testing::AssertionResult run_ticks_until(const std::function<bool()>& done, int tick_budget,
                                             std::string_view what);

  // --- Memory ---

  std::uint8_t ram8(std::uint16_t address) const { return wsc_->ram[address]; }
  std::uint16_t ram16(std::uint16_t address) const {
    return static_cast<std::uint16_t>(wsc_->ram[address] |
                                      wsc_->ram[static_cast<std::uint16_t>(address + 1)] << 8);
  }
  void set_ram8(std::uint16_t address, std::uint8_t value) { wsc_->ram[address] = value; }
  void set_ram16(std::uint16_t address, std::uint16_t value);
  RamSnapshot snapshot() const { return RamSnapshot::of(*wsc_); }

  // "frame 3, line 17, CS:IP 4000:0300 (ROM 0x340300), SP 1FFC, 1 parked fiber".
  std::string where() const;

 private:
  std::unique_ptr<emu::Wsc> wsc_;
  std::vector<KeyStep> keys_;
};

}  // namespace tamrok::test
