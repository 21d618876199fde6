// The HD text pass on SDL's software renderer: what a frame's records turn into (erase quads,
// shadow groups, ink), the masks' pooling, the software shadow against the erf model, failure
// and the renderer state it leaves, and the frame drawing's step that runs both passes.

#include "present/hd_menus/hd_menus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hd_menu_frame.h"
#include "present/hd_menus/hd_menu_frame_passes.h"
#include "present/software_canvas.h"

namespace tamrok {
namespace {

// Draws hand-built menu frames through the HD text pass and compares the pass's own lists,
// counters and textures with the records that went in. The shared fixture owns a canvas, a frame
// and a pass, so a test edits the frame, draws, and reads what that draw left in the pass; several
// tests draw again to see what is kept between frames. Pixels are read back where the blended
// result matters, and the renderer's state is captured around draws that must restore it. The last
// test goes through the step that runs the fill pass and the text pass together.
constexpr SDL_FRect kNative{0, 0, 224, 144};

// The part of the renderer's state that the pass has to hand back. Viewport and scale are outside
// the comparison, so a pass that changes one of those needs a new field here.
struct RendererState {
  SDL_BlendMode blend{};
  Uint8 colour[4] = {};
  SDL_Rect clip{};
  bool clipped = false;
  SDL_Texture* target = nullptr;

  static RendererState of(SDL_Renderer* r) {
    RendererState s;
    SDL_GetRenderDrawBlendMode(r, &s.blend);
    SDL_GetRenderDrawColor(r, &s.colour[0], &s.colour[1], &s.colour[2], &s.colour[3]);
    s.clipped = SDL_RenderClipEnabled(r);
    // The rectangle is taken apart from the enabled flag, so clipping that comes back with a
    // different rectangle is still noticed.
    SDL_GetRenderClipRect(r, &s.clip);
    s.target = SDL_GetRenderTarget(r);
    return s;
  }
  bool operator==(const RendererState& o) const {
    return blend == o.blend && std::equal(colour, colour + 4, o.colour) && clipped == o.clipped &&
           clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h &&
           target == o.target;
  }
};

// A renderer state no pass would leave behind by chance.
void odd_state(SDL_Renderer* r) {
  // The clip lies inside the 448x288 canvas and the four colour bytes differ from one another, so
  // a lost clip or a mixed-up channel shows in the comparison.
  const SDL_Rect clip{3, 4, 200, 100};
  SDL_SetRenderClipRect(r, &clip);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD);
  SDL_SetRenderDrawColor(r, 9, 8, 7, 6);
}

// Members are destroyed in reverse order: pass goes first and canvas last, so the renderer
// outlives the pass that made textures on it. Keep canvas declared before pass.
class HdMenusTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(canvas.ok()) << SDL_GetError(); }
  // Draws at opacity 1 with no shared cache, so the pass itself decides whether the frame changed.
  // The default rectangle is 224x144 inside a 448x288 output, which keeps quad positions equal to
  // picture coordinates.
  bool draw(const SDL_FRect& dst = kNative, std::span<const std::uint32_t> second = {}) {
    return pass.draw(canvas.renderer(), dst, f.text, &f.fill, f.picture, 1.0f, second, nullptr);
  }
  test::SoftwareCanvas canvas{448, 288};
  test::MenuFrame f;
  HdMenus pass;
};

TEST_F(HdMenusTest, AFrameWithoutLiveRecordsTouchesNothing) {
  canvas.clear(0x20, 0x40, 0x60);
  odd_state(canvas.renderer());
  const RendererState before = RendererState::of(canvas.renderer());
  f.window(10, 10, 60, 40, 0xE0E0E0, 0x404040);
  ASSERT_TRUE(draw());
  EXPECT_EQ(pass.batches, 0u);
  EXPECT_EQ(pass.rebuilds, 1u);
  EXPECT_TRUE(RendererState::of(canvas.renderer()) == before);
  EXPECT_EQ(canvas.pixel(5, 5), 0x204060u);
  // The width recorded is the renderer's 448, not the 224 of the rectangle drawn into.
  EXPECT_EQ(pass.output_w, 448);
  EXPECT_EQ(pass.mask_pool.size(), 2u) << "two masks are made ahead";
  ASSERT_TRUE(draw());
  EXPECT_EQ(pass.mask_pool.size(), 2u) << "the same output size keeps them";
}

