// The title logo and world-card overlays drawn by a real window's renderer under Xvfb, on the
// GPU renderer (Mesa's software Vulkan there) and on the software renderer, read back from a
// 1792×1152 target where the logo and the high-resolution art fall pixel for pixel.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/overlays/title_logo_overlay.h"
#include "app/overlays/world_card_overlay.h"
#include "overlay_scene.h"
#include "present/system_libraries.h"

namespace tamrok::test {
namespace {

constexpr int kTargetW = 1792;
constexpr int kTargetH = 1152;
constexpr SDL_FRect kRect{0, 0, kTargetW, kTargetH};

// One window and renderer at a time; the cases of both renderers run in one program, so the
// world cards' one-time decode is paid once.
class OverlaysWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_system_libraries_loaded();
    // A busy X server may refuse a connection for a moment while other window tests start.
    bool video = false;
    for (int attempt = 0; attempt < 5 && !video; ++attempt) {
      video = SDL_Init(SDL_INIT_VIDEO);
      if (!video) SDL_Delay(200);
    }
    ASSERT_TRUE(video) << SDL_GetError();
  }
  void TearDown() override {
    close();
    SDL_Quit();
  }
  // A window with the renderer `name` and the read-back target; false (and nothing open) when
  // this system has no such renderer.
  bool open(const char* name) {
    window = SDL_CreateWindow("tamrok overlays test", 224, 144, 0);
    EXPECT_NE(window, nullptr) << SDL_GetError();
    if (window == nullptr) return false;
    renderer = SDL_CreateRenderer(window, name);
    if (renderer == nullptr) {
      close();
      return false;
    }
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               kTargetW, kTargetH);
    EXPECT_NE(target, nullptr) << SDL_GetError();
    title.emplace();
    cards.emplace();
    return target != nullptr;
  }
  void close() {
    if (title) title->shutdown();
    if (cards) cards->shutdown();
    title.reset();
    cards.reset();
    if (target != nullptr) SDL_DestroyTexture(target);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    target = nullptr;
    renderer = nullptr;
    window = nullptr;
  }
  void clear() {
    ASSERT_TRUE(SDL_SetRenderTarget(renderer, target)) << SDL_GetError();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  // The target's pixel (x, y) read back as 0x00RRGGBB; kNone when it cannot be read. Only the
  // pixel asked for is read: a whole target read a frame would cost more than the drawing.
  static constexpr std::uint32_t kNone = 0xFF000000u;
  std::uint32_t pixel(int x, int y) {
    const SDL_Rect one{x, y, 1, 1};
    const std::vector<std::uint32_t> out = read(&one);
    return out.size() == 1 ? out[0] : kNone;
  }
  // The target (or its `area`) read back as 0x00RRGGBB.
  std::vector<std::uint32_t> read(const SDL_Rect* area = nullptr) {
    std::vector<std::uint32_t> out;
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, area);
    if (shot == nullptr) return out;
    SDL_Surface* xrgb = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_XRGB8888);
    SDL_DestroySurface(shot);
    if (xrgb == nullptr) return out;
    out.resize(static_cast<std::size_t>(xrgb->w) * xrgb->h);
    for (int y = 0; y < xrgb->h; ++y) {
      std::memcpy(out.data() + static_cast<std::size_t>(y) * xrgb->w,
                  static_cast<const std::uint8_t*>(xrgb->pixels) + y * xrgb->pitch,
                  static_cast<std::size_t>(xrgb->w) * 4);
    }
    SDL_DestroySurface(xrgb);
    for (std::uint32_t& p : out) p &= 0xFFFFFF;  // the unused byte comes back set
    return out;
  }
  void logo_arrives_in_bands_and_is_drawn_in_the_logo_area();
  void world_card_passes_follow_the_level_weights();

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;
  std::optional<app::TitleLogoOverlay> title;  // fresh for each renderer
  std::optional<app::WorldCardOverlay> cards;
};

// `source` (0xAARRGGBB) over black, each channel scaled by `scale`.
std::uint32_t over_black(std::uint32_t source, float scale = 1.0f) {
  const float a = static_cast<float>(source >> 24) / 255.0f;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float c = static_cast<float>((source >> shift) & 0xFF) * a * scale;
    out |= static_cast<std::uint32_t>(c + 0.5f) << shift;
  }
  return out;
}

int distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

