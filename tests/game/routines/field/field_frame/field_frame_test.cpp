// The field frame run frame by frame on a synthetic field: the VBlank upload with and without the
// overlay window, Event 32 {2} once per frame, the map's frame and display handlers (and the
// suspension of the first), the counted wait, the fades, and game_main with scripted keys.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using field_world::World;
using game::hooks::Event;

int frame_waits_with(const HookRecorder& hooks, int kind) {
  int n = 0;
  for (const auto& e : hooks.events(Event::frame_wait)) n += e.args.a == kind;
  return n;
}

TEST(UpdateFieldFrame, UploadsTheScrollOrTheOverlayWindowAndEmitsEvent32Once) {
  for (const bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay window shown" : "no overlay");
    World w;
    w.rig.install(game::all_routines());
    HookRecorder hooks(w.rig.session());
    w.rig.set_ram8(0xC812, overlay);
    w.rig.set_ram16(0xD511, 0x1208);
    w.rig.set_ram16(0xD513, 0x0408);
    w.rig.set_ram16(0xC814, 0x1020);
    w.rig.set_ram16(0xC816, 0x5070);
    w.rig.wsc().out8(0x08, 0x99);
    w.m.regs->bp = 0xB00B;
    w.m.regs->si = 0x5151;
    ASSERT_TRUE(w.call(0x5000, 0x05A6, 5));
    EXPECT_EQ(frame_waits_with(hooks, 2), 1);
    EXPECT_EQ(w.rig.ram16(0xC80C), 1) << "one VBlank";
    EXPECT_EQ(w.rig.ram8(0xC813), 0) << "upload closed after the wait";
    EXPECT_EQ(w.m.regs->bp, 0xB00B);
    EXPECT_EQ(w.m.regs->si, 0x5151);
    auto& wsc = w.rig.wsc();
    EXPECT_EQ(wsc.in8(0x10), 0x08);
    EXPECT_EQ(wsc.in8(0x11), 0x12);
    EXPECT_EQ(wsc.in8(0x00), overlay ? 0x37 : 0x07);
    EXPECT_EQ(wsc.in8(0x07), overlay ? 0x52 : 0x32);
    EXPECT_EQ(wsc.in8(0x12), overlay ? 0x00 : 0x08);
    EXPECT_EQ(wsc.in8(0x13), overlay ? 0x00 : 0x04);
    EXPECT_EQ(wsc.in8(0x08), overlay ? 0x20 : 0x99) << "window written only with the overlay";
    if (overlay) {
      EXPECT_EQ(wsc.in8(0x09), 0x10);
      EXPECT_EQ(wsc.in8(0x0A), 0x70);
      EXPECT_EQ(wsc.in8(0x0B), 0x50);
    }
  }
}

// Map 5's handlers are ROM stubs that count and switch the bank port.
TEST(UpdateFieldFrame, MapHandlersRunOncePerFrameUnlessTheFrameEffectIsSuspended) {
  CartridgeImage image = field_world::image();
  image.put16(0x35A302 + 2 * field_world::kMap, 0xE000);
  image.put16(0x3593D5 + 2 * field_world::kMap, 0xE010);
  // inc byte [ss:0x304]; mov al, 0x77; out 0xC2, al; ret   (and 0x305 for the display)
  image.put(0x35E000, {0x36, 0xFE, 0x06, 0x04, 0x03, 0xB0, 0x77, 0xE6, 0xC2, 0xC3});
  image.put(0x35E010, {0x36, 0xFE, 0x06, 0x05, 0x03, 0xB0, 0x77, 0xE6, 0xC2, 0xC3});
  for (const bool suspended : {false, true}) {
    SCOPED_TRACE(suspended ? "suspended" : "running");
    World w(image);
    w.rig.install(game::all_routines());
    w.rig.set_ram8(0xD519, suspended);
    w.rig.wsc().out8(0xC2, 0x12);
    w.m.regs->bx = 0x4242;
    ASSERT_TRUE(w.call(0x5000, 0x05A6, 5));
    EXPECT_EQ(w.rig.ram8(0x304), suspended ? 0 : 1) << "frame handler runs";
    EXPECT_EQ(w.rig.ram8(0x305), 1) << "display handler runs at the upload";
    EXPECT_EQ(w.rig.wsc().in8(0xC2), 0x12) << "bank port restored";
    EXPECT_EQ(w.m.regs->bx, 0x4242);
  }
}

