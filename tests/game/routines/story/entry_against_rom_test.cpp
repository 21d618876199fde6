// The cartridge's start against its stand-ins (tests/cartridges/routines/story/entry_standins.asm):
// the reset vector, the cold start and the game's main routine, which never return, compared
// where they leave the processor: the cold start at the main routine on a colour handheld, at the
// cartridge's monochrome path otherwise, from states whose registers, flags and display and sound
// ports differ; the main routine where the title menu's third entry hands the processor to the
// cartridge's own code.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/registry.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kResetVector = 0x3FFFF0;
constexpr std::uint32_t kReset = 0x3FC000;
constexpr DiffCase::Place kMain{0x4000, 0x0EE0};
constexpr DiffCase::Place kMonochromePath{0xF000, 0xC7B7};

const std::vector<std::uint8_t>& stand_ins() {
  static const std::vector<std::uint8_t> rom = case_cartridge(load_cartridge("entry_standins"));
  return rom;
}

// What the start finds: every register and port it writes, and the stack it pushes onto, set
// apart from what it leaves; port 0xA0 tells the handheld's model (bit 1: colour).
void busy_machine(emu::Wsc& wsc, std::uint8_t system) {
  wsc.out8(0x60, 0x80);
  wsc.cpu.ax = 0x1357;
  wsc.cpu.bx = 0x2468;
  wsc.cpu.cx = 0x3333;
  wsc.cpu.dx = 0x4444;
  wsc.cpu.si = 0x5555;
  wsc.cpu.di = 0x6666;
  wsc.cpu.bp = 0x7777;
  wsc.cpu.ds = 0x1234;
  wsc.cpu.es = 0x5678;
  for (std::uint16_t port = 0x00; port <= 0x3F; ++port) {
    wsc.out8(port, static_cast<std::uint8_t>(port * 3 + 0x21));
  }
  for (std::uint16_t port = 0x80; port <= 0x91; ++port) {
    wsc.out8(port, static_cast<std::uint8_t>(port * 5 + 0x13));
  }
  wsc.out8(0xB2, 0x5A);
  wsc.out8(0xC1, 0x03);
  for (std::uint16_t at = 0x1F00; at < 0x2000; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
  wsc.ports[0xA0] = system;  // the model, as the handheld wires it
}

DiffCase start_case(std::uint32_t address, DiffCase::Place stop, std::uint8_t system,
                    std::uint16_t flags) {
  DiffCase c = registered_case(address);
  c.rom = stand_ins();
  c.stops_at = stop;
  c.step_budget = 5000;
  c.setup = [system, flags](emu::Wsc& wsc) {
    busy_machine(wsc, system);
    wsc.cpu.flags = flags;
  };
  return c;
}

TEST(StartAgainstRom, VectorAndColdStart) {
  constexpr std::uint16_t kIf = emu::V30MZ::kIF;
  constexpr std::uint16_t kDf = emu::V30MZ::kDF;
  struct Case {
    std::string what;
    std::uint32_t address;
    DiffCase::Place stop;
    std::uint8_t system;  // port 0xA0
    std::uint16_t flags;
  };
  const Case cases[] = {
      {"vector", kResetVector, {0xFC00, 0x0000}, 0x87, 0x0002 | kIf | 0x08D5},
      {"vector, flags clear", kResetVector, {0xFC00, 0x0000}, 0x85, 0x0002},
      {"colour handheld", kReset, kMain, 0x87, 0x0002 | kIf | kDf},
      {"colour bit alone", kReset, kMain, 0x02, 0x0002 | 0x08D5},
      {"every bit but colour: monochrome", kReset, kMonochromePath, 0xFD, 0x0002 | kIf},
      {"monochrome handheld", kReset, kMonochromePath, 0x85, 0x0002 | 0x0044},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(start_case(k.address, k.stop, k.system, k.flags));
  }
  // From the vector on through the cold start, which then runs in segment 0xFC00.
  DiffCase through = start_case(kResetVector, kMain, 0x87, 0x0002 | kIf);
  through.natives.push_back(registered_row(kReset));
  SCOPED_TRACE("vector and cold start (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(through);
}

// Drawn registers, flags and ports, on either model.
TEST(StartAgainstRom, RandomStates) {
  const auto drawn = [](bool colour) {
    return [colour](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ds = d.word();
      wsc.cpu.es = d.word();
      if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kIF;
      if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kDF;
      for (std::uint16_t port = 0x00; port <= 0x3F; ++port) wsc.out8(port, d.byte());
      for (std::uint16_t port = 0x80; port <= 0x91; ++port) wsc.out8(port, d.byte());
      wsc.out8(0xC1, d.byte());
      for (std::uint16_t at = 0x1FE0; at < 0x2000; ++at) wsc.ram[at] = d.byte();
      const std::uint8_t system = d.byte();
      wsc.ports[0xA0] = static_cast<std::uint8_t>(colour ? system | 2 : system & ~2);
    };
  };
  DiffCase vector = start_case(kResetVector, {0xFC00, 0x0000}, 0x87, 0x0002);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(vector, 200, drawn(true));
  DiffCase colour = start_case(kReset, kMain, 0x87, 0x0002);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(colour, 200, drawn(true));
  DiffCase monochrome = start_case(kReset, kMonochromePath, 0x85, 0x0002);
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(monochrome, 200, drawn(false));
}

// The title loop once, every callee native: the opening (its keys change nothing), the intro
// skipped by A held from its first frame, the title menu's reveal cut short by a new A, the
// press-a-key screen opened by B, and the third entry chosen, where the routine hands the
// processor to the cartridge's own code.
TEST(MainRoutineAgainstRom, TitleLoopToTheThirdEntry) {
  constexpr std::uint16_t kA = emu::Wsc::kKeyA;
  constexpr std::uint16_t kB = emu::Wsc::kKeyB;
  constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
  DiffCase c = registered_case(0x340EE0);
  c.rom = stand_ins();
  for (const game::Routine& row : game::all_routines()) {
    if (row.address != 0x340EE0) c.callees.push_back(row);
  }
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 500;
  c.stops_at = DiffCase::Place{0xF000, 0x0040};
  c.setup = [](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);
    wsc.render_enabled = false;
    for (std::uint16_t at = 0xC000; at < 0xD800; ++at) {
      wsc.ram[at] = static_cast<std::uint8_t>(at * 13 + (at >> 7));
    }
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kDF;
    // Called on the stack the routine sets up: the RAM between the caller's stack and a higher
    // one the routine moves to would count as the dead stack below its SP and go uncompared.
    wsc.cpu.sp = 0xFE00;
  };
  c.keys = {{0, kA}, {300, 0}, {310, kA}, {311, 0}, {330, kB}, {331, 0},
            {340, kDown}, {341, 0}, {344, kDown}, {345, 0}, {348, kA}, {349, 0}};
  c.hooks = {{HookRecorder::Kind::veto, 4, {0, 0, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

}  // namespace
}  // namespace tamrok::test
