// The shell's host picture over the game's compositor: Enhanced-level pictures from the owning
// screen, with its records ready for the high-resolution menu passes; the handheld's own at the
// other levels.

#include "app/shell/compositor_picture.h"

#include <gtest/gtest.h>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "present/hd_menus/hd_menu_frame_passes.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kWindow = 0x3050A0;

// An inventory that paints a window's interior over rows 8-23, columns 16-79, with its fill
// records, as the toolkit does.
class WindowScreen final : public game::HostScreen {
 public:
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override {
    Picture out = wsc.framebuffer_rgb(mode, gb, false, false);
    emu::UiFill* fill = wsc.host_fill;
    if (fill != nullptr) fill->windows.push_back({8, 24, kWindow, 0x102040, 100});
    for (int y = 8; y < 24; ++y) {
      for (int x = 16; x < 80; ++x) {
        const auto at = static_cast<std::size_t>(y * emu::kScreenWidth + x);
        out[at] = kWindow;
        if (wsc.host_mask != nullptr) wsc.host_mask[at] = 255;
        if (fill == nullptr) continue;
        fill->owner[at] = 1;
        fill->colour[at] = kWindow;
        fill->backing[at] = 0;
      }
    }
    return out;
  }
  bool up() const override { return open; }
  bool open = true;
};

struct AdapterRig {
  std::unique_ptr<emu::Wsc> wsc =
      std::make_unique<emu::Wsc>(load_cartridge("smoke"), std::uint64_t{0});
  WindowScreen inventory;
  bool enhanced = true;
  std::unique_ptr<app::CompositorPicture> host;
  AdapterRig() {
    wsc->run_frame();
    game::HostPicture::Screens screens;
    screens.inventory = &inventory;
    host = std::make_unique<app::CompositorPicture>(*wsc, screens, [this] { return enhanced; });
  }
  // The game's redraw of the inventory begins: the composition holds what it last showed.
  void start_games_redraw() {
    game::Machine m = game::Machine::of(*wsc);
    game::Session::of(*wsc).registry.emit(game::hooks::Event::inventory_tab, m, {1, 0, 0});
  }
};

TEST(CompositorPicture, OwnersWindowReachesTheMenuPasses) {
  AdapterRig rig;
  std::vector<std::uint32_t> picture;
  rig.host->picture(0, picture);
  ASSERT_EQ(picture[8 * 224 + 16], kWindow);
  EXPECT_EQ(rig.host->owner_code(), game::HostPicture::kInventory);
  EXPECT_TRUE(rig.host->host_owns());
  EXPECT_EQ(rig.wsc->host_text, nullptr) << "the sinks are detached after the picture";

  HdMenuSources sources{&rig.host->text(), &rig.host->fill(), &picture, &picture};
  ASSERT_EQ(sources.fill->windows.size(), 1u);
  MenuFill fill;
  fill.rebuild({0, 0, 224 * 4, 144 * 4}, *sources.fill, picture, 1.0f, sources.text);
  EXPECT_EQ(fill.vertices.size(), 16u * 6) << "one quad for each row of the window";

  // The second picture's request leaves the main picture's records alone.
  std::vector<std::uint32_t> second;
  rig.host->picture(1, second);
  EXPECT_EQ(rig.host->fill().windows.size(), 1u);
}

TEST(CompositorPicture, HoldsThroughTheGamesRedrawAndStepsWithTheGame) {
  AdapterRig rig;
  std::vector<std::uint32_t> picture;
  rig.host->picture(0, picture);
  rig.start_games_redraw();
  rig.inventory.open = false;
  rig.wsc->run_frame();
  rig.host->step();
  EXPECT_EQ(rig.wsc->presented_serial, rig.wsc->host_serial);
  rig.host->picture(0, picture);
  EXPECT_TRUE(rig.host->held());
  EXPECT_EQ(picture[8 * 224 + 16], kWindow);
}

TEST(CompositorPicture, OtherLevelsShowTheHandheldsOwnPictureWithoutRecords) {
  AdapterRig rig;
  std::vector<std::uint32_t> picture;
  rig.host->picture(0, picture);
  rig.enhanced = false;
  rig.host->picture(0, picture);
  EXPECT_EQ(picture, rig.wsc->framebuffer_rgb(emu::kColorPlain, false, false, false));
  EXPECT_TRUE(rig.host->fill().windows.empty());
  EXPECT_EQ(rig.host->mask()[8 * 224 + 16], 0);
}

// Records emptied at another level come back with the Enhanced level, though the picture is
// still the one held through the game's redraw.
TEST(CompositorPicture, HeldRecordsReturnWithTheEnhancedLevel) {
  AdapterRig rig;
  std::vector<std::uint32_t> picture;
  rig.host->picture(0, picture);
  rig.start_games_redraw();
  rig.enhanced = false;
  rig.host->picture(0, picture);
  ASSERT_TRUE(rig.host->fill().windows.empty());
  rig.enhanced = true;
  rig.host->picture(0, picture);
  EXPECT_TRUE(rig.host->held());
  EXPECT_EQ(rig.host->fill().windows.size(), 1u);
  EXPECT_EQ(rig.host->mask()[8 * 224 + 16], 255);
}

}  // namespace
}  // namespace tamrok::test
