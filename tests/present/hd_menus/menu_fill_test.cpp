// The menu-fill pass: which runs of a window's pixels become quads, the gradient they carry,
// the cache shortcut, and the drawing itself on SDL's software renderer.

#include "present/hd_menus/menu_fill.h"

#include <gtest/gtest.h>

#include "hd_menu_frame.h"
#include "present/software_canvas.h"

namespace tamrok {
namespace {

// Checks how the menu-fill pass turns the pixels a window still owns into horizontal runs of
// quads, and when it builds them anew. The geometry tests call rebuild directly and need no
// renderer; small helpers decode the vertex list into quads and column ranges that can be compared
// with expected ones. The cache and drawing tests go through draw on a software canvas, where kept
// geometry, counters and the restored renderer state matter.
constexpr SDL_FRect kNative{0, 0, 224, 144};

struct Quad {
  float left, top, right, bottom;
  SDL_FColor upper, lower;
};

// Six vertices make a quad. Vertex 0 is taken as the top left corner and vertex 4 as the bottom
// right, so the extent and both gradient colours come from those two. A change in the order in
// which the pass emits vertices breaks this decoding.
std::vector<Quad> quads(const MenuFill& pass) {
  std::vector<Quad> out;
  for (std::size_t v = 0; v + 5 < pass.vertices.size(); v += 6) {
    const auto& q = pass.vertices;
    out.push_back({q[v].position.x, q[v].position.y, q[v + 4].position.x, q[v + 4].position.y,
                   q[v].color, q[v + 4].color});
  }
  return out;
}

// The quads of one output row band, left to right, as [left, right) pairs.
std::vector<std::pair<int, int>> row_runs(const MenuFill& pass, int top) {
  std::vector<std::pair<int, int>> out;
  for (const Quad& q : quads(pass)) {
    // The exact float comparison works because the callers build at 1x, where row edges are whole
    // numbers. Nothing is sorted here, so the expected lists also rely on the pass emitting runs
    // from left to right.
    if (q.top == static_cast<float>(top)) out.emplace_back(q.left, q.right);
  }
  return out;
}

using Runs = std::vector<std::pair<int, int>>;

TEST(MenuFill, SkipsFramesItCannotRedraw) {
  struct Case {
    const char* name;
    bool windows;
    std::size_t picture_size;
    float opacity;
  };
  for (const Case& c : {Case{"no windows", false, 224 * 144, 1.0f},
                        Case{"picture not 224x144", true, 160 * 144, 1.0f},
                        Case{"zero opacity", true, 224 * 144, 0.0f}}) {
    test::MenuFrame f;
    if (c.windows) f.window(10, 10, 50, 30, 0xE0E0E0, 0x303030);
    // In the second case this leaves 23040 pixels where a full picture has 32256.
    f.picture.resize(c.picture_size);
    MenuFill pass;
    // With a null renderer the pass has to turn these frames down before it draws. Doing nothing
    // counts as success.
    EXPECT_TRUE(pass.draw(nullptr, kNative, f.fill, f.picture, c.opacity, &f.text, nullptr))
        << c.name;
    EXPECT_EQ(pass.rebuilds, 0u) << c.name;
    EXPECT_TRUE(pass.vertices.empty()) << c.name;
  }
}

TEST(MenuFill, OneQuadPerRowRunWithTheWindowGradient) {
  test::MenuFrame f;
  f.window(10, 20, 50, 40, 0xF0E0D0, 0x302010);
  MenuFill pass;
  // The output is twice the picture, so columns 10 to 50 become 20 to 100, and source row 20
  // becomes the band from 40 to 42.
  pass.rebuild({0, 0, 448, 288}, f.fill, f.picture, 1.0f, &f.text);
  const std::vector<Quad> q = quads(pass);
  ASSERT_EQ(q.size(), 20u) << "a plain 40x20 window is one run per source row";
  EXPECT_EQ(q[0].left, 20);
  EXPECT_EQ(q[0].right, 100);
  EXPECT_EQ(q[0].top, 40);
  EXPECT_EQ(q[0].bottom, 42);
  // Top row: the light colour; the last row's bottom edge: the dark colour.
  EXPECT_FLOAT_EQ(q[0].upper.r, 0xF0 / 255.0f);
  EXPECT_FLOAT_EQ(q[0].upper.b, 0xD0 / 255.0f);
  EXPECT_FLOAT_EQ(q[19].lower.r, 0x30 / 255.0f);
  EXPECT_FLOAT_EQ(q[19].lower.g, 0x20 / 255.0f);
  // Halfway down (output row 60 of 40..80) the gradient is half way.
  EXPECT_NEAR(q[10].upper.g, (0xE0 + 0.5f * (0x20 - 0xE0)) / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(q[0].upper.a, 1.0f);
}

TEST(MenuFill, TextShadowsOverAWindowArePaintedAndInkIsLeft) {
  test::MenuFrame f;
  f.window(10, 20, 50, 40, 0xE0E0E0, 0x404040);
  // The ink clears the fill owner at (20, 25). Its drop shadow at (21, 26) keeps the owner,
  // although the picture there is now black.
  f.ink(20, 25, 0xFFFFFF);
  MenuFill pass;
  pass.rebuild(kNative, f.fill, f.picture, 1.0f, &f.text);
  EXPECT_EQ(row_runs(pass, 25), (Runs{{10, 20}, {21, 50}})) << "ink has no fill owner";
  EXPECT_EQ(row_runs(pass, 26), (Runs{{10, 21}, {21, 22}, {22, 50}}))
      << "the drop shadow is its own run painted with the window";

  // Ink overdrawn by something else: its shadow no longer counts and keeps its colour.
  f.picture[test::MenuFrame::at(20, 25)] = 0x00FF00;
  // The picture no longer shows the recorded ink colour at (20, 25). The black pixel at (21, 26)
  // then differs from the fill with no valid ink to explain it, so row 26 gets a gap at column 21.
  pass.rebuild(kNative, f.fill, f.picture, 1.0f, &f.text);
  EXPECT_EQ(row_runs(pass, 26), (Runs{{10, 21}, {22, 50}}));
}

TEST(MenuFill, BarOutlinesOverAWindowArePainted) {
  test::MenuFrame f;
  f.window(0, 0, 100, 60, 0xC0C0C0, 0x808080);
  // The body covers columns 20..49 and rows 10..13. The outline is column 50 from row 11 down and
  // row 14 from column 21 on. The helper leaves the fill owner in place under both, so the pass
  // has to tell them apart by the bar record.
  f.bar(20, 10, 30, 4, 0xFF2020, 0x000000);
  MenuFill pass;
  pass.rebuild(kNative, f.fill, f.picture, 1.0f, &f.text);
  // Row 14 is the outline below the body: columns 21..50 are painted as one covered run.
  EXPECT_EQ(row_runs(pass, 14), (Runs{{0, 21}, {21, 51}, {51, 100}}));
  // The body is the bar's own colour, not the fill's: no quad there; its side outline is
  // painted.
  EXPECT_EQ(row_runs(pass, 12), (Runs{{0, 20}, {50, 51}, {51, 100}}));
}

TEST(MenuFill, TransparentWindowPaintsOnlyWhatTextCovered) {
  test::MenuFrame f;
  // The helper paints the light colour whatever the percentage, so the loop below puts the 0 %
  // result in place. It has to run before the ink, or it would wipe ink and drop shadow out of the
  // picture.
  f.window(10, 20, 50, 40, 0xE0E0E0, 0x404040, 0);
  // At 0 % the fill left the picture as it was.
  for (int y = 20; y < 40; ++y) {
    for (int x = 10; x < 50; ++x) {
      f.fill.colour[test::MenuFrame::at(x, y)] = 0x204060;
      f.picture[test::MenuFrame::at(x, y)] = 0x204060;
    }
  }
  f.ink(20, 25, 0xFFFFFF);
  MenuFill pass;
  pass.rebuild(kNative, f.fill, f.picture, 1.0f, &f.text);
  const std::vector<Quad> q = quads(pass);
  // The window's own pixels already look right and get no quad. What remains is the drop shadow at
  // (21, 26), one pixel repainted from the backing colour 0x204060.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].left, 21);
  EXPECT_EQ(q[0].top, 26);
  EXPECT_FLOAT_EQ(q[0].upper.r, 0x20 / 255.0f) << "painted with what lay under the window";
  EXPECT_FLOAT_EQ(q[0].upper.b, 0x60 / 255.0f);
}

TEST(MenuFill, RunsSplitAtWindowsAndAtTheUnderColourOfTranslucentWindows) {
  test::MenuFrame f;
  f.window(10, 20, 30, 22, 0xE0E0E0, 0x404040);
  // The windows meet at column 30 and show the same light colour there, so the split has to come
  // from the owner and not from a change in the picture.
  f.window(30, 20, 50, 22, 0xE0E0E0, 0x404040);
  f.fill.windows[1].top_colour = 0xE0E0E1;  // a second window record, not a reuse of the first
  for (int x = 30; x < 50; ++x) f.fill.colour[test::MenuFrame::at(x, 20)] = 0xE0E0E0;
  f.fill.colour[test::MenuFrame::at(30, 21)] = 0xE0E0E0;
  MenuFill pass;
  pass.rebuild(kNative, f.fill, f.picture, 1.0f, &f.text);
  EXPECT_EQ(row_runs(pass, 20), (Runs{{10, 30}, {30, 50}})) << "two windows, two runs";

  test::MenuFrame g;
  g.window(10, 20, 50, 21, 0xE0E0E0, 0x404040, 50);
  // Picture and window stay the same across column 30; the recorded backdrop alone changes. At 50
  // % the red channel is (224 + 32) / 2 = 128 on the left and 224 / 2 = 112 on the right, so one
  // flat run could not carry both.
  for (int x = 30; x < 50; ++x) g.fill.backing[test::MenuFrame::at(x, 20)] = 0x000000;
  pass.rebuild(kNative, g.fill, g.picture, 1.0f, &g.text);
  EXPECT_EQ(row_runs(pass, 20), (Runs{{10, 30}, {30, 50}})) << "the backdrop changes at 30";
  const std::vector<Quad> q = quads(pass);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].upper.r, (0xE0 * 0.5f + 0x20 * 0.5f) / 255.0f);
  EXPECT_FLOAT_EQ(q[1].upper.r, (0xE0 * 0.5f) / 255.0f);
}

TEST(MenuFill, SharedCacheGenerationDecidesTheRebuild) {
  test::MenuFrame f;
  f.window(10, 20, 50, 40, 0xE0E0E0, 0x404040);
  test::SoftwareCanvas canvas(224, 144);
  ASSERT_TRUE(canvas.ok());
  UiDrawCache shared;
  shared.update({0, 0, 224, 144}, &f.fill, &f.text, f.picture, 1.0f, {});
  MenuFill pass;
  ASSERT_TRUE(pass.draw(canvas.renderer(), kNative, f.fill, f.picture, 1, &f.text, &shared));
  ASSERT_TRUE(pass.draw(canvas.renderer(), kNative, f.fill, f.picture, 1, &f.text, &shared));
  EXPECT_EQ(pass.rebuilds, 1u) << "same shared generation: the kept geometry is drawn";
  EXPECT_EQ(pass.quads, 20u);
  f.picture[test::MenuFrame::at(12, 22)] = 0;
  // The update has to come between the change and the draw, since the pass goes by the shared
  // generation.
  shared.update({0, 0, 224, 144}, &f.fill, &f.text, f.picture, 1.0f, {});
  ASSERT_TRUE(pass.draw(canvas.renderer(), kNative, f.fill, f.picture, 1, &f.text, &shared));
  EXPECT_EQ(pass.rebuilds, 2u);
  // The black pixel at (12, 22) belongs to no text record and is left alone. Row 22 becomes two
  // runs, [10, 12) and [13, 50), which makes 20 + 1 quads.
  EXPECT_EQ(pass.quads, 21u);

  // Without a shared cache the pass compares the inputs itself.
  MenuFill own;
  ASSERT_TRUE(own.draw(canvas.renderer(), kNative, f.fill, f.picture, 1, &f.text, nullptr));
  ASSERT_TRUE(own.draw(canvas.renderer(), kNative, f.fill, f.picture, 1, &f.text, nullptr));
  ASSERT_TRUE(own.draw(canvas.renderer(), kNative, f.fill, f.picture, 0.5f, &f.text, nullptr));
  // Built for the first draw, kept for the second, built again when the opacity drops to 0.5.
  EXPECT_EQ(own.rebuilds, 2u);
}

TEST(MenuFill, DrawsTheGradientAndLeavesTheRendererAsItWas) {
  test::MenuFrame f;
  f.window(0, 0, 224, 144, 0xFF0000, 0x0000FF);
  test::SoftwareCanvas canvas(448, 288);
  ASSERT_TRUE(canvas.ok());
  canvas.clear(0, 0, 0);
  SDL_Renderer* r = canvas.renderer();
  // The clip covers the whole output, so it cuts nothing from the sampled rows but must still be
  // enabled afterwards.
  const SDL_Rect clip{0, 0, 448, 288};
  SDL_SetRenderClipRect(r, &clip);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  // Four different values, so a swapped or lost channel shows in the comparison below.
  SDL_SetRenderDrawColor(r, 1, 2, 3, 4);
  MenuFill pass;
  ASSERT_TRUE(pass.draw(r, {0, 0, 448, 288}, f.fill, f.picture, 1, &f.text, nullptr));
  const std::uint32_t top = canvas.pixel(100, 0);
  const std::uint32_t bottom = canvas.pixel(100, 287);
  // The outermost rows are sampled slightly inside the gradient and fall a little short of pure
  // red and blue; 0xF0 leaves room for that.
  EXPECT_GE(top >> 16, 0xF0u) << std::hex << "top row should be red, saw " << top;
  EXPECT_GE(bottom & 0xFF, 0xF0u) << std::hex << "bottom row should be blue, saw " << bottom;
  SDL_BlendMode mode{};
  Uint8 c[4] = {};
  SDL_GetRenderDrawBlendMode(r, &mode);
  SDL_GetRenderDrawColor(r, &c[0], &c[1], &c[2], &c[3]);
  EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(SDL_RenderClipEnabled(r));
}

}  // namespace
}  // namespace tamrok
