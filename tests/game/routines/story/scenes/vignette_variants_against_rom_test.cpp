// The vignette's second, third and fourth entries against their stand-ins
// (tests/cartridges/routines/story/scene_effects_standins.asm): each entry sets its variant and
// goes on into the light show, whose palettes and pictures its variant picks from tables whose
// entries differ (patterned banks 0x3B and 0xF1), so an entry that set a neighbour's variant
// would show. AX on entry is a variant of its own, which the entry must replace.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/routines/story/scenes/scene_effects_world.h"

namespace tamrok::test {
namespace {

TEST(SceneVignetteAgainstRom, SecondThirdAndFourthEntries) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax;  // on entry
  };
  const Case cases[] = {
      {"second variant", 0x3C2D07, 0x0003},
      {"third variant", 0x3C2D0E, 0x0001},
      {"fourth variant", 0x3C2D15, 0xFF02},
  };
  for (const Case& k : cases) {
    DiffCase c = scene_effects_world::effects_case(
        k.address,
        [ax = k.ax](emu::Wsc& wsc) {
          for (int i = 0; i < 0x400; ++i)
            wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 11 + 3);
          scene_effects_world::put16(wsc, 0xD522, 0x0070);
          scene_effects_world::put16(wsc, 0xD524, 0x0058);
          scene_effects_world::put16(wsc, 0xC80C, 0x0001);
          wsc.cpu.ax = ax;
        },
        1200);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
