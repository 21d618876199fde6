// The shrinking of the pixel font's full-width glyphs to the sample fonts' 7 x 7 body: the lines
// join in the groups that change the fewest pixels, so a kana's strokes stay apart.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "common/bitmap_reduce.h"
#include "glyph_body.h"

namespace tamrok::test {
namespace {

using tamrok_tools::Bitmap;
using tamrok_tools::fewest_change_groups;

// The pixels that change when the lines of each group are ORed together.
int changed(const Bitmap& lines, const std::vector<std::vector<int>>& groups) {
  int count = 0;
  for (const auto& group : groups) {
    for (std::size_t i = 0; i < lines[0].size(); ++i) {
      int on = 0;
      for (const int l : group) on += lines[static_cast<std::size_t>(l)][i];
      if (on != 0) count += static_cast<int>(group.size()) - on;
    }
  }
  return count;
}

// Every way of cutting `n` lines into `count` groups of 1 to `widest`, the fewest changes.
int fewest_by_trying(const Bitmap& lines, int count, int widest) {
  int best = 1 << 30;
  std::vector<std::vector<int>> groups;
  const std::function<void(int)> cut = [&](int from) {
    const int n = static_cast<int>(lines.size());
    if (static_cast<int>(groups.size()) == count) {
      if (from == n) best = std::min(best, changed(lines, groups));
      return;
    }
    for (int size = 1; size <= widest && from + size <= n; ++size) {
      groups.emplace_back();
      for (int l = from; l < from + size; ++l) groups.back().push_back(l);
      cut(from + size);
      groups.pop_back();
    }
  };
  cut(0);
  return best;
}

TEST(SampleGlyphBody, LinesJoinInTheGroupsThatChangeTheFewestPixels) {
  // Twelve lines in seven runs of equal lines (blank ones, five strokes, two of them doubled):
  // only the runs join, so each stroke keeps a line of its own and nothing changes.
  const std::vector<std::uint16_t> strokes = {0x000, 0x000, 0x000, 0x7F0, 0x0F0, 0x0F0,
                                              0x000, 0x80F, 0x3C0, 0x3C0, 0x801, 0x801};
  Bitmap lines;
  for (const std::uint16_t s : strokes) {
    lines.emplace_back();
    for (int x = 0; x < 12; ++x) lines.back().push_back((s >> (11 - x)) & 1);
  }
  const auto groups = fewest_change_groups(lines, 7, 3);
  ASSERT_EQ(groups.size(), 7u);
  EXPECT_EQ(changed(lines, groups), 0) << "a stroke joined to a line it differs from";
  int next = 0;
  for (const auto& group : groups) {
    ASSERT_FALSE(group.empty());
    EXPECT_LE(group.size(), 3u);
    EXPECT_EQ(group.front(), next) << "the groups cover the lines in order";
    next = group.back() + 1;
  }
  EXPECT_EQ(next, 12);

  // Against every cut of small bitmaps of pseudo-random pixels.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 40; ++round) {
    Bitmap random(9, std::vector<int>(6, 0));
    for (auto& line : random) {
      for (int& pixel : line) {
        seed = seed * 1103515245u + 12345u;
        pixel = (seed >> 16) % 3 == 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(changed(random, fewest_change_groups(random, 5, 3)), fewest_by_trying(random, 5, 3))
        << "round " << round;
  }
}

// The full-width glyphs come out on the 7 x 7 body, each kana with ink in it.
TEST(SampleGlyphBody, KanaFillTheBody) {
  for (const char32_t c : {U'な', U'し', U'ア', U'ン', U'ー'}) {
    const Bitmap body = cartgen::pixel_glyph_body(c);
    ASSERT_EQ(body.size(), 7u);
    int ink = 0;
    for (const auto& row : body) {
      ASSERT_EQ(row.size(), 7u);
      for (const int pixel : row) ink += pixel;
    }
    EXPECT_GT(ink, 3) << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
}  // namespace tamrok::test
