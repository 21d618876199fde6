// The field's display after the menu (the saved palettes put back, the scroll reset, the people
// standing where they stood unless the map is reloaded, which it is only on request) and the fade
// of the actors toward the target palettes (two frames a step, the map's frame effect held
// meanwhile).

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_world::World;

TEST(RestoreFieldAfterMenu, PutsBackTheDisplayAndReloadsOnlyOnRequest) {
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuild requested" : "no rebuild");
    World w;
    game::load_field_map_core(w.m);
    w.rig.install(game::all_routines());
    for (std::uint16_t i = 0; i < 0x800; ++i) {
      w.rig.set_ram8(0x3800 + i, static_cast<std::uint8_t>(i * 5 + 3));
    }
    for (std::uint16_t i = 0; i < 0x400; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
    const std::uint8_t person[20] = {0x02, 0x11, 7, 6, 7, 6, 0, 0, 0, 0,
                                     0,    0,    0, 0, 0, 9, 3, 0, 0, 0};
    for (std::uint16_t k = 0; k < 20; ++k) w.rig.set_ram8(0xD5AE + k, person[k]);
    w.rig.set_ram8(0xD6F5, rebuild ? 1 : 0);
    w.rig.set_ram16(0xD511, 0x3456);
    auto& cpu = w.rig.cpu();
    cpu.ax = 0x1111;
    cpu.si = 0x5555;
    ASSERT_TRUE(w.call(0x5000, 0x04AF, 20));
    // The working palettes as the menu saved them (the sprites and target palettes are redrawn).
    for (std::uint16_t i = 0x400; i < 0x600; ++i) {
      ASSERT_EQ(w.rig.ram8(0xC000 + i), static_cast<std::uint8_t>(i * 5 + 3))
          << "working palettes at 0x" << std::hex << 0xC000 + i;
    }
    EXPECT_EQ(w.rig.ram16(0xD511), 0x0008) << "screen 1 scroll";
    EXPECT_EQ(w.rig.ram16(0xD513), 0x0008) << "screen 2 scroll";
    for (std::uint16_t k = 0; k < 20 && !rebuild; ++k) {
      EXPECT_EQ(w.rig.ram8(0xD5AE + k), person[k]) << "the person's byte " << k;
    }
    const std::vector<std::uint8_t> attributes = field_world::attribute_grid();
    bool reloaded = true;
    for (std::size_t i = 0; i < 0x300; ++i)
      reloaded &= w.rig.wsc().sram[0x2100 + i] == attributes[i];
    EXPECT_EQ(reloaded, rebuild) << "the map's attributes reloaded";
    EXPECT_EQ(cpu.ax, 0x1111);
    EXPECT_EQ(cpu.si, 0x5555);
  }
}

// Called from interpreted code at its ROM address, the whole set-up runs and returns there: the
// display ports reset, the map loaded from its record, the people rebuilt, the registers kept.
TEST(InitializeFieldDisplay, BuildsTheDisplayAroundTheMapAndReturnsToItsCaller) {
  World w;
  w.rig.install(game::all_routines());
  for (std::uint16_t i = 0; i < 0x300; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
  for (std::uint16_t k = 0; k < 16 * 20; ++k) w.rig.set_ram8(0xD5AE + k, 0x77);
  w.rig.wsc().out8(0x12, 0x5A);
  w.rig.wsc().out8(0x07, 0xFF);
  auto& cpu = w.rig.cpu();
  cpu.ax = 0x1111;
  cpu.bx = 0x2222;
  cpu.si = 0x5555;
  cpu.di = 0x6666;
  ASSERT_TRUE(w.call(0x5000, 0x03FE, 20));
  const std::vector<std::uint8_t> attributes = field_world::attribute_grid();
  for (std::size_t i = 0; i < 0x300; ++i) {
    ASSERT_EQ(w.rig.wsc().sram[0x2100 + i], attributes[i]) << "the map's attribute " << i;
  }
  EXPECT_EQ(w.rig.wsc().in8(0x12), 8) << "screen 2 scroll X";
  EXPECT_EQ(w.rig.wsc().in8(0x07), 0x32) << "screen map bases";
  // The test map has nobody on it: every person's slot emptied.
  for (std::uint16_t slot = 0; slot < 16; ++slot) {
    const auto at = static_cast<std::uint16_t>(0xD5AE + 20 * slot);
    EXPECT_EQ(w.rig.ram8(at), 0xFF) << "person " << slot;
    EXPECT_EQ(w.rig.ram8(at + 1), 0) << "person " << slot;
  }
  EXPECT_EQ(cpu.ax, 0x1111);
  EXPECT_EQ(cpu.bx, 0x2222);
  EXPECT_EQ(cpu.si, 0x5555);
  EXPECT_EQ(cpu.di, 0x6666);
}

TEST(FadeFieldActorsToTarget, SixteenStepsOfTwoFrames) {
  World w;
  game::load_field_map_core(w.m);
  w.rig.install(game::all_routines());
  for (std::uint16_t at = 0; at < 0x200; at += 2) {
    w.rig.set_ram16(0xC400 + at, 0x0000);
    w.rig.set_ram16(0xC600 + at, static_cast<std::uint16_t>(0x0F00 | (at & 0xFF)));
  }
  w.rig.set_ram8(0xD519, 0);
  HookRecorder hooks(w.rig.session());
  const std::uint16_t vblanks = w.rig.ram16(0xC80C);
  auto& cpu = w.rig.cpu();
  cpu.cx = 0x3333;
  ASSERT_TRUE(w.call(0x5000, 0x0328, 60));
  for (std::uint16_t at = 0; at < 0x200; at += 2) {
    ASSERT_EQ(w.rig.ram16(0xC400 + at), 0x0F00 | (at & 0xFF)) << "palette word " << at;
  }
  EXPECT_EQ(static_cast<std::uint16_t>(w.rig.ram16(0xC80C) - vblanks), 32) << "VBlanks";
  EXPECT_EQ(hooks.count(game::hooks::Event::frame_wait), 0) << "no field frame";
  EXPECT_EQ(w.rig.ram8(0xD519), 0) << "the frame effect released";
  EXPECT_EQ(cpu.cx, 0x3333);
}

}  // namespace
}  // namespace tamrok::test
