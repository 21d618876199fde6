// The game's main routine on the synthetic cartridge, its callees stubs that leave traces (the
// opening and the title screen run natively, the intro skipped with A held): the set-up it does
// once per entry, the roads the title menu's results take, and the restart from inside the intro.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/sound_image.h"
#include "game/runtime/hooks.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;

// Traces the stubs leave (tests/cartridges/routines/story/story_rig.asm).
constexpr std::uint16_t kWaits = 0x0310;
constexpr std::uint16_t kMenuFades = 0x0312;
constexpr std::uint16_t kLoadResult = 0x0313;  // bit 0: a game was loaded
constexpr std::uint16_t kPartyMenuLeave = 0x0314;
constexpr std::uint16_t kGameMains = 0x0315;
constexpr std::uint16_t kPrologues = 0x0318;
constexpr std::uint16_t kLeft = 0x0319;
constexpr std::uint16_t kTitleResults = 0x0320;

// Event 33 with phase `phase`: 2 an opening begins, 0 an opening or a title screen ends.
int spans(const HookRecorder& hooks, int phase) {
  int n = 0;
  for (const auto& e : hooks.events(Event::intro_scene)) n += e.args.a == phase;
  return n;
}

struct Road {
  const char* what;
  std::vector<std::uint8_t> results;  // of the title menu, in order
  bool opening_allowed;
  std::uint8_t loaded;  // load menu's CF
  std::uint8_t leave;   // the field menu's leave code
  std::uint8_t party;   // RAM 0xD000 after character creation
  int openings, prologues, game_mains, menu_fades, party_closed;
};

TEST(MainRoutine, TitleResultsTakeTheirRoadsAndTheThirdLeavesForTheCartridge) {
  const Road roads[] = {
      {"again, then leave", {0, 3}, true, 0, 0, 0, 2, 0, 0, 2, 0},
      {"opening vetoed", {3}, false, 0, 0, 0, 0, 0, 0, 1, 0},
      {"new game with a party", {1, 3}, true, 0, 0, 0, 1, 1, 1, 2, 0},
      {"new game without a party", {1, 3}, true, 0, 0, 0xFF, 1, 1, 0, 2, 0},
      {"load with nothing saved", {2, 3}, true, 0, 0, 0, 1, 1, 1, 2, 0},
      {"load, into the field", {2, 3}, true, 1, 0, 0, 1, 0, 1, 2, 1},
      {"load, field menu left", {2, 3}, true, 1, 1, 0, 1, 0, 0, 2, 0},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    sound::SoundImage image(load_cartridge("story_rig"));
    GameRig rig(image.image());
    rig.install({TAMROK_ROUTINE(game::main, 0x340EE0, 1, 0, 1, 0, 1),
                 TAMROK_ROUTINE(game::irq_vblank, 0x34114E, 0, 0, 1, 1, 0)});
    rig.install_named({"wait_vblank", "read_keypad"});
    rig.script_keys({{0, emu::Wsc::kKeyA}});  // the intro skipped at its first frame
    rig.wsc().render_enabled = false;         // the opening's 251 frames, undrawn
    HookRecorder hooks(rig.session());
    auto veto = rig.session().registry.subscribe(
        game::hooks::VB::play_opening,
        [&road](game::Machine&, bool value, const game::hooks::Args&) {
          return value && road.opening_allowed;
        });
    rig.start_at(0x4000, 0x0EE0);
    rig.wsc().out8(0x60, 0x80);
    for (std::size_t i = 0; i < road.results.size(); ++i) {
      rig.set_ram8(static_cast<std::uint16_t>(kTitleResults + i), road.results[i]);
    }
    rig.set_ram8(kLoadResult, road.loaded);
    rig.set_ram8(kPartyMenuLeave, road.leave);
    rig.set_ram8(0xD000, road.party);
    rig.set_ram16(0xC80A, 0x1234);
    ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kLeft) == 1; }, 1200, "main leaving"));
    EXPECT_EQ(spans(hooks, 2), road.openings) << "openings played";
    EXPECT_EQ(spans(hooks, 0) - spans(hooks, 2), road.openings) << "title screens played";
    EXPECT_EQ(rig.ram8(kPrologues), road.prologues);
    EXPECT_EQ(rig.ram8(kGameMains), road.game_mains);
    EXPECT_EQ(rig.ram8(kMenuFades), road.menu_fades);
    const auto passes = std::count_if(road.results.begin(), road.results.end(),
                                      [](std::uint8_t r) { return r != 1 && r != 2; });
    EXPECT_EQ(rig.ram8(kWaits), passes) << "one 30-frame wait at the end of each pass";
    EXPECT_EQ(hooks.count(Event::party_menu_closed), road.party_closed) << hooks.describe();
    EXPECT_EQ(hooks.count(Event::sound_driver_init), 1);
    EXPECT_EQ(rig.ram16(0xC81C), 1);
    EXPECT_EQ(rig.ram16(0xC81A), 0);
    EXPECT_EQ(rig.ram8(0xC820), road.openings != 0 ? 0x92 : 0xFF)
        << "the intro's music wanted, or none yet";
    EXPECT_EQ(rig.ram8(0xC884), 1);
    EXPECT_EQ(rig.ram16(0x0098), 0x114E);
    EXPECT_EQ(rig.ram16(0x009A), 0x4000);
    EXPECT_EQ(rig.wsc().in8(0xB2), 0x40) << "only VBlank enabled";
    EXPECT_EQ(rig.ram8(0x0624), 2) << "the music fades out before the opening plays again";
    EXPECT_EQ(rig.ram16(0x062C), 0xFFFF) << "the driver started with idle records";
    EXPECT_EQ(rig.cpu().cs, 0xF000);
    EXPECT_GE(rig.ram16(0xC80C), 1) << "the VBlank handler counts frames";
  }
}

