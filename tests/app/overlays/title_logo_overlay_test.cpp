// The title logo overlay's timing on an injected clock (build start, visibility, fades) with its
// bands uploaded to SDL's software renderer, and the title menu's step hint from the prompts.

#include "app/overlays/title_logo_overlay.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/overlays/title_step_hint.h"
#include "app/shell/fidelity.h"
#include "overlay_scene.h"

namespace tamrok::test {
namespace {

using app::TitleLogoOverlay;

constexpr std::uint64_t kFrame = 16'666'667;  // ns, 60 Hz
constexpr std::uint64_t kSecond = 1'000'000'000;

struct SoftwareCanvas {
  SDL_Surface* surface = SDL_CreateSurface(448, 288, SDL_PIXELFORMAT_XRGB8888);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  ~SoftwareCanvas() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_DestroySurface(surface);
  }
};

struct Title {
  TitleLogoOverlay overlay;
  std::vector<std::uint32_t> picture = title_picture();
  std::uint64_t now = 0;
  void frame(bool showing = true, std::uint64_t step = kFrame) {
    now += step;
    overlay.observe(showing, picture, now, false);
  }
  // Observes without time passing until the worker's logo arrives.
  void await_logo() {
    for (int i = 0; i < 2000 && overlay.logo().pixels.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      overlay.observe(true, picture, now, false);
    }
    ASSERT_FALSE(overlay.logo().pixels.empty()) << "the build should finish within 10 s";
  }
};

TEST(TitleLogoOverlay, BuildStartsOnTheNinthSteadyFrame) {
  Title title;
  for (int frame = 1; frame <= 8; ++frame) {
    title.frame();
    EXPECT_FALSE(title.overlay.building()) << "frame " << frame;
  }
  title.frame();
  EXPECT_TRUE(title.overlay.building()) << "eight equal comparisons start it";
  title.await_logo();
  EXPECT_EQ(title.overlay.logo().width, 1408);
  EXPECT_EQ(title.overlay.logo().height, 768);

  // A change of the picture starts the count again; a dim title never builds.
  Title dim;
  dim.picture = title_picture(0x00C780);  // brightest channel 199
  for (int frame = 1; frame <= 20; ++frame) dim.frame();
  EXPECT_EQ(dim.overlay.steady_count(), 19);
  EXPECT_FALSE(dim.overlay.building());
  dim.picture[24] = 1;  // the logo area's first pixel
  dim.frame();
  EXPECT_EQ(dim.overlay.steady_count(), 0);
}

TEST(TitleLogoOverlay, ShowsAfterASecondAndTheLastBandThenFades) {
  SoftwareCanvas canvas;
  ASSERT_NE(canvas.renderer, nullptr) << SDL_GetError();
  Title title;
  for (int frame = 1; frame <= 9; ++frame) title.frame();
  title.await_logo();
  const SDL_FRect rect{0, 0, 448, 288};
  for (int band = 1; band <= 8; ++band) {
    EXPECT_FALSE(title.overlay.visible()) << "band " << band;
    title.overlay.draw(canvas.renderer, rect, 1.0f);
    EXPECT_EQ(title.overlay.uploaded_rows(), 96 * band);
    title.frame();
  }
  EXPECT_LT(title.overlay.title_time(), 1.0f);
  EXPECT_FALSE(title.overlay.visible()) << "all bands, but not yet a second of title";
  title.frame(true, kSecond * 3 / 4);  // a second and a frame of title
  ASSERT_TRUE(title.overlay.visible());
  EXPECT_NEAR(title.overlay.shown_alpha(), 0.3f, 1e-3f) << "fading in over 2.5 s";
  title.frame(true, kSecond);
  title.frame(true, kSecond / 2);
  EXPECT_NEAR(title.overlay.shown_alpha(), 0.9f, 1e-3f);
  title.frame(true, kSecond / 4);
  EXPECT_FLOAT_EQ(title.overlay.shown_alpha(), 1.0f);

  // Leaving the title: out within a quarter second, and the title time starts again.
  title.frame(false, kSecond / 8);
  EXPECT_NEAR(title.overlay.shown_alpha(), 0.5f, 1e-4f);
  EXPECT_FALSE(title.overlay.visible());
  EXPECT_EQ(title.overlay.title_time(), 0.0f);
  title.frame(false, kSecond / 8);
  EXPECT_FLOAT_EQ(title.overlay.shown_alpha(), 0.0f);
  title.frame();
  title.frame(true, kSecond / 2);
  EXPECT_FALSE(title.overlay.visible()) << "back on the title: another second to wait";
  title.frame(true, kSecond / 2);
  EXPECT_TRUE(title.overlay.visible());
}

TEST(TitleLogoOverlay, SynchronousBuildsAndShowsAtOnce) {
  SoftwareCanvas canvas;
  TitleLogoOverlay overlay;
  const auto picture = title_picture();
  overlay.observe(true, picture, 0, true);
  ASSERT_FALSE(overlay.logo().pixels.empty());
  EXPECT_TRUE(overlay.visible());
  EXPECT_FLOAT_EQ(overlay.shown_alpha(), 1.0f);
  overlay.draw(canvas.renderer, {0, 0, 448, 288}, 1.0f);
  EXPECT_EQ(overlay.uploaded_rows(), 768) << "one upload of the whole logo";
  // Dimmed title: the brightest pixel's channel now ÷ then.
  overlay.observe(true, title_picture(0x781008), kFrame, true);
  EXPECT_NEAR(overlay.brightness_ratio(), 120.0f / 240.0f, 1e-6f);
}

TEST(TitleStepHint, LevelAndVisibilityFromThePrompts) {
  struct Case {
    std::optional<int> level;
    int expected;
    bool visible;
  };
  for (const Case c : {Case{std::nullopt, 3, false}, Case{0, 0, true}, Case{2, 2, true}}) {
    const auto hint = app::title_step_hint({c.level, "L", "R"});
    EXPECT_EQ(hint.level, c.expected);
    EXPECT_EQ(hint.visible, c.visible);
    EXPECT_EQ(hint.down_text, "L");
    EXPECT_EQ(hint.up_text, "R");
  }
  // Without input sources the texts are empty, the level still the free mode's.
  Fidelity fidelity;
  fidelity.graphics_mode = FidelityMode::kFree;
  fidelity.graphics_level = 1;
  const auto source = app::title_step_hint_source({}, fidelity);
  EXPECT_EQ(source().level, 1);
  fidelity.graphics_mode = FidelityMode::kWsc;
  EXPECT_FALSE(source().visible) << "no free mode: no hint";
}

}  // namespace
}  // namespace tamrok::test
