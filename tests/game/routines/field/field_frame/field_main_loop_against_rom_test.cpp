// The field's main loop against its stand-in on the synthetic field of field_world.h: the field
// built and faded in, then iterations frame by frame (keys read, people moved, the held direction
// tried, the cell, the action, the queued event, the move's end) until a queued event takes the
// processor out of the field, where both sides stop. The map's frame handler plays an event
// script (field_main_loop_standins.asm): events whose handler returns, then the one that leaves.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"
#include "game/runtime/hooks.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;

constexpr std::uint32_t kGameMain = 0x350564;
constexpr std::uint32_t kRoom = 0x35E200;  // the stand-in's body and handlers
constexpr std::size_t kRoomSize = 0x100;
constexpr std::uint16_t kFrameHandler = 0xE280;
constexpr std::uint16_t kLeaveHandler = 0xE2C0;
constexpr DiffCase::Place kElsewhere{0x5000, 0xE2C3};
constexpr std::uint8_t kLeave = 0x0F;  // the event code whose handler leaves the field
// The frame handler's RAM: the script's next entry, the idle frames and a step's scroll frames
// it counted, and the script {frames to wait, event code} from 0xDFA0.
constexpr std::uint16_t kScriptNext = 0xDF86;
constexpr std::uint16_t kIdleFrames = 0xDF87;
constexpr std::uint16_t kStepFrames = 0xDF88;
constexpr std::uint16_t kScript = 0xDFA0;
constexpr int kStepScroll = 16;  // field frames of a walking step (no dash on this field)

constexpr std::uint16_t kX1 = emu::Wsc::kKeyX1;  // up: direction 1
constexpr std::uint16_t kX2 = emu::Wsc::kKeyX2;  // direction 3
constexpr std::uint16_t kX3 = emu::Wsc::kKeyX3;  // direction 0
constexpr std::uint16_t kX4 = emu::Wsc::kKeyX4;  // direction 2

bool room_erased(const CartridgeImage& image, std::size_t at, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (image.bytes()[at + i] != 0xFF) return false;
  }
  return true;
}

const CartridgeImage& loop_image() {
  static const CartridgeImage built = [] {
    CartridgeImage image = field_world::image();
    EXPECT_TRUE(room_erased(image, kGameMain, 3) && room_erased(image, kRoom, kRoomSize))
        << "the stand-in's room on the synthetic field is taken";
    const std::vector<std::uint8_t> stand_in = load_cartridge("field_main_loop_standins");
    image.put(kGameMain, std::span(stand_in).subspan(kGameMain, 3));
    image.put(kRoom, std::span(stand_in).subspan(kRoom, kRoomSize));
    image.put16(0x35A302 + 2 * field_world::kMap, kFrameHandler);
    image.put16(0x358147 + 2 * kLeave, kLeaveHandler);
    return image;
  }();
  return built;
}

// The field as the game's main routine enters it: map 5 at (3, 2), nobody on it, no dash.
const emu::Wsc::Snapshot& field_at_entry() {
  static const emu::Wsc::Snapshot snapshot = [] {
    field_world::World w(loop_image());
    w.rig.set_ram8(0xD0E7, 0);
    return w.rig.wsc().snapshot();
  }();
  return snapshot;
}

// Event 2 {0} and {1} around each finished iteration, and {0} of the one whose event left:
// the iterations are the idle frames and the steps the frame handler counted on the ROM side,
// less the field frame the display's set-up makes before the fade holds the handler back.
std::vector<ExpectedHook> iteration_hooks(const emu::Wsc& rom) {
  const int iterations = rom.ram[kIdleFrames] - 1 + rom.ram[kStepFrames] / kStepScroll;
  const int step = static_cast<int>(Event::field_step);
  std::vector<ExpectedHook> hooks;
  for (int i = 0; i < iterations; ++i) {
    hooks.push_back({HookRecorder::Kind::event, step, {0, 0, 0}});
    hooks.push_back({HookRecorder::Kind::event, step, {1, 0, 0}});
  }
  hooks.push_back({HookRecorder::Kind::event, step, {0, 0, 0}});
  return hooks;
}

using Script = std::vector<std::pair<std::uint8_t, std::uint8_t>>;  // {frames to wait, code}

void put_script(emu::Wsc& wsc, const Script& script) {
  wsc.ram[kScriptNext] = 0;
  wsc.ram[kIdleFrames] = 0;
  wsc.ram[kStepFrames] = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    wsc.ram[kScript + 2 * i] = script[i].first;
    wsc.ram[kScript + 2 * i + 1] = script[i].second;
  }
}

DiffCase loop_case(Script script, std::vector<KeyStep> keys = {}) {
  DiffCase c = registered_case(kGameMain);
  c.rom = case_cartridge(loop_image().bytes());
  c.sram_size = 0x10000;
  c.snapshot = field_at_entry();
  for (const game::Routine& row : game::all_routines()) {
    if (row.address != kGameMain) c.callees.push_back(row);
  }
  c.setup = [script = std::move(script)](emu::Wsc& wsc) {
    wsc.cpu.ax = 0x1357;
    wsc.cpu.bx = 0x2468;
    wsc.cpu.cx = 0x3579;
    wsc.cpu.dx = 0x468A;
    wsc.cpu.si = 0x5555;
    wsc.cpu.di = 0x6666;
    wsc.cpu.bp = 0x7777;
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    put_script(wsc, script);
  };
  c.keys = std::move(keys);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  c.stops_at = kElsewhere;
  c.leaves_elsewhere = true;  // the fiber that called the leaving handler stays parked
  c.hooks_after = iteration_hooks;
  return c;
}