// For ink at (30, 30) the helper still records a drop shadow at (31, 31). That pixel is erased
// with one quad of two triangles, six vertices, in the 0x204060 it covered. The ink has no shadow
// flag and yields neither a stroke nor a shadow group.
TEST_F(HdMenusTest, InkWithoutShadowIsLeftToThePicture) {
  f.ink(30, 30, 0xFFFFFF, false);
  ASSERT_TRUE(draw());
  EXPECT_EQ(pass.strokes, 0u);
  EXPECT_TRUE(pass.shadow_groups.empty());
  EXPECT_EQ(pass.batches, 1u) << "only the erased drop shadow is drawn, no ink list";
  ASSERT_EQ(pass.erase.size(), 6u);
  EXPECT_EQ(pass.erase[0].position.x, 31);
  EXPECT_FLOAT_EQ(pass.erase[0].color.b, 0x60 / 255.0f) << "erased with what it covered";
}

TEST_F(HdMenusTest, DropShadowPixelsAreErasedOnlyWhereNoFillPaintsThem) {
  struct Case {
    const char* name;
    bool over_window;
    bool ink_overdrawn;
    std::size_t erase_vertices;
  };
  for (const Case& c : {Case{"over the game picture", false, false, 6},
                        Case{"over an intact window fill", true, false, 0},
                        Case{"ink overdrawn", false, true, 0}}) {
    // With a window below, the drop shadow at (51, 51) keeps its fill owner, so covering it is
    // left to the fill pass. With the ink pixel repainted as 0x123456, picture and record
    // disagree, the ink no longer counts, and its shadow stays as it is.
    test::MenuFrame g;
    if (c.over_window) g.window(0, 0, 224, 144, 0xE0E0E0, 0x404040);
    g.ink(50, 50, 0xFFFFFF, false);
    if (c.ink_overdrawn) g.picture[test::MenuFrame::at(50, 50)] = 0x123456;
    HdMenus p;
    ASSERT_TRUE(p.draw(canvas.renderer(), kNative, g.text, &g.fill, g.picture, 1, {}, nullptr));
    EXPECT_EQ(p.erase.size(), c.erase_vertices) << c.name;
  }
}

TEST_F(HdMenusTest, InkColoursComeFromTheSecondPictureWhenItIsWhole) {
  f.ink(40, 40, 0xFFFFFF);
  // The second picture has the full 224 * 144 entries and is green at (40, 40), so it overrides
  // the record's white. Dropping it is itself a change of input, and the next draw builds the ink
  // again.
  std::vector<std::uint32_t> second(224 * 144, 0x00FF00);
  ASSERT_TRUE(draw(kNative, second));
  ASSERT_EQ(pass.ink.size(), 6u);
  EXPECT_FLOAT_EQ(pass.ink[0].color.r, 0.0f);
  EXPECT_FLOAT_EQ(pass.ink[0].color.g, 1.0f);
  EXPECT_FLOAT_EQ(pass.ink[0].color.a, 1.0f);
  ASSERT_TRUE(draw(kNative, {}));
  EXPECT_FLOAT_EQ(pass.ink[0].color.r, 1.0f) << "an empty second picture: the record's colour";
  EXPECT_EQ(pass.strokes, 1u);
  EXPECT_EQ(pass.batches, 3u) << "erase, one mask, ink";
}

TEST_F(HdMenusTest, MasksFollowTheShadowColoursAndThePoolKeepsTwo) {
  f.ink(10, 10, 0xFFFFFF, true, 0x111111);
  f.ink(20, 10, 0xFFFFFF, true, 0x220000);
  ASSERT_TRUE(draw());
  ASSERT_EQ(pass.masks.size(), 2u);
  // Two shadow colours use up the pair of masks made ahead.
  EXPECT_TRUE(pass.mask_pool.empty());
  // Kept as a bare pointer for identity: the pool must hand this same texture to 0x000033 below
  // instead of making a new one.
  SDL_Texture* red = pass.masks.at(0x220000);

  // The red text goes: its mask returns to the pool and serves the next new colour.
  f = test::MenuFrame{};
  f.ink(10, 10, 0xFFFFFF, true, 0x111111);
  ASSERT_TRUE(draw());
  ASSERT_EQ(pass.masks.size(), 1u);
  ASSERT_EQ(pass.mask_pool.size(), 1u);
  f.ink(30, 10, 0xFFFFFF, true, 0x000033);
  ASSERT_TRUE(draw());
  EXPECT_EQ(pass.masks.at(0x000033), red);

  // Four colours, then none: two masks are kept for reuse, the others destroyed.
  f.ink(40, 10, 0xFFFFFF, true, 0x004400);
  f.ink(50, 10, 0xFFFFFF, true, 0x005500);
  ASSERT_TRUE(draw());
  ASSERT_EQ(pass.masks.size(), 4u);
  f = test::MenuFrame{};
  ASSERT_TRUE(draw());
  EXPECT_TRUE(pass.masks.empty());
  EXPECT_EQ(pass.mask_pool.size(), 2u);
}

