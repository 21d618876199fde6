// The toolkit's records read by the high-resolution menu passes: a tabbed window drawn by a
// Chrome becomes fill quads in the menu-fill pass, and its tab corner is redrawn by the HD text
// pass on the GPU renderer of a real window (Mesa's software Vulkan under Xvfb) as the formula
// model (hd_oracle.py) says. A machine without a GPU renderer skips the GPU case, and says so.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "chrome_scene.h"
#include "present/hd_menus/hd_menu_frame.h"
#include "present/hd_menus/hd_menus.h"
#include "present/hd_menus/menu_fill.h"
#include "present/system_libraries.h"

namespace tamrok {
namespace {

using test::ChromeScene;

constexpr int kX = 20;
constexpr int kY = 30;
constexpr int kW = 150;
constexpr int kH = 90;
constexpr int kTabH = 16;
constexpr int kTabW = 48;

TEST(ChromeMeetsMenuFill, TabbedWindowBecomesFillQuads) {
  ChromeScene s;
  s.chrome().tabbed_window(kX, kY, kW, kH, kTabH, kTabW, 0);
  MenuFill pass;
  pass.rebuild({0, 0, 224, 144}, s.fill, s.picture, 1.0f, &s.text);
  ASSERT_FALSE(pass.vertices.empty());
  // Every quad lies inside the window, and together they cover its interior rows.
  std::vector<int> covered(144, 0);
  for (std::size_t v = 0; v + 5 < pass.vertices.size(); v += 6) {
    const SDL_FPoint a = pass.vertices[v].position;
    const SDL_FPoint b = pass.vertices[v + 4].position;
    EXPECT_GE(a.x, kX);
    EXPECT_LE(b.x, kX + kW);
    EXPECT_GE(a.y, kY);
    EXPECT_LE(b.y, kY + kH);
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y) covered[y] += 1;
  }
  for (int y = kY + 4; y < kY + kH - 4; ++y) EXPECT_GT(covered[y], 0) << "row " << y;
  // One gradient over the whole tabbed window: the quad at its top row starts at the top colour.
  const auto& band = s.fill.windows.at(0);
  EXPECT_EQ(band.top, kY);
  EXPECT_EQ(band.bottom, kY + kH);
  const auto top = hd_menus::rgb(band.top_colour, 1.0f);
  int at_top = 0;
  for (std::size_t v = 0; v + 5 < pass.vertices.size(); v += 6) {
    if (pass.vertices[v].position.y != static_cast<float>(kY + 3)) continue;
    ++at_top;
    EXPECT_NEAR(pass.vertices[v].color.r, top.r, 0.02f);
    EXPECT_NEAR(pass.vertices[v].color.b, top.b, 0.02f);
  }
  EXPECT_GT(at_top, 0) << "the tab's interior starts three rows down";
}

class ChromeMeetsHdText : public testing::Test {
 protected:
  static constexpr int kScale = 3;
  void SetUp() override {
    keep_system_libraries_loaded();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window = SDL_CreateWindow("tamrok chrome test", 224 * kScale, 144 * kScale, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = SDL_CreateRenderer(window, "gpu");
    if (renderer == nullptr) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
    int w = 0;
    int h = 0;
    SDL_GetRenderOutputSize(renderer, &w, &h);
    if (w != 224 * kScale || h != 144 * kScale) GTEST_SKIP() << "the window came out " << w << "x" << h;
  }
  void TearDown() override {
    pass.shutdown();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  HdMenus pass;
};

TEST_F(ChromeMeetsHdText, TabCornerIsRedrawnRoundWhereRecorded) {
  for (const int right_front : {0, 1}) {
    ChromeScene s;
    s.chrome().tabbed_window(kX, kY, kW, kH, kTabH, kTabW, right_front);
    ASSERT_EQ(s.text.corners.size(), 1u);
    const emu::UiText::Corner& c = s.text.corners[0];
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ASSERT_TRUE(pass.draw(renderer, {0, 0, 224 * kScale, 144 * kScale}, s.text, &s.fill,
                          s.picture, 1, {}, nullptr))
        << SDL_GetError();
    const std::vector<std::uint32_t> seen = test::read_back(renderer);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(224 * kScale) * 144 * kScale) << SDL_GetError();

    std::ostringstream command;
    command << "corner " << c.x << ' ' << c.y << ' ' << int(c.mirrored) << ' ' << c.band_top << ' '
            << c.band_bottom << ' ' << c.top_colour << ' ' << c.bottom_colour << ' '
            << c.outline_colour << ' ' << c.bevel_colour << ' ' << c.inner_bevel_colour
            << " 0 0 0 0 " << kScale << ' ' << kScale;
    const auto answers = test::oracle({command.str()});
    ASSERT_EQ(answers.size(), 1u) << "python3 should run the model";
    int worst = 0;
    int checked = 0;
    for (const std::string& line : answers[0]) {
      const std::vector<double> v = test::numbers(line);
      ASSERT_EQ(v.size(), 5u);
      const std::uint32_t px =
          seen[static_cast<std::size_t>(v[1]) * 224 * kScale + static_cast<int>(v[0])];
      const int channels[3] = {static_cast<int>(px >> 16), static_cast<int>((px >> 8) & 0xFF),
                               static_cast<int>(px & 0xFF)};
      for (int k = 0; k < 3; ++k) {
        worst = std::max(worst, std::abs(channels[k] - static_cast<int>(std::lround(v[2 + k]))));
      }
      ++checked;
    }
    EXPECT_EQ(checked, 24 * 24) << "the model covers the recorded cell";
    EXPECT_LE(worst, 2) << "right_front " << right_front;
    // Away from the cell (and from any text) the text pass leaves the output alone.
    const int far_x = (c.mirrored ? c.x + 40 : c.x - 30) * kScale;
    EXPECT_EQ(seen[static_cast<std::size_t>((kY + 50) * kScale) * 224 * kScale + far_x], 0u);
  }
}

}  // namespace
}  // namespace tamrok
