// Tab corners and bar shadows: corner colours against an independent model of the corner
// formula (hd_oracle.py), bar shadow texels against the blurred-box integral, and the pieces
// a bar leaves in the geometry.

#include "present/hd_menus/corners_bars.h"

#include <gtest/gtest.h>

#include <sstream>

#include "hd_menu_frame.h"
#include "present/hd_menus/hd_menus.h"
#include "present/software_canvas.h"

namespace tamrok {
namespace {

// Each ring colour fills exactly one channel. The other colours of a tile have at most 0xE0 in
// green, so a full green byte can only come from kInner.
constexpr std::uint32_t kBorder = 0xFF0000;
constexpr std::uint32_t kInner = 0x00FF00;
constexpr std::uint32_t kOuter = 0x0000FF;

// A corner tile at (cx, cy) recorded as the toolkit records one.
void corner_tile(test::MenuFrame& f, int cx, int cy, bool mirrored, int top, int bottom,
                 bool flat = false) {
  f.corner({cx, cy, mirrored, top, bottom, 0xF0E0D0, 0x102030, kBorder, kInner, kOuter}, 0x5A6B7C,
           flat);
}

// One output pixel as the model computes it: its position and its channels on a 0-255 scale, left
// unrounded so that small errors in the formula stay visible.
struct Model {
  int ox, oy;
  double r, g, b;
};

// Writes the tile and its placement as one line of plain decimal numbers. The model reads them by
// position, so the order matters, and 0x5A6B7C must stay the same value that corner_tile passes.
std::string corner_command(const emu::UiText::Corner& c, bool flat, const hd_menus::Placement& at) {
  std::ostringstream args;
  args << "corner " << c.x << ' ' << c.y << ' ' << int(c.mirrored) << ' ' << c.band_top << ' '
       << c.band_bottom << ' ' << c.top_colour << ' ' << c.bottom_colour << ' '
       << c.outline_colour << ' ' << c.bevel_colour << ' ' << c.inner_bevel_colour << ' ' << (flat ? 1 : 0) << ' ' << 0x5A6B7C << ' ' << at.x
       << ' ' << at.y << ' ' << at.sx << ' ' << at.sy;
  return args.str();
}

std::vector<Model> parse_tile(const std::vector<std::string>& lines) {
  std::vector<Model> out;
  for (const std::string& line : lines) {
    const std::vector<double> v = test::numbers(line);
    // Lines without exactly five numbers are dropped, so an error message from the model leads to
    // a short tile, which the caller's check for 64 pixels catches.
    if (v.size() == 5) out.push_back({int(v[0]), int(v[1]), v[2], v[3], v[4]});
  }
  return out;
}

TEST(TabCorners, ColoursAtScaleOneMatchTheModel) {
  struct Case {
    const char* name;
    bool mirrored;
    int top, bottom;
    bool flat;
  };
  const std::vector<Case> cases{{"left corner", false, 20, 60, false},
                                {"right corner", true, 20, 60, false},
                                {"gradient on one row", false, 24, 24, false},
                                {"flat base", false, 20, 60, true}};
  const hd_menus::Placement at{0, 0, 1, 1, 1};
  // Each case has its own frame, so its tile is always corners[0], and answers[n] belongs to
  // cases[n].
  std::vector<test::MenuFrame> frames(cases.size());
  std::vector<std::string> commands;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    corner_tile(frames[n], 40, 24, cases[n].mirrored, cases[n].top, cases[n].bottom, cases[n].flat);
    commands.push_back(corner_command(frames[n].text.corners[0], cases[n].flat, at));
  }
  const auto answers = test::oracle(commands);
  ASSERT_EQ(answers.size(), cases.size()) << "python3 should run the model";
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    hd_menus::Vertices out;
    // The rows form the outer loop because pixels are matched with the model's lines by index; the
    // position checks below would fail on another order.
    for (int y = 24; y < 32; ++y) {
      for (int x = 40; x < 48; ++x) hd_menus::corner_pixel(out, at, frames[n].text, x, y);
    }
    const std::vector<Model> model = parse_tile(answers[n]);
    ASSERT_EQ(model.size(), 64u) << "python3 should run the model";
    ASSERT_EQ(out.size(), 64u * 6) << c.name << ": one output pixel per source pixel";
    for (std::size_t i = 0; i < model.size(); ++i) {
      // Each output pixel is a quad of six vertices, so pixel i starts at vertex 6i, and that
      // first vertex holds the top-left corner. The 8x8 tile gives 64 * 6 = 384 vertices.
      const SDL_Vertex& v = out[i * 6];
      ASSERT_EQ(v.position.x, model[i].ox);
      ASSERT_EQ(v.position.y, model[i].oy);
      EXPECT_NEAR(v.color.r * 255, model[i].r, 1e-3)
          << c.name << " at " << model[i].ox << ", " << model[i].oy;
      EXPECT_NEAR(v.color.g * 255, model[i].g, 1e-3)
          << c.name << " at " << model[i].ox << ", " << model[i].oy;
      EXPECT_NEAR(v.color.b * 255, model[i].b, 1e-3)
          << c.name << " at " << model[i].ox << ", " << model[i].oy;
    }
  }
}