TEST_F(HdMenusTest, UnchangedFramesReuseTheGeometryAndTheMasks) {
  f.ink(10, 10, 0xFFFFFF);
  UiDrawCache shared;
  // The shared cache is brought up to date once, with the rectangle that is drawn into, so the
  // three draws see one unchanged generation.
  shared.update({0, 0, 448, 288}, &f.fill, &f.text, f.picture, 1, {});
  const SDL_FRect dst{0, 0, 448, 288};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pass.draw(canvas.renderer(), dst, f.text, &f.fill, f.picture, 1, {}, &shared));
  }
  EXPECT_EQ(pass.rebuilds, 1u);
  EXPECT_EQ(pass.strokes, 1u) << "kept from the rebuild";
  // The counter describes a single draw: erase, mask and ink make 3, not 9 after three draws.
  EXPECT_EQ(pass.batches, 3u);
}

// The shadow on the software renderer: at 2x, a white picture with one ink pixel. Beside the
// ink the picture shows white blended towards 0x111111 by min(1, 1.125 wx wy), with the weights
// from python's math.erf.
TEST_F(HdMenusTest, SoftwareShadowFollowsTheErfKernel) {
  // Picture, drop shadow and clear colour are white, so erasing the drop shadow changes nothing
  // visible and the darkening at the sampled pixels comes from the mask.
  std::fill(f.picture.begin(), f.picture.end(), 0xFFFFFF);
  f.ink(100, 60, 0x000000, true, 0x111111, 0xFFFFFF);
  canvas.clear(0xFF, 0xFF, 0xFF);
  ASSERT_TRUE(draw({0, 0, 448, 288}));
  ASSERT_TRUE(pass.software);
  // The shadow quad of ink (100, 60) at 2x starts at (197.5, 117.5).
  const auto answers = test::oracle({"kernel 197.5 2 448", "kernel 117.5 2 288"});
  ASSERT_EQ(answers.size(), 2u) << "python3 should run the model";
  const std::vector<std::string>& kx = answers[0];
  const std::vector<std::string>& ky = answers[1];
  // The model answers with the first output pixel of the kernel, then one weight per pixel. Pixel
  // ox therefore sits at index ox - first_x + 1, where the 1 skips the leading entry.
  const int first_x = std::stoi(kx[0]);
  const int first_y = std::stoi(ky[0]);
  for (const auto& [ox, oy] :
       std::vector<std::pair<int, int>>{{203, 125}, {206, 123}, {204, 127}}) {
    const double wx = std::stod(kx[static_cast<std::size_t>(ox - first_x + 1)]);
    const double wy = std::stod(ky[static_cast<std::size_t>(oy - first_y + 1)]);
    // Alpha is rounded to steps of 1/255, as an 8-bit mask holds it. Alpha 0 would leave 255, and
    // alpha 1 would give 17, which is 0x11.
    const double alpha = std::round(std::min(1.0, 1.125 * wx * wy) * 255) / 255;
    const double expected = 255 * (1 - alpha) + 0x11 * alpha;
    const std::uint32_t seen = canvas.pixel(ox, oy);
    // White and 0x111111 are both grey, so the lowest channel stands for the other two.
    EXPECT_NEAR(static_cast<double>(seen & 0xFF), expected, 1.5)
        << "output pixel (" << ox << ", " << oy << ") saw " << std::hex << seen;
  }
}

