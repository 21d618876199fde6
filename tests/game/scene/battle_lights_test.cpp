// The lights of battle animations: which animations are lit, the delayed start, the strength's
// smoothing, black effect pixels, and the grouping of effect regions into at most eight lights.

#include "game/scene/battle_lights.h"

#include <gtest/gtest.h>

#include "game/scene/scene_observer.h"
#include "scene_world.h"

namespace tamrok::game {
namespace {

using test::SceneWorld;

constexpr std::uint32_t kFireFlash = 0x379090;  // lit at once, colour from the sprites
constexpr std::uint32_t kBlizzard = 0x373370;   // delayed
constexpr std::uint32_t kEffect7 = 0x375F40;    // sleep (palette 1) or death (palette 4)

struct LitWorld : SceneWorld {
  SceneObserver observer;
  LitWorld() {
    observer.options = {true, true, true, true, true, true};
    layers();
  }
  void start(std::uint32_t rom, int palette, std::uint64_t frame) {
    observer.animation_rom = rom;
    observer.animation_palette = palette;
    observer.animation_start_frame = frame;
    observer.glow_strength = 0;
    observer.glow_frame = ~std::uint64_t{0};
  }
  // A w x h block of front sprite pixels.
  void block(int x0, int y0, int w, int h, std::uint16_t colour) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) put(emu::kPlaneSpritesAbove, x, y, colour);
    }
  }
};

TEST(BattleLights, TheRowChoiceFollowsAddressPaletteAndOptions) {
  LitWorld w;
  EXPECT_TRUE(w.observer.animation_enabled(kEffect7, 1));
  EXPECT_TRUE(w.observer.animation_enabled(kEffect7, 4));
  EXPECT_FALSE(w.observer.animation_enabled(kEffect7, 2));
  EXPECT_FALSE(w.observer.animation_enabled(0, -1));
  EXPECT_TRUE(w.observer.animation_enabled(0x376A80, 4));
  EXPECT_FALSE(w.observer.animation_enabled(0x376A80, 1));
  w.observer.options.death = false;
  EXPECT_FALSE(w.observer.animation_enabled(kEffect7, 4));
  EXPECT_TRUE(w.observer.animation_enabled(kEffect7, 1));
  w.observer.options = {};
  EXPECT_TRUE(w.observer.animation_enabled(kFireFlash, 0)) << "the fire flash is always lit";
  EXPECT_FALSE(w.observer.animation_enabled(kBlizzard, 0));

  w.block(10, 10, 20, 20, 0xFFF);
  w.start(kEffect7, 2, 0);
  EXPECT_TRUE(w.observer.animation_lights(w.layers(), 50).empty()) << "palette 2 has no row";
}

TEST(BattleLights, ADelayedRowWaitsTwoFramesThenTheStrengthRisesBySixtyPercentOfTheGap) {
  LitWorld w;
  w.block(0, 0, 224, 20, 0xFFF);  // 4480 pixels: at least blizzard's full count of 4400
  w.start(kBlizzard, 0, 100);
  EXPECT_TRUE(w.observer.animation_lights(w.layers(), 100).empty());
  EXPECT_TRUE(w.observer.animation_lights(w.layers(), 101).empty());
  EXPECT_EQ(w.observer.glow_strength, 0.0f);
  const float expected[] = {0.6f, 0.84f, 0.936f};
  for (int k = 0; k < 3; ++k) {
    const auto lights = w.observer.animation_lights(w.layers(), 102 + k);
    EXPECT_NEAR(w.observer.glow_strength, expected[k], 1e-6) << "frame " << 102 + k;
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_NEAR(lights[0].intensity, 0.36f * expected[k], 1e-6);
    EXPECT_EQ(lights[0].kind, static_cast<int>(LightKind::kSpellGlow));
    EXPECT_EQ(lights[0].beam_b, 4480.0f);
  }
  // A second call in the same frame leaves the strength alone; an empty frame lowers it by 25%.
  w.observer.animation_lights(w.layers(), 104);
  EXPECT_NEAR(w.observer.glow_strength, 0.936f, 1e-6);
  w.layers().planes[emu::kPlaneSpritesAbove].fill({});
  EXPECT_TRUE(w.observer.animation_lights(w.layers(), 105).empty());
  EXPECT_NEAR(w.observer.glow_strength, 0.936f * 0.75f, 1e-6);
}