TEST(TabCorners, RingsSitWhereTheTileDrawsThem) {
  test::MenuFrame f;
  corner_tile(f, 0, 0, false, 0, 40);
  // The second tile starts where the first one ends, so columns 0-7 belong to the left corner and
  // 8-15 to the right one.
  corner_tile(f, 8, 0, true, 0, 40);
  const hd_menus::Placement at{0, 0, 1, 1, 1};
  // Draws a single source pixel and packs the colour of its first vertex back into 0xRRGGBB. If
  // nothing was drawn it gives 0xDEAD, which equals none of the ring colours.
  const auto colour = [&](int x, int y) {
    hd_menus::Vertices out;
    hd_menus::corner_pixel(out, at, f.text, x, y);
    return out.empty() ? std::uint32_t{0xDEAD}
                       : static_cast<std::uint32_t>(std::lround(out[0].color.r * 255)) << 16 |
                             static_cast<std::uint32_t>(std::lround(out[0].color.g * 255)) << 8 |
                             static_cast<std::uint32_t>(std::lround(out[0].color.b * 255));
  };
  EXPECT_EQ(colour(0, 1), kBorder) << "left corner: border in its first column";
  EXPECT_EQ(colour(1, 1), kInner) << "then the inner ring";
  for (int y = 0; y < 4; ++y) EXPECT_EQ(colour(15, y), kOuter) << "right corner's last column";
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 16; ++x) EXPECT_NE(colour(x, y) & 0x00FF00, 0x00FF00u) << x << ", " << y;
  }
}

TEST(TabCorners, AStaleCornerPixelIsNotRedrawn) {
  test::SoftwareCanvas canvas(224, 144);
  ASSERT_TRUE(canvas.ok());
  test::MenuFrame f;
  corner_tile(f, 40, 24, false, 20, 60);
  // The picture no longer holds what the tile recorded at this one pixel, as when something was
  // drawn over it later. The pass must leave it alone, so 63 of the 64 quads remain.
  f.picture[test::MenuFrame::at(41, 25)] = 0;
  HdMenus pass;
  ASSERT_TRUE(
      pass.draw(canvas.renderer(), {0, 0, 224, 144}, f.text, &f.fill, f.picture, 1, {}, nullptr));
  EXPECT_EQ(pass.corner_quads.size(), 63u * 6);
}

