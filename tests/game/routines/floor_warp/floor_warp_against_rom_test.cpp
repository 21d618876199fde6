// The floor warp against its stand-in (or the game's code with TAMROK_TEST_ROM), run frame by
// frame with the VBlank interrupt on: a floor outside 1-23, and two floors.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using game::hooks::Event;
using Kind = HookRecorder::Kind;

// The cartridge is loaded on the first call and kept in a function-local static, so the four cases
// share one image and the returned reference stays valid between them.
const std::vector<std::uint8_t>& floor_warp_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("floor_warp_standins");
  return assembled;
}

TEST(FloorWarpAgainstRom, AnimateDestinationWarp) {
  const auto event = [](Event e, int a) {
    return ExpectedHook{Kind::event, static_cast<int>(e), {a, 0, 0}};
  };
  // An out-of-range floor still raises the audio context to 3 and puts it back to 0, but waits for
  // no frame and starts no warp.
  const std::vector<ExpectedHook> nothing = {event(Event::audio_context, 3),
                                             event(Event::audio_context, 0)};
  const std::vector<ExpectedHook> warped = {
      event(Event::audio_context, 3),    event(Event::frame_wait, 3),
      event(Event::destination_warp, 1), event(Event::destination_warp, 0),
      event(Event::frame_wait, 4),       event(Event::audio_context, 0)};
  struct Case {
    std::string what;
    std::uint8_t floor;
    std::vector<ExpectedHook> hooks;
  };
  // 0 and 24 lie just outside the accepted range 1-23, and 23 is its last floor, so an off-by-one
  // in the upper bound changes the expected hooks.
  const Case cases[] = {
      {"floor 0", 0, nothing},
      {"floor 24", 24, nothing},
      {"floor 2", 2, warped},
      {"floor 23", 23, warped},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        0x35BB52,
        [k](emu::Wsc& wsc) {
          wsc.ram[0xD84B] = k.floor;
          // Neighbouring bytes differ by 7 modulo 256 (0xC400 holds 0x00, 0xC401 holds 0x07), so a
          // byte moved by one place shows up in the comparison.
          for (std::uint16_t at = 0xC400; at < 0xC600; ++at) {
            wsc.ram[at] = static_cast<std::uint8_t>(at * 7);
          }
          for (std::uint16_t at = 0xDCFE; at < 0xDDFE; ++at) wsc.ram[at] = 0x5A;
          constexpr std::uint8_t kBase = 0x20;
          wsc.out8(0xB0, kBase);
          wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
          // A vector takes four bytes, offset first and then segment, low byte first: the handler
          // is at E000:0F00.
          const std::uint16_t vector = (kBase + emu::Wsc::kIrqVblank) * 4;
          wsc.ram[vector] = 0x00;
          wsc.ram[vector + 1] = 0x0F;
          wsc.ram[vector + 2] = 0x00;
          wsc.ram[vector + 3] = 0xE0;
          wsc.cpu.ax = 0x1111;
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.si = 0x5555;
          wsc.cpu.di = 0x6666;
          wsc.cpu.es = 0x0700;
          // Without IF the CPU would not accept the VBlank interrupt enabled above.
          wsc.cpu.flags = 0x0002 | V30MZ::kIF;
        },
        floor_warp_rom());
    c.callees = {field_map::row_at(0x35BC21), field_map::row_at(0x340607),
                 field_map::row_at(0x340000), field_map::row_at(0x340009),
                 field_map::row_at(0x34078A), field_map::row_at(0x3DD434)};
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 120;
    c.hooks = k.hooks;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
