// The game's main routine on the synthetic cartridge, its callees stubs that leave traces (the
// opening, the title screen, the title menu and the prologue run natively, the intro skipped with
// A held and the menu answered with scripted keys): the set-up it does once per entry, the roads
// the title menu's results take, from the cold start to character creation, and the restart from
// inside the intro.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/rig/registered_rows.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/sound_image.h"
#include "game/runtime/hooks.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using game::hooks::Args;
using game::hooks::Event;

// Traces the stubs leave (tests/cartridges/routines/story/story_rig.asm).
constexpr std::uint16_t kWaits = 0xDE10;
constexpr std::uint16_t kMenuFades = 0xDE12;
constexpr std::uint16_t kLoadResult = 0xDE13;  // bit 0: a game was loaded
constexpr std::uint16_t kPartyMenuLeave = 0xDE14;
constexpr std::uint16_t kGameMains = 0xDE15;
constexpr std::uint16_t kCreatedParty = 0xDE16;  // RAM 0xD000 after character creation
constexpr std::uint16_t kLeft = 0xDE19;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;

// Event 33 with phase `phase`: 2 an opening begins, 6 a prologue, 0 one of them or a title
// screen ends.
int spans(const HookRecorder& hooks, int phase) {
  int n = 0;
  for (const auto& e : hooks.events(Event::intro_scene)) n += e.args.a == phase;
  return n;
}

// The player of the title loop: holds A through each opening, so that the title screen's intro
// is skipped at its first frame, and answers each title menu with the next result of its list:
// 0 lets the press-a-key screen time out, 1-3 press a key there and choose that entry. Each press
// is held one frame and released the next.
class TitlePlayer {
 public:
  TitlePlayer(GameRig& rig, std::vector<std::uint8_t> results)
      : rig_(rig), results_(std::move(results)) {
    auto& hooks = rig.session().registry;
    opening_ = hooks.subscribe(Event::intro_scene, [this](game::Machine&, const Args& a) {
      if (a.a == 2) rig_.wsc().keys = kA;
    });
    menu_ = hooks.subscribe(Event::title_menu_scene, [this](game::Machine&, const Args& a) {
      if (a.b == 1) {
        rig_.wsc().keys = 0;
        if (next_ < results_.size() && results_[next_] == 0) {
          ++next_;  // the screen times out
          return;
        }
        play({kA}, 3);
      } else if (a.a != 0) {
        const int result = next_ < results_.size() ? results_[next_++] : 3;
        std::vector<std::uint16_t> presses(static_cast<std::size_t>(result - 1), kDown);
        presses.push_back(kA);
        play(presses, 20);  // the menu reads no keys during its fade-in
      }
    });
  }

  // The keys of the frame about to run.
  void before_frame() {
    if (wait_ > 0) {
      --wait_;
      rig_.wsc().keys = 0;
    } else if (step_ < 2 * presses_.size()) {
      rig_.wsc().keys = step_ % 2 == 0 ? presses_[step_ / 2] : 0;
      ++step_;
    }
  }

  std::size_t answered() const { return next_; }

 private:
  void play(std::vector<std::uint16_t> presses, int wait) {
    presses_ = std::move(presses);
    step_ = 0;
    wait_ = wait;
  }

  GameRig& rig_;
  std::vector<std::uint8_t> results_;
  std::size_t next_ = 0;
  std::vector<std::uint16_t> presses_;
  std::size_t step_ = 0;
  int wait_ = 0;
  game::hooks::Subscription opening_, menu_;
};

struct Road {
  const char* what;
  std::vector<std::uint8_t> results;  // of the title menu, in order
  bool opening_allowed;
  std::uint8_t loaded;  // load menu's CF
  std::uint8_t leave;   // the field menu's leave code
  std::uint8_t party;   // RAM 0xD000 after character creation
  int openings, prologues, game_mains, menu_fades, party_closed;
  bool from_reset = false;  // the cold start first, else `main` itself
};

