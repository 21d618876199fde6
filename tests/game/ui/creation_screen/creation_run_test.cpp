// The host creation screen over the game's own creation routine: the set-up runs on its stand-in
// cartridge with scripted keys, the compositor composes the host pictures, and the host follows
// the game's RAM while its filters steer the game: Right opens the panel without moving the
// game's cursor, the name entry's host page sends its own byte, and Start ends the entry.

#include <gtest/gtest.h>

#include "game/routines/town/creation/creation_rig.h"
#include "game/ui/chrome_scene.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/creation_screen/creation_ui.h"
#include "game/ui/inventory/screen_draws.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

constexpr int kAfterFade = 24;  // the opening fade reads the keypad for 16 frames
constexpr int kSpacing = 8;
constexpr std::uint8_t kFirstHiragana = 0x60;  // the stand-in's second sheet starts at 0x60

struct CreationRun : creation::Machine {
  game::CreationUi ui;
  game::HostPicture host;
  std::uint64_t base = 0;

  CreationRun() {
    for (unsigned at = 0xD000; at < 0xD000 + 4 * 31; ++at)
      rig.set_ram8(static_cast<std::uint16_t>(at), 0xFF);
    ui.install(rig.wsc());
    game::HostPicture::Screens screens;
    screens.creation = &ui;
    host.install(rig.wsc(), screens);
  }
  void start(const std::vector<std::uint16_t>& keys) {
    base = rig.wsc().frame_counter;
    rig.cpu().ax = 0x3C00;
    rig.cpu().bx = 0x5A00;
    rig.start_at(0x4000, creation::kSetupCaller);
    rig.cpu().sp = 0x3800;
    rig.cpu().flags |= emu::V30MZ::kIF;
    // Eight frames between presses: the compositor composes anew once the machine has drawn a
    // whole frame after the game caught up.
    std::vector<KeyStep> steps;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const std::uint64_t at = base + kAfterFade + kSpacing * k;
      steps.push_back({at, keys[k]});
      steps.push_back({at + 1, 0});
    }
    rig.script_keys(steps);
  }
  // Runs to six frames after key `key`, ticking the screens.
  void run_to_key(int key) {
    const std::uint64_t to = base + static_cast<std::uint64_t>(kAfterFade + kSpacing * key + 6);
    while (rig.wsc().frame_counter < to && rig.ram8(creation::kReturned) != 1) {
      rig.run_frames(1);
      ui.frame(rig.wsc());
      host.frame(rig.wsc());
    }
  }
  // What the compositor's picture drew, with the game's window art in place.
  void compose() {
    Wsc& wsc = rig.wsc();
    for (int t = 0; t < 9; ++t) {
      const auto bytes = tile_bytes(kWindowArt[static_cast<std::size_t>(t)]);
      for (int i = 0; i < 32; ++i)
        wsc.ram[kArtAddress + 32 * t + i] = bytes[static_cast<std::size_t>(i)];
    }
    host.picture_impl(wsc, emu::kColorPlain, false, false, nullptr);
  }
};

TEST(CreationRun, PanelNameEntryAndTheGamesLoop) {
  CreationRun run;
  run.start(
      {Wsc::kKeyX2, Wsc::kKeyX3, Wsc::kKeyX4, Wsc::kKeyX3, Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyStart});
  run.run_to_key(0);
  EXPECT_EQ(run.ui.mode, game::CreationUi::kTypes);
  EXPECT_TRUE(run.ui.details_open) << "Right opened the host panel";
  {
    ScreenDraws draws;
    run.compose();
    EXPECT_EQ(run.host.owner(), game::HostPicture::kCreation);
    EXPECT_TRUE(draws.has(kWindowDraw, 60, 16)) << "the panel's layout";
  }
  run.run_to_key(1);
  EXPECT_EQ(run.rig.ram8(0xD841), 0) << "Down moved the panel's entry, not the game's cursor";
  run.run_to_key(2);
  EXPECT_FALSE(run.ui.details_open) << "Left closed the panel";
  run.run_to_key(3);
  EXPECT_EQ(run.rig.ram8(0xD841), 1) << "the next Down reached the game";
  {
    ScreenDraws draws;
    run.compose();
    EXPECT_TRUE(draws.has(kWindowDraw, 117, 16)) << "the list and preview layout";
    EXPECT_EQ(draws.pointers(), (std::vector<std::array<int, 3>>{{6, 24 + 16, 8}}));
  }
  run.run_to_key(4);
  EXPECT_EQ(run.ui.mode, game::CreationUi::kNaming) << "A chose the type and opened the name entry";
  ASSERT_GE(run.ui.page_list.size(), 2u);
  EXPECT_EQ(run.ui.page_list[0].kind, game::CreationUi::kHiragana);
  {
    ScreenDraws draws;
    run.compose();
    EXPECT_TRUE(draws.has(kWindowDraw, 0, 28)) << "the name entry's page";
  }
  run.run_to_key(5);
  EXPECT_EQ(run.rig.ram8(0xD855), 1);
  EXPECT_EQ(run.rig.ram8(0xD856), kFirstHiragana) << "the host page's first key was typed";
  run.run_to_key(40);
  EXPECT_EQ(run.rig.ram8(creation::kReturned), 1) << "Start ended the name entry and the set-up";
  EXPECT_EQ(run.ui.mode, game::CreationUi::kInactive);
  EXPECT_EQ(run.rig.ram8(0xD000 + 1), kFirstHiragana) << "the member carries the typed name";
}

}  // namespace
}  // namespace tamrok::test
