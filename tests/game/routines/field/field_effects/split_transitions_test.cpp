// The split transitions: the line sets' scroll bytes left drifted apart, the line interrupt off
// again, palettes 0-7 and 9-14 black while 8 and 15 keep their colours, and for the wipe the
// window closed past its middle and the display registers put back.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/routines/field/field_loading/field_world.h"

namespace tamrok::test {
namespace {

using field_world::World;

constexpr std::uint16_t kWhite = 0x0FFF;

void white_palettes(World& w) {
  for (std::uint16_t i = 0; i < 256; ++i) {
    w.rig.set_ram16(static_cast<std::uint16_t>(0xC400 + 2 * i), kWhite);
  }
}

void expect_darkened(World& w) {
  for (std::uint16_t p = 0; p < 16; ++p) {
    const bool kept = p == 8 || p == 15;
    for (std::uint16_t c = 0; c < 16; ++c) {
      ASSERT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xC400 + 32 * p + 2 * c)), kept ? kWhite : 0)
          << "palette " << p << " colour " << c;
    }
  }
}

TEST(SplitTransitions, TheFadeDriftsTheLineSetsFor24FramesAndDarkens) {
  World w;
  w.rig.install(game::all_routines());
  white_palettes(w);
  w.rig.wsc().out8(0x07, 0x45);
  w.m.regs->bp = 0x1357;
  ASSERT_TRUE(w.call(0x5000, 0x1271, 30));
  EXPECT_EQ(w.rig.ram16(0xC80C), 24) << "VBlanks";
  // X of sets 0 and 1 +96, of sets 2 and 3 -96; Y of sets 0 and 2 +24, of 1 and 3 -24.
  const std::uint8_t scrolls[8] = {96, 24, 96, 0xE8, 0xA0, 24, 0xA0, 0xE8};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xD509 + k)), scrolls[k]) << "byte " << k;
  }
  EXPECT_EQ(w.rig.wsc().in8(0xB2) & 0x10, 0) << "line interrupt off";
  EXPECT_EQ(w.rig.ram16(0x0090), 0x1310);
  EXPECT_EQ(w.rig.ram16(0x0092), 0x5000) << "vector 0x24 at the line handler";
  EXPECT_EQ(w.rig.wsc().in8(0x07), 0x45) << "screen map bases untouched";
  EXPECT_EQ(w.m.regs->bp, 0x1357);
  expect_darkened(w);
}

TEST(SplitTransitions, TheWipeClosesTheWindowDarkensLateAndPutsTheDisplayBack) {
  World w;
  w.rig.install(game::all_routines());
  white_palettes(w);
  w.rig.wsc().out8(0x00, 0x05);
  w.rig.wsc().out8(0x01, 0x22);
  w.rig.wsc().out8(0x07, 0x45);
  ASSERT_TRUE(w.call(0x5000, 0x1197, 50));
  EXPECT_EQ(w.rig.ram16(0xC80C), 41) << "one VBlank, then 40 passes";
  auto& wsc = w.rig.wsc();
  EXPECT_EQ(wsc.in8(0x00), 0x05);
  EXPECT_EQ(wsc.in8(0x01), 0x22);
  EXPECT_EQ(wsc.in8(0x07), 0x32);
  // 40 passes of 3 pixels: the corners have crossed.
  EXPECT_EQ(wsc.in8(0x08), 120);
  EXPECT_EQ(wsc.in8(0x09), 120);
  EXPECT_EQ(wsc.in8(0x0A), 0xE0 - 120);
  EXPECT_EQ(wsc.in8(0x0B), 0x90 - 120);
  EXPECT_EQ(w.rig.ram16(0x1800), 0x1FEF) << "screen map 1 blanked";
  EXPECT_EQ(w.rig.ram16(0x1FFE), 0x1FEF);
  EXPECT_EQ(wsc.in8(0xB2) & 0x10, 0);
  expect_darkened(w);
}

}  // namespace
}  // namespace tamrok::test