// The title menu, the prologue and the title screen run natively; the rest are the rig's stubs.
TEST(MainRoutine, TitleResultsTakeTheirRoadsAndTheThirdLeavesForTheCartridge) {
  const Road roads[] = {
      {"again, then leave", {0, 3}, true, 0, 0, 0, 2, 0, 0, 2, 0},
      {"opening vetoed", {3}, false, 0, 0, 0, 0, 0, 0, 1, 0},
      {"reset, new game with a party", {1, 3}, true, 0, 0, 0, 1, 1, 1, 2, 0, true},
      {"new game without a party", {1, 3}, true, 0, 0, 0xFF, 1, 1, 0, 2, 0},
      {"load with nothing saved", {2, 3}, true, 0, 0, 0, 1, 1, 1, 2, 0},
      {"load, into the field", {2, 3}, true, 1, 0, 0, 1, 0, 1, 2, 1},
      {"load, field menu left", {2, 3}, true, 1, 1, 0, 1, 0, 0, 2, 0},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    sound::SoundImage image(load_cartridge("story_rig"));
    GameRig rig(image.image());
    // The registry's own rows: the cold start enters `reset` at its ROM address.
    rig.install({registered_row(0x3FC000), registered_row(0x340EE0), registered_row(0x34114E)});
    rig.install_named({"wait_vblank", "read_keypad", "irq_line_compare"});
    rig.wsc().render_enabled = false;  // the opening's 251 frames, undrawn
    HookRecorder hooks(rig.session());
    TitlePlayer player(rig, road.results);
    auto veto = rig.session().registry.subscribe(
        game::hooks::VB::play_opening,
        [&road](game::Machine&, bool value, const game::hooks::Args&) {
          return value && road.opening_allowed;
        });
    if (road.from_reset) {
      rig.start_at(0xFC00, 0x0000);
    } else {
      rig.start_at(0x4000, 0x0EE0);
    }
    rig.wsc().out8(0x60, 0x80);
    rig.set_ram8(kLoadResult, road.loaded);
    rig.set_ram8(kPartyMenuLeave, road.leave);
    rig.set_ram8(kCreatedParty, road.party);
    rig.set_ram16(0xC80A, 0x1234);
    ASSERT_TRUE(rig.run_until(
        [&] {
          player.before_frame();
          return rig.ram8(kLeft) == 1;
        },
        6000, "main leaving"));
    EXPECT_EQ(player.answered(), road.results.size()) << "title menus shown";
    EXPECT_EQ(spans(hooks, 2), road.openings) << "openings played";
    EXPECT_EQ(spans(hooks, 6), road.prologues) << "prologues played";
    EXPECT_EQ(spans(hooks, 0) - spans(hooks, 2) - spans(hooks, 6), road.openings)
        << "title screens played";
    EXPECT_EQ(rig.ram8(kGameMains), road.game_mains);
    EXPECT_EQ(rig.ram8(kMenuFades), road.menu_fades);
    const auto passes = std::count_if(road.results.begin(), road.results.end(),
                                      [](std::uint8_t r) { return r != 1 && r != 2; });
    EXPECT_EQ(rig.ram8(kWaits), passes) << "one 30-frame wait at the end of each pass";
    EXPECT_EQ(hooks.count(Event::party_menu_closed), road.party_closed) << hooks.describe();
    EXPECT_EQ(hooks.count(Event::sound_driver_init), 1);
    EXPECT_EQ(rig.ram16(0xC81C), 1);
    EXPECT_EQ(rig.ram16(0xC81A), 3) << "the title menu's entry count";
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

// With the game's own natives of the game-state clearing and the field's sixteen-step fade
// installed, as the game runs them: `main` runs their bodies within its own step (the one returns
// near in the bank, the other far from CS = 0x5000, whatever the cartridge's call looks like), so
// a pass clears the game state, a loaded game fades into the field, and the third entry leaves.
TEST(MainRoutine, RunsTheRegisteredClearingAndFadeOnEachRoad) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> results;
    std::uint8_t loaded;
    int game_mains;
  };
  const Case cases[] = {{"leave at once", {3}, 0, 0}, {"load, into the field", {2, 3}, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sound::SoundImage image(load_cartridge("story_rig"));
    GameRig rig(image.image());
    rig.install({registered_row(0x340EE0), registered_row(0x34114E), registered_row(0x34106D),
                 registered_row(0x3503BE)});
    rig.install_named({"wait_vblank", "read_keypad", "irq_line_compare"});
    rig.wsc().render_enabled = false;
    TitlePlayer player(rig, k.results);
    rig.start_at(0x4000, 0x0EE0);
    rig.wsc().out8(0x60, 0x80);
    rig.set_ram8(kLoadResult, k.loaded);
    rig.set_ram8(kPartyMenuLeave, 0);
    rig.set_ram8(0xD000, 0x5A);
    ASSERT_TRUE(rig.run_until(
        [&] {
          player.before_frame();
          return rig.ram8(kLeft) == 1;
        },
        3000, "main leaving"));
    EXPECT_EQ(player.answered(), k.results.size());
    EXPECT_EQ(rig.ram8(kGameMains), k.game_mains);
    EXPECT_EQ(rig.ram8(0xD000), 0xFF) << "the game state cleared: no party";
    EXPECT_EQ(rig.cpu().cs, 0xF000);
  }
}

// Start+A+B held in the intro restarts the game from inside the title screen's fiber: no catcher
// of the intro stops it, the title screen's span still closes, and main begins again.
TEST(MainRoutine, StartABInsideTheIntroStartsMainAgain) {
  sound::SoundImage image(load_cartridge("story_rig"));
  GameRig rig(image.image());
  rig.install({registered_row(0x340EE0), registered_row(0x34114E)});
  rig.install_named({"wait_vblank", "read_keypad", "irq_line_compare"});
  rig.wsc().render_enabled = false;
  HookRecorder hooks(rig.session());
  TitlePlayer player(rig, {3});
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
  rig.wsc().keys = 0;
  ASSERT_TRUE(rig.run_until(
      [&] {
        player.before_frame();
        return rig.ram8(kLeft) == 1;
      },
      2500, "main leaving"));
  EXPECT_EQ(starts, 2) << "main set up twice";
  EXPECT_EQ(spans(hooks, 2), 2) << "two openings";
  EXPECT_EQ(spans(hooks, 0), 4) << "both openings' and both title screens' spans closed";
  EXPECT_EQ(player.answered(), 1u) << "the title menu reached once, after the restart";
  EXPECT_EQ(rig.cpu().cs, 0xF000);
}

}  // namespace
}  // namespace tamrok::test
