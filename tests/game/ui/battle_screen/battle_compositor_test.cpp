// The battle screen in the compositor: it owns the picture once commands are taken, and while a
// round runs with the game's palette live, its retained picture follows a colour change of the
// scenery without being composed again.

#include <gtest/gtest.h>

#include "game/ui/battle_screen/battle_ui.h"
#include "game/ui/compositor/compositor_rig.h"

namespace tamrok::test {
namespace {

using game::hooks::Event;

TEST(BattleScreenCompositor, RetainedPictureFollowsTheScenery) {
  CompositorRig rig;
  rig.wsc->capture_layers(true, false);
  rig.wsc->run_frame();
  game::BattleUi battle;
  battle.install(*rig.wsc);
  rig.emit(Event::battle_start, 0);
  rig.emit(Event::battle_input, 0);
  rig.emit(Event::battle_menu, 0);
  rig.wsc->run_frame();  // the scene underlay of the battle's first frame
  // The compositor joins while commands are taken, so its first picture is composed at once.
  game::HostPicture host;
  host.install(*rig.wsc, {.battle = &battle});
  EXPECT_EQ(host.owner(), game::HostPicture::kBattle);
  host.picture(*rig.wsc, emu::kColorPlain, false, false);
  ASSERT_EQ(host.row(0).raster.size(), emu::kScreenPixels);

  // The round starts: the picture is held through the game's redraw, the palette is live.
  rig.emit(Event::battle_round_start, 0);
  ASSERT_TRUE(battle.live_palette(*rig.wsc));
  constexpr std::size_t kScenery = 3000;  // above every window of the command layout
  const std::uint32_t old = host.row(0).retained[kScenery];
  rig.palette_level(9);
  rig.wsc->run_frame();
  const auto shown = host.picture(*rig.wsc, emu::kColorPlain, false, false);
  EXPECT_NE(shown[kScenery], old);
  EXPECT_EQ(shown[kScenery], 0x999999u);

  // Ended by the game: the screen gives the picture back.
  rig.emit(Event::battle_end, 0);
  EXPECT_EQ(host.owner(), game::HostPicture::kNone);
}

}  // namespace
}  // namespace tamrok::test
