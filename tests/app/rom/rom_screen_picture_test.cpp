#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/rom/rom_screen_picture.h"

namespace tamrok::app {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x9A9A9A;
constexpr std::uint32_t kDark = 0x2E2E2E;
constexpr std::uint32_t kAmber = 0xFFD27A;
constexpr std::uint32_t kDim = 0x5A5A5A;

class Picture {
 public:
  explicit Picture(const RomScreenState& state) : pixels_(draw_rom_screen(state)) {}
  std::uint32_t at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * kRomScreenWidth + x];
  }
  // Pixels of a colour within rows [y0, y1] and columns [x0, x1].
  int count(std::uint32_t colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) n += at(x, y) == colour;
    }
    return n;
  }
  int count_rows(std::uint32_t colour, int y0, int y1) const {
    return count(colour, 0, y0, kRomScreenWidth - 1, y1);
  }
  // Leftmost column holding the colour within rows [y0, y1], or -1.
  int leftmost(std::uint32_t colour, int y0, int y1) const {
    for (int x = 0; x < kRomScreenWidth; ++x) {
      for (int y = y0; y <= y1; ++y) {
        if (at(x, y) == colour) return x;
      }
    }
    return -1;
  }
  std::size_t size() const { return pixels_.size(); }

 private:
  std::vector<std::uint32_t> pixels_;
};

RomScreenState working(float progress) {
  RomScreenState s;
  s.mode = 2;
  s.progress = progress;
  return s;
}

TEST(RomScreenPicture, LayoutRectangles) {
  auto as_vector = [](RomScreenRect r) { return std::vector<int>{r.x, r.y, r.w, r.h}; };
  EXPECT_EQ(as_vector(rom_screen_logo()), (std::vector<int>{130, 12, 188, 72}));
  EXPECT_EQ(as_vector(rom_screen_box()), (std::vector<int>{96, 121, 256, 46}));
  EXPECT_EQ(as_vector(rom_screen_yes()), (std::vector<int>{150, 166, 64, 34}));
  EXPECT_EQ(as_vector(rom_screen_no()), (std::vector<int>{234, 166, 64, 34}));
  const RomScreenRect box = rom_screen_box();
  EXPECT_TRUE(box.contains(96, 121));
  EXPECT_TRUE(box.contains(351, 166));
  EXPECT_FALSE(box.contains(352, 130));
  EXPECT_FALSE(box.contains(100, 167));
}

TEST(RomScreenPicture, CanvasIsBlackWhereNothingIsDrawn) {
  const Picture p(RomScreenState{});
  ASSERT_EQ(p.size(), 448u * 288u);
  EXPECT_EQ(p.count_rows(0, 0, 110), 448 * 111) << "mode 0 draws nothing above the file box";
}

// The progress frame {124, 146, 200, 10} is a solid one-pixel border: 2 × 200 + 2 × 8 pixels.
TEST(RomScreenPicture, ProgressFrameAndBarLength) {
  struct Case {
    float progress;
    int bar;
  };
  const Case cases[] = {{0.0f, 0},   {0.5f, 98}, {1.0f, 196},
                        {1.7f, 196}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "progress " << c.progress);
    const Picture p(working(c.progress));
    EXPECT_EQ(p.count(kWhite, 124, 146, 323, 146), 200);
    EXPECT_EQ(p.count(kWhite, 124, 155, 323, 155), 200);
    EXPECT_EQ(p.count(kWhite, 124, 147, 124, 154), 8);
    EXPECT_EQ(p.count(kWhite, 323, 147, 323, 154), 8);
    EXPECT_EQ(p.count(kWhite, 122, 144, 325, 157), 416 + 6 * c.bar) << "frame plus bar";
    EXPECT_EQ(p.count(kWhite, 125, 147, 125, 154), 0) << "a black column left of the bar";
    EXPECT_EQ(p.count(kWhite, 126, 147, 322, 147), 0) << "a black row above the bar";
    for (int y = 148; y <= 153; ++y) {
      EXPECT_EQ(p.count(kWhite, 126, y, 126 + c.bar - 1, y), c.bar) << "row " << y;
    }
  }
}

TEST(RomScreenPicture, WorkingHeadingsAndFailure) {
  RomScreenState setting_up = working(0.0f);
  RomScreenState rebuilding = working(0.0f);
  rebuilding.rebuilding = true;
  const Picture a(setting_up), b(rebuilding);
  EXPECT_GT(a.count_rows(kWhite, 105, 131), 100);
  EXPECT_NE(a.count_rows(kWhite, 105, 131), b.count_rows(kWhite, 105, 131))
      << "\"Setting up\" and \"Rebuilding\" headings differ";

  RomScreenState failed = working(0.4f);
  failed.message = &rom_text::kSetupFailed;
  failed.detail = "disk full";
  const Picture f(failed);
  EXPECT_GT(f.count_rows(kAmber, 101, 130), 30) << "the failure in amber";
  EXPECT_GT(f.count_rows(kGrey, 135, 149), 10) << "the detail in grey at 135";
  EXPECT_EQ(f.count_rows(kWhite, 140, 160), 0) << "no progress frame or bar";
}

