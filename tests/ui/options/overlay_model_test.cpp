/*
 * Checks the list of pages and rows the overlay builds from the settings, the bindings and the
 * host's hooks, without sending it a menu action. A test prepares settings or hooks, calls
 * init_overlay() and then reads model(); only the last drives a separate overlay whose init fails.
 * Pages and rows are addressed by index, headers included, so inserting or moving a row shifts the
 * numbers used here and in the navigation tests.
 */
#include <gtest/gtest.h>

#include "overlay_fixture.h"

namespace tamrok::test {
namespace {

using ui::Overlay;

// Header rows are included, so a position in the result is also the row's index in the page.
std::vector<std::string> labels(const Overlay::PageInfo& page) {
  std::vector<std::string> out;
  for (const Overlay::RowInfo& row : page.rows) out.push_back(row.label);
  return out;
}

TEST_F(OverlayTest, PagesFollowTheSettingsCategories) {
  init_overlay();
  const std::vector<Overlay::PageInfo> pages = overlay.model();
  std::vector<std::string> names;
  std::vector<std::string> helps;
  for (const Overlay::PageInfo& page : pages) {
    names.push_back(page.name);
    helps.push_back(page.help);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Video", "Audio", "Keyboard", "Gamepad", "Gameplay",
                                             "Cheats", "System"}));
  EXPECT_EQ(helps, (std::vector<std::string>{
                       "Graphics options", "Audio options", "Map WSC buttons to keyboard keys",
                       "Menu: {A} accept, {B} back; {Options}: Options", "Gameplay options",
                       "Cheat options", "System options"}));

  // Video: five settings, the Enhanced header, seven Enhanced settings.
  const Overlay::PageInfo& video = pages[0];
  EXPECT_EQ(labels(video), (std::vector<std::string>{
                               "Graphics", "Fullscreen", "Borderless", "Performance", "Screen Mode",
                               "Enhanced", "Mode 7 World Map", "Field Zoom", "Tilt-Shift",
                               "HD Battles", "Bloom FX", "Lighting FX", "Water FX"}));
  // Five settings take rows 0 to 4, so the header is row 5 and the Enhanced settings start at row
  // 6.
  EXPECT_EQ(video.rows[5].kind, Overlay::header);

  EXPECT_EQ(labels(pages[4]),
            (std::vector<std::string>{"Skip Intro", "Message Speed", "Battle Speed", "Fast-Forward",
                                      "Fast-Forward VFX", "Hold Button to", "Auto-Target",
                                      "Enemy HP", "Monster Meat Preview", "Confirm Esper Changes",
                                      "Y1 Shortcut", "Y2 Shortcut", "Y3 Shortcut", "Y4 Shortcut"}));
  EXPECT_EQ(labels(pages[6]), (std::vector<std::string>{"Language", "Reset to Default Settings",
                                                        "Reset Game", "Quit Game"}));
  // Row 0, Language, is left out; rows 1 to 3 are actions that have to ask before they run.
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_TRUE(pages[6].rows[i].confirm) << pages[6].rows[i].label;
}

TEST_F(OverlayTest, BindingPagesListEveryButtonBetweenTheirHeaders) {
  init_overlay();
  const std::vector<Overlay::PageInfo> pages = overlay.model();
  const Overlay::PageInfo& keyboard = pages[2];
  const Overlay::PageInfo& gamepad = pages[3];
  // The touch-controls setting is hidden without touch support.
  EXPECT_EQ(gamepad.rows[0].label, "Swap A/B");
  EXPECT_EQ(gamepad.rows[1].label, "Icon Type");
  // 17 buttons, a header above them, a second header and Reset Bindings make 20 rows; the gamepad
  // page has two settings on top, so 22. ASSERT stops the test on a mismatch, because the indexing
  // below would run past the end.
  ASSERT_EQ(keyboard.rows.size(), 20u);
  ASSERT_EQ(gamepad.rows.size(), 22u);
  const std::vector<std::string> buttons = {"A",
                                            "B",
                                            "X1",
                                            "X2",
                                            "X3",
                                            "X4",
                                            "Y1",
                                            "Y2",
                                            "Y3",
                                            "Y4",
                                            "Start",
                                            "Options",
                                            "Encounters On/Off",
                                            "Toggle Minimap",
                                            "Mode Down",
                                            "Mode Up",
                                            "Fast Forward"};
  for (const auto* page : {&keyboard, &gamepad}) {
    // Index of the first header. The gamepad page's two settings push everything down by 2, so
    // button A is row 1 on one page and row 3 on the other.
    const std::size_t top = page == &gamepad ? 2 : 0;
    EXPECT_EQ(page->rows[top].kind, Overlay::header) << page->name;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const Overlay::RowInfo& row = page->rows[top + 1 + i];
      EXPECT_EQ(row.kind, Overlay::binding) << page->name << " row " << top + 1 + i;
      EXPECT_EQ(row.label, buttons[i]) << page->name;
      EXPECT_EQ(row.pad, page == &gamepad) << page->name;
    }
    // The buttons end at top + 17, so on the gamepad page the second header is row 20 and the
    // reset row 21, the last one.
    EXPECT_EQ(page->rows[top + 18].kind, Overlay::header);
    EXPECT_EQ(page->rows[top + 19].label, "Reset Bindings");
    EXPECT_TRUE(page->rows[top + 19].confirm);
  }
}

