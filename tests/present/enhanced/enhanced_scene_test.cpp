// The pure steps between the scene and the compositor: the regions the UI restores cover,
// the settings' mapping to the compositor's parameters, and the scripted scene source.

#include <gtest/gtest.h>

#include <memory>

#include "core/config.h"
#include "core/settings.h"
#include "present/enhanced/enhanced_frame_passes.h"
#include "present/enhanced/enhanced_graphics.h"
#include "present/enhanced/enhanced_scene.h"

namespace tamrok {
namespace {

TEST(MarkedRegions, CoverExactlyTheHostUiAndOptionallyTheRestoredPixels) {
  std::vector<std::uint32_t> codes(kScenePixels, 0);
  auto mark = [&](int x0, int y0, int w, int h, std::uint32_t code) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) codes[static_cast<std::size_t>(y * 224 + x)] = code;
    }
  };
  mark(0, 100, 224, 44, 0x010000);  // a message box along the bottom
  mark(10, 10, 4, 4, 0x020000);     // a cursor
  mark(50, 10, 6, 2, 255 << 8);     // an enemy pixel block, restored from the ordinary picture
  const std::vector<SceneRegion> ui = marked_regions(codes, false);
  const std::vector<SceneRegion> expected_ui = {{10, 10, 4, 4}, {0, 100, 224, 44}};
  EXPECT_EQ(ui, expected_ui);
  const std::vector<SceneRegion> with = marked_regions(codes, true);
  std::vector<std::uint32_t> covered(kScenePixels, 0);
  for (const SceneRegion& r : with) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) covered[static_cast<std::size_t>(y * 224 + x)] = 1;
    }
  }
  for (std::size_t i = 0; i < kScenePixels; ++i) {
    const bool marked = codes[i] != 0;
    ASSERT_EQ(covered[i] != 0, marked) << "pixel (" << i % 224 << ", " << i / 224 << ")";
  }
  EXPECT_TRUE(marked_regions(std::vector<std::uint32_t>(10, 0x010000), false).empty())
      << "codes of the wrong size mark nothing";
}

TEST(EnhancedParametersFromSettings, ScaleAsTheOptionsMenuShowsThem) {
  EnhancedLook look;
  look.warm_grade = 150;
  look.bloom_gain = 0.8f;
  look.lights = 100;
  look.water = 60;
  look.beam_style = 2;
  look.battle_lighting = true;
  look.enhanced_weight = 0.5f;
  EnhancedScene scene;
  scene.palette_fade = {0.25f, 0.75f};
  PointLight l;
  l.kind = 4;
  scene.lights = {l};
  const EnhancedParameters p = enhanced_parameters(scene, kSceneBattle, look, 1234);
  EXPECT_FLOAT_EQ(p.warm_grade, 1.5f);
  EXPECT_FLOAT_EQ(p.bloom, 0.8f);
  EXPECT_FLOAT_EQ(p.light_strength, 1.5f) << "enhanced.lights x 1.5 / 100";
  EXPECT_FLOAT_EQ(p.water_strength, 0.6f);
  EXPECT_EQ(p.beam_style, 2);
  EXPECT_FLOAT_EQ(p.battle_lighting, 0.5f) << "the battle lighting at the level blend's share";
  EXPECT_FLOAT_EQ(p.enhanced_weight, 0.5f);
  EXPECT_EQ(p.frame, 1234u);
  EXPECT_FLOAT_EQ(p.palette_fade[0], 0.25f);
  ASSERT_EQ(p.lights.size(), 1u);
  EXPECT_EQ(p.lights[0].kind, 4);
}

// The glow follows the bloom setting through Settings::bloom_gain: full in battle, a quarter
// in every other scene, nothing when the setting is off.
TEST(EnhancedParametersFromSettings, TheBloomGainIsFullOnlyInBattle) {
  Config config;
  Settings settings;
  settings.register_all(config, false);
  const struct {
    int setting;
    int kind;
    float bloom;
  } kCases[] = {
      {40, kSceneBattle, 0.8333334f},
      {40, kSceneField, 0.8333334f * 0.25f},
      {40, kSceneNone, 0.8333334f * 0.25f},
      {0, kSceneBattle, 0.0f},
      {0, kSceneField, 0.0f},
  };
  for (const auto& c : kCases) {
    config.set(*settings.bloom, c.setting);
    const EnhancedParameters p =
        enhanced_parameters(EnhancedScene{}, c.kind, enhanced_look(&settings), 0);
    EXPECT_FLOAT_EQ(p.bloom, c.bloom) << "setting " << c.setting << ", scene kind " << c.kind;
  }
}

// The battle lighting lights battles only, with the setting on, fading out with the Game Boy
// art's weight and in with the level blend's Enhanced share.
TEST(EnhancedParametersFromSettings, TheBattleLightingLightsOnlyBattles) {
  const struct {
    bool setting;
    int kind;
    float gb_weight;
    float enhanced_weight;
    float lighting;
  } kCases[] = {
      {true, kSceneBattle, 0.0f, 1.0f, 1.0f},
      {true, kSceneField, 0.0f, 1.0f, 0.0f},
      {true, kSceneNone, 0.0f, 1.0f, 0.0f},
      {false, kSceneBattle, 0.0f, 1.0f, 0.0f},
      {true, kSceneBattle, 0.25f, 1.0f, 0.75f},
      {true, kSceneBattle, 1.0f, 1.0f, 0.0f},
      {true, kSceneBattle, 0.0f, 0.4f, 0.4f},
      {true, kSceneBattle, 0.5f, 0.5f, 0.25f},
      {true, kSceneBattle, 1.5f, 1.0f, 0.0f},
      {true, kSceneBattle, -0.5f, 1.5f, 1.0f},
  };
  for (const auto& c : kCases) {
    EnhancedLook look;
    look.battle_lighting = c.setting;
    look.gb_weight = c.gb_weight;
    look.enhanced_weight = c.enhanced_weight;
    const EnhancedParameters p = enhanced_parameters(EnhancedScene{}, c.kind, look, 0);
    EXPECT_FLOAT_EQ(p.battle_lighting, c.lighting)
        << "setting " << c.setting << ", scene kind " << c.kind << ", Game Boy weight "
        << c.gb_weight << ", Enhanced share " << c.enhanced_weight;
  }
}

// Plugged into the program, the game frame describes through a link it owns: the description
// follows what the source holds.
TEST(ScriptedSceneSource, DescribesAFieldOnlyWhileItHoldsAScene) {
  ScriptedSceneSource source;
  const std::unique_ptr<SceneObserver> link = std::make_unique<SceneObserverLink>(source);
  EXPECT_EQ(source.scene(), nullptr);
  EXPECT_EQ(link->describe({}, false, false, false)->kind, kSceneNone)
      << "no scene: the Enhanced level shows the WSC picture";
  EnhancedScene scene;
  scene.codes.assign(kScenePixels, 0);
  source.set(scene, 42);
  ASSERT_NE(source.scene(), nullptr);
  const std::optional<PresentationScene> described = link->describe({}, false, false, false);
  EXPECT_EQ(described->kind, kSceneField);
  EXPECT_EQ(described->map, 42);
  source.clear();
  EXPECT_EQ(source.scene(), nullptr);
  EXPECT_EQ(link->describe({}, false, false, false)->kind, kSceneNone);
}

}  // namespace
}  // namespace tamrok