void OverlaysWindow::logo_arrives_in_bands_and_is_drawn_in_the_logo_area() {
  title->observe(true, title_picture(), 0, true);  // built and shown at once
  ASSERT_TRUE(title->prepare(renderer)) << SDL_GetError();
  // Not synchronous any more: one band a frame, nothing drawn until the last. The title has not
  // lasted a second, but the logo fades out from where the synchronous frame put it.
  title->observe(true, title_picture(), 1, false);
  const std::vector<std::uint32_t>& logo = title->logo().pixels;
  const int samples[][2] = {{700, 300}, {200, 200}, {1300, 700}};
  for (int frame = 1; frame <= 8; ++frame) {
    clear();
    title->draw(renderer, kRect, 1.0f);
    const std::uint32_t centre = pixel(192 + 700, 300);
    ASSERT_NE(centre, kNone) << SDL_GetError();
    EXPECT_EQ(centre == 0, frame < 8) << "frame " << frame;
  }
  EXPECT_EQ(title->uploaded_rows(), 768);
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass: a title at half brightness modulates the logo's colour.
    const float ratio = pass == 0 ? 1.0f : 0.5f;
    title->observe(true, title_picture(pass == 0 ? kLogoOrange : 0x781008), 3'000'000'000 + pass, false);
    ASSERT_FLOAT_EQ(title->brightness_ratio(), ratio);
    clear();
    title->draw(renderer, kRect, 1.0f);
    for (const auto& s : samples) {
      const std::uint32_t expected = over_black(logo[static_cast<std::size_t>(s[1] * 1408 + s[0])], ratio);
      const std::uint32_t seen = pixel(192 + s[0], s[1]);
      EXPECT_LE(distance(seen, expected), 3) << "logo (" << s[0] << ", " << s[1] << ") ratio "
                                              << ratio << std::hex << ": " << seen << " vs " << expected;
    }
    EXPECT_EQ(pixel(100, 300), 0u) << "left of the logo area";
    EXPECT_EQ(pixel(900, 900), 0u) << "below it";
  }

  // After a device reset the logo is uploaded whole again and draws in the same frame.
  ASSERT_TRUE(title->reset_renderer(renderer)) << SDL_GetError();
  EXPECT_EQ(title->uploaded_rows(), 768);
  title->observe(true, title_picture(), 4'000'000'000, false);
  clear();
  title->draw(renderer, kRect, 1.0f);
  const std::uint32_t after_reset = pixel(192 + 700, 300);
  EXPECT_NE(after_reset, kNone) << SDL_GetError();
  EXPECT_NE(after_reset, 0u);
}

void OverlaysWindow::world_card_passes_follow_the_level_weights() {
  CardScene scene(2);
  cards->wait_for_decode();
  ASSERT_TRUE(cards->decoded());
  ASSERT_TRUE(cards->prepare(renderer, 2)) << SDL_GetError();
  using Part = game::WorldCardLettering::Part;
  // A pixel of part 1 whose two resolutions differ: the edge of a glyph.
  const Part& high = game::WorldCardLettering::part(2, true, 1);
  const Part& low = game::WorldCardLettering::part(2, false, 1);
  auto high_at = [&](int x, int y) {
    return high.pixels[static_cast<std::size_t>((y - high.y) * high.width + x - high.x)];
  };
  auto low_at = [&](int x, int y) {
    if (x < low.x || y < low.y || x >= low.x + low.width || y >= low.y + low.height) return 0u;
    return low.pixels[static_cast<std::size_t>((y - low.y) * low.width + x - low.x)];
  };
  int px = -1;
  int py = -1;
  for (int i = 0; i < high.width * high.height && px < 0; i += 7) {
    const int x = high.x + i % high.width;
    const int y = high.y + i / high.width;
    if (distance(over_black(high_at(x, y)), over_black(low_at(x / 8, y / 8))) > 60) {
      px = x;
      py = y;
    }
  }
  ASSERT_GE(px, 0) << "the two resolutions differ somewhere";
  struct Case {
    std::array<float, 3> weights;
    std::uint32_t expected;
  };
  for (const Case& c : {Case{{0, 1, 0}, over_black(low_at(px / 8, py / 8))},
                        Case{{0, 0, 1}, over_black(high_at(px, py))}}) {
    clear();
    cards->draw(renderer, scene.lettering, *scene.wsc, kRect, c.weights);
    const std::uint32_t seen = pixel(px, py);
    ASSERT_NE(seen, kNone) << SDL_GetError();
    EXPECT_LE(distance(seen, c.expected), 3)
        << "weights " << c.weights[1] << ", " << c.weights[2] << " at (" << px << ", " << py << ")";
  }
  // A card that is not shown draws nothing.
  scene.emit(0, 0, 0);
  clear();
  cards->draw(renderer, scene.lettering, *scene.wsc, kRect, {0, 1, 1});
  EXPECT_EQ(pixel(px, py), 0u);
}

// One window a renderer, the GPU one then the software one: the title logo, then the world
// cards.
TEST_F(OverlaysWindow, TitleLogoAndWorldCards) {
  int drawn = 0;
  for (const char* name : {"gpu", "software"}) {
    SCOPED_TRACE(name);
    if (!open(name)) {
      ASSERT_FALSE(HasFailure());
      std::printf("no %s renderer: %s\n", name, SDL_GetError());
      continue;
    }
    {
      SCOPED_TRACE("title logo");
      logo_arrives_in_bands_and_is_drawn_in_the_logo_area();
    }
    {
      SCOPED_TRACE("world cards");
      world_card_passes_follow_the_level_weights();
    }
    close();
    ++drawn;
  }
  if (drawn == 0) GTEST_SKIP() << "no renderer";
}

}  // namespace
}  // namespace tamrok::test