TEST(WaitFieldFrames, RunsCxFieldFramesAndEndsWithTheFlagsOfTheLastDec) {
  for (const std::uint16_t frames : {1, 3}) {
    World w;
    w.rig.install(game::all_routines());
    HookRecorder hooks(w.rig.session());
    w.m.regs->cx = frames;
    ASSERT_TRUE(w.call(0x5000, 0x059D, 10));
    EXPECT_EQ(frame_waits_with(hooks, 2), frames);
    EXPECT_EQ(w.rig.ram16(0xC80C), frames);
    EXPECT_EQ(w.m.regs->cx, 0);
    EXPECT_NE(w.m.regs->flags & V30MZ::kZF, 0) << "CX = " << frames;
  }
}

TEST(FieldFades, FadeToTargetTakes32FieldFramesAndReachesTheTargets) {
  World w;
  w.rig.install(game::all_routines());
  HookRecorder hooks(w.rig.session());
  for (std::uint16_t i = 0; i < 256; ++i) {
    w.rig.set_ram16(static_cast<std::uint16_t>(0xC400 + 2 * i), 0);
    w.rig.set_ram16(static_cast<std::uint16_t>(0xC600 + 2 * i),
                    static_cast<std::uint16_t>((i * 0x123) & 0x0FFF));
  }
  w.m.regs->flags |= V30MZ::kSF;
  ASSERT_TRUE(w.call(0x5000, 0x0387, 40));
  EXPECT_EQ(frame_waits_with(hooks, 2), 32);
  EXPECT_EQ(w.rig.ram8(0xD519), 0) << "frame effect resumed";
  for (std::uint16_t i = 0; i < 256; ++i) {
    ASSERT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xC400 + 2 * i)), (i * 0x123) & 0x0FFF)
        << "colour " << i;
  }
  // The flags of the DEC that ended the count (CF is whatever the last frame left).
  const std::uint16_t status = V30MZ::kZF | V30MZ::kPF | V30MZ::kSF | V30MZ::kOF | V30MZ::kAF;
  EXPECT_EQ(w.m.regs->flags & status, V30MZ::kZF | V30MZ::kPF);
}

TEST(FieldFades, FadePalettes16FiresItsOpeningAndClosingOnce) {
  World w;
  w.rig.install(game::all_routines());
  HookRecorder hooks(w.rig.session());
  ASSERT_TRUE(w.call(0x5000, 0x03BE, 40));
  EXPECT_EQ(frame_waits_with(hooks, 3), 1);
  EXPECT_EQ(frame_waits_with(hooks, 4), 1);
  EXPECT_GE(w.rig.ram16(0xC80C), 16) << "a VBlank per step";
}

// game_main entered from RAM; runs the field's build (a fade of 32 field frames) and returns
// the frame its loop began.
std::uint64_t enter_field(World& w) {
  const std::uint8_t enter[] = {0x9A, 0x64, 0x05, 0x00, 0x50};  // call 0x5000:0x0564
  for (std::size_t i = 0; i < sizeof enter; ++i) {
    w.rig.set_ram8(static_cast<std::uint16_t>(0x600 + i), enter[i]);
  }
  w.rig.cpu().cs = 0;
  w.rig.cpu().ip = 0x600;
  w.rig.cpu().flags |= V30MZ::kIF;
  HookRecorder loop(w.rig.session());
  EXPECT_TRUE(
      w.rig.run_until([&] { return loop.count(Event::field_step) > 0; }, 60, "the field loop"));
  return w.rig.wsc().frame_counter;
}

