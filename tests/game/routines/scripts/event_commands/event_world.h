#pragma once

// The synthetic field the event commands and the story-scene dispatcher are tested on: the small
// field of field_world.h with map 5 loaded, the stand-ins of the commands, the scene dispatcher,
// the trampolines and the scene sound routines laid over it (tests/cartridges/routines/scripts/
// event_commands_standins.asm), and the tables those routines read filled with values that differ
// from entry to entry. A differential case runs the command's native against its stand-in with
// every other translated routine installed on both sides, frame by frame.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/registry.h"
#include "support/cartridge_image.h"

namespace tamrok::test::event_world {

// Where the stand-ins lie: the commands' entries and tables, their bodies, and bank 0x3C's
// dispatcher, trampolines, sound routines, and the tests' own scene commands and handlers.
struct Range {
  std::size_t begin, end;
};
inline constexpr Range kStandInRanges[] = {{0x3585CC, 0x358942},
                                           {0x35E800, 0x35F000},
                                           {0x3C0000, 0x3C0109},
                                           {0x3C1000, 0x3C1140},
                                           {0x3C1E60, 0x3C1E63}};

// Of those, the ranges that hold the tests' own commands and handlers rather than stand-ins of
// routines: no native is installed there, lest a translated routine at an address inside one of
// them replace the test's code.
inline constexpr Range kTestOnlyRanges[] = {{0x3C1000, 0x3C1140}, {0x3C1E60, 0x3C1E63}};

inline bool inside(std::span<const Range> ranges, std::uint32_t address) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [address](const Range& r) { return address >= r.begin && address < r.end; });
}

// Every translated routine but those whose address lies in `ranges`.
inline std::vector<game::Routine> routines_outside(std::span<const Range> ranges) {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (!inside(ranges, row.address)) rows.push_back(row);
  }
  return rows;
}

// The tests' scene commands and handlers in bank 0x3C (see the stand-ins).
inline constexpr std::uint16_t kRecordingCommand = 0x1000;  // notes SP as well
inline constexpr std::uint16_t kQuietCommand = 0x1030;
inline constexpr std::uint16_t kWaitingCommand = 0x1060;
inline constexpr std::uint16_t kHandlers[] = {0x1080, 0x10C0, 0x1100};
inline constexpr std::uint8_t kHandlerMarks[] = {0xA1, 0xB2, 0xC3};
inline constexpr std::uint16_t kCommandAl = 0xD6F0;
inline constexpr std::uint16_t kCommandBx = 0xD6F2;
inline constexpr std::uint16_t kCommandRuns = 0xD6F6;
inline constexpr std::uint16_t kHandlerLog = 0xD700;  // length, then {mark, sprite count} pairs

inline constexpr std::size_t kFieldStub = 0x35EF00;
inline constexpr std::size_t kSceneStub = 0x3C1130;
inline constexpr std::uint16_t kStubTarget = 0xDF90;

// The scene command table: the recording command at even indices, the quiet one at odd indices
// and at 72, but a zero word at index 5 and the waiting command at index 7; past the table, a
// zero word where index 200 looks (index 73 finds the quiet one).
inline constexpr std::uint8_t kZeroScene = 5;
inline constexpr std::uint8_t kWaitingScene = 7;
inline constexpr std::uint8_t kZeroPastTable = 200;

// The extended table by the event code's high nibble; nibbles 8, 14 and 15 hold 0.
inline constexpr std::uint16_t kExtendedTable[16] = {0x8832, 0x883E, 0x886C, 0x8872, 0x8877, 0x887C,
                                                     0x8882, 0x8895, 0x0000, 0x88C1, 0x88D0, 0x8902,
                                                     0x8929, 0x8937, 0x0000, 0x0000};

// A person's walk by the script's way: {pose, x step, y step}; way 3's steps double to 0 and -2.
struct Walk {
  std::uint8_t pose;
  std::uint16_t x, y;
};
inline constexpr Walk kNpcWalks[4] = {
    {0x21, 0x0000, 0x0001}, {0x22, 0x0001, 0x0000}, {0x23, 0xFFFF, 0x0000}, {0x24, 0x8000, 0xFFFF}};