// The dashed file box, r = 6, dash 2: along the top and bottom edges pixels with x mod 4 in
// {0, 1} are drawn; down the sides those with y mod 4 in {0, 1}.
TEST(RomScreenPicture, FileBoxDashesAndRoundedCorners) {
  const Picture p(RomScreenState{});
  for (int x = 102; x <= 345; ++x) {
    const std::uint32_t expected = x % 4 < 2 ? kWhite : 0;
    ASSERT_EQ(p.at(x, 121), expected) << "top edge, x " << x;
    ASSERT_EQ(p.at(x, 166), expected) << "bottom edge, x " << x;
  }
  for (int y = 127; y <= 160; ++y) {
    const std::uint32_t expected = y % 4 < 2 ? kWhite : 0;
    ASSERT_EQ(p.at(96, y), expected) << "left side, y " << y;
    ASSERT_EQ(p.at(351, y), expected) << "right side, y " << y;
  }
  // The corner pixels are cut away by the radius.
  for (auto [x, y] : {std::pair{96, 121}, {351, 121}, {96, 166}, {351, 166}, {97, 122}}) {
    EXPECT_EQ(p.at(x, y), 0u) << "(" << x << ", " << y << ")";
  }
  // Inside the box only the two text lines.
  EXPECT_EQ(p.count(kDark, 96, 121, 351, 166), 0);
}

TEST(RomScreenPicture, HighlightedFileBoxIsFilledWithSolidOutlineAndRing) {
  for (const bool drop : {false, true}) {
    RomScreenState s;
    (drop ? s.drop_hover : s.box_focus) = true;
    const Picture p(s);
    for (int x = 102; x <= 345; ++x) {
      ASSERT_EQ(p.at(x, 121), kWhite) << "solid top edge, x " << x;
      ASSERT_EQ(p.at(x, 119), kWhite) << "focus ring two pixels out, x " << x;
      ASSERT_EQ(p.at(x, 120), 0u) << "black between the box and the ring, x " << x;
    }
    EXPECT_EQ(p.at(100, 125), kDark) << "the box is filled";
    EXPECT_EQ(p.at(96, 121), 0u) << "its rounded corner is not";
  }
}

// A button of mode 1 with r = 3: in each corner block the pixels (dx, dy) = (3, 3), (3, 2),
// (2, 3), (3, 1) and (1, 3) are left out, (2, 2) is inside (and on the outline).
TEST(RomScreenPicture, OfferButtonsRoundedFillAndOutlines) {
  RomScreenState s;
  s.mode = 1;
  s.choice = 0;
  const Picture p(s);
  const RomScreenRect yes = rom_screen_yes();
  // Corner-block pixels by (dx, dy) for each corner: (column, row) of the pixel.
  auto corner = [&](const RomScreenRect& r, int which, int dx, int dy) {
    const int x = which % 2 == 0 ? r.x + 3 - dx : r.x + r.w - 4 + dx;
    const int y = which / 2 == 0 ? r.y + 3 - dy : r.y + r.h - 4 + dy;
    return p.at(x, y);
  };
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(testing::Message() << "corner " << which);
    for (auto [dx, dy] : {std::pair{3, 3}, {3, 2}, {2, 3}, {3, 1}, {1, 3}}) {
      EXPECT_EQ(corner(yes, which, dx, dy), 0u) << "(" << dx << ", " << dy << ") left out";
    }
    EXPECT_EQ(corner(yes, which, 2, 2), kWhite) << "(2, 2) is the outline";
    EXPECT_EQ(corner(yes, which, 1, 1), kDark) << "(1, 1) is the fill";
  }
  EXPECT_EQ(p.at(yes.x, yes.y + 17), kWhite) << "solid left edge of the selected button";
  const RomScreenRect no = rom_screen_no();
  EXPECT_EQ(p.at(no.x, no.y + 17), kGrey) << "the unselected button's outline is grey";
  EXPECT_EQ(p.at(no.x + 2, no.y + 3), 0u) << "and it is not filled";
  EXPECT_EQ(p.count(kDark, no.x, no.y, no.x + no.w - 1, no.y + no.h - 1), 0);

  s.choice = 1;
  const Picture q(s);
  EXPECT_EQ(q.at(yes.x, yes.y + 17), kGrey);
  EXPECT_EQ(q.at(no.x, no.y + 17), kWhite);
  EXPECT_GT(q.count(kDark, no.x, no.y, no.x + no.w - 1, no.y + no.h - 1), 1000);
}

