// The fast-forward look's envelope and its software form.

#include "present/enhanced/fast_forward_look.h"
#include "present/enhanced/fast_forward_mask.h"
#include "present/enhanced/fast_forward_vfx.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace tamrok {
namespace {

// Times given to the envelope are in nanoseconds, so one millisecond is a million units.
constexpr std::uint64_t kMs = 1'000'000;

// The look as it was written first, per pixel with library rounding on one thread: the fast
// form must give the very same picture.
constexpr int kGameWidth = 224;
constexpr int kGameHeight = 144;

// Floored remainder: for a positive m the result is never negative, unlike std::fmod or %. For
// example wrap(-3233, 65536) is 62303. The grain seed below goes negative on early ticks and
// depends on this.
double wrap(double a, double m) {
  return a - m * std::floor(a / m);
}

// Returned as a double so that the mixing steps keep their fractions; rounding happens once, in
// pack.
double channel(std::uint32_t p, int shift) {
  return static_cast<double>((p >> shift) & 0xFFu);
}

// Rounds halves away from zero, then clamps before the cast. Grain can push a value below 0 or
// above 255, which would otherwise give an undefined conversion or spill into the neighbouring
// channel.
std::uint32_t pack(double v, int shift) {
  const double c = std::clamp(std::round(v), 0.0, 255.0);
  return static_cast<std::uint32_t>(c) << shift;
}

// Works in place, one output row at a time. Each pixel is read from a column shifted by the
// tracking bands, gets a red and blue fringe and band grain, and is then mixed with a darkened
// ghost of the previous frame by persistence. Rows and columns are mapped to the 224x144 game
// grid, so bands and codes follow the picture at any window size.
void reference_look(std::span<std::uint32_t> pixels, std::span<const std::uint32_t> previous,
                    int width, int height, const SDL_FRect& game,
                    std::span<const std::uint32_t> codes, float amount, float persistence,
                    float time_s) {
  if (amount <= 0 || game.w <= 0 || game.h <= 0 || width <= 0 || height <= 0) return;
  if (pixels.size() != static_cast<std::size_t>(width) * height) return;
  // A previous frame or code map of the wrong size, including an empty one, is ignored; only a
  // wrong pixels size stops the whole look.
  const bool have_previous = previous.size() == pixels.size();
  const bool have_codes = codes.size() == static_cast<std::size_t>(kGameWidth) * kGameHeight;
  const double t = time_s;
  const double sx = kGameWidth / static_cast<double>(game.w);
  const double sy = kGameHeight / static_cast<double>(game.h);
  // The sideways swing in output columns: one game pixel at full amount, so at most 2 columns
  // either way in a picture 448 wide, where a band is at its strongest.
  const double swing = std::sin(21 * t) * amount * game.w / kGameWidth;
  // Two game pixels in output columns: 4 for a 448-wide picture, and 0 for one only 2 columns
  // wide, which then has no fringe.
  const int fringe = static_cast<int>(std::lround(game.w / 112.0));
  // Limits for the shifted source column, so that a swing does not drag the side bars into the
  // picture. A picture at x 48 and 352 wide reads columns 48 to 399.
  const double clamp_lo = std::max(0.0, static_cast<double>(game.x));
  const double clamp_hi =
      std::min(static_cast<double>(width - 1), std::ceil(static_cast<double>(game.x) + game.w) - 1);
  // The grain pattern changes 30 times a second and holds still in between: time 0.3 s is tick 9.
  const std::int64_t tick = static_cast<std::int64_t>(std::floor(t * 30));
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));

  for (int py = 0; py < height; ++py) {
    const double gy = (py + 0.5 - game.y) * sy;
    if (gy < 0 || gy >= kGameHeight) continue;
    std::uint32_t* line = pixels.data() + static_cast<std::size_t>(py) * width;
    // The row is overwritten from left to right while later pixels still read columns to their
    // left, so the sources must come from this untouched copy.
    std::copy(line, line + width, row.begin());
    const double yt = gy + 24 * t;
    double band = 0;
    // Three bands drift upward at 24 game lines a second, each fading from 1 to 0 over two lines.
    // Their offsets lie at least 45 lines apart around the 144-line cycle, so they never overlap
    // and band stays within 0 to 1. Elsewhere it is 0, which means no shift and no grain.
    for (int k : {0, 47, 99}) band += std::max(0.0, 1 - wrap(yt + k, 144) * 0.5);
    const int dx = static_cast<int>(std::lround(band * swing));
    // A separate dark bar moves up at 28 lines a second, at most 5% darker and fading over 7
    // lines. It multiplies only the ghosted colour, so it has no effect when persistence is 0.
    const double darken = 1 - 0.05 * amount * std::max(0.0, 1 - wrap(gy + 28 * t, 144) / 7);
    // Reduced to 0..65535 here so that adding the column term keeps the later % operand
    // non-negative. Tick 9 on row 10 gives 206575, which wraps to 9967.
    const auto seed =
        static_cast<std::int64_t>(wrap(static_cast<double>(tick * 26545 - 3233LL * py), 65536));
    const std::uint32_t* code_row =
        have_codes ? codes.data() + static_cast<std::size_t>(gy) * kGameWidth : nullptr;
    const std::uint32_t* prev_row =
        have_previous ? previous.data() + static_cast<std::size_t>(py) * width : nullptr;
    for (int px = 0; px < width; ++px) {
      const double gx = (px + 0.5 - game.x) * sx;
      if (gx < 0 || gx >= kGameWidth) continue;
      // A non-zero value in bits 16 to 23 marks host UI, which keeps its original pixel. Codes
      // with only lower bits set are still worn.
      if (code_row != nullptr && (code_row[static_cast<int>(gx)] & 0xFF0000u) != 0) continue;
      const int xs = static_cast<int>(std::clamp(static_cast<double>(px + dx), clamp_lo, clamp_hi));
      const std::uint32_t s = row[static_cast<std::size_t>(xs)];
      const std::uint32_t left =
          row[static_cast<std::size_t>(std::clamp(xs - fringe, 0, width - 1))];
      const std::uint32_t right =
          row[static_cast<std::size_t>(std::clamp(xs + fringe, 0, width - 1))];
      const double f = 0.16 * amount;
      // Red leans toward the pixel on the left and blue toward the one on the right, while green
      // stays put. At full amount a red of 100 beside a left red of 200 becomes 116.
      double r = channel(s, 16) + (channel(left, 16) - channel(s, 16)) * f;
      double g = channel(s, 8);
      double b = channel(s, 0) + (channel(right, 0) - channel(s, 0)) * f;
      // Noise from -0.5 to 0.5, shared by the three channels so the grain is grey. In a full band
      // it adds between -7.5 and 17.5, brightening the band on average.
      const double n = static_cast<double>((seed + 26125LL * px) % 65536) / 65535.0 - 0.5;
      const double grain = band * (25 * n + 5) * amount;
      r += grain;
      g += grain;
      b += grain;
      const std::uint32_t cur = row[static_cast<std::size_t>(px)];
      // Without a previous frame the pixel ghosts itself, so only the dark bar can change the
      // ghosted colour.
      const std::uint32_t prev = prev_row != nullptr ? prev_row[px] : cur;
      const double ghost = 0.19 * amount;
      auto ghosted = [&](int shift) {
        return (channel(cur, shift) + (channel(prev, shift) - channel(cur, shift)) * ghost) *
               darken;
      };
      // Persistence 0 keeps the shifted, fringed and grained colour; 1 replaces it completely with
      // the ghost of the unshifted pixel.
      r += (ghosted(16) - r) * persistence;
      g += (ghosted(8) - g) * persistence;
      b += (ghosted(0) - b) * persistence;
      line[px] = (cur & 0xFF000000u) | pack(r, 16) | pack(g, 8) | pack(b, 0);
    }
  }
}