// The first held direction in the order X1, X3, X4, X2 turns the player; none makes it stand;
// every iteration opens Event 2 {0} and closes it with {1} once its event is dispatched.
TEST(GameMain, ScriptedKeysTurnThePlayerByTheFirstDirectionHeld) {
  World w;
  w.rig.install(game::all_routines());
  HookRecorder hooks(w.rig.session());
  w.rig.set_ram8(0xD0DD, 0);  // at the left edge: a step left is refused
  enter_field(w);
  using K = emu::Wsc;
  struct Case {
    const char* what;
    std::uint16_t keys;
    std::uint8_t facing;
  };
  const Case cases[] = {
      {"X2 alone: left, refused at x = 0", K::kKeyX2, 3},
      {"X1 over X3", K::kKeyX1 | K::kKeyX3, 1},
      {"X3 over X4", K::kKeyX3 | K::kKeyX4, 0},
      {"X4 over X2", K::kKeyX4 | K::kKeyX2, 2},
  };
  for (const Case& c : cases) {
    w.rig.script_keys({{w.rig.wsc().frame_counter, c.keys}, {w.rig.wsc().frame_counter + 1, 0}});
    w.rig.run_frames(20);
    EXPECT_EQ(w.rig.ram8(0xC810), c.facing) << c.what;
    EXPECT_EQ(w.rig.ram8(0xD521), 0x10 + c.facing) << c.what << ": pose";
  }
  EXPECT_EQ(w.rig.ram8(0xD0DD), 1) << "one step right";
  EXPECT_EQ(w.rig.ram8(0xD0DE), 2) << "up and down cancel";
  w.rig.set_ram8(0xD528, 4);
  w.rig.run_frames(2);
  EXPECT_EQ(w.rig.ram8(0xD528), 1) << "no direction: standing";
  int opened = 0, closed = 0;
  for (const auto& e : hooks.events(Event::field_step)) (e.args.a == 0 ? opened : closed) += 1;
  EXPECT_GE(opened, 4) << "iterations";
  EXPECT_EQ(w.rig.ram16(field_world::kEventStubCalls), 0) << "no event was queued";
  EXPECT_GE(opened - closed, 0);
  EXPECT_LE(opened - closed, 1) << "Event 2 {1} closes every finished iteration";
}

// A step scrolls one field frame per pass: 16 walking, 8 dashing, then the position moves.
TEST(GameMain, AStepTakes16FramesWalkingAnd8Dashing) {
  for (const bool dash : {false, true}) {
    SCOPED_TRACE(dash ? "dashing" : "walking");
    World w;
    w.rig.install(game::all_routines());
    w.rig.set_ram8(0xD0E7, dash ? 0x01 : 0x00);  // dash enabled, while B is not held
    const std::uint64_t start = enter_field(w);
    w.rig.script_keys({{start, emu::Wsc::kKeyX4}, {start + 2, 0}});
    ASSERT_TRUE(w.rig.run_until([&] { return w.rig.ram16(0xD515) != 0; }, 4, "the step's start"));
    EXPECT_EQ(w.rig.ram8(0xD528), dash ? 4 : 2) << "animation speed";
    HookRecorder hooks(w.rig.session());
    ASSERT_TRUE(w.rig.run_until([&] { return w.rig.ram8(0xD0DE) == 3; }, 40, "the step down"));
    int frames = 0;
    for (const auto& e : hooks.events(Event::frame_wait)) frames += e.args.a == 2;
    EXPECT_EQ(frames, dash ? 8 : 16) << "field frames of scroll";
    EXPECT_EQ(w.rig.ram8(0xD512) & 0x0F, 0) << "scroll aligned";
    EXPECT_EQ(w.rig.ram16(0xD515), 0) << "no step pending";
  }
}

}  // namespace
}  // namespace tamrok::test