// Labels are centred within their button: pen x = rect.x + (rect.w - width) / 2.
TEST(RomScreenPicture, LabelsAndLinesAreCentred) {
  RomScreenState s;
  s.mode = 1;
  s.choice = 1;  // Yes unselected: its inside holds only the white labels
  const Picture p(s);
  const RomScreenRect yes = rom_screen_yes();
  // "Yes" (Y has no left bearing in this font? measure from the glyph data instead).
  std::vector<std::uint32_t> probe(64 * 16, 0);
  silver_draw(probe, 64, 16, 0, 0, "Yes", 1);
  int bearing = 64;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (probe[y * 64 + x] != 0) bearing = std::min(bearing, x);
    }
  }
  const int pen = yes.x + (yes.w - silver_width("Yes")) / 2;
  EXPECT_EQ(p.leftmost(kWhite, yes.y + 2, yes.y + 15), pen + bearing);

  // Mode 0's bottom line, centred across the canvas in the dim colour.
  const Picture m(RomScreenState{});
  const std::string bottom = "Expected ROM: Ondrevast (WonderSwan Color)";
  EXPECT_EQ(m.leftmost(kDim, 253, 267), (448 - silver_width(bottom)) / 2);  // "E" has no bearing
  EXPECT_GT(m.count_rows(kDim, 268, 287), 100) << "the Japanese line at 268";
}

TEST(RomScreenPicture, RefusalMessageAndExpectedDigest) {
  RomScreenState s;
  s.message = &rom_text::kGameBoy;
  const Picture a(s);
  EXPECT_GT(a.count_rows(kAmber, 183, 197), 50) << "English line at 183";
  EXPECT_GT(a.count_rows(kAmber, 198, 212), 50) << "Japanese line at 198";
  EXPECT_EQ(a.count_rows(kGrey, 213, 250), 0) << "no digest lines";
  EXPECT_EQ(a.leftmost(kAmber, 183, 197),
            (448 - silver_width(std::string("! ") + rom_text::kGameBoy.en)) / 2 + 2)
      << "\"! \" then the message, centred (the \"!\" has an x offset of 2)";

  s.message = &rom_text::kInvalid;
  s.expected_sha1 = "6b7a9b810c932974cbda4de7178cf0ea5a90e628";
  const Picture b(s);
  EXPECT_GT(b.count_rows(kGrey, 216, 230), 50) << "\"Expected SHA-1 / 正しいSHA-1\" at 216";
  EXPECT_GT(b.count_rows(kGrey, 231, 245), 50) << "the digest at 231";
}

TEST(RomScreenPicture, ScaleAveragesAreasIntoPremultipliedPixels) {
  const std::vector<std::uint32_t> white(16, 0xFFFFFFFF);
  EXPECT_EQ(scale_rom_screen_logo(white, 4, 4, 2, 2), std::vector<std::uint32_t>(4, 0xFFFFFFFF));
  const std::vector<std::uint32_t> clear(16, 0x00FFFFFF);
  EXPECT_EQ(scale_rom_screen_logo(clear, 4, 4, 2, 2), std::vector<std::uint32_t>(4, 0));
  EXPECT_TRUE(scale_rom_screen_logo(white, 4, 4, 0, 5).empty());
  EXPECT_EQ(scale_rom_screen_logo(white, 4, 4, 3, 0).size(), 0u);
  EXPECT_EQ(scale_rom_screen_logo(white, 5, 4, 2, 2), std::vector<std::uint32_t>(4, 0))
      << "a source smaller than its stated size gives an all-zero result";

  // Opaque red beside transparent green: half coverage, colour only from the red.
  EXPECT_EQ(scale_rom_screen_logo({0xFFFF0000, 0x0000FF00}, 2, 1, 1, 1),
            (std::vector<std::uint32_t>{0x80800000}));
  // Three columns into two: the middle source pixel is split between the targets.
  EXPECT_EQ(scale_rom_screen_logo({0xFF0000FF, 0xFF000000, 0xFF00FF00}, 3, 1, 2, 1),
            (std::vector<std::uint32_t>{0xFF0000AA, 0xFF00AA00}));
  // Enlarging: footprints smaller than a source pixel copy it.
  EXPECT_EQ(scale_rom_screen_logo({0x80402010}, 1, 1, 2, 2),
            std::vector<std::uint32_t>(4, 0x80201008));
}

}  // namespace
}  // namespace tamrok::app
