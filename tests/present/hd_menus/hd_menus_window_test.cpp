// The HD menu passes on the GPU renderer of a real window (Mesa's software Vulkan under Xvfb),
// read back: tab corners at 3x against the independent model of the corner formula
// (hd_oracle.py), the GPU shadow masks against the software renderer's CPU convolution, and a
// window resize. A machine without a GPU renderer skips these cases (and says so).

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "hd_menu_frame.h"
#include "present/hd_menus/hd_menus.h"
#include "present/software_canvas.h"
#include "present/system_libraries.h"

namespace tamrok {
namespace {

// Runs the HD text pass on SDL's "gpu" renderer in a real window and judges the pixels read back.
// The fixture opens the window and skips the test when the renderer cannot be made or the output
// is not 672x432. A test fills a frame with records and draws it; the result is then held against
// the corner model, or against the same pass on a software canvas. The last test changes the
// window size between two draws and looks at the textures.
constexpr int kScale = 3;
constexpr int kW = 224 * kScale;
constexpr int kH = 144 * kScale;

class HdMenusWindow : public testing::Test {
 protected:
  void SetUp() override {
    keep_system_libraries_loaded();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window = SDL_CreateWindow("tamrok hd menus test", kW, kH, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = SDL_CreateRenderer(window, "gpu");
    if (renderer == nullptr) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
    int w = 0;
    int h = 0;
    SDL_GetRenderOutputSize(renderer, &w, &h);
    if (w != kW || h != kH) GTEST_SKIP() << "the window came out " << w << "x" << h;
  }
  void TearDown() override {
    // TearDown also runs after a failed or skipped SetUp, hence the null checks. The pass lets go
    // of its textures first, while their renderer still exists.
    pass.shutdown();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // The frame drawn over black, read back as 0x00RRGGBB.
  std::vector<std::uint32_t> draw_and_read(const test::MenuFrame& f) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    EXPECT_TRUE(pass.draw(renderer, {0, 0, kW, kH}, f.text, &f.fill, f.picture, 1, {}, nullptr))
        << SDL_GetError();
    // Read before a present, after which SDL no longer guarantees what the backbuffer holds. An
    // empty result means the read failed, so check the size before indexing.
    return test::read_back(renderer);
  }

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  HdMenus pass;
};

// Five different colours make a mix-up between them show as a channel difference. The 20 and 60
// are written out again in the model's command, so the two places have to change together.
void corner_tile(test::MenuFrame& f, int cx, int cy, bool mirrored) {
  f.corner({cx, cy, mirrored, 20, 60, 0xF0E0D0, 0x102030, 0xC02010, 0x10C020, 0x2010C0});
}

TEST_F(HdMenusWindow, TabCornersAtThreeTimesMatchTheModel) {
  test::MenuFrame f;
  corner_tile(f, 40, 24, false);
  corner_tile(f, 100, 24, true);
  const std::vector<std::uint32_t> seen = draw_and_read(f);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kW) * kH) << SDL_GetError();
  std::vector<std::string> commands;
  for (const emu::UiText::Corner& c : f.text.corners) {
    std::ostringstream args;
    // One command per cell, with the colours written in decimal.
    args << "corner " << c.x << ' ' << c.y << ' ' << int(c.mirrored) << " 20 60 " << c.top_colour
         << ' ' << c.bottom_colour << ' ' << c.outline_colour << ' ' << c.bevel_colour << ' '
         << c.inner_bevel_colour << " 0 0 0 0 "
         << kScale << ' ' << kScale;
    commands.push_back(args.str());
  }
  const auto answers = test::oracle(commands);
  ASSERT_EQ(answers.size(), 2u) << "python3 should run the model";
  int checked = 0;
  int worst = 0;
  std::string where;
  for (const auto& lines : answers) {
    for (const std::string& line : lines) {
      const std::vector<double> v = test::numbers(line);
      ASSERT_EQ(v.size(), 5u);
      // A model line is x, y, r, g, b, with x and y in output pixels. The cell at (40, 24) starts
      // at output pixel (120, 72), which is index 72 * 672 + 120 = 48504.
      const std::uint32_t px = seen[static_cast<std::size_t>(v[1]) * kW + static_cast<int>(v[0])];
      const int channels[3] = {static_cast<int>(px >> 16), static_cast<int>((px >> 8) & 0xFF),
                               static_cast<int>(px & 0xFF)};
      for (int k = 0; k < 3; ++k) {
        // The model's value is rounded to a whole step before the difference is taken. The line
        // with the largest difference is kept for the failure message.
        const int diff = std::abs(channels[k] - static_cast<int>(std::lround(v[2 + k])));
        if (diff > worst) {
          worst = diff;
          where = line;
        }
      }
      ++checked;
    }
  }
  // An 8x8 cell at 3x is 24x24 output pixels, so two cells give 1152. Without this count, answers
  // with too few lines would pass unnoticed.
  EXPECT_EQ(checked, 2 * 24 * 24);
  // One step for the 8-bit vertex colour, one for the GPU's own rounding.
  EXPECT_LE(worst, 2) << "worst output pixel (x y r g b of the model): " << where;
}

TEST_F(HdMenusWindow, GpuShadowMasksMatchTheSoftwareConvolution) {
  test::MenuFrame f;
  // White picture, white drop shadows and a white clear leave the ink and the mask shadows as what
  // can darken a pixel, on both renderers.
  std::fill(f.picture.begin(), f.picture.end(), 0xFFFFFF);
  // A short word's worth of ink in two shadow colours.
  for (int x = 60; x < 70; x += 2) f.ink(x, 50, 0x000000, true, 0x111111, 0xFFFFFF);
  for (int x = 60; x < 70; x += 3) f.ink(x, 53, 0x000000, true, 0x802000, 0xFFFFFF);
  std::vector<std::uint32_t> gpu;
  {
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    ASSERT_TRUE(pass.draw(renderer, {0, 0, kW, kH}, f.text, &f.fill, f.picture, 1, {}, nullptr))
        << SDL_GetError();
    ASSERT_FALSE(pass.software) << "the window's renderer takes the GPU path";
    EXPECT_EQ(pass.masks.size(), 2u);
    gpu = test::read_back(renderer);
  }
  test::SoftwareCanvas canvas(kW, kH);
  ASSERT_TRUE(canvas.ok());
  canvas.clear(255, 255, 255);
  HdMenus cpu;
  ASSERT_TRUE(
      cpu.draw(canvas.renderer(), {0, 0, kW, kH}, f.text, &f.fill, f.picture, 1, {}, nullptr));
  ASSERT_TRUE(cpu.software);
  ASSERT_EQ(gpu.size(), static_cast<std::size_t>(kW) * kH);
  int worst = 0;
  int shaded = 0;
  // In output pixels the ink reaches from (180, 150) to (209, 161). The compared area leaves ten
  // pixels or more around it for the soft edge of the shadow.
  for (int y = 140; y < 180; ++y) {
    for (int x = 170; x < 225; ++x) {
      const std::uint32_t a = gpu[static_cast<std::size_t>(y) * kW + x];
      const std::uint32_t b = canvas.pixel(x, y);
      if (b != 0xFFFFFF) ++shaded;
      for (int shift : {16, 8, 0}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
      }
    }
  }
  // The nine ink pixels cover 81 output pixels at 3x, so a count above 200 needs a shadow that
  // spreads beyond them.
  EXPECT_GT(shaded, 200) << "the text should cast a visible shadow";
  // The GPU samples a 128x128 kernel with linear filtering: a few steps of 255 apart.
  EXPECT_LE(worst, 8);
}

TEST_F(HdMenusWindow, AResizeRemakesTheTexturesAndRebuilds) {
  test::MenuFrame f;
  f.ink(20, 20, 0xFFFFFF);
  draw_and_read(f);
  ASSERT_EQ(pass.output_w, kW);
  SDL_SetWindowSize(window, 448, 288);
  // The window system may apply a resize later, so the test waits before asking for the size. The
  // request can also be refused, which the skip below handles.
  SDL_SyncWindow(window);
  int w = 0;
  int h = 0;
  SDL_GetRenderOutputSize(renderer, &w, &h);
  if (w != 448) GTEST_SKIP() << "the window manager kept the size";
  ASSERT_TRUE(pass.draw(renderer, {0, 0, 448, 288}, f.text, &f.fill, f.picture, 1, {}, nullptr))
      << SDL_GetError();
  EXPECT_EQ(pass.output_w, 448);
  EXPECT_EQ(pass.rebuilds, 2u);
  ASSERT_EQ(pass.masks.size(), 1u);
  float mw = 0;
  float mh = 0;
  // Masks are as large as the output, so one left over from 672x432 would show here.
  SDL_GetTextureSize(pass.masks.begin()->second, &mw, &mh);
  EXPECT_EQ(mw, 448);
  EXPECT_EQ(mh, 288);
}

}  // namespace
}  // namespace tamrok