// The fall takes a fixed time, not a fixed rate: a release at 0.5 still needs the full 120 ms. One
// envelope runs through the whole table, so each step starts from the level and time left by the
// one before, and the order matters.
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

// A picture at exactly twice the game size whose red and blue change along x and green along y, so
// a shift or fringe shows up. The top byte 0xAA is there to reveal any write to it.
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
  // Persistence 0 leaves the fringe at full strength. The 40 marked game columns cover the first
  // 80 output columns.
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
  // Each case spoils one input only. The last passes height 287 with a buffer of 288 rows, so the
  // sizes disagree.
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
      // For the red channel at (200, 150), 1400 & 0xFF is 120, and 19% of the way to 255 gives
      // 145.65, rounded to 146.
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
  // With the indicator off and no notices, only the codes can mark pixels.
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
  // The indicator keeps columns 206 to 221 and rows 2 to 15 clean; the notice keeps columns 150 to
  // 199 and rows 20 to 27. The cases test opposite corners of both and the cells just beyond them.
  const Case cases[] = {{206, 2, true},   {221, 15, true},  {205, 2, false}, {222, 15, false},
                        {206, 1, false},  {221, 16, false}, {150, 20, true}, {199, 27, true},
                        {149, 20, false}, {200, 27, false}, {150, 28, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(clean(mask, c.x, c.y), c.clean) << "pixel (" << c.x << ", " << c.y << ")";
  }
  // The result is still a full-size mask of zeros, not an empty vector.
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
  // In the first case the box covers cells 100 to 119 and rows 3 to 14, and the extra cell before
  // its top-left makes that 21 by 13 from (99, 2). Half a cell further right it also touches
  // column 120, giving width 22. At column 220 the picture ends at 224, leaving 5 columns from
  // 219.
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
    // Presenting flushes the queued drawing into the surface, which is read directly below.
    SDL_RenderPresent(renderer);
    const int ink = gb_style ? 0 : 255;
    // Alpha 160 leaves 95/255 of the grey, about 47; the comparison's tolerance of 2 absorbs
    // blending rounding.
    const int box = gb_style ? 255 : 128 * 95 / 255;  // black at alpha 160 over grey
    for (int row = 0; row < 12; ++row) {
      for (int column = 0; column < 14; ++column) {
        // Row 6 is the widest: 4 cells, so columns 3 to 6 and 9 to 12 are ink.
        const int width = row >= 3 && row <= 9 ? kWidths[row - 3] : 0;
        const bool inked =
            (column >= 3 && column < 3 + width) || (column >= 9 && column < 9 + width);
        const int x = 4 + column * kScale + 1;
        const int y = 2 + row * kScale + 1;
        // The pitch counts bytes and a pixel takes 4, hence the division. The expected colours are
        // all greys, so comparing green alone is enough.
        const std::uint32_t pixel =
            static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), inked ? ink : box, 2)
            << "cell (" << column << ", " << row << ")"
            << (gb_style ? " in the Game Boy style" : "");
      }
    }
    const std::uint32_t outside = static_cast<const std::uint32_t*>(surface->pixels)[0];
    EXPECT_EQ(outside & 0xFFFFFF, 0x808080u) << "nothing is drawn outside the box";
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
  }
}

