// The fast-forward look's envelope and its software form.

#include "present/enhanced/fast_forward_look.h"
#include "present/enhanced/fast_forward_mask.h"
#include "present/enhanced/fast_forward_vfx.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tamrok {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

TEST(FastForwardEnvelope, RisesIn100MsAndAlwaysFallsIn120Ms) {
  FastForwardEnvelope env;
  struct Step {
    bool enabled;
    bool active;
    std::uint64_t now;
    float level;
    const char* what;
  };
  const Step steps[] = {
      {true, false, 1000 * kMs, 0.0f, "idle"},
      {true, true, 1000 * kMs, 0.0f, "fast-forward starts"},
      {true, true, 1050 * kMs, 0.5f, "held for 50 ms"},
      {true, false, 1050 * kMs, 0.5f, "released at 0.5"},
      {true, false, 1110 * kMs, 0.25f, "half of 0.5 after 60 of the 120 ms"},
      {true, false, 1170 * kMs, 0.0f, "gone 120 ms after the release"},
      {true, true, 1200 * kMs, 0.0f, "held again"},
      {true, true, 1400 * kMs, 1.0f, "full after 100 ms"},
      {true, false, 1400 * kMs, 1.0f, "released at full"},
      {true, false, 1460 * kMs, 0.5f, "halfway after 60 ms"},
      {true, true, 1460 * kMs, 0.5f, "pressed while falling: rises from where it was"},
      {true, true, 1480 * kMs, 0.7f, "20 ms later"},
      {false, true, 1490 * kMs, 0.0f, "the setting switched off drops it at once"},
      {true, true, 1500 * kMs, 0.0f, "on again: rises from 0"},
      {true, true, 1550 * kMs, 0.5f, "50 ms later"},
      {true, true, 1540 * kMs, 0.0f, "a clock that went backwards resets"},
  };
  for (const Step& s : steps) {
    EXPECT_NEAR(env.update(s.enabled, s.active, s.now), s.level, 1e-5f) << s.what;
  }
}

struct Frame {
  int width = 448;
  int height = 288;
  SDL_FRect game{0, 0, 448, 288};
  std::vector<std::uint32_t> pixels;

  Frame() {
    pixels.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(y * width + x)] =
            0xAA000000u | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
            static_cast<std::uint32_t>((y * 3) & 0xFF) << 8 | static_cast<std::uint32_t>(x & 0xFF);
      }
    }
  }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

TEST(FastForwardPixels, HostUiStaysCleanAndTheRestIsWorn) {
  Frame f;
  const Frame original;
  std::vector<std::uint32_t> codes(224 * 144, 0);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 40; ++x)
      codes[static_cast<std::size_t>(y * 224 + x)] = 0x010000;  // host UI
  }
  fast_forward_pixels(f.pixels, {}, f.width, f.height, f.game, codes, 1.0f, 0.0f, 0.3f);
  int changed = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      if (x < 80) {
        ASSERT_EQ(f.at(x, y), original.at(x, y)) << "host UI pixel (" << x << ", " << y << ")";
      } else {
        changed += f.at(x, y) != original.at(x, y);
      }
      ASSERT_EQ(f.at(x, y) >> 24, 0xAAu) << "the top byte stays";
    }
  }
  EXPECT_GT(changed, f.width * f.height / 4) << "the fringe changes most game pixels";
}

TEST(FastForwardPixels, DoesNothingWithoutAmountOrWithAMismatchedBuffer) {
  const Frame original;
  const std::vector<std::uint32_t> codes(224 * 144, 0);
  struct Case {
    float amount;
    SDL_FRect game;
    int height;
    const char* what;
  };
  const Case cases[] = {{0, {0, 0, 448, 288}, 288, "amount 0"},
                        {1, {0, 0, 0, 288}, 288, "no game width"},
                        {1, {0, 0, 448, -1}, 288, "negative game height"},
                        {1, {0, 0, 448, 288}, 287, "buffer of another size"}};
  for (const Case& c : cases) {
    Frame f;
    fast_forward_pixels(f.pixels, {}, f.width, c.height, c.game, codes, c.amount, 1, 0.3f);
    EXPECT_EQ(f.pixels, original.pixels) << c.what;
  }
}

TEST(FastForwardPixels, PersistenceGhostsThePreviousFrameOutsideTheGamePictureNothing) {
  Frame f;
  f.game = {48, 0, 352, 288};  // bars left and right of the picture
  const Frame original;
  const std::vector<std::uint32_t> codes(224 * 144, 0);
  const std::vector<std::uint32_t> white(f.pixels.size(), 0xFFFFFF);
  // Full persistence: the result is the ghost, 19% of the way to the white previous frame.
  fast_forward_pixels(f.pixels, white, f.width, f.height, f.game, codes, 1.0f, 1.0f, 2.0f);
  for (int y : {10, 150, 280}) {
    EXPECT_EQ(f.at(10, y), original.at(10, y)) << "the bar left of the picture, row " << y;
    EXPECT_EQ(f.at(420, y), original.at(420, y)) << "the bar right of the picture, row " << y;
    const std::uint32_t p = original.at(200, y);
    // Row 150 at time 2 s: (75 + 56) mod 144 = 131, outside the 7-line dark band.
    if (y == 150) {
      const auto ghost = [&](int shift) {
        const double c = (p >> shift) & 0xFF;
        return static_cast<std::uint32_t>(std::lround(c + (255 - c) * 0.19));
      };
      EXPECT_EQ(f.at(200, y) & 0xFFFFFF, ghost(16) << 16 | ghost(8) << 8 | ghost(0))
          << "pixel (200, 150) was " << std::hex << p;
    }
  }
  // Its own previous frame leaves a still picture with persistence 1 unchanged but for the
  // dark band.
  Frame still;
  fast_forward_pixels(still.pixels, original.pixels, still.width, still.height, still.game, codes,
                      1.0f, 1.0f, 2.0f);
  EXPECT_EQ(still.at(200, 150), original.at(200, 150));
}