inline constexpr std::uint8_t kPlayerFacings[4] = {1, 3, 0, 2};
inline constexpr std::uint8_t kStandingPoses[4] = {0x31, 0x32, 0x33, 0x34};
inline constexpr std::uint8_t kGesturePoses[4] = {0x41, 0x42, 0x43, 0x44};

inline const std::vector<std::uint8_t>& assembled() {
  static const std::vector<std::uint8_t> bytes = load_cartridge("event_commands_standins");
  return bytes;
}

inline CartridgeImage image() {
  CartridgeImage image = field_world::image();
  const std::vector<std::uint8_t>& stand_ins = assembled();
  for (const Range& r : kStandInRanges) {
    image.put(r.begin, std::span(stand_ins).subspan(r.begin, r.end - r.begin));
  }
  for (std::size_t d = 0; d < 4; ++d) {
    const std::size_t at = 0x358665 + 8 * d;
    image.put(at, {kNpcWalks[d].pose, static_cast<std::uint8_t>(0x90 + d)});
    image.put16(at + 2, kNpcWalks[d].x).put16(at + 4, kNpcWalks[d].y);
    image.put(at + 6, {static_cast<std::uint8_t>(0x98 + d), static_cast<std::uint8_t>(0x9C + d)});
    image.put(0x358705 + d, {kPlayerFacings[d]});
    image.put(0x358709 + d, {kStandingPoses[d]});
    image.put(0x3588FE + d, {kGesturePoses[d]});
  }
  for (std::size_t i = 0; i < 16; ++i) image.put16(0x358812 + 2 * i, kExtendedTable[i]);
  for (std::size_t i = 0; i < 73; ++i) {
    const std::uint16_t word = i == kZeroScene         ? 0
                               : i == kWaitingScene    ? kWaitingCommand
                               : i % 2 == 1 || i == 72 ? kQuietCommand
                                                       : kRecordingCommand;
    image.put16(0x3C001C + 2 * i, word);
  }
  image.put16(0x3C001C + 2 * kZeroPastTable, 0);
  // Far-callable stubs for the scenarios: a near call of the offset in RAM 0xDF90, then RETF.
  for (const std::size_t at : {kFieldStub, kSceneStub}) {
    image.put(at, {0x36, 0xFF, 0x16, 0x90, 0xDF, 0xCB});
  }
  return image;
}

inline const CartridgeImage& shared_image() {
  static const CartridgeImage built = image();
  return built;
}

// The field as a loaded game leaves it: map 5 loaded with the player at (3, 2), nobody on it,
// the VBlank handler counting and uploading, the scroll as a built field has it.
inline const emu::Wsc::Snapshot& loaded_field() {
  static const emu::Wsc::Snapshot snapshot = [] {
    field_world::World w(shared_image());
    game::load_field_map_core(w.m);
    w.rig.set_ram16(0xD511, 0x0008);
    w.rig.set_ram8(0xD0E7, 0);  // no dash
    return w.rig.wsc().snapshot();
  }();
  return snapshot;
}

// The routines these tests compare: every other translated routine runs natively on both sides.
inline bool compared_here(std::uint32_t address) {
  return (address >= 0x3585CC && address <= 0x358937) ||
         (address >= 0x3C0000 && address <= 0x3C00FA);
}

inline std::vector<game::Routine> other_routines() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : routines_outside(kTestOnlyRanges)) {
    if (!compared_here(row.address)) rows.push_back(row);
  }
  return rows;
}

// Registers that differ from each other, DS = ES = SS = 0, interrupts on as the field runs.
inline void registers(emu::Wsc& wsc) {
  wsc.cpu.ax = 0x1111;
  wsc.cpu.bx = 0x2222;
  wsc.cpu.cx = 0x3333;
  wsc.cpu.dx = 0x4444;
  wsc.cpu.si = 0x5555;
  wsc.cpu.di = 0x6666;
  wsc.cpu.bp = 0x7777;
  wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | emu::V30MZ::kIF);
}