TEST_F(HdMenusTest, AFailedDrawRestoresTheRendererAndRebuildsNextFrame) {
  f.bar(10, 10, 60, 4, 0xFF0000, 0x000000);
  ASSERT_TRUE(draw());
  ASSERT_EQ(pass.bar_shadows.size(), 1u);
  // The bar's texture swapped for one of another renderer: the geometry call fails.
  test::SoftwareCanvas other(16, 16);
  // The reference is used again after the failed draw. That works because an unchanged frame
  // reuses its geometry and leaves this entry in the map.
  HdMenus::BarShadow& bar = pass.bar_shadows.begin()->second;
  SDL_DestroyTexture(bar.texture);
  bar.texture =
      SDL_CreateTexture(other.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
  odd_state(canvas.renderer());
  const RendererState before = RendererState::of(canvas.renderer());
  EXPECT_FALSE(draw());
  EXPECT_TRUE(RendererState::of(canvas.renderer()) == before);
  EXPECT_FALSE(pass.cache.valid) << "the next frame must rebuild";
  // The foreign texture is freed while its own renderer still exists, and the pointer is cleared
  // so that the pass does not hold a freed texture. The next draw has to make a new one.
  SDL_DestroyTexture(bar.texture);
  bar.texture = nullptr;
  ASSERT_TRUE(draw()) << SDL_GetError();
  // One rebuild from the first draw and one from the draw after the failure; the failed draw
  // worked from the kept geometry.
  EXPECT_EQ(pass.rebuilds, 2u);
  EXPECT_NE(pass.bar_shadows.begin()->second.texture, nullptr);
  EXPECT_TRUE(RendererState::of(canvas.renderer()) == before);
}

TEST_F(HdMenusTest, ShutdownLeavesNoTextureAndForcesARebuild) {
  f.ink(10, 10, 0xFFFFFF);
  f.bar(40, 40, 30, 4, 0xFF0000, 0x000000);
  ASSERT_TRUE(draw());
  ASSERT_FALSE(pass.masks.empty());
  ASSERT_FALSE(pass.bar_shadows.empty());
  pass.shutdown();
  EXPECT_TRUE(pass.masks.empty() && pass.mask_pool.empty() && pass.bar_shadows.empty());
  EXPECT_EQ(pass.output_w, 0);
  ASSERT_TRUE(draw());
  // The frame is the same before and after the shutdown, so the second rebuild comes from the
  // shutdown.
  EXPECT_EQ(pass.rebuilds, 2u);
  EXPECT_EQ(pass.masks.size(), 1u);
}

TEST(HdMenuFramePasses, DrawsBothPassesFromTheGivenRecords) {
  test::SoftwareCanvas canvas(448, 288);
  ASSERT_TRUE(canvas.ok());
  HdMenuFramePasses passes;
  EXPECT_TRUE(passes.draw_hd_menus(canvas.renderer(), {0, 0, 448, 288}, 1));
  EXPECT_EQ(passes.hd_menus.rebuilds, 0u) << "no records: nothing to draw";

  test::MenuFrame f;
  f.window(0, 0, 224, 144, 0xFF0000, 0xFF0000);
  f.ink(20, 20, 0x0000FF);
  // The sources are pointers into f, so f has to stay alive and in place for the draws that
  // follow.
  passes.sources = {&f.text, &f.fill, &f.picture, nullptr};
  canvas.clear(0, 0, 0);
  ASSERT_TRUE(passes.draw_hd_menus(canvas.renderer(), {0, 0, 448, 288}, 1));
  EXPECT_EQ(passes.menu_fill.rebuilds, 1u);
  EXPECT_EQ(passes.hd_menus.rebuilds, 1u);
  EXPECT_EQ(canvas.pixel(2, 2), 0xFF0000u) << "the window fill";
  // At 2x, ink at (20, 20) covers output columns and rows 40 and 41.
  EXPECT_EQ(canvas.pixel(41, 41), 0x0000FFu) << "the ink over its shadow";
  ASSERT_TRUE(passes.draw_hd_menus(canvas.renderer(), {0, 0, 448, 288}, 1));
  EXPECT_EQ(passes.hd_menus.rebuilds, 1u) << "the shared cache saw no change";
  passes.release(false);
  EXPECT_EQ(passes.hd_menus.output_w, 0);
}

}  // namespace
}  // namespace tamrok