TEST_F(OverlayTest, TeleportJoinsTheCheatsOnlyWithTheWarpHook) {
  init_overlay();
  EXPECT_EQ(overlay.model()[5].rows.size(), 8u);
  // The hooks are handed over at init, so the overlay is shut down and set up again to get the new
  // ones.
  overlay.shutdown();
  Overlay::Hooks with = hooks();
  with.warp_to_floor = [this](int floor) { warps.push_back(floor); };
  with.floor_count = [] { return 5; };
  init_overlay(std::move(with));
  const Overlay::PageInfo cheats = overlay.model()[5];
  ASSERT_EQ(cheats.rows.size(), 9u);
  EXPECT_EQ(cheats.rows[8].label, "Teleport");
  EXPECT_TRUE(cheats.rows[8].has_count);
}

TEST_F(OverlayTest, EnhancedRowsFollowTheGraphicsLevel) {
  init_overlay();
  struct Case {
    int graphics;
    bool enabled;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    // model() is read again after each change with no new init, so the enabled flags must follow
    // the setting's present value.
    config.set(*settings.graphics, c.graphics);
    const Overlay::PageInfo video = overlay.model()[0];
    for (std::size_t i = 6; i < video.rows.size(); ++i) {
      EXPECT_EQ(video.rows[i].enabled, c.enabled)
          << video.rows[i].label << " at level " << c.graphics;
    }
    EXPECT_TRUE(video.rows[4].enabled);
  }
  // A session override counts, not the stored value.
  config.set(*settings.graphics, 1);
  // The stored level 1 alone would disable the row; the override of 2 enables it.
  config.override_session(*settings.graphics, 2);
  EXPECT_TRUE(overlay.model()[0].rows[6].enabled);
}

TEST_F(OverlayTest, WithoutTheGraphicsSettingTheEnhancedRowsAreOrdinary) {
  // Cleared before init_overlay(), so that the overlay is set up without this setting.
  settings.graphics = nullptr;
  init_overlay();
  const Overlay::PageInfo video = overlay.model()[0];
  // The 13 Video rows lose the Graphics row and the Enhanced header, which leaves 11.
  EXPECT_EQ(labels(video).size(), 11u);
  for (const Overlay::RowInfo& row : video.rows) {
    EXPECT_NE(row.kind, Overlay::header);
    EXPECT_TRUE(row.enabled) << row.label;
  }
}

TEST_F(OverlayTest, AFailedSetUpLeavesTheOverlayInert) {
  Overlay broken;
  // The null first argument makes init fail, and the calls after it must still be harmless: no
  // pages, no opening, no row to show.
  EXPECT_FALSE(broken.init(nullptr, config, settings, hooks()));
  EXPECT_TRUE(broken.model().empty());
  broken.set_open(true);
  EXPECT_FALSE(broken.is_open());
  EXPECT_FALSE(input->menu_open) << "an inert overlay must not freeze the game";
  broken.frame({}, 0.1f);
  EXPECT_FALSE(broken.show("Video", 0));
}

}  // namespace
}  // namespace tamrok::test
