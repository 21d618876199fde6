// The ending against its stand-in (tests/cartridges/routines/story/scene_effects_standins.asm):
// it never returns, so each comparison ends where it hands the processor on, at the game's main
// routine (0x4000:0x0EE0), once the field menu it opens at category 6 has closed (its handler
// here a stub that counts its call and returns). The prompt waits for a new A: one held from
// before the ending, B, and presses on either side of the prompt's blink are in the table.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"
#include "game/routines/story/scenes/scene_effects_world.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kEnding = 0x3C38C0;
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
// Drawn states of the random comparison; in the sanitized test build a state (the fade, the
// picture's wait and the menu's frames) costs about 26 ms of CPU.
constexpr int kDrawnStates = 200;

const CartridgeImage& ending_image() {
  static const CartridgeImage image = [] {
    CartridgeImage built = scene_effects_world::image();
    // The menu's direct handlers are counted from BL = 0: BL = 6 takes the seventh word.
    built.put16(0x3414AF + 2 * 6, 0xF000);
    built.put(0x34F000, {0x36, 0xFE, 0x06, 0x84, 0xDF, 0xC3});  // inc byte [ss:0xDF84]; ret
    return built;
  }();
  return image;
}

// The fade-out and the wait end at frame 219, the picture is up from frame 236.
DiffCase ending_case(std::uint16_t held, std::uint16_t counter, std::vector<KeyStep> keys) {
  DiffCase c = scene_world::scene_case_on(
      ending_image(), scene_effects_world::other_routines(), kEnding,
      [held, counter](emu::Wsc& wsc) {
        for (int i = 0; i < 0x400; ++i) wsc.ram[0xC400 + i] = static_cast<std::uint8_t>(i * 11 + 3);
        field_menu::load_texts(wsc);
        wsc.ram[0xD0E5] = 0;
        wsc.ram[0xC812] = 1;
        wsc.ram[0xC800] = static_cast<std::uint8_t>(held);
        wsc.ram[0xC801] = static_cast<std::uint8_t>(held >> 8);
        wsc.ram[0xC80C] = static_cast<std::uint8_t>(counter);
        wsc.ram[0xC80D] = static_cast<std::uint8_t>(counter >> 8);
      },
      420);
  c.stops_at = DiffCase::Place{0x4000, 0x0EE0};
  c.keys = std::move(keys);
  c.hooks = {{HookRecorder::Kind::event, 35, {1, 0, 0}},
             {HookRecorder::Kind::event, 35, {0, 0, 0}}};
  return c;
}

TEST(SceneEndingAgainstRom, EndsAtTheMainRoutineAfterANewA) {
  struct Case {
    std::string what;
    std::uint16_t held;     // word 0xC800 on entry
    std::uint16_t counter;  // word 0xC80C on entry: the prompt's blink
    std::vector<KeyStep> keys;
  };
  const Case cases[] = {
      {"A held from before, released, pressed anew",
       kA,
       0x0000,
       {{0, kA}, {250, 0}, {260, kA}, {261, 0}}},
      {"B on the prompt, A on its first frame", 0, 0x001F, {{240, kB}, {241, 0}, {237, kA}}},
      {"A late, the prompt blinking across a 32-frame turn", 0, 0x7FE0, {{300, kA}, {301, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(ending_case(k.held, k.counter, k.keys));
  }
}

TEST(SceneEndingAgainstRom, RandomStates) {
  DiffCase c = ending_case(0, 0, {{280, kA}, {281, 0}});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, kDrawnStates, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags |= emu::V30MZ::kIF;
    if (d.chance(1, 2)) wsc.cpu.flags |= emu::V30MZ::kDF;
    const std::uint16_t counter = d.word();
    wsc.ram[0xC80C] = static_cast<std::uint8_t>(counter);
    wsc.ram[0xC80D] = static_cast<std::uint8_t>(counter >> 8);
    for (int i = 0; i < 0x400; ++i) wsc.ram[0xC400 + i] = d.byte();
  });
}

}  // namespace
}  // namespace tamrok::test
