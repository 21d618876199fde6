// The screen effects and the darkening: every effect kind and the darkening's step counts against
// their stand-ins (or the game's code with TAMROK_TEST_ROM), the flash's ports frame by frame,
// the earthquake's offsets and border, the darkening of the working palettes, and the endless
// field frames of kind 6, which only a reset of the game ends.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/scripts/event_commands/event_world.h"
#include "game/runtime/hooks.h"
#include "game/runtime/install.h"
#include "game/runtime/machine_hooks.h"

namespace tamrok::test {
namespace {

struct Effect {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
  int frame_waits = 0;  // Event 32 {2, 0, 0} of the flash and the earthquake
};

// Ports and RAM the effects read, all distinct: the display, the scroll, the player at (x, 9).
std::function<void(emu::Wsc&)> screen(std::uint8_t argument, std::uint8_t x = 0x20,
                                      std::uint16_t ax = 0x1111) {
  return [=](emu::Wsc& wsc) {
    wsc.ram[0xC827] = argument;
    wsc.cpu.ax = ax;
    wsc.out8(0x00, 0x07);
    wsc.out8(0x01, 0x35);
    wsc.out8(0x10, 0x18);
    wsc.out8(0x11, 0x28);
    wsc.out8(0x12, 0x48);
    wsc.out8(0x13, 0x58);
    wsc.ram[0xD0DD] = x;
    wsc.ram[0xD0DE] = 9;
    event_world::put16(wsc, 0xD511, 0x3C18);
    event_world::put16(wsc, 0xD515, 0x0101);
    wsc.ram[0xD528] = 4;
    wsc.ram[0xD0E6] = 3;
    event_world::place_npc(wsc, 0, 4, 4, 0x01);
    event_world::place_npc(wsc, 1, 5, 5, 0x02);
    event_world::place_npc(wsc, 2, 6, 6, 0x03);
    for (std::uint16_t at = 0xC400; at < 0xC600; ++at) {
      wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + (at >> 5));
    }
    wsc.ram[0xC402] = 0;
    wsc.ram[0xC403] = 0;
  };
}

TEST(ScreenEffectsAgainstRom, EveryKindAndTheDarkening) {
  const Effect cases[] = {
      {"flash", 0x35870D, screen(0), 1},
      {"earthquake at x = 0x20", 0x35870D, screen(1), 1},
      {"earthquake at x = 3: the border wraps to 0xFB", 0x35870D, screen(1, 3), 1},
      {"earthquake at x = 0xFA: the border wraps to 2", 0x35870D, screen(1, 0xFA), 1},
      {"kind 2: nothing, AL = 0", 0x35870D, screen(2)},
      {"kind 3: people 0 and 1 emptied", 0x35870D, screen(3)},
      {"kind 4: nothing, AL = 0", 0x35870D, screen(4)},
      {"kind 5: message speed 10", 0x35870D, screen(5)},
      {"kind 7: nothing, AL = 1", 0x35870D, screen(7)},
      {"kind 0xFF: nothing, AL = 0xF9", 0x35870D, screen(0xFF)},
      {"darken 0x2F: 15 steps, 2 frames after each", 0x35883E, screen(0, 0x20, 0x002F)},
      {"darken 0x01: 1 step, no wait", 0x35883E, screen(0, 0x20, 0x7701)},
      {"darken 0x10: 256 steps, 1 frame after each", 0x35883E, screen(0, 0x20, 0x0010)},
      {"darken 0x00: 256 steps", 0x35883E, screen(0, 0x20, 0x0000)},
      {"freeze and darken", 0x358832, screen(0, 0x20, 0x00FF)},
  };
  for (const Effect& k : cases) {
    DiffCase c = event_world::field_case(k.address, k.setup);
    c.frame_budget = 900;
    for (int i = 0; i < k.frame_waits; ++i) {
      c.hooks.push_back(
          {HookRecorder::Kind::event, static_cast<int>(game::hooks::Event::frame_wait), {2, 0, 0}});
    }
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Runs event_apply_screen_effect on the native side, sampling as each frame begins.
::testing::AssertionResult run_effect(event_world::Field& f, int frames,
                                      const std::function<void()>& sample) {
  return f.call_near_sampled(0x5000, 0x870D, frames, sample);
}

TEST(ScreenEffects, FlashAlternatesTheLayersEveryFourFramesOverTheFlashBackdrop) {
  event_world::Field f;
  screen(0)(f.wsc());
  std::vector<std::uint8_t> display;
  std::vector<std::uint8_t> backdrop;
  ASSERT_TRUE(run_effect(f, 60, [&] {
    display.push_back(f.wsc().in8(0x00));
    backdrop.push_back(f.wsc().in8(0x01));
  }));
  EXPECT_EQ(f.wsc().in8(0x00), 0x07);
  EXPECT_EQ(f.wsc().in8(0x01), 0x35);
  // Sample k is what frame k shows. The backdrop and the layers change as the call starts in
  // frame 0, and after each 4-frame wait in the VBlank that ends a frame: frames 0-3 show the
  // layers, 4-7 the backdrop alone, and so on; frame 32 shows the display of before.
  ASSERT_EQ(display.size(), 33u);
  for (int frame = 1; frame < 32; ++frame) {
    SCOPED_TRACE("flash frame " + std::to_string(frame));
    EXPECT_EQ(display[frame], (frame / 4) % 2 == 0 ? 0x07 : 0x00);
    EXPECT_EQ(backdrop[frame], 0xF2);
  }
  EXPECT_EQ(display[32], 0x07);
  EXPECT_EQ(backdrop[32], 0x35);
}

std::vector<std::pair<int, int>> g_border_cells;

// With a random table of 0x00 and 0xFF by turns the draws reach both ends of the range. The
// border is drawn for the player at x = 3: its columns at map x 0xFB and 11, the rows from 0xFC
// to 11.
TEST(ScreenEffects, EarthquakeShakesBothLayersWithinEightPixelsAndDrawsTheBorder) {
  CartridgeImage cartridge = event_world::shared_image();
  for (int i = 0; i < 256; ++i) {
    cartridge.put(0x340BD7 + i, {static_cast<std::uint8_t>(i % 2 == 0 ? 0x00 : 0xFF)});
  }
  event_world::Field f(cartridge);
  screen(1, 3)(f.wsc());
  g_border_cells.clear();
  game::machine_hooks(f.wsc())->field_cell_hook = [](game::Machine&, std::uint16_t, std::uint8_t,
                                                     int, int x,
                                                     int y) { g_border_cells.emplace_back(x, y); };
  std::vector<std::pair<int, int>> offsets;
  const std::uint64_t start = f.wsc().frame_counter;
  ASSERT_TRUE(run_effect(f, 90, [&] {
    offsets.emplace_back(static_cast<std::int8_t>(f.wsc().in8(0x10) - 0x18),
                         static_cast<std::int8_t>(f.wsc().in8(0x11) - 0x28));
  }));
  game::machine_hooks(f.wsc())->field_cell_hook = nullptr;
  const std::uint64_t frames = f.wsc().frame_counter - start;
  EXPECT_GE(frames, 60u) << "30 passes of 2 frames";
  EXPECT_LE(frames, 61u);
  int low = 0;
  int high = 0;
  for (const auto& [x, y] : offsets) {
    EXPECT_GE(x, -8);
    EXPECT_LE(x, 8);
    EXPECT_GE(y, -8);
    EXPECT_LE(y, 8);
    low = std::min({low, x, y});
    high = std::max({high, x, y});
  }
  EXPECT_EQ(low, -8) << "the offsets reach -8";
  EXPECT_EQ(high, 8) << "and +8";
  EXPECT_EQ(f.wsc().in8(0x10), 0x18);
  EXPECT_EQ(f.wsc().in8(0x11), 0x28);
  EXPECT_EQ(f.wsc().in8(0x12), 0x18) << "layer 2 is left on layer 1's scroll";
  EXPECT_EQ(f.wsc().in8(0x13), 0x28);
  EXPECT_EQ(f.w.rig.ram16(0xD511), 0x3C18) << "the field's copy of the scroll is not touched";
  ASSERT_EQ(g_border_cells.size(), 16u + 16u + 11u + 11u);
  const auto at_x = [](int x) {
    return std::count_if(g_border_cells.begin(), g_border_cells.end(),
                         [x](const auto& cell) { return cell.first == x; });
  };
  EXPECT_EQ(at_x(-5), 11) << "the left column at map x 0xFB";
  EXPECT_EQ(at_x(11), 11 + 2) << "the right column at map x 11, and the rows' last cells";
  EXPECT_EQ(at_x(-6), 0);
  EXPECT_EQ(at_x(12), 0);
}

TEST(ScreenEffects, DarkeningLowersEachColourByOneStepDownToZero) {
  struct Case {
    std::uint8_t argument;
    int steps, frames;
  };
  const Case cases[] = {{0x2F, 15, 15 * 3}, {0x01, 1, 1}, {0x00, 256, 256}};
  for (const Case& k : cases) {
    SCOPED_TRACE("argument " + std::to_string(k.argument));
    event_world::Field f;
    screen(0)(f.wsc());
    const std::vector<std::uint8_t> before(f.wsc().ram.begin() + 0xC400,
                                           f.wsc().ram.begin() + 0xC600);
    f.wsc().cpu.ax = k.argument;
    f.w.rig.set_ram16(event_world::kStubTarget, 0x883E);
    HookRecorder hooks(f.w.rig.session());
    const std::uint64_t start = f.wsc().frame_counter;
    f.w.rig.set_ram16(event_world::kStubTarget, 0x883E);
    ASSERT_TRUE(f.call_near(0x5000, 0x883E, 400));
    EXPECT_EQ(hooks.events(game::hooks::Event::frame_wait).size(),
              static_cast<std::size_t>(k.steps))
        << "one field frame per step";
    EXPECT_GE(f.wsc().frame_counter - start, static_cast<std::uint64_t>(k.frames));
    EXPECT_LE(f.wsc().frame_counter - start, static_cast<std::uint64_t>(k.frames + 2));
    // Colour words of palettes 0-14: each 4-bit value lowered by the steps, not below 0.
    for (std::size_t i = 0; i < 0x1E0; i += 2) {
      const int colour = before[i] | (before[i + 1] & 0x0F) << 8;
      int expected = 0;
      for (int shift = 0; shift < 12; shift += 4) {
        expected |= std::max(((colour >> shift) & 0xF) - k.steps, 0) << shift;
      }
      const int now = f.wsc().ram[0xC400 + i] | (f.wsc().ram[0xC401 + i] & 0x0F) << 8;
      ASSERT_EQ(now, expected) << "colour at RAM 0x" << std::hex << 0xC400 + i;
    }
    EXPECT_EQ(f.w.rig.ram16(0xC402), 0) << "a colour 0 stays 0";
    EXPECT_TRUE(std::equal(before.begin() + 0x1E0, before.end(), f.wsc().ram.begin() + 0xC5E0))
        << "palette 15 keeps its colours";
  }
}

TEST(ScreenEffects, KindSixRunsFieldFramesUntilTheGameIsReset) {
  event_world::Field f;
  screen(6)(f.wsc());
  f.w.rig.set_ram8(0xD700, 0);
  HookRecorder hooks(f.w.rig.session());
  // The restart's keys held all along: kind 6 reads none.
  f.w.rig.script_keys({{0, emu::Wsc::kKeyA | emu::Wsc::kKeyB | emu::Wsc::kKeyStart}});
  EXPECT_FALSE(run_effect(f, 1000, [] {}));
  EXPECT_GE(hooks.events(game::hooks::Event::frame_wait).size(), 990u);
  EXPECT_GE(f.w.rig.session().parked.size(), 1u) << "the command waits in a field frame";
  // The options overlay's reset of the game: the machine and its natives anew, which drops the
  // command's fiber for good.
  f.wsc().reset();
  game::reset_natives(f.wsc(), game::all_routines(), nullptr);
  EXPECT_EQ(f.w.rig.session().parked.size(), 0u);
  EXPECT_EQ(f.w.rig.cpu().cs, 0xFFFF);
  EXPECT_EQ(f.w.rig.cpu().ip, 0x0000);
}

}  // namespace
}  // namespace tamrok::test