// The fast form against the first one on frames that differ in every way that matters: the
// game rectangle (letterboxed, fractional, off the window's edge, smaller than the picture),
// the amount and persistence, host UI codes, a previous frame or none, and times whose tracking
// lines shift the picture both ways. Pixel noise makes half-way channel values common.
TEST(FastForwardPixels, MatchesTheFirstFormExactly) {
  struct Case {
    int width, height;
    SDL_FRect game;
    float amount, persistence, time;
    bool previous, codes;
  };
  // The 97x1 case has fewer rows than the three threads used below.
  const Case cases[] = {
      {448, 288, {0, 0, 448, 288}, 1.0f, 1.0f, 0.3f, true, true},
      {640, 360, {96.5f, 0.25f, 447.3f, 359.5f}, 0.6f, 0.4f, 1.7f, true, false},
      {320, 200, {-40, -10, 400, 260}, 1.0f, 0.0f, 2.9f, false, true},
      {300, 300, {50, 80, 150, 96}, 0.25f, 1.0f, 12.31f, true, true},
      {1920, 1080, {120, 0, 1680, 1080}, 1.0f, 1.0f, 0.01325f, true, true},
      {97, 1, {0, 0, 97, 1}, 1.0f, 0.5f, 0.5f, false, false},
      // Pictures hanging over the right and the left edge, with fringes reaching past the row.
      {200, 100, {150.7f, 3, 90.2f, 50}, 1.0f, 0.7f, 7.5f, true, true},
      {160, 90, {-30.4f, 10, 140, 60}, 0.8f, 0.9f, 4.2f, true, true},
      // A picture two output columns wide: its clamps hold almost every source column.
      {64, 48, {31.5f, 0, 2, 48}, 1.0f, 1.0f, 3.3f, false, true},
  };
  // A fixed seed with wrapping 32-bit arithmetic gives the same noise on each run, so a mismatch
  // can be reproduced.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  for (const Case& c : cases) {
    const std::size_t size = static_cast<std::size_t>(c.width) * c.height;
    std::vector<std::uint32_t> frame(size), previous(size), codes(224 * 144, 0);
    for (auto& p : frame) p = next();
    // Filled even when the case passes no previous frame, so that flag does not alter the noise of
    // later cases.
    for (auto& p : previous) p = next();
    // Since 224 is 2 more than a multiple of 37, the 5-cell host UI stripes move two columns left
    // on each row, giving slanted edges between clean and worn pixels.
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = (i % 37 < 5) ? 0x010000u : 0u;
    std::vector<std::uint32_t> expected = frame;
    const std::span<const std::uint32_t> prev =
        c.previous ? previous : std::span<const std::uint32_t>();
    const std::span<const std::uint32_t> code = c.codes ? codes : std::span<const std::uint32_t>();
    reference_look(expected, prev, c.width, c.height, c.game, code, c.amount, c.persistence,
                   c.time);
    // One thread, an odd split of the rows and every usable processor.
    for (int threads : {1, 3, 0}) {
      // The look works in place, so each thread count needs a fresh copy; otherwise it would be
      // applied on top of the previous result.
      std::vector<std::uint32_t> got = frame;
      fast_forward_pixels(got, prev, c.width, c.height, c.game, code, c.amount, c.persistence,
                          c.time, threads);
      // Counting the differences and keeping the first index gives a short message with
      // coordinates: index 1000 in a 448-wide frame is (104, 2).
      std::size_t differing = 0;
      std::size_t first = size;
      for (std::size_t i = 0; i < size; ++i) {
        if (got[i] == expected[i]) continue;
        ++differing;
        first = std::min(first, i);
      }
      EXPECT_EQ(differing, 0u) << c.width << "x" << c.height << " at t=" << c.time << " on "
                               << threads << " threads: first at (" << first % c.width << ", "
                               << first / c.width << ")";
      // Guards against an empty match, where both forms return early and agree only because
      // neither touched the frame.
      EXPECT_NE(got, frame) << c.width << "x" << c.height << ": the look changed nothing";
    }
  }
}

}  // namespace
}  // namespace tamrok
