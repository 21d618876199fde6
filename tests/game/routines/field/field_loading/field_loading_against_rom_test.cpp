// The reset of the field's control bytes (the people records keep their bytes 15 and 19) and,
// frame by frame, the three field fades, against their stand-ins (or the game's code with
// TAMROK_TEST_ROM).

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

TEST(FieldLoadingAgainstRom, InitializeFieldControls) {
  // DF decides which way the string instructions step, so the reset is compared with the flag both
  // clear and set; a fill that ignored it would pass only one of the two.
  for (const bool df : {false, true}) {
    SCOPED_TRACE(df ? "DF set" : "DF clear");
    DiffCase c = field_map::field_case(
        0x350000,
        [df](emu::Wsc& wsc) {
          // The patterns change from byte to byte, so a byte wrongly kept, cleared or moved stands
          // out in the comparison.
          for (std::uint16_t at = 0xC400; at < 0xC900; ++at) {
            wsc.ram[at] = static_cast<std::uint8_t>(at * 5 + 1);
          }
          // This range is the sixteen people records of 20 bytes: 0xD5AE + 320 = 0xD6EE.
          for (std::uint16_t at = 0xD5AE; at < 0xD6EE; ++at) {
            wsc.ram[at] = static_cast<std::uint8_t>(at * 3 + 2);
          }
          wsc.cpu.ax = 0x1111;
          wsc.cpu.bx = 0x2222;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.di = 0x6666;
          wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | (df ? emu::V30MZ::kDF : 0));
        },
        load_cartridge("field_loop_standins"));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(FieldLoadingAgainstRom, TheFieldFades) {
  using game::hooks::Event;
  // Builds one expected frame-wait event with `a` as its first argument and 0 for the others.
  const auto frame_wait = [](int a) {
    return ExpectedHook{HookRecorder::Kind::event, static_cast<int>(Event::frame_wait), {a, 0, 0}};
  };
  struct Case {
    std::string what;
    std::uint32_t address;
    std::vector<ExpectedHook> hooks;
  };
  // The actors' fade must raise no frame-wait event, the field's fade raises 32 with argument 2,
  // and the last raises one with 3 and then one with 4, in that order.
  const Case cases[] = {
      {"fade_field_actors_to_target", 0x350328, {}},
      {"fade_field_to_target", 0x350387, std::vector<ExpectedHook>(32, frame_wait(2))},
      {"fade_palettes_16", 0x3503BE, {frame_wait(3), frame_wait(4)}},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(
        k.address,
        [](emu::Wsc& wsc) {
          for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
            // Odd addresses are the high bytes of the palette words and keep only their low four
            // bits, so each word stays within 0x0FFF.
            wsc.ram[at] = static_cast<std::uint8_t>((at * 37 + 5) & (at & 1 ? 0x0F : 0xFF));
          }
          // A first byte of 0xFF marks a person's slot as empty, so nobody is on the map during
          // the fades.
          for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
          wsc.ram[0xD511] = 0x08;
          constexpr std::uint8_t kBase = 0x20;
          wsc.out8(0xB0, kBase);
          wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
          // Each vector is four bytes, offset then segment, low byte first; the bytes below point
          // the VBlank interrupt at E000:0F00.
          const std::uint16_t vector = (kBase + emu::Wsc::kIrqVblank) * 4;
          wsc.ram[vector] = 0x00;
          wsc.ram[vector + 1] = 0x0F;
          wsc.ram[vector + 2] = 0x00;
          wsc.ram[vector + 3] = 0xE0;
          wsc.cpu.ax = 0x1111;
          wsc.cpu.cx = 0x3333;
          wsc.cpu.si = 0x5555;
          // IF has to be set or the VBlank interrupt would not be taken; CF is set so that a
          // routine that loses it shows.
          wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF | emu::V30MZ::kCF;
        },
        load_cartridge("field_loop_standins"));
    c.callees = {field_map::row_at(0x3406EF), field_map::row_at(0x340607),
                 field_map::row_at(0x340009), field_map::row_at(0x34005C),
                 field_map::row_at(0x34078A), field_map::row_at(0x3501C4),
                 field_map::row_at(0x35297E), field_map::row_at(0x350163)};
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 90;
    c.hooks = k.hooks;
    if (k.address == 0x350387) c.undefined_flags = 0;  // ZF and PF set, CF kept: the DEC's
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
