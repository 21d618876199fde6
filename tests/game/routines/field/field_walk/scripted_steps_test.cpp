// The scripted steps the field's events make: a step the way the player faces (the walk's step
// table) or forward (its own table), taken without any test of the cell, scrolled over 16 field
// frames, with the registers kept.

#include <cstdint>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_world::World;

TEST(ScriptedSteps, TakenWithoutTestsOver16FieldFrames) {
  struct Case {
    const char* what;
    std::uint16_t entry;  // far-callable entry
    std::uint8_t facing;
    std::uint8_t x, y;  // afterwards, from (5, 5)
  };
  const Case cases[] = {
      {"force_player_step right", 0x07FD, 1, 6, 5},
      {"force_player_step up", 0x07FD, 0, 5, 4},
      {"move_player_forward, its own table: right is down", 0xE200, 1, 5, 6},
      {"move_player_forward left is up", 0xE200, 3, 5, 4},
  };
  CartridgeImage image = field_world::image();
  image.put16(0x350983, 0x00FF).put16(0x350985, 0x0100);  // forward: left, down,
  image.put16(0x350987, 0x0001).put16(0x350989, 0xFF00);  // right, up
  image.put(0x35E200, {0xE8, 0x2D, 0x26,                  // call 0x0830 (move_player_forward)
                       0xCB});                            // retf
  for (const Case& c : cases) {
    World w(image);
    game::load_field_map_core(w.m);
    for (std::uint16_t i = 0; i < 0x800; ++i) w.rig.wsc().sram[0x2100 + i] = 0;
    w.rig.set_ram16(0xD53B, 0x4001);  // every cell blocked: no test is made
    w.rig.install(game::all_routines());
    w.rig.set_ram8(0xD0DD, 5);
    w.rig.set_ram8(0xD0DE, 5);
    w.rig.set_ram8(0xC810, c.facing);
    w.rig.set_ram8(0xD52A, 0);
    w.rig.set_ram16(0xD511, 0x0008);  // the scroll as a built field has it
    w.rig.set_ram8(0xD0E7, 0);        // no dash
    auto& cpu = w.rig.cpu();
    cpu.ax = 0x1111;
    cpu.bx = 0x2222;
    cpu.dx = 0x4444;
    HookRecorder hooks(w.rig.session());
    ASSERT_TRUE(w.call(0x5000, c.entry, 40)) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD0DD), c.x) << c.what << ": x";
    EXPECT_EQ(w.rig.ram8(0xD0DE), c.y) << c.what << ": y";
    EXPECT_EQ(w.rig.ram8(0xD521), 0x10 + c.facing) << c.what << ": pose";
    EXPECT_EQ(w.rig.ram16(0xD515), 0) << c.what << ": no step pending";
    EXPECT_EQ(w.rig.ram8(0xD52A), 1) << c.what << ": a completed step";
    int frames = 0;
    for (const auto& e : hooks.events(game::hooks::Event::frame_wait)) frames += e.args.a == 2;
    EXPECT_EQ(frames, 16) << c.what << ": field frames";
    EXPECT_EQ(cpu.ax, 0x1111) << c.what;
    EXPECT_EQ(cpu.bx, 0x2222) << c.what;
    EXPECT_EQ(cpu.dx, 0x4444) << c.what;
  }
}

}  // namespace
}  // namespace tamrok::test
