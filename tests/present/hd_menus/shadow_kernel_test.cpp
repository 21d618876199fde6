// The text shadow's kernel, its texture and the software convolution, against the same formula
// evaluated by python3 with math.erf (hd_oracle.py).

#include "present/hd_menus/shadow_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

#include "hd_menu_frame.h"

namespace tamrok {
namespace {

// A weight's index counts from first, so weights[i] belongs to output pixel first + i.
struct Expected {
  int first = 0;
  std::vector<double> weights;
};

// Nine significant digits carry a float through text unchanged, so the model computes with the
// very value the C++ code gets, even for 1.7142857f.
std::string kernel_command(float s, float k, int limit) {
  std::ostringstream args;
  args << std::setprecision(9) << "kernel " << s << ' ' << k << ' ' << limit;
  return args.str();
}

// The first line of an answer is the first pixel's index and each further line is one weight. An
// empty answer gives first 0 and no weights, which the callers' size checks then report.
Expected parse_kernel(const std::vector<std::string>& lines) {
  Expected out;
  if (lines.empty()) return out;
  out.first = std::stoi(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) out.weights.push_back(std::stod(lines[i]));
  return out;
}

TEST(ShadowKernel, WeightsFollowTheErfOfABlurredBox) {
  struct Case {
    float s, k;
    int limit;
  };
  // Whole scale, a fractional scale, cut at the left edge, cut at the right edge.
  const std::vector<Case> cases{
      {197.5f, 2, 448}, {10.3f, 1.7142857f, 384}, {-3.75f, 3, 672}, {440.2f, 2.5f, 448}};
  // All cases go to the oracle in one call, and answers[n] is read as the reply to cases[n]. A
  // quad spans 5 × k pixels from s, so the last case ends at 440.2 + 12.5 = 452.7, past its limit
  // of 448.
  std::vector<std::string> commands;
  for (const Case& c : cases) commands.push_back(kernel_command(c.s, c.k, c.limit));
  const auto answers = test::oracle(commands);
  ASSERT_EQ(answers.size(), cases.size()) << "python3 should run the model";
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    const Expected model = parse_kernel(answers[n]);
    const hd_menus::Kernel kernel = hd_menus::shadow_kernel(c.s, c.k, c.limit);
    EXPECT_EQ(kernel.first, model.first) << "s=" << c.s;
    // This has to be an ASSERT, because the loop below indexes the kernel by the model's length.
    ASSERT_EQ(kernel.weights.size(), model.weights.size()) << "s=" << c.s;
    for (std::size_t i = 0; i < model.weights.size(); ++i) {
      // Single against double precision: a few units in the sixth place.
      EXPECT_NEAR(kernel.weights[i], model.weights[i], 1e-5) << "s=" << c.s << " pixel " << i;
    }
  }
}

TEST(ShadowKernel, TextureSamplesTheSameFunctionWithItsGain) {
  // Texel i samples u = (i + 0.5) × 5 / 128 − 2: the kernel of a quad at 0 with k = 25.6.
  const auto answers = test::oracle({kernel_command(0, 25.6f, 128)});
  ASSERT_EQ(answers.size(), 1u) << "python3 should run the model";
  const Expected model = parse_kernel(answers[0]);
  // The span 5 × 25.6 is exactly 128 pixels, so the limit cuts nothing and there is one weight per
  // texel.
  ASSERT_EQ(model.weights.size(), 128u);
  const std::vector<std::uint32_t> texels = hd_menus::kernel_texels();
  ASSERT_EQ(texels.size(), 128u * 128u);
  for (const auto& [i, j] :
       std::vector<std::pair<int, int>>{{0, 0}, {64, 64}, {70, 58}, {127, 40}, {90, 90}}) {
    // The two-dimensional kernel is the product of two one-dimensional ones, times the gain 1.125,
    // scaled to 8 bits. The tolerance is half a unit for rounding to a byte plus a little for
    // single precision.
    const double a = model.weights[i] * model.weights[j] * 1.125 * 255;
    const std::uint32_t texel = texels[static_cast<std::size_t>(j) * 128 + i];
    EXPECT_NEAR(static_cast<double>(texel >> 24), a, 0.5 + 1e-3) << "texel " << i << ", " << j;
    // Coverage lives in the alpha byte alone; the colour stays white.
    EXPECT_EQ(texel & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST(ShadowKernel, SoftwareMaskSumsEveryQuadAndSaturates) {
  const float sx = 3;
  const float sy = 3;
  // Two neighbouring ink pixels at 3x: quads start 1.25 source pixels up-left of each.
  const std::vector<hd_menus::ShadowCorner> quads{{30 - 3.75f, 30 - 3.75f},
                                                  {33 - 3.75f, 30 - 3.75f}};
  hd_menus::SoftwareMask mask;
  hd_menus::software_mask(quads, sx, sy, 96, 64, 0x334455, mask);
  ASSERT_EQ(mask.pixels.size(), 96u * 64u);
  // Both quads start at y = 26.25, so one vertical kernel, limited by the height 64, serves the
  // two horizontal ones.
  const auto answers = test::oracle({kernel_command(26.25f, 3, 96), kernel_command(29.25f, 3, 96),
                                     kernel_command(26.25f, 3, 64)});
  ASSERT_EQ(answers.size(), 3u) << "python3 should run the model";
  const Expected ax = parse_kernel(answers[0]);
  const Expected bx = parse_kernel(answers[1]);
  const Expected y = parse_kernel(answers[2]);
  // Column 28 is reached by the first quad only, as the second starts at 29.25; the other two
  // points lie under both.
  for (const auto& [ox, oy] : std::vector<std::pair<int, int>>{{33, 33}, {28, 30}, {40, 38}}) {
    const auto weight = [](const Expected& e, int o) {
      // Turns an output pixel into an index of the kernel. Pixels outside its range weigh 0, so a
      // quad that doesn't reach the point adds nothing.
      const int i = o - e.first;
      return i >= 0 && i < static_cast<int>(e.weights.size()) ? e.weights[i] : 0.0;
    };
    const double wy = weight(y, oy);
    // The sum is clamped only after both quads are added, and the shared vertical weight is
    // factored out.
    const double sum = 1.125 * wy * (weight(ax, ox) + weight(bx, ox));
    const std::uint32_t px = mask.pixels[static_cast<std::size_t>(oy) * 96 + ox];
    EXPECT_NEAR(static_cast<double>(px >> 24), std::round(std::min(sum, 1.0) * 255), 1.0)
        << "mask pixel " << ox << ", " << oy;
    EXPECT_EQ(px & 0xFFFFFF, 0x334455u);
  }
  // Ink piled on one spot saturates at full coverage.
  const std::vector<hd_menus::ShadowCorner> pile(8, hd_menus::ShadowCorner{10, 10});
  // Each quad covers 10 to 25 on both axes, so pixel 18 lies well inside all eight and pixel 0
  // outside them.
  hd_menus::software_mask(pile, sx, sy, 96, 64, 0x334455, mask);
  EXPECT_EQ(mask.pixels[static_cast<std::size_t>(18) * 96 + 18] >> 24, 255u);
  EXPECT_EQ(mask.pixels[0] >> 24, 0u) << "far from the ink nothing is covered";
}

}  // namespace
}  // namespace tamrok
