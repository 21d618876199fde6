// The reset of the field's control bytes against its stand-in (or the game's code with
// TAMROK_TEST_ROM): the people records keep their bytes 15 and 19.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/field_map/field_map_cases.h"

namespace tamrok::test {
namespace {

TEST(FieldLoadingAgainstRom, InitializeFieldControls) {
  for (const bool df : {false, true}) {
    SCOPED_TRACE(df ? "DF set" : "DF clear");
    DiffCase c = field_map::field_case(
        0x350000,
        [df](emu::Wsc& wsc) {
          for (std::uint16_t at = 0xC400; at < 0xC900; ++at) {
            wsc.ram[at] = static_cast<std::uint8_t>(at * 5 + 1);
          }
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

}  // namespace
}  // namespace tamrok::test