TEST(FastForwardCleanMask, KeepsHostUiTheIndicatorAndNoticesClean) {
  std::vector<std::uint32_t> codes(kScenePixels, 0x0000FF01);  // sprites: the look wears them
  codes[10 * 224 + 10] = 0x00010000;                           // a host-UI pixel
  const auto clean = [](const std::vector<std::uint32_t>& mask, int x, int y) {
    return mask[static_cast<std::size_t>(y * 224 + x)] == kFastForwardClean;
  };
  const std::vector<std::uint32_t> plain = fast_forward_clean_mask(codes, false, {});
  EXPECT_TRUE(clean(plain, 10, 10)) << "host UI stays clean";
  EXPECT_FALSE(clean(plain, 11, 10)) << "a sprite pixel is worn";
  EXPECT_FALSE(clean(plain, 206, 2)) << "no indicator while fast-forward is off";

  const SceneRegion notice{150, 20, 50, 8};
  const std::vector<std::uint32_t> mask = fast_forward_clean_mask(codes, true, {&notice, 1});
  struct Case {
    int x, y;
    bool clean;
  };
  const Case cases[] = {{206, 2, true},   {221, 15, true},  {205, 2, false}, {222, 15, false},
                        {206, 1, false},  {221, 16, false}, {150, 20, true}, {199, 27, true},
                        {149, 20, false}, {200, 27, false}, {150, 28, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(clean(mask, c.x, c.y), c.clean) << "pixel (" << c.x << ", " << c.y << ")";
  }
  EXPECT_EQ(fast_forward_clean_mask(std::vector<std::uint32_t>(5, 0x00FF0000), false, {}),
            std::vector<std::uint32_t>(kScenePixels, 0))
      << "codes of another size mark nothing";
}

// A notice box over a picture drawn at scale 3 from (40, 0): the cells it covers, widened by one
// before its top-left, clamped to the picture.
TEST(FastForwardCleanMask, NoticeCellsUnderABox) {
  const SDL_FRect game{40, 0, 672, 432};
  struct Case {
    SDL_FRect box;
    SceneRegion cells;
  };
  const Case cases[] = {
      {{40 + 3 * 100, 9, 3 * 20, 36}, {99, 2, 21, 13}},      // whole cells
      {{40 + 3 * 100.5f, 10, 3 * 20, 36}, {99, 2, 22, 14}},  // straddling cells
      {{40 + 3 * 220, 0, 3 * 10, 36}, {219, 0, 5, 12}},      // clamped right and top
      {{40 + 3 * 230, 0, 30, 36}, {}},                       // wholly outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(notice_cells_under(c.box, game, 3), c.cells) << "box at x " << c.box.x;
  }
}

// The ">>" badge at scale 2 over a mid-grey picture, drawn by SDL's software renderer: each
// cell of its 14x12 grid is ink (the two triangles of rows 3-9, widths 1 2 3 4 3 2 1 from
// columns 3 and 9) or the box, translucent black normally, opaque white in the Game Boy style.
TEST(FastForwardIndicator, DrawsTwoTrianglesOnItsBox) {
  constexpr int kScale = 2;
  constexpr int kWidths[7] = {1, 2, 3, 4, 3, 2, 1};
  for (const bool gb_style : {false, true}) {
    SDL_Surface* surface = SDL_CreateSurface(40, 30, SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawColor(renderer, 128, 128, 128, 255);
    SDL_RenderClear(renderer);
    draw_fast_forward_indicator(renderer, {4, 2, 14 * kScale, 12 * kScale}, kScale, gb_style);
    SDL_RenderPresent(renderer);
    const int ink = gb_style ? 0 : 255;
    const int box = gb_style ? 255 : 128 * 95 / 255;  // black at alpha 160 over grey
    for (int row = 0; row < 12; ++row) {
      for (int column = 0; column < 14; ++column) {
        const int width = row >= 3 && row <= 9 ? kWidths[row - 3] : 0;
        const bool inked =
            (column >= 3 && column < 3 + width) || (column >= 9 && column < 9 + width);
        const int x = 4 + column * kScale + 1;
        const int y = 2 + row * kScale + 1;
        const std::uint32_t pixel =
            static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), inked ? ink : box, 2)
            << "cell (" << column << ", " << row << ")"
            << (gb_style ? " in the Game Boy style" : "");
      }
    }
    const std::uint32_t outside = static_cast<const std::uint32_t*>(surface->pixels)[0];
    EXPECT_EQ(outside & 0xFFFFFF, 0x808080u) << "nothing is drawn outside the box";
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
  }
}

}  // namespace
}  // namespace tamrok