TEST(BattleLights, BlackEffectPixelsCountOnlyForAFixedColour) {
  LitWorld w;
  w.block(40, 20, 30, 30, 0x000);
  w.start(kEffect7, 4, 0);  // death: a fixed dark colour, a shade
  const auto shade = w.observer.animation_lights(w.layers(), 10);
  ASSERT_EQ(shade.size(), 1u);
  EXPECT_EQ(shade[0].kind, static_cast<int>(LightKind::kDarkness));
  EXPECT_NEAR(shade[0].r, 0x20 / 255.0f, 1e-6);
  EXPECT_NEAR(shade[0].x, 55.0f, 1e-4);
  EXPECT_NEAR(shade[0].y, 35.0f, 1e-4);
  // reach hypot(15, 15) + 4, rounded up to an even number
  EXPECT_EQ(shade[0].radius, 26.0f);

  w.start(kFireFlash, 0, 0);
  EXPECT_TRUE(w.observer.animation_lights(w.layers(), 10).empty())
      << "colour from the sprites: black pixels are no light";
}

TEST(BattleLights, TheSpriteColourIsTheAverageOfTheBrightPixels) {
  LitWorld w;
  w.block(0, 0, 50, 40, 0xF80);   // luma 3*15 + 6*8 = 93: bright
  w.block(60, 0, 50, 40, 0x00F);  // luma 15: too dark to colour the light
  w.start(kFireFlash, 0, 0);
  const auto lights = w.observer.animation_lights(w.layers(), 1);
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_FLOAT_EQ(lights[0].r, 1.0f);
  EXPECT_NEAR(lights[0].g, 8.0f / 15.0f, 1e-6);
  EXPECT_FLOAT_EQ(lights[1].b, 0.0f) << "one colour for all of the frame's lights";
}

TEST(ConnectedLightGroups, NineBlobsBecomeEightWithTheClosestPairMerged) {
  LightGrid grid{};
  const auto blob = [&](int x0, int y0) {
    for (int y = y0; y < y0 + 3; ++y) {
      for (int x = x0; x < x0 + 3; ++x) grid[y * kLightGridWidth + x] = 10;
    }
  };
  // Eight blobs 24 columns apart on row 5, the ninth just below the fourth.
  for (int k = 0; k < 8; ++k) blob(4 + 24 * k, 5);
  blob(4 + 24 * 3, 12);
  const auto groups = connected_light_groups(grid);
  ASSERT_EQ(groups.size(), 8u);
  EXPECT_EQ(groups[3].count, 18);
  EXPECT_EQ(groups[3].min_y, 5);
  EXPECT_EQ(groups[3].max_y, 14);
  for (std::size_t k = 0; k < 8; ++k) {
    if (k != 3) EXPECT_EQ(groups[k].count, 9) << "group " << k;
  }
  // A region joined through its neighbours is one group, whatever its shape.
  LightGrid ring{};
  for (int x = 10; x < 40; ++x) ring[20 * kLightGridWidth + x] = ring[50 * kLightGridWidth + x] = 1;
  for (int y = 20; y <= 50; ++y)
    ring[y * kLightGridWidth + 10] = ring[y * kLightGridWidth + 39] = 1;
  ring[79 * kLightGridWidth + 223] = 3;
  const auto shapes = connected_light_groups(ring);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].count, 2 * 30 + 2 * 29);
  EXPECT_EQ(shapes[1].weight, 3.0);
}

}  // namespace
}  // namespace tamrok::game
