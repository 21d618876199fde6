// The progress and save tabs against their stand-ins. The progress tab: the rows' wrap at 0 and
// 1, the race list's page at 0 and 4, both keys of a pair at once, A running each row's handler
// until one returns CF = 1. The save tab: opened on the last slot used (0, 2), the rows' wrap at
// 0 and 2, A confirming, keys other than B announced. Then both under drawn leftovers. The tabs'
// drawers, the race screen and race list run as their registered natives on both sides; the
// save screens are the stand-in's recorders.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using HookKind = HookRecorder::Kind;

constexpr std::uint32_t kProgressTab = 0x345139;
constexpr std::uint32_t kSaveTab = 0x345FFD;
constexpr std::uint16_t kLastSlot = 0xC937;  // what the last-slot recorder answers
constexpr std::uint16_t kCarryBits = 0xC942;  // bit r: row r's handler returns CF = 1

constexpr std::uint16_t A = Wsc::kKeyA, B = Wsc::kKeyB, X1 = Wsc::kKeyX1, X2 = Wsc::kKeyX2,
                        X3 = Wsc::kKeyX3, X4 = Wsc::kKeyX4, Y2 = Wsc::kKeyY2, Y4 = Wsc::kKeyY4,
                        Start = Wsc::kKeyStart;

std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> out;
  std::uint64_t frame = 3;
  for (const std::uint16_t k : keys) {
    out.push_back({frame, k});
    out.push_back({frame + 1, 0});
    frame += 2;
  }
  return out;
}

DiffCase progress_case(std::function<void(Wsc&)> setup, std::vector<KeyStep> keys,
                       int screens) {
  DiffCase c = field_menu::frame_case(kProgressTab, std::move(setup), std::move(keys));
  for (const std::uint32_t a : {0x3454F0u, 0x345577u, 0x345CA5u}) {
    c.callees.push_back(menu::row_at(a));
  }
  c.frame_budget = 200;
  c.hooks = {{HookKind::event, 28, {4, 1, 0}}};
  for (int i = 0; i < screens; ++i) c.hooks.push_back({HookKind::event, 28, {4, 0, 0}});
  c.hooks.push_back({HookKind::event, 28, {0, -1, 0}});
  return c;
}

TEST(ProgressTabAgainstRom, RowsPagesAndHandlers) {
  struct Case {
    std::string what;
    std::vector<std::uint16_t> keys;
    std::uint8_t carry_bits;
    int screens;  // the screen drawn: once, and again after each handler returning CF = 0
  };
  const Case cases[] = {
      {"B", {B}, 0, 1},
      {"A and B together: B", {A | B}, 0, 1},
      {"A on row 0 returning CF = 1", {A}, 1, 1},
      {"A on row 0 (CF = 0), X2, A on row 1 (CF = 1)", {A, X2, A}, 2, 2},
      {"X4 from row 0 wraps to 1, A there", {X4, A}, 2, 1},
      {"X2 twice wraps back to 0, A", {X2, X2, A}, 1, 1},
      {"X2 and X4 together go up", {X2 | X4, A}, 2, 1},
      {"Y4 from page 0 wraps to 4, B", {Y4, B}, 0, 1},
      {"Y2 five times wraps to 0, B", {Y2, Y2, Y2, Y2, Y2, B}, 0, 1},
      {"Y2 and Y4 together go up", {Y2 | Y4, B}, 0, 1},
      {"X2 and Y2 together", {X2 | Y2, A}, 2, 1},
  };
  for (const Case& k : cases) {
    DiffCase c = progress_case(
        [&k](Wsc& wsc) {
          wsc.ram[kCarryBits] = k.carry_bits;
          wsc.ram[0xD842] = 1;  // left over: the tab starts again on row 0
          wsc.ram[0xD852] = 3;
        },
        presses(k.keys), k.screens);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(ProgressTabAgainstRom, DrawnLeftovers) {
  // Row 1's handler, then row 0's: the tab ends at the first CF = 1; the screens it drew follow
  // from the answers, which the handlers leave in RAM untouched.
  DiffCase c = progress_case({}, presses({X2, A, X2, A, Y2, Y4, A, B}), 0);
  c.hooks_after = [](const Wsc& rom_after) {
    const std::uint8_t bits = rom_after.ram[kCarryBits];
    const int screens = (bits & 2) != 0 ? 1 : (bits & 1) != 0 ? 2 : 4;
    std::vector<ExpectedHook> hooks = {{HookKind::event, 28, {4, 1, 0}}};
    for (int i = 0; i < screens; ++i) hooks.push_back({HookKind::event, 28, {4, 0, 0}});
    hooks.push_back({HookKind::event, 28, {0, -1, 0}});
    return hooks;
  };
  const auto draw = [](Draw& d, Wsc& wsc) {
    wsc.ram[kCarryBits] = d.byte(0, 3);
    for (std::uint16_t a = 0xD840; a < 0xD860; ++a) wsc.ram[a] = d.byte();
    wsc.cpu.bx = d.word();
    wsc.cpu.cx = d.word();
    wsc.cpu.dx = d.word();
    wsc.cpu.di = d.word();
    wsc.cpu.bp = d.word();
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

DiffCase save_case(std::function<void(Wsc&)> setup, std::vector<KeyStep> keys, int announced) {
  DiffCase c = field_menu::frame_case(kSaveTab, std::move(setup), std::move(keys));
  c.callees.push_back(menu::row_at(0x3461C1));  // draw_class_select_cursor
  c.frame_budget = 200;
  c.hooks = {{HookKind::event, 31, {2, 1, 0}}};
  for (int i = 0; i < announced; ++i) c.hooks.push_back({HookKind::event, 31, {2, 0, 0}});
  c.hooks.push_back({HookKind::event, 31, {0, -1, 0}});
  return c;
}

TEST(SaveTabAgainstRom, OpensOnTheLastSlotAndWraps) {
  struct Case {
    std::string what;
    std::uint8_t last;
    std::vector<std::uint16_t> keys;  // B last; every other key is announced
  };
  const Case cases[] = {
      {"B on slot 0", 0, {B}},
      {"B on slot 2", 2, {B}},
      {"up from 0 wraps to 2", 0, {X1, B}},
      {"down from 2 wraps to 0", 2, {X3, B}},
      {"down from 1, up twice", 1, {X3, X1, X1, B}},
      {"up and down together: up", 1, {X1 | X3, B}},
      {"A saves to the row, then B", 1, {A, B}},
      {"A and B together: B", 1, {A | B}},
      {"Start only: announced, nothing else", 1, {Start, X2, B}},
  };
  for (const Case& k : cases) {
    const int announced = static_cast<int>(k.keys.size()) - 1;
    DiffCase c = save_case(
        [&k](Wsc& wsc) {
          wsc.ram[kLastSlot] = k.last;
          wsc.ram[0xD843] = 5;  // left over: cleared
        },
        presses(k.keys), announced);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SaveTabAgainstRom, DrawnLeftovers) {
  DiffCase c = save_case({}, presses({X3, X3, A, X1, X1, X1, B}), 6);
  const auto draw = [](Draw& d, Wsc& wsc) {
    wsc.ram[kLastSlot] = d.byte(0, 2);
    for (std::uint16_t a = 0xD840; a < 0xD850; ++a) wsc.ram[a] = d.byte();
    wsc.cpu.bx = d.word();
    wsc.cpu.cx = d.word();
    wsc.cpu.di = d.word();
    wsc.cpu.bp = d.word();
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