TEST(BarShadows, TexelsFollowTheBlurredBoxIntegral) {
  struct Case {
    int w, h;
    float sx, sy;
  };
  const std::vector<Case> cases{{30, 4, 1, 1}, {90, 12, 3, 3}, {45, 9, 1.5f, 2.25f}};
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    std::ostringstream args;
    args << "bar " << c.w << ' ' << c.h << ' ' << std::ceil(3 * c.sx) << ' ' << std::ceil(3 * c.sy)
         << ' ' << c.sx << ' ' << c.sy;
    commands.push_back(args.str());
  }
  const auto answers = test::oracle(commands);
  ASSERT_EQ(answers.size(), cases.size()) << "python3 should run the model";
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    // The texture reaches three source pixels past the bar on every side, rounded up to whole
    // output pixels. For the 45x9 bar at 1.5x2.25 the margins are ceil(4.5) = 5 and ceil(6.75) =
    // 7, so the texture is 55x23.
    const int mx = static_cast<int>(std::ceil(3 * c.sx));
    const int my = static_cast<int>(std::ceil(3 * c.sy));
    const std::vector<std::string>& rows = answers[n];
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.h + 2 * my))
        << "python3 should run the model";
    const std::vector<std::uint32_t> texels =
        hd_menus::bar_shadow_texels(c.w, c.h, mx, my, c.sx, c.sy);
    const int width = c.w + 2 * mx;
    int mismatches = 0;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const std::vector<double> alphas = test::numbers(rows[j]);
      ASSERT_EQ(alphas.size(), static_cast<std::size_t>(width));
      for (int i = 0; i < width; ++i) {
        const std::uint32_t t = texels[j * width + i];
        // The colour is the same in every texel, even where the shadow is fully transparent; only
        // the alpha in the top byte changes.
        EXPECT_EQ(t & 0xFFFFFF, 0x111111u);
        // Within one step of 255: the model rounds doubles, the rounding edge may differ.
        if (std::abs(static_cast<double>(t >> 24) - alphas[i]) > 1) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << c.w << "x" << c.h << " at " << c.sx << "x" << c.sy;
  }
}

struct Pieces {
  hd_menus::Vertices erase, shadow;
};

// Bar numbers start at 1, so bar n is found at rects[n - 1]. The layout has to be computed first,
// because bar_pieces takes it as input.
Pieces pieces_of(const test::MenuFrame& f, const hd_menus::Placement& at,
                 std::uint32_t number = 1) {
  Pieces p;
  hd_menus::BarLayout layout;
  EXPECT_TRUE(hd_menus::bar_layout(at, f.text.bars.rects[number - 1], layout));
  hd_menus::bar_pieces(at, f.text, &f.fill, f.picture, number, layout, p.erase, p.shadow);
  return p;
}

TEST(BarShadows, APlainBarGivesAFewMergedPiecesAndErasesItsOutline) {
  test::MenuFrame f;
  f.bar(20, 20, 30, 4, 0xFF2020, 0x000000, 0.75f);
  const Pieces p = pieces_of(f, {0, 0, 1, 1, 1});
  // Above, beside, on and below the body the runs change where the under colour or the
  // outline status changes; rows with the same extent merge.
  EXPECT_EQ(p.shadow.size(), 9u * 6);
  EXPECT_EQ(p.erase.size(), 4u * 6) << "three outline pixels down the side, one run below";
  EXPECT_FLOAT_EQ(p.shadow[0].color.a, 0.75f) << "the bar's brightness";
  // The shadow starts three pixels left of the bar, 20 - 3 = 17. Its texture covers 30 + 6 by 4 +
  // 6 pixels, so the first piece, three rows high and of full width, ends at texture x = 36/36 = 1
  // and y = 3/10 = 0.3.
  EXPECT_FLOAT_EQ(p.shadow[0].position.x, 17);
  EXPECT_FLOAT_EQ(p.shadow[2].position.y, 20) << "rows 17-19 merged";
  EXPECT_FLOAT_EQ(p.shadow[0].tex_coord.x, 0);
  EXPECT_FLOAT_EQ(p.shadow[4].tex_coord.x, 1);
  EXPECT_FLOAT_EQ(p.shadow[4].tex_coord.y, 0.3f);
  EXPECT_FLOAT_EQ(p.erase[0].color.b, 0x60 / 255.0f) << "erased with the colour it covered";

  // Over an intact window fill the outline is left to the menu-fill pass.
  test::MenuFrame g;
  g.window(0, 0, 224, 144, 0xC0C0C0, 0x808080);
  g.bar(20, 20, 30, 4, 0xFF2020, 0x000000);
  EXPECT_TRUE(pieces_of(g, {0, 0, 1, 1, 1}).erase.empty());
}

