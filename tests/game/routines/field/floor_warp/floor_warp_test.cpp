// The floor warp: a floor outside 1-23 does nothing but its Event 25 pair; a floor moves the
// party to its arrival cell, parks the first vehicle at the tower, and fades every palette to
// black over 64 frames with the line interrupt on, leaving the VBlank interrupt alone enabled,
// the line vector at the warp's handler and the field's rebuild requested.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/field/key_items/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_world::World;
using game::hooks::Event;

CartridgeImage warp_image() {
  CartridgeImage image = field_world::image();
  image.put(0x35BC4D, {0x50, 0xB0, 0x10, 0xE6, 0xB6, 0x58, 0xCF});  // acknowledge; iret
  image.put(0x358941 + 4 * 1, {0x31, 0x0A, 0x0B, 3});               // floor 1
  image.put(0x358941 + 4 * 23, {0x47, 0x21, 0x22, 1});              // floor 23
  return image;
}

struct Warped {
  std::vector<HookRecorder::Record> events;  // Events 25, 32 {3}/{4} and 41 in order
  std::uint64_t warp_frames = 0;
};

Warped warp_to(World& w, std::uint8_t floor) {
  w.rig.install(game::all_routines());
  w.rig.set_ram8(0xD84B, floor);
  for (std::uint16_t at = 0xC400; at < 0xC600; at += 2) w.rig.set_ram16(at, 0x0FFF);
  HookRecorder hooks(w.rig.session());
  auto& cpu = w.rig.cpu();
  cpu.ax = 0x1111;
  cpu.cx = 0x3333;
  cpu.di = 0x6666;
  EXPECT_TRUE(w.call(0x5000, 0xBB52, 200));
  EXPECT_EQ(cpu.ax, 0x1111);
  EXPECT_EQ(cpu.cx, 0x3333);
  EXPECT_EQ(cpu.di, 0x6666);
  Warped out;
  for (const auto& r : hooks.records()) {
    if (r.kind != HookRecorder::Kind::event) continue;
    const auto e = static_cast<Event>(r.number);
    if (e == Event::audio_context || e == Event::destination_warp ||
        (e == Event::frame_wait && (r.args.a == 3 || r.args.a == 4))) {
      out.events.push_back(r);
    }
  }
  const auto warp = hooks.events(Event::destination_warp);
  if (warp.size() == 2) out.warp_frames = warp[1].frame - warp[0].frame;
  return out;
}

TEST(AnimateDestinationWarp, AFloorOutside1To23DoesNothing) {
  for (const std::uint8_t floor : {std::uint8_t{0}, std::uint8_t{24}}) {
    World w(warp_image());
    const Warped warped = warp_to(w, floor);
    ASSERT_EQ(warped.events.size(), 2u) << "floor " << int{floor};
    EXPECT_EQ(warped.events[0].number, static_cast<int>(Event::audio_context));
    EXPECT_EQ(warped.events[0].args.a, 3) << "the warp's audio context";
    EXPECT_EQ(warped.events[1].args.a, 0);
    EXPECT_EQ(w.rig.ram8(0xD0DC), field_world::kMap) << "not moved";
    EXPECT_EQ(w.rig.ram8(0xD6F5), 0) << "no rebuild";
    EXPECT_EQ(w.rig.ram16(0xC400), 0x0FFF) << "no fade";
  }
}

TEST(AnimateDestinationWarp, MovesThePartyAndFadesOut) {
  struct Case {
    std::uint8_t floor, map, x, y, facing;
  };
  for (const Case& c : {Case{1, 0x31, 0x0A, 0x0B, 3}, Case{23, 0x47, 0x21, 0x22, 1}}) {
    SCOPED_TRACE(testing::Message() << "floor " << int{c.floor});
    World w(warp_image());
    w.rig.wsc().out8(0xB2, 0x47);
    const Warped warped = warp_to(w, c.floor);
    const int expected[][2] = {{25, 3}, {32, 3}, {41, 1}, {41, 0}, {32, 4}, {25, 0}};
    ASSERT_EQ(warped.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(warped.events[i].number, expected[i][0]) << "event " << i;
      EXPECT_EQ(warped.events[i].args.a, expected[i][1]) << "event " << i;
    }
    // Sixteen passes of four VBlank waits; the first wait ends in the frame the warp began.
    EXPECT_GE(warped.warp_frames, 63u);
    EXPECT_LE(warped.warp_frames, 64u);
    EXPECT_EQ(w.rig.ram8(0xD0DC), c.map);
    EXPECT_EQ(w.rig.ram8(0xD0DD), c.x);
    EXPECT_EQ(w.rig.ram8(0xD0DE), c.y);
    EXPECT_EQ(w.rig.ram8(0xC810), c.facing);
    EXPECT_EQ(w.rig.ram8(0xD0AF), 0x66);
    EXPECT_EQ(w.rig.ram8(0xD0B0), 0x20);
    EXPECT_EQ(w.rig.ram8(0xD0B1), 0x1F);
    EXPECT_EQ(w.rig.ram8(0xD6F5), 1) << "the field's rebuild requested";
    EXPECT_EQ(w.rig.wsc().in8(0xB2), 0x40) << "only the VBlank interrupt";
    EXPECT_EQ(w.rig.ram16(0x0090), 0xBC4D) << "the warp's line handler";
    EXPECT_EQ(w.rig.ram16(0x0092), 0x5000);
    for (std::uint16_t at = 0xC400; at < 0xC600; at += 2) {
      ASSERT_EQ(w.rig.ram16(at), 0) << "working palette word at 0x" << std::hex << at;
    }
  }
}

}  // namespace
}  // namespace tamrok::test