// The registered routine at `address` against its stand-in on the loaded field, with `setup`
// after the registers; frame by frame, interrupts taken as frames begin.
inline DiffCase field_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(shared_image().bytes());
  c.sram_size = 0x10000;
  c.snapshot = loaded_field();
  c.callees = other_routines();
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.cpu.cs = 0x5000;
    registers(wsc);
    if (setup) setup(wsc);
  };
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  return c;
}

// The loaded field with every translated routine installed, for what a test reads off the
// native side alone (the ports frame by frame, the hooks, where a walk ends).
struct Field {
  static const std::vector<game::Routine>& default_rows() {
    static const std::vector<game::Routine> rows = routines_outside(kTestOnlyRanges);
    return rows;
  }
  field_world::World w;
  explicit Field(const CartridgeImage& cartridge = shared_image(),
                 std::span<const game::Routine> rows = {})
      : w(cartridge) {
    w.rig.wsc().restore(loaded_field());
    // By default every routine outside the tests' own commands and handlers.
    w.rig.install(rows.empty() ? std::span<const game::Routine>(default_rows()) : rows);
    registers(w.rig.wsc());
  }
  emu::Wsc& wsc() { return w.rig.wsc(); }
  // The near routine at `offset` of bank 0x35 (or 0x3C), through its far stub.
  ::testing::AssertionResult call_near(std::uint16_t segment, std::uint16_t offset, int frames) {
    w.rig.set_ram16(kStubTarget, offset);
    return w.call(segment, stub_of(segment), frames);
  }
  // The same, calling `sample` as each frame begins (before the call, then once a frame).
  ::testing::AssertionResult call_near_sampled(std::uint16_t segment, std::uint16_t offset,
                                               int frames, const std::function<void()>& sample) {
    w.rig.set_ram16(kStubTarget, offset);
    const std::uint16_t stub = stub_of(segment);
    const std::uint8_t caller[] = {0x9A,  // call far; cli; hlt; jmp $-1
                                   static_cast<std::uint8_t>(stub),
                                   static_cast<std::uint8_t>(stub >> 8),
                                   static_cast<std::uint8_t>(segment),
                                   static_cast<std::uint8_t>(segment >> 8),
                                   0xFA,
                                   0xF4,
                                   0xEB,
                                   0xFD};
    for (std::size_t i = 0; i < sizeof caller; ++i) {
      w.rig.set_ram8(static_cast<std::uint16_t>(field_world::kCaller + i), caller[i]);
    }
    w.rig.cpu().cs = 0;
    w.rig.cpu().ip = field_world::kCaller;
    return w.rig.run_until(
        [&] {
          sample();
          return w.rig.cpu().cs == 0 && w.rig.cpu().ip >= field_world::kCaller + 5;
        },
        frames, "the routine's return");
  }

 private:
  static std::uint16_t stub_of(std::uint16_t segment) {
    return static_cast<std::uint16_t>(segment == 0x5000 ? kFieldStub : kSceneStub);
  }
};

inline void put16(emu::Wsc& wsc, std::uint16_t at, std::uint16_t value) {
  wsc.ram[at] = static_cast<std::uint8_t>(value);
  wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(value >> 8);
}

// Person n standing in use at cell (x, y) with pose `state` and flag byte `flags`.
inline void place_npc(emu::Wsc& wsc, int n, std::uint8_t x, std::uint8_t y, std::uint8_t state,
                      std::uint8_t flags = 0) {
  const auto at = static_cast<std::uint16_t>(0xD5AE + 20 * n);
  for (int b = 0; b < 20; ++b) wsc.ram[static_cast<std::uint16_t>(at + b)] = 0;
  wsc.ram[at] = state;
  wsc.ram[at + 2] = x;
  wsc.ram[at + 3] = y;
  wsc.ram[at + 4] = x;
  wsc.ram[at + 5] = y;
  put16(wsc, static_cast<std::uint16_t>(at + 6), static_cast<std::uint16_t>(32 * x));
  put16(wsc, static_cast<std::uint16_t>(at + 8), static_cast<std::uint16_t>(32 * y));
  wsc.ram[at + 17] = flags;
}

}  // namespace tamrok::test::event_world