// The frame the loop's first iteration reads its keys in: the build and the fade come first.
std::uint64_t first_iteration_frame() {
  static const std::uint64_t frame = [] {
    field_world::World w(loop_image());
    w.rig.wsc().restore(field_at_entry());
    w.rig.install(game::all_routines());
    HookRecorder hooks(w.rig.session());
    const std::uint8_t enter[] = {0x9A, 0x64, 0x05, 0x00, 0x50};  // call 0x5000:0x0564
    for (std::size_t i = 0; i < sizeof enter; ++i) {
      w.rig.set_ram8(static_cast<std::uint16_t>(0x600 + i), enter[i]);
    }
    w.rig.cpu().cs = 0;
    w.rig.cpu().ip = 0x600;
    w.rig.cpu().flags |= emu::V30MZ::kIF;
    EXPECT_TRUE(
        w.rig.run_until([&] { return hooks.count(Event::field_step) > 0; }, 80, "the field loop"));
    return w.rig.wsc().frame_counter;
  }();
  return frame;
}

// `keys` held for `frames` frames (one: one idle iteration's read) from the loop's `iteration` on.
std::vector<KeyStep> held_at(int iteration, std::uint16_t keys, int frames = 1) {
  const std::uint64_t at = first_iteration_frame() + static_cast<std::uint64_t>(iteration);
  return {{at, keys}, {at + static_cast<std::uint64_t>(frames), 0}};
}

// Idle iterations, events that come back between them, and the event that leaves: at the first
// frame, after several, one and two returning events first, and an event code whose high bits
// are set (the table takes the low four).
TEST(FieldMainLoopAgainstRom, IdleIterationsUntilAnEventLeaves) {
  struct Case {
    std::string what;
    Script script;
  };
  const Case cases[] = {
      {"leaves after the first frame", {{1, kLeave}}},
      {"leaves after six idle frames", {{6, kLeave}}},
      {"an event comes back, then the leaving one", {{2, 0x03}, {3, kLeave}}},
      {"two events on consecutive frames, then leaving", {{1, 0x0E}, {1, 0x10}, {2, kLeave}}},
      {"the leaving code with its high bits set", {{3, 0xAF}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(loop_case(k.script));
  }
}

// The held keys: each direction alone, the order of the four (X1 over X3 over X4 over X2), the
// keys beside the direction mask (B, Y1) that leave the player standing, and steps refused at
// the map's left edge, the last after a step taken.
TEST(FieldMainLoopAgainstRom, HeldDirectionsInTheirOrder) {
  struct Case {
    std::string what;
    std::uint16_t keys;
    std::uint8_t column = 3;
    int frames = 1;  // held for
  };
  const Case cases[] = {
      {"X1 alone", kX1},
      {"X2 alone", kX2},
      {"X3 alone", kX3},
      {"X4 alone", kX4},
      {"all four: X1 first", kX1 | kX2 | kX3 | kX4},
      {"X3 over X4 and X2", kX2 | kX3 | kX4},
      {"X4 over X2", kX2 | kX4},
      {"B and Y1 are no direction", emu::Wsc::kKeyB | emu::Wsc::kKeyY1},
      {"X4 at the left edge", kX4, 0},
      {"X2 at the left edge", kX2, 0},
      // A walking step, then the same direction refused: the iteration stands the player again.
      {"X2 held into the left edge", kX2, 1, kStepScroll + 4},
  };
  for (const Case& k : cases) {
    DiffCase c = loop_case({{2, 0x05}, {20, kLeave}}, held_at(1, k.keys, k.frames));
    const auto setup = c.setup;
    c.setup = [setup, column = k.column](emu::Wsc& wsc) {
      setup(wsc);
      wsc.ram[0xD0DD] = column;
    };
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn states: the registers, the place and facing, the animation speed, an event already
// queued at the entry, and a script of up to three returning events before the leaving one,
// under one key script that steps and turns.
TEST(FieldMainLoopAgainstRom, DrawnScriptsAndPlaces) {
  std::vector<KeyStep> keys = held_at(2, kX3);
  for (const KeyStep& k : held_at(5, kX2 | kX4)) keys.push_back(k);
  DiffCase c = loop_case({}, keys);
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    wsc.ram[0xD0DD] = d.one_of<std::uint8_t>({0, 1, d.byte(2, 12)});
    wsc.ram[0xD0DE] = d.one_of<std::uint8_t>({0, 1, d.byte(2, 12)});
    wsc.ram[0xC810] = d.byte(0, 3);
    wsc.ram[0xD528] = d.one_of<std::uint8_t>({1, 2, 4});
    if (d.chance(1, 3)) {
      wsc.ram[0xC825] = d.byte(1, 0xFF);
      wsc.ram[0xC826] = d.byte(0, 0x0E);
      wsc.ram[0xC827] = d.byte();
    }
    Script script;
    const int returning = static_cast<int>(d.in(0, 3));
    for (int i = 0; i < returning; ++i) {
      script.push_back(
          {d.byte(1, 3), static_cast<std::uint8_t>(d.byte(0, 0x0E) | (d.byte() & 0xF0))});
    }
    script.push_back({d.byte(1, 8), static_cast<std::uint8_t>(kLeave | (d.byte() & 0xF0))});
    put_script(wsc, script);
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