// Start+A+B held in the intro restarts the game from inside the title screen's fiber: no catcher
// of the intro stops it, the title screen's span still closes, and main begins again.
TEST(MainRoutine, StartABInsideTheIntroStartsMainAgain) {
  sound::SoundImage image(load_cartridge("story_rig"));
  GameRig rig(image.image());
  rig.install({TAMROK_ROUTINE(game::main, 0x340EE0, 1, 0, 1, 0, 1),
               TAMROK_ROUTINE(game::irq_vblank, 0x34114E, 0, 0, 1, 1, 0)});
  rig.install_named({"wait_vblank", "read_keypad"});
  rig.wsc().render_enabled = false;
  HookRecorder hooks(rig.session());
  int title_screens = 0, starts = 0;
  auto press = rig.session().registry.subscribe(Event::intro_scene,
                                                [&](game::Machine&, const game::hooks::Args& a) {
                                                  if (a.a == 1 && ++title_screens == 2)
                                                    rig.wsc().keys = 0x0E;  // scene 1 begins
                                                });
  auto release = rig.session().registry.subscribe(
      Event::sound_driver_init, [&](game::Machine&, const game::hooks::Args&) {
        if (++starts == 2) rig.wsc().keys = emu::Wsc::kKeyA;  // main again: skip this intro
      });
  rig.start_at(0x4000, 0x0EE0);
  rig.wsc().out8(0x60, 0x80);
  rig.set_ram8(kTitleResults, 3);
  ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kLeft) == 1; }, 1200, "main leaving"));
  EXPECT_EQ(starts, 2) << "main set up twice";
  EXPECT_EQ(spans(hooks, 2), 2) << "two openings";
  EXPECT_EQ(spans(hooks, 0), 4) << "both openings' and both title screens' spans closed";
  EXPECT_EQ(rig.ram8(0x031F), 1) << "the title menu reached once, after the restart";
  EXPECT_EQ(rig.cpu().cs, 0xF000);
}

}  // namespace
}  // namespace tamrok::test