TEST(BarShadows, TextOverTheSurroundingsBreaksTheRuns) {
  test::MenuFrame f;
  f.bar(20, 20, 30, 4, 0xFF2020, 0x000000);
  // Row 18 lies in the shadow above the bar, among the rows that would otherwise merge into one
  // piece, so a shadow drawn there would darken the text.
  f.ink(30, 18, 0xFFFFFF, false);
  const Pieces p = pieces_of(f, {0, 0, 3, 3, 1});
  for (std::size_t v = 0; v < p.shadow.size(); v += 6) {
    const SDL_FPoint a = p.shadow[v].position;
    const SDL_FPoint b = p.shadow[v + 4].position;
    // Vertices 0 and 4 of a quad are its top-left and bottom-right corners. At 3x the ink pixel
    // (30, 18) starts at (90, 54), and a piece contains that point if it begins at or before it
    // and ends after it.
    const bool covers_ink = a.x <= 90 && b.x > 90 && a.y <= 54 && b.y > 54;
    EXPECT_FALSE(covers_ink) << "piece " << a.x << "," << a.y << "-" << b.x << "," << b.y;
  }
}

TEST(BarShadows, BarsAtThePictureEdgeStayInside) {
  test::MenuFrame f;
  f.bar(0, 0, 10, 3, 0xFF2020, 0x000000);
  // This bar ends exactly at the picture's far corner, 214 + 10 = 224 and 141 + 3 = 144, as the
  // first one begins at the near corner. At 2x both shadows would reach six output pixels outside
  // unless they were cut.
  f.bar(214, 141, 10, 3, 0xFF2020, 0x000000);
  for (std::uint32_t n : {1u, 2u}) {
    const Pieces p = pieces_of(f, {0, 0, 2, 2, 1}, n);
    ASSERT_FALSE(p.shadow.empty());
    for (const SDL_Vertex& v : p.shadow) {
      EXPECT_GE(v.position.x, 0);
      EXPECT_GE(v.position.y, 0);
      EXPECT_LE(v.position.x, 448);
      EXPECT_LE(v.position.y, 288);
    }
  }
}

TEST(BarShadows, BarsOfOneSizeShareATextureUntilTheSizeGoes) {
  test::SoftwareCanvas canvas(448, 288);
  ASSERT_TRUE(canvas.ok());
  test::MenuFrame f;
  f.bar(20, 20, 30, 4, 0xFF2020, 0x000000);
  // The two bars differ in colour and place but not in size, and only the size decides whether a
  // shadow texture can be shared.
  f.bar(20, 60, 30, 4, 0x20FF20, 0x000000);
  HdMenus pass;
  const SDL_FRect dst{0, 0, 448, 288};
  ASSERT_TRUE(pass.draw(canvas.renderer(), dst, f.text, &f.fill, f.picture, 1, {}, nullptr));
  ASSERT_EQ(pass.bar_shadows.size(), 1u);
  EXPECT_EQ(pass.batches, 2u) << "one erase list, one bar-shadow call";

  test::MenuFrame g;
  g.bar(20, 20, 40, 4, 0xFF2020, 0x000000);
  ASSERT_TRUE(pass.draw(canvas.renderer(), dst, g.text, &g.fill, g.picture, 1, {}, nullptr));
  ASSERT_EQ(pass.bar_shadows.size(), 1u) << "the old size's texture is gone";
  // The key begins with the bar's width in output pixels: 40 * 2 = 80. The earlier bars were 60
  // wide, so the one remaining entry is the new one.
  EXPECT_EQ(pass.bar_shadows.begin()->first[0], 80.0f);
}

}  // namespace
}  // namespace tamrok
