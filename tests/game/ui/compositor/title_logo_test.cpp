// The title logo's build at eight times the logo area: its blur and a few pixels against an
// independent model (title_logo_oracle.py), its edge cases, and the white lettering it derives
// from the strokes its cleaning removes.

#include "game/ui/compositor/title_logo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace tamrok::test {
namespace {

using game::TitleLogo;
using Picture = std::vector<std::uint32_t>;

constexpr int kW = TitleLogo::kWidth;

// The model's answers to `commands`, one list of lines each; empty when python3 cannot run.
std::vector<std::vector<std::string>> oracle(const std::vector<std::string>& commands) {
  return test::python_oracle("tests/game/ui/compositor/title_logo_oracle.py", commands);
}

// A title picture: a black ground, in the logo area (columns 24-199) an orange shape with a
// darker rim, light grey lettering across rows 64-71, a second grey stroke across rows 74-79 in a
// mid-grey outline and a brown frame, light corner pixels at the lower right (some in the area's
// last corner), and a grey pixel at row 40 above the lettering band.
struct Title {
  Picture picture = Picture(224 * 144, 0);
  void area(int col, int row, std::uint32_t colour) {
    picture[static_cast<std::size_t>(row * 224 + col + 24)] = colour;
  }
  void block(int col0, int row0, int col1, int row1, std::uint32_t colour) {
    for (int row = row0; row < row1; ++row) {
      for (int col = col0; col < col1; ++col) area(col, row, colour);
    }
  }
  static Title logo() {
    Title t;
    t.block(20, 10, 150, 58, 0x803010);
    t.block(22, 12, 148, 56, 0xF08020);
    t.block(40, 64, 90, 72, 0xA8A8A8);   // grey lettering, removed and lettered in white
    // The outline is not grey enough to be removed itself; the removal grows by one pixel on
    // every side to take it with the stroke, and leaves the brown frame around it.
    t.block(98, 72, 133, 82, 0x703018);
    t.block(99, 73, 132, 81, 0x505050);
    t.block(100, 74, 131, 80, 0xA8A8A8);
    t.block(155, 82, 170, 90, 0xE0E0E0); // light corner pixels, removed likewise
    t.block(172, 92, 176, 96, 0xE0E0E0); // and more in the area's last corner: filling their
                                         // hole stops at the right and bottom edges
    t.area(60, 40, 0xA8A8A8);            // a grey pixel above the band stays
    return t;
  }
};

std::uint32_t at(const RgbaImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y * image.width + x)];
}

int channel_distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

TEST(TitleLogo, BlurAgreesWithTheModelAtBordersAndInside) {
  struct Case {
    int width, height;
    float sigma;
  };
  const Case cases[] = {{9, 5, 1.5f}, {13, 4, 3.0f}, {6, 11, 1.0f}};
  std::vector<std::string> commands;
  std::vector<std::vector<float>> planes;
  for (const Case& c : cases) {
    std::vector<float> plane(static_cast<std::size_t>(c.width * c.height));
    std::string command = "blur " + std::to_string(c.width) + " " + std::to_string(c.height) +
                          " " + std::to_string(c.sigma);
    for (std::size_t i = 0; i < plane.size(); ++i) {
      plane[i] = static_cast<float>((i * 37 + 11) % 97);  // uneven, so every tap matters
      command += " " + std::to_string(static_cast<int>(plane[i]));
    }
    planes.push_back(plane);
    commands.push_back(command);
  }
  const auto answers = oracle(commands);
  ASSERT_EQ(answers.size(), std::size(cases)) << "python3 should run the model";
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const std::vector<float> blurred = game::blur_sized(planes[k], c.sigma, c.width, c.height);
    ASSERT_EQ(blurred.size(), answers[k].size());
    for (std::size_t i = 0; i < blurred.size(); ++i) {
      EXPECT_NEAR(blurred[i], std::stof(answers[k][i]), 1e-3)
          << c.width << "x" << c.height << " sigma " << c.sigma << " at " << i;
    }
  }
}

// The logo of Title::logo(), built once for the tests that read it.
const RgbaImage& built_logo() {
  static const RgbaImage logo = TitleLogo::build(Title::logo().picture);
  return logo;
}

