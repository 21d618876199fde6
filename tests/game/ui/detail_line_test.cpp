// The detail strip: its slide rhythm, the composed line, when the rhythm restarts, and what it
// draws.

#include "game/ui/detail_line.h"

#include <gtest/gtest.h>

#include <string>

#include "chrome_scene.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;

// Feeds a strip made-up frame numbers and checks the slide offset, the composed line and the drawn
// pixels. Each update passes frame, key, label, text and strip width; the first one starts the
// rhythm, so most tests update once at kStart and again at a chosen distance from it. The offsets
// follow a rest of 150 frames, then one pixel every two frames, then the same on the way back.
constexpr int kStrip = 212;
constexpr std::uint64_t kStart = 1000;

// A label exactly `over` pixels wider than the strip: spaces (advance 5) and "i"s (advance 3);
// the measure adds 2.
std::u32string label_over(int over) {
  int pixels = kStrip + over - 2;
  std::u32string label;
  // Each space takes 5 pixels off, which changes the remainder by 3 until only "i"s are needed.
  // For over = 40, 250 becomes 245 and then 240: two spaces and 80 "i"s, measured as 10 + 240 + 2
  // = 252.
  while (pixels % 3 != 0) {
    label += U' ';
    pixels -= 5;
  }
  label.append(static_cast<std::size_t>(pixels / 3), U'i');
  EXPECT_EQ(Chrome::text_width(label), kStrip + over);
  return label;
}

TEST(DetailLine, ALabelTooWideRestsSlidesRestsAndSlidesBack) {
  const std::u32string label = label_over(40);
  struct Case {
    std::uint64_t t;
    int offset;
  };
  // With 40 pixels to slide, the phases start at 0 (rest), 150 (slide), 231 (rest) and 381 (slide
  // back), and the cycle repeats after 462 frames. So 230 gives (230 - 150) / 2 = 40, 383 gives 40
  // - 1 = 39, and 614 is 462 + 152, which gives 1 again.
  const Case cases[] = {{0, 0},     {150, 0},   {151, 0},   {152, 1},  {230, 40},
                        {231, 40},  {381, 40},  {382, 40},  {383, 39}, {461, 0}, {462, 0}, {614, 1}};
  DetailLine line;
  for (const Case& c : cases) {
    line.update(kStart + c.t, 7, label, U"", kStrip);
    EXPECT_EQ(line.offset(), c.offset) << "t = " << c.t;
  }
  // Frames may be skipped: the offset depends only on the frame number.
  DetailLine late;
  late.update(kStart, 7, label, U"", kStrip);
  late.update(kStart + 300, 7, label, U"", kStrip);
  EXPECT_EQ(late.offset(), 40);

  DetailLine fits;
  fits.update(kStart, 7, U"Fits", U"", kStrip);
  fits.update(kStart + 200, 7, U"Fits", U"", kStrip);
  EXPECT_EQ(fits.distance(), 0);
  EXPECT_EQ(fits.offset(), 0);
}

TEST(DetailLine, ALabelWithATextSlidesByItsOwnWidthAndTwoSpaces) {
  DetailLine line;
  line.update(kStart, 1, U"Potion   ", U"Heals", kStrip);
  EXPECT_EQ(line.line(), U"Potion  Heals");
  // The measure adds 2, so taking it off leaves the bare advance of the label and two spaces: a
  // full slide puts "Heals" where the label began.
  EXPECT_EQ(line.distance(), Chrome::text_width(U"Potion  ") - 2);
  DetailLine same;
  same.update(kStart, 1, U"Potion", U"Heals", kStrip);
  EXPECT_EQ(same.line(), line.line());

  DetailLine text_only;
  // The text is 60 pixels too wide, yet only a label makes the line slide. Frame 300 would lie in
  // the far rest if it did.
  text_only.update(kStart, 1, U"", label_over(60), kStrip);
  text_only.update(kStart + 300, 1, U"", label_over(60), kStrip);
  EXPECT_EQ(text_only.distance(), 0);
  EXPECT_EQ(text_only.offset(), 0);
}

TEST(DetailLine, TheRhythmRestartsOnANewKeyAResetOrAFrameCounterGoingBack) {
  const std::u32string label = label_over(40);
  struct Case {
    const char* what;
    int key;
    bool reset;
    std::uint64_t now;
  };
  const Case cases[] = {
      {"a new key", 8, false, kStart + 200},
      {"a reset", 7, true, kStart + 200},
      {"the frame counter going back", 7, false, kStart - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetailLine line;
    line.update(kStart, 7, label, U"", kStrip);
    line.update(kStart + 190, 7, label, U"", kStrip);
    // (190 - 150) / 2 = 20, so the line is visibly in mid-slide before the restart.
    ASSERT_EQ(line.offset(), 20);
    if (c.reset) line.reset();
    line.update(c.now, c.key, label, U"", kStrip);
    EXPECT_EQ(line.offset(), 0);
    // One pixel at 152 frames after c.now shows that the count begins there; in the last case the
    // old start would give only 142 frames, still at rest.
    line.update(c.now + 152, c.key, label, U"", kStrip);
    EXPECT_EQ(line.offset(), 1);
  }
}

TEST(DetailLine, DrawsAWindowAndTheLineClippedToItsTextArea) {
  ChromeScene s;
  Chrome c = s.chrome();
  DetailLine line;
  line.update(kStart, 1, label_over(40), U"", 100);
  line.update(kStart + 230, 1, label_over(40), U"", 100);  // 40 of its 152 pixels slid
  line.draw(c, 120, 4, 216);
  EXPECT_EQ(s.picture[ChromeScene::at(4, 120)], test::kBackground);  // the window's cut corner
  EXPECT_EQ(s.picture[ChromeScene::at(6, 121)], ChromeScene::window_colour(6));
  int ink = 0;
  for (int y = 0; y < Chrome::kHeight; ++y) {
    for (int x = 0; x < Chrome::kWidth; ++x) {
      if (s.text.pixels[ChromeScene::at(x, y)].kind == emu::UiText::kNone) continue;
      // Counted so that a picture without text can't pass the bounds checks unnoticed.
      ++ink;
      ASSERT_GE(x, 9);
      ASSERT_LE(x, 9 + 100);
      ASSERT_GE(y, 124);
      ASSERT_LT(y, 134);
    }
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(c.detail_mark, 0);
}

}  // namespace
}  // namespace tamrok::game
