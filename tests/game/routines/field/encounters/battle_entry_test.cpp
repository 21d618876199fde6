// The entry into battle on the test field: the transition's 40 frames (the window closing by 3
// pixels a side each frame, the line groups drifting apart, the line interrupt pointed at its
// handler and switched off again), the battle engine called once, the field rebuilt with the
// registers kept; and a battle that leaves by another way ends it without the rebuild.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/encounters/routines.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_world::World;
using game::hooks::Event;

constexpr std::uint16_t kBattles = 0xDF88;

CartridgeImage battle_image(bool returns) {
  CartridgeImage image = field_world::image();
  // The battle's debug menu (run with RAM 0xC81C set): counts its calls, then cancels the
  // battle or leaves for the caller's halt.
  image.put(0x365A3D, {0x36, 0xFF, 0x06, 0x88, 0xDF});  // inc word [ss:0xDF88]
  if (returns) {
    image.put(0x365A42, {0x36, 0xC6, 0x06, 0x2A, 0xDD, 0xFF, 0xCB});  // mov [0xDD2A], 0xFF; retf
  } else {
    image.put(0x365A42, {0xEA, static_cast<std::uint8_t>(field_world::kCaller + 5),
                         static_cast<std::uint8_t>((field_world::kCaller + 5) >> 8), 0, 0});
  }
  // The transition's line handler acknowledges the line-compare interrupt.
  image.put(0x351310, {0x50, 0xB0, 0x10, 0xE6, 0xB6, 0x58, 0xCF});
  return image;
}

// Every registered routine but the debug menu, whose address the image's patch takes.
std::vector<game::Routine> rows_but_debug_menu() {
  std::vector<game::Routine> rows;
  for (const game::Routine& row : game::all_routines()) {
    if (row.address != 0x365A3D) rows.push_back(row);
  }
  return rows;
}

// What the transition leaves as its Event 25 closes (the field's rebuild clears RAM 0xD509 on).
struct AtClose {
  std::uint8_t scrolls[8] = {};
  std::uint8_t window[4] = {};
  std::uint16_t vector[2] = {};
  std::uint8_t interrupts = 0, maps = 0;
};

TEST(EnterFieldBattle, TransitionBattleAndTheFieldRebuilt) {
  World w(battle_image(true));
  w.rig.install(rows_but_debug_menu());
  HookRecorder hooks(w.rig.session());
  AtClose seen;
  auto closing = w.rig.session().registry.subscribe(
      Event::audio_context, [&](game::Machine&, const game::hooks::Args& args) {
        if (args.a != 0) return;
        for (std::uint16_t i = 0; i < 8; ++i) seen.scrolls[i] = w.rig.ram8(0xD509 + i);
        for (std::uint8_t i = 0; i < 4; ++i) seen.window[i] = w.rig.wsc().in8(0x08 + i);
        seen.vector[0] = w.rig.ram16(0x0090);
        seen.vector[1] = w.rig.ram16(0x0092);
        seen.interrupts = w.rig.wsc().in8(0xB2);
        seen.maps = w.rig.wsc().in8(0x07);
      });
  auto& cpu = w.rig.cpu();
  cpu.bx = 0x2222;
  cpu.si = 0x5555;
  cpu.bp = 0x7777;
  w.rig.set_ram16(0xC81C, 1);
  ASSERT_TRUE(w.call(0x5000, 0x10A4, 200));
  EXPECT_EQ(w.rig.ram16(kBattles), 1) << "one battle";
  EXPECT_EQ(hooks.count(Event::battle_start), 1);
  EXPECT_EQ(hooks.count(Event::battle_end), 1) << "the cancelled battle still ends";
  const auto audio = hooks.events(Event::audio_context);
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0].args.a, 4) << "battle entry";
  EXPECT_EQ(audio[1].args.a, 0);
  const auto frames = audio[1].frame - audio[0].frame;
  EXPECT_GE(frames, 40u) << "41 VBlank waits";
  EXPECT_LE(frames, 42u);
  // 40 frames: +-4 x and +-1 y a frame per line group.
  const std::uint8_t scrolls[8] = {0xA0, 40, 0xA0, 0xD8, 0x60, 40, 0x60, 0xD8};
  for (std::uint16_t i = 0; i < 8; ++i) {
    EXPECT_EQ(seen.scrolls[i], scrolls[i]) << "line scroll byte " << i;
  }
  // The window: (0, 0)-(224, 144) closed by 3 pixels a side 40 times.
  const std::uint8_t window[4] = {0x78, 0x78, 0x68, 0x18};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen.window[i], window[i]) << "window port " << 8 + i;
  EXPECT_EQ(seen.vector[0], 0x1310) << "line handler";
  EXPECT_EQ(seen.vector[1], 0x5000);
  EXPECT_EQ(seen.interrupts & 0x10, 0) << "line interrupt off again";
  EXPECT_EQ(seen.maps, 0x32);
  int rebuilt = 0;
  for (const auto& e : hooks.events(Event::frame_wait)) {
    rebuilt += e.args.a == 2 && e.frame > audio[1].frame;
  }
  EXPECT_GE(rebuilt, 32) << "the field's frames after the battle (its fade)";
  EXPECT_EQ(cpu.bx, 0x2222);
  EXPECT_EQ(cpu.si, 0x5555);
  EXPECT_EQ(cpu.bp, 0x7777);
}

TEST(EnterFieldBattle, ABattleThatLeavesElsewhereEndsIt) {
  World w(battle_image(false));
  w.rig.install(rows_but_debug_menu());
  HookRecorder hooks(w.rig.session());
  w.rig.set_ram16(0xC81C, 1);
  ASSERT_TRUE(w.call(0x5000, 0x10A4, 200));
  EXPECT_EQ(w.rig.ram16(kBattles), 1);
  EXPECT_EQ(hooks.count(Event::battle_end), 0);
  const auto audio = hooks.events(Event::audio_context);
  ASSERT_EQ(audio.size(), 2u) << "the transition ran";
  int rebuilt = 0;
  for (const auto& e : hooks.events(Event::frame_wait)) rebuilt += e.frame > audio[1].frame;
  EXPECT_EQ(rebuilt, 0) << "no field frames after the battle";
}

}  // namespace
}  // namespace tamrok::test