TEST(TitleLogo, PixelsAgreeWithTheModel) {
  const Title title = Title::logo();
  const RgbaImage& logo = built_logo();
  ASSERT_EQ(logo.width, 1408);
  ASSERT_EQ(logo.height, 768);
  // Inside the shape, on its rim and its glow, in the white lettering and its shadow, in the
  // corner and at the area's last pixel, in the bottom fade, far out in the background, and on
  // the outline's left, right, top and bottom (the removal grown short or too far on that side
  // changes them).
  const int points[][2] = {{500, 200},  {159, 75},  {150, 70},  {130, 470}, {400, 520},
                           {500, 540},  {733, 580}, {1300, 690}, {1250, 660}, {20, 760},
                           {1400, 10},  {485, 325}, {796, 612}, {1052, 612}, {924, 588},
                           {924, 644},  {1404, 764}};
  std::string command = "build";
  char word[16];
  for (const std::uint32_t p : title.picture) {
    std::snprintf(word, sizeof word, " %x", p);
    command += word;
  }
  command += " @";
  for (const auto& p : points) command += " " + std::to_string(p[0]) + " " + std::to_string(p[1]);
  const auto answers = oracle({command});
  ASSERT_EQ(answers.size(), 1u) << "python3 should run the model";
  ASSERT_EQ(answers[0].size(), std::size(points));
  for (std::size_t i = 0; i < std::size(points); ++i) {
    const auto expected = static_cast<std::uint32_t>(std::stoul(answers[0][i], nullptr, 16));
    const std::uint32_t seen = at(logo, points[i][0], points[i][1]);
    EXPECT_LE(channel_distance(seen, expected), 1)
        << "pixel (" << points[i][0] << ", " << points[i][1] << "): model " << std::hex
        << expected << ", build " << seen;
  }
}

TEST(TitleLogo, DarkAreaHasNoColourAndTheBottomFades) {
  Title dark;
  dark.block(0, 0, 176, 96, 0x282828);  // nothing above 40
  const RgbaImage logo = TitleLogo::build(dark.picture);
  ASSERT_EQ(logo.pixels.size(), 1408u * 768u);
  for (std::size_t i = 0; i < logo.pixels.size(); i += 997) {
    ASSERT_EQ(logo.pixels[i] & 0xFFFFFF, 0u) << "pixel " << i;
  }
  EXPECT_EQ(at(logo, 0, 703) >> 24, 255u);
  EXPECT_EQ(at(logo, 0, 704) >> 24, 253u);
  EXPECT_EQ(at(logo, 0, 767) >> 24, 2u);
  EXPECT_TRUE(TitleLogo::build(Picture(100, 0)).pixels.empty()) << "only 224x144 pictures";
}

TEST(TitleLogo, GreyIsLetteredInTheBandAndKeptAbove) {
  // One grey pixel inside a red field at area row 70 (in the band) and one at row 40 (above).
  Title t;
  t.block(10, 20, 166, 90, 0xC02020);
  t.area(40, 70, 0xA0A0A0);
  t.area(120, 40, 0xA0A0A0);
  const RgbaImage logo = TitleLogo::build(t.picture);
  const auto green = [&](int col, int row) {
    return static_cast<int>(at(logo, col * 8 + 4, row * 8 + 4) >> 8 & 0xFF);
  };
  EXPECT_EQ(at(logo, 40 * 8 + 4, 70 * 8 + 4) & 0xFFFFFF, 0xFFFFFFu)
      << "the band's grey is removed and lettered in white";
  EXPECT_LT(green(43, 70), 0x30) << "beside it the hole was filled from the red around it";
  EXPECT_GT(green(120, 40), green(140, 40)) << "above the band the grey stays in the colours";
  EXPECT_NE(at(logo, 120 * 8 + 4, 40 * 8 + 4) & 0xFFFFFF, 0xFFFFFFu) << "and is not lettered";
}

TEST(TitleLogo, LetteringComesFromTheRemovedStrokes) {
  const Title title = Title::logo();
  const std::vector<std::uint8_t> lettering = TitleLogo::lettering(title.picture);
  ASSERT_EQ(lettering.size(), 1408u * 768u);
  const auto alpha = [&](int x, int y) { return lettering[static_cast<std::size_t>(y * kW + x)]; };
  EXPECT_EQ(alpha(65 * 8, 68 * 8), 255) << "inside the grey block";
  EXPECT_EQ(alpha(162 * 8, 86 * 8), 255) << "inside the light corner";
  EXPECT_EQ(alpha(100 * 8, 68 * 8), 0) << "beside the block";
  EXPECT_EQ(alpha(60 * 8 + 4, 40 * 8 + 4), 0) << "grey above the band is not lettering";
  // The edge is soft: between the block's inside and outside some alpha lies in between.
  int between = 0;
  for (int x = 40 * 8 - 16; x < 40 * 8 + 16; ++x) between += alpha(x, 68 * 8) > 0 && alpha(x, 68 * 8) < 255;
  EXPECT_GT(between, 0);

  // Drawn in white over the logo.
  EXPECT_EQ(at(built_logo(), 65 * 8, 68 * 8) & 0xFFFFFF, 0xFFFFFFu);

  Title plain;
  plain.block(20, 10, 150, 58, 0xF08020);
  const std::vector<std::uint8_t> none = TitleLogo::lettering(plain.picture);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::uint8_t a) { return a == 0; }))
      << "a picture without grey has no lettering";
}

}  // namespace
}  // namespace tamrok::test
