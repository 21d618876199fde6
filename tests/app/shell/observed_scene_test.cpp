// The game's scene observer as the presentation sees it: the link scene of each description,
// the Enhanced level's scene while the description is filled in, and the tags the resource load
// hands to the observer.

#include "app/shell/observed_scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../../game/scene/scene_world.h"

namespace tamrok::app {
namespace {

// An observed machine whose frame is a battle: terrain, and an enemy group's row at (40-55, 20).
struct ObservedBattle {
  game::test::SceneWorld world;
  game::SceneObserver observer;
  ObservedScene observed{*world.wsc, observer};

  ObservedBattle() {
    observer.install(*world.wsc);
    world.fill(emu::kPlaneScreen1, 0x345, 0x200, 0);
    for (int x = 0; x < 16; ++x) world.put(emu::kPlaneScreen2, 40 + x, 20, 0x999, 0x300, 4);
  }
};

TEST(ObservedScene, PassagesAreUiOwnedAndGiveTheEnhancedLevelNothing) {
  ObservedBattle shown;
  game::test::SceneWorld& world = shown.world;
  ObservedScene& observed = shown.observed;
  const PresentationScene battle = *observed.describe({}, true, false, false);
  EXPECT_EQ(battle, (PresentationScene{kSceneBattle, kSceneNone, 0, 0, false, false}));
  const EnhancedScene* enhanced = observed.scene();
  ASSERT_NE(enhanced, nullptr);
  EXPECT_EQ(enhanced->codes.size(), std::size_t{224 * 144});
  EXPECT_EQ(enhanced->codes[20 * 224 + 44], game::PresentationScene::kEnemyTop);
  EXPECT_EQ(enhanced->background.size(), std::size_t{224 * 144});
  EXPECT_EQ(enhanced->battle_groups[0][3], 1.0f);

  // A black frame after the battle: a passage whose content is not filled in.
  world.fill(emu::kPlaneScreen1, 0x000, 0x200, 0);
  world.layers().planes[emu::kPlaneScreen2].fill({});
  const PresentationScene passage = *observed.describe({}, false, false, false);
  EXPECT_EQ(passage.kind, kSceneTransition);
  EXPECT_EQ(passage.previous_kind, kSceneBattle);
  EXPECT_EQ(passage.transition, 2);
  EXPECT_TRUE(passage.ui_owned);
  EXPECT_FALSE(passage.perspective);
  EXPECT_EQ(observed.scene(), nullptr);
  EXPECT_EQ(observed.last().field_cleared, 1);
}

// The composed picture's host UI mask reaches the description after the compositor has detached
// the machine's sink; a sink attached at the time is the one read.
TEST(ObservedScene, TheComposedPicturesHostMaskReservesItsPixels) {
  ObservedBattle shown;
  game::test::SceneWorld& world = shown.world;
  ObservedScene& observed = shown.observed;
  constexpr std::size_t kWindow = 20 * 224 + 44;
  constexpr std::size_t kEnemy = 20 * 224 + 46;
  std::vector<std::uint8_t> composed(emu::kScreenPixels, 0);
  composed[kWindow] = 1;
  std::vector<std::uint8_t> attached(emu::kScreenPixels, 0);
  attached[kEnemy] = 1;
  const std::uint32_t enemy = game::PresentationScene::kEnemyTop;
  const struct {
    const char* what;
    const std::vector<std::uint8_t>* lent;
    std::uint8_t* sink;
    std::uint32_t window, other;
  } kCases[] = {
      {"no mask", nullptr, nullptr, enemy, enemy},
      {"the composed mask", &composed, nullptr, 0xFF0000 | enemy, enemy},
      {"the attached sink", &composed, attached.data(), enemy, 0xFF0000 | enemy},
  };
  for (const auto& c : kCases) {
    observed.use_host_mask(c.lent);
    world.wsc->host_mask = c.sink;
    ASSERT_TRUE(observed.describe({}, true, false, false)) << c.what;
    ASSERT_NE(observed.scene(), nullptr) << c.what;
    EXPECT_EQ(observed.scene()->codes[kWindow], c.window) << c.what;
    EXPECT_EQ(observed.scene()->codes[kEnemy], c.other) << c.what;
    EXPECT_EQ(world.wsc->host_mask, c.sink) << c.what << ": the sink is as it was";
  }
  world.wsc->host_mask = nullptr;
}

// The Enhanced level's scene is the observer's content: kept without a copy while the frame is
// the last one, and the new content once one byte the description reads has changed.
TEST(ObservedScene, TheEnhancedSceneFollowsTheContentTheObserverKeepsOrMakesAnew) {
  ObservedBattle shown;
  game::test::SceneWorld& world = shown.world;
  game::SceneObserver& observer = shown.observer;
  ObservedScene& observed = shown.observed;
  constexpr std::size_t kEnemy = 20 * 224 + 44;
  ASSERT_TRUE(observed.describe({}, true, false, false));
  ASSERT_NE(observed.scene(), nullptr);
  const std::vector<std::uint32_t> codes = observed.scene()->codes;
  const std::uint64_t revision = observer.content_revision();

  ++world.wsc->frame_counter;
  ASSERT_TRUE(observed.describe({}, true, false, false));
  EXPECT_EQ(observer.content_revision(), revision) << "an unchanged frame made anew";
  ASSERT_NE(observed.scene(), nullptr);
  EXPECT_EQ(observed.scene()->codes, codes);

  world.put(emu::kPlaneSpritesAbove, 44, 20, 0x777, 200, 7);  // a menu sprite over the enemy
  ASSERT_TRUE(observed.describe({}, true, false, false));
  ASSERT_NE(observed.scene(), nullptr);
  EXPECT_EQ(observed.scene()->codes[kEnemy],
            0xFF0000 | game::PresentationScene::kEnemyCoveredOrEffect);
  EXPECT_EQ(std::vector<std::uint32_t>(observed.last().ownership.begin(),
                                       observed.last().ownership.end()),
            observed.scene()->codes);
}

// While nothing can draw the content, a description leaves it to the first reader: the twin of
// an observed scene that always makes it shows the same content at every read, at the WSC level
// (no reader but an unexpected one), at a change to the Enhanced level and through its blend
// (the content made with each description), and back. The composed picture's mask the readers
// get is the one of the description, however often a held game composes it again.
TEST(ObservedScene, ContentNobodyReadsWaitsForItsReaderAndIsWhatAnEagerObserverShows) {
  ObservedBattle shown;
  game::test::SceneWorld& world = shown.world;
  ObservedScene& lazy = shown.observed;
  game::SceneObserver eager_observer;
  eager_observer.install(*world.wsc);
  ObservedScene eager{*world.wsc, eager_observer};
  bool drawn = false;  // a reader may draw this step: the Enhanced level or its blend
  lazy.content_read = [&] { return drawn; };
  std::vector<std::uint8_t> composed(emu::kScreenPixels, 0);
  lazy.use_host_mask(&composed);
  eager.use_host_mask(&composed);
  const auto same = [](const EnhancedScene& a, const EnhancedScene& b) {
    return a.codes == b.codes && a.background == b.background && a.water == b.water &&
           a.actors == b.actors && a.lights == b.lights && a.battle_groups == b.battle_groups &&
           a.palette_fade == b.palette_fade;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool drawn;
    bool read;
  };
  const Step steps[] = {
      {"the battle at WSC", [] {}, false, false},
      {"a menu sprite over the enemy",
       [&] { world.put(emu::kPlaneSpritesAbove, 44, 20, 0x777, 200, 7); }, false, false},
      {"a window in the composed picture", [&] { composed[20 * 224 + 50] = 1; }, false, false},
      {"an unexpected reader at WSC", [&] { ++world.wsc->frame_counter; }, false, true},
      {"the enemy moves, unread", [&] { world.put(emu::kPlaneScreen2, 80, 30, 0x999, 0x300, 5); },
       false, false},
      {"the level changes to Enhanced", [&] { ++world.wsc->frame_counter; }, true, true},
      {"the blend: a second group",
       [&] { world.put(emu::kPlaneScreen2, 120, 60, 0x999, 0x300, 6); }, true, true},
      {"the blend: the window closes", [&] { composed[20 * 224 + 50] = 0; }, true, true},
      {"back at WSC", [&] { world.put(emu::kPlaneScreen2, 10, 10, 0x999, 0x300, 4); }, false,
       false},
      {"read again", [&] { ++world.wsc->frame_counter; }, false, true},
  };
  for (const Step& step : steps) {
    step.change();
    drawn = step.drawn;
    const std::uint64_t passes = shown.observer.pixel_passes();
    ASSERT_EQ(lazy.describe({}, true, false, false), eager.describe({}, true, false, false))
        << step.what;
    if (step.drawn) {
      EXPECT_EQ(shown.observer.pixel_passes(), passes + 1) << step.what << ": made at once";
    } else {
      EXPECT_EQ(shown.observer.pixel_passes(), passes) << step.what << ": made for nobody";
    }
    // A held game composes its picture again before the frame is drawn.
    const std::vector<std::uint8_t> described = composed;
    composed[100 * 224 + 100] = 1;
    if (step.read) {
      ASSERT_NE(lazy.scene(), nullptr) << step.what;
      ASSERT_NE(eager.scene(), nullptr) << step.what;
      EXPECT_TRUE(same(*lazy.scene(), *eager.scene())) << step.what;
      EXPECT_EQ(lazy.last(), eager.last()) << step.what;
    }
    composed = described;
  }
}

// The field's lights and water are gathered once something can draw them, and from then on.
TEST(ObservedScene, GathersTheFieldsLightsOnceSomethingDrawsThem) {
  game::test::SceneWorld world;
  game::SceneObserver observer;
  ObservedScene observed(*world.wsc, observer);
  bool drawn = false;
  observed.lights_read = [&] { return drawn; };
  observed.describe({}, false, false, false);
  EXPECT_FALSE(observer.field_lights) << "gathered with nothing to draw them";
  drawn = true;
  observed.describe({}, false, false, false);
  EXPECT_TRUE(observer.field_lights);
  drawn = false;  // the renderer is being rebuilt after a device loss
  observed.describe({}, false, false, false);
  EXPECT_TRUE(observer.field_lights) << "the rebuilt renderer would find no lights";
}

TEST(ObserverMaterials, ABrokenTagFileLeavesTheTagsAsTheyWere) {
  game::SceneObserver observer;
  ObserverMaterials materials(observer);
  const std::string lit =
      "{\"version\": 4, \"tileset\": 3, \"metatiles\": [{\"metatile\": 10, \"mirror\": -1, "
      "\"light\": {\"enabled\": true, \"type\": \"flame\", \"color\": \"#FF8000\", \"radius\": "
      "20, \"intensity\": 1}, \"confidence\": 1, \"evidence\": \"test\"}]}";
  std::string error;
  ASSERT_TRUE(materials.load_lights(3, lit, &error)) << error;
  ASSERT_NE(observer.light_tags.find(3, 10, 0), nullptr);
  EXPECT_FALSE(materials.load_lights(3, "{\"version\": 4", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_NE(observer.light_tags.find(3, 10, 0), nullptr) << "the earlier tags stay";
  EXPECT_EQ(materials.light_tilesets(), std::vector<int>{3});

  // The landmark defaults are the observer's own table; an untouched defaults file is renewed.
  const std::string defaults = materials.landmarks_csv();
  EXPECT_EQ(materials.refresh_landmarks(defaults), defaults);
  EXPECT_FALSE(materials.load_landmarks("not a landmark file", &error));
  EXPECT_EQ(observer.landmark_tags.csv(), defaults);
}

}  // namespace
}  // namespace tamrok::app
