// Windows: the nine-patch layout read back from the picture, the records windows leave for the
// high-resolution passes, tabbed windows and their corner, the dialogue box's name tab, and the
// Game Boy look's rings.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

#include "chrome_scene.h"

namespace tamrok {
namespace {

using game::Chrome;
using test::ChromeScene;

// Window art in which every tile is a different scramble of indices 1-15, so that a wrong tile,
// row or column shows in the picture.
std::array<std::array<int, 64>, 9> scrambled_art(ChromeScene& s) {
  // Fills the nine window tiles in tile memory with pseudo-random indices and returns the same
  // indices unpacked, 64 per tile in row order, so a test can work out the expected colour without
  // reading memory back.
  std::array<std::array<int, 64>, 9> art{};
  std::uint32_t seed = 12345;
  for (int t = 0; t < 9; ++t) {
    for (int i = 0; i < 64; ++i) {
      // The unsigned product wraps modulo 2^32 by definition, so the sequence is the same on every
      // run. The index comes from the upper half because the low bits of such a generator repeat
      // after a short period.
      seed = seed * 1103515245u + 12345u;
      art[t][i] = 1 + static_cast<int>((seed >> 16) % 15);
    }
    for (int i = 0; i < 32; ++i) {
      // Two pixels share a byte, the left one in the high nibble: indices 3 and 10 become 0x3A. A
      // row is 4 bytes and a tile 32.
      s.wsc->ram[test::kArtAddress + 32 * t + i] =
          static_cast<std::uint8_t>(art[t][2 * i] << 4 | art[t][2 * i + 1]);
    }
  }
  return art;
}

// For each window size, the band (Top, Middle, Bottom) and tile line of each row or column.
struct Layout {
  int size;
  const char* lines;
};
const Layout kLayouts[] = {
    {8, "T0 T1 T2 T3 B4 B5 B6 B7"},
    {9, "T0 T1 T2 T3 B3 B4 B5 B6 B7"},
    {10, "T0 T1 T2 T3 T4 B3 B4 B5 B6 B7"},
    {16, "T0 T1 T2 T3 T4 T5 T6 T7 B0 B1 B2 B3 B4 B5 B6 B7"},
    {17, "T0 T1 T2 T3 T4 T5 T6 T7 M0 B0 B1 B2 B3 B4 B5 B6 B7"},
    {20, "T0 T1 T2 T3 T4 T5 T6 T7 M0 M1 M2 M3 B0 B1 B2 B3 B4 B5 B6 B7"},
};

// Parses a layout into (band, line) pairs with T, M, B as 0, 1, 2, which lets the band serve
// directly as a tile row or tile column number; "B3" becomes (2, 3).
std::vector<std::pair<int, int>> bands(const Layout& layout) {
  std::vector<std::pair<int, int>> out;
  std::istringstream in(layout.lines);
  std::string word;
  while (in >> word) out.emplace_back(word[0] == 'T' ? 0 : word[0] == 'M' ? 1 : 2, word[1] - '0');
  return out;
}

// Crosses the layouts in both directions, because width and height are cropped independently: an
// 8-wide window may be 20 high.
TEST(ChromeWindows, NinePatchLayoutReadFromThePicture) {
  for (const Layout& across : kLayouts) {
    for (const Layout& down : kLayouts) {
      ChromeScene s;
      const auto art = scrambled_art(s);
      s.chrome().window(30, 40, across.size, down.size);
      const auto columns = bands(across);
      const auto rows = bands(down);
      // The loops below index both vectors by the window's size, so a table entry with a missing
      // word has to stop the test here.
      ASSERT_EQ(static_cast<int>(columns.size()), across.size);
      ASSERT_EQ(static_cast<int>(rows.size()), down.size);
      // Mismatches are counted, so a broken layout gives one message per window size and not one
      // per pixel.
      int wrong = 0;
      for (int r = 0; r < down.size; ++r) {
        for (int c = 0; c < across.size; ++c) {
          // Tiles are numbered row by row in a 3 × 3 grid: a bottom row (2) and a middle column
          // (1) give tile 3 * 2 + 1 = 7.
          const int tile = 3 * rows[r].first + columns[c].first;
          const int k = art[tile][8 * rows[r].second + columns[c].second];
          wrong += s.picture[ChromeScene::at(30 + c, 40 + r)] != ChromeScene::window_colour(k);
        }
      }
      EXPECT_EQ(wrong, 0) << across.size << "x" << down.size;
      EXPECT_EQ(s.picture[ChromeScene::at(30 + across.size, 40)], test::kBackground);
    }
  }
}

TEST(ChromeWindows, DegenerateAndOffPictureWindowsStayInside) {
  ChromeScene s;
  Chrome c = s.chrome();
  // Close enough to the largest int that adding a width of 100 would overflow, so right and bottom
  // edges computed as a plain x + w would be undefined behaviour.
  constexpr int kFar = std::numeric_limits<int>::max() - 5;
  // Empty, negative and huge sizes, then positions far off the picture. None of these may leave a
  // mark through the four window calls, even where the top left corner lies on the picture.
  for (const auto& [x, y, w, h] : std::initializer_list<std::array<int, 4>>{
           {10, 10, 0, 20}, {10, 10, 20, -1}, {10, 10, 5000, 20}, {0, 0, 20, 1 << 30},
           {kFar, 10, 100, 100}, {10, -kFar, 100, 100}, {-kFar, kFar, 100, 100}}) {
    c.window(x, y, w, h);
    c.tabbed_window(x, y, w, h, 16, 20, 0);
    c.speaker_window(x, y, w, h, 20);
    c.thin_window(x, y, w, h, [](int, int) { return 2; });
    // The two huge sizes at on-picture positions are kept away from window_fill; the mask check
    // after the loop therefore says nothing about how it treats them.
    if (w <= 0 || h <= 0 || x == kFar || y == kFar || y == -kFar) {
      c.window_fill(x, y, w, h, Chrome::Window::active);
    }
  }
  // The mask is 255 where something was drawn, so a zero count covers all the calls above at once.
  EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 255), 0);
  // Windows reaching past every edge draw their visible part only (the sanitizer watches).
  c.window(-20, -20, 300, 200);
  c.window(200, 130, 60, 60, Chrome::Window::inactive, 30);
  c.window_fill(-7, -9, 400, 400, Chrome::Window::active);
  c.tabbed_window(-50, -30, 400, 300, 20, 100, 1);
  c.speaker_window(180, 120, 200, 100, 40);
  // The first window alone spans x -20 to 279 and y -20 to 179, with its cut corners outside the
  // picture. The later calls must leave that full coverage intact.
  EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 255), Chrome::kPixels);
}

// Table of small drawings, with the checks inside each lambda, next to the calls they belong to.
TEST(ChromeWindows, RecordsOfSmallScenes) {
  struct Scene {
    const char* name;
    std::function<void(ChromeScene&)> run;
  };
  const std::uint32_t ink = 0xFAFAFA;
  const Scene scenes[] = {
      {"the Game Boy look writes only the mask",
       [&](ChromeScene& s) {
         // A default-constructed record set, the reference for "nothing was recorded".
         const emu::UiText fresh;
         Chrome c = s.chrome(true);
         c.window(10, 10, 40, 30);
         c.text_pixel(20, 20, ink, false, true);
         c.tabbed_window(60, 10, 120, 80, 16, 40, 0);
         EXPECT_EQ(s.text.pixels, fresh.pixels);
         EXPECT_TRUE(s.text.corners.empty());
         EXPECT_FALSE(s.text.touched);
         EXPECT_TRUE(s.fill.windows.empty());
         // Owner 0 means that no window fill is recorded for the pixel; other values are an index
         // into fill.windows plus one.
         EXPECT_EQ(std::count(s.fill.owner.begin(), s.fill.owner.end(), 0u), Chrome::kPixels);
         EXPECT_EQ(s.mask[ChromeScene::at(20, 20)], 255);
         EXPECT_EQ(s.mask[ChromeScene::at(12, 10)], 255);
         EXPECT_EQ(s.mask[ChromeScene::at(10, 10)], 0) << "the cut corner is outside";
       }},
      {"a shadow pixel over a window keeps its owner, an ink pixel clears it",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         c.window(10, 10, 40, 30);
         const std::size_t shade = ChromeScene::at(20, 20);
         const std::size_t body = ChromeScene::at(21, 20);
         const std::uint32_t owner = s.fill.owner[shade];
         const std::uint32_t under = s.picture[shade];
         ASSERT_NE(owner, 0u);
         // Set before drawing because the text records copy this colour; the expected shadow pixel
         // below checks for it.
         c.text_shadow = 0x302010;
         // The two flags are separate: the first makes the pixel a shadow and not ink, the second
         // is stored as the record's own shadow field.
         c.text_pixel(20, 20, 0x010101, true, false);
         c.text_pixel(21, 20, ink, false, true);
         EXPECT_EQ(s.fill.owner[shade], owner);
         EXPECT_EQ(s.fill.owner[body], 0u);
         // The under field must hold the window's colour from before the shadow was drawn, which
         // is why it was read from the picture first.
         const emu::UiText::Pixel expected_shade{.colour = 0x010101,
                                                 .under = under,
                                                 .shadow_colour = 0x302010,
                                                 .kind = emu::UiText::kShadow,
                                                 .shadow = false};
         EXPECT_EQ(s.text.pixels[shade], expected_shade);
         EXPECT_EQ(s.text.pixels[body].kind, emu::UiText::kInk);
         EXPECT_TRUE(s.text.pixels[body].shadow);
       }},
      {"equal windows share an owner, one row taller adds one",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         // These two differ in position across and in width but span the same rows in the same
         // palette. The gradient runs from top to bottom, so one entry describes both.
         c.window(0, 0, 30, 30);
         c.window(40, 0, 50, 30);
         EXPECT_EQ(s.fill.windows.size(), 1u);
         // The bottom edge moves from 30 to 31, which stretches the gradient and needs an entry of
         // its own.
         c.window(100, 0, 30, 31);
         EXPECT_EQ(s.fill.windows.size(), 2u);
         c.window(140, 0, 30, 30, Chrome::Window::inactive);
         EXPECT_EQ(s.fill.windows.size(), 3u) << "another palette is another gradient";
       }},
      {"a translucent window over a window records the opaque twin",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         c.window(0, 0, 60, 40);
         const std::size_t over = ChromeScene::at(44, 25);  // interior of both
         // Column 80 is past the first window's right edge at 60, so this pixel belongs to the
         // translucent window alone.
         const std::size_t alone = ChromeScene::at(80, 45);
         const std::uint32_t below = s.picture[over];
         c.window(30, 10, 60, 40, Chrome::Window::active, 40);
         // Owners count from one, hence the - 1. Where the new window covers the old one, the
         // pixel points to an entry with the same rows but alpha 100; elsewhere it points to the
         // real one with alpha 100 - 40 = 60.
         const auto& twin = s.fill.windows.at(s.fill.owner[over] - 1);
         const auto& own = s.fill.windows.at(s.fill.owner[alone] - 1);
         EXPECT_EQ(twin.alpha, 100);
         EXPECT_EQ(twin.top, 10);
         EXPECT_EQ(twin.bottom, 50);
         EXPECT_EQ(own.alpha, 60);
         EXPECT_EQ(s.fill.backing[over], below);
         // The lower window, the translucent one and its opaque twin.
         EXPECT_EQ(s.fill.windows.size(), 3u);
       }},
      {"a translucent window mixes its interior over what lies beneath, its edges opaque",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         c.window(10, 10, 30, 30, Chrome::Window::active, 40);
         const std::size_t p = ChromeScene::at(20, 20);
         const std::uint32_t ink = ChromeScene::window_colour(ChromeScene::art_index(4, 2, 2));
         ASSERT_NE(ink, test::kBackground);
         std::uint32_t mixed = 0;
         for (const int shift : {16, 8, 0}) {
           const std::uint32_t n = ink >> shift & 0xFF;
           const std::uint32_t o = test::kBackground >> shift & 0xFF;
           // Each channel is mixed on its own and rounded down before it is shifted back: 153 over
           // 51 gives (9180 + 2040) / 100 = 112. Dividing after the shift would let remainders
           // leak into the channel below.
           mixed |= (n * 60 + o * 40) / 100 << shift;
         }
         EXPECT_EQ(s.picture[p], mixed);
         EXPECT_EQ(s.fill.colour[p], mixed);
         EXPECT_EQ(s.fill.backing[p], test::kBackground);
         EXPECT_EQ(s.mask[p], 255);
         EXPECT_EQ(s.picture[ChromeScene::at(12, 10)], ChromeScene::window_colour(2));
         // The outline is no part of the gradient, so it has no owner even though the window drew
         // it.
         EXPECT_EQ(s.fill.owner[ChromeScene::at(12, 10)], 0u);
       }},
      {"transparency 150 is an invisible interior, -5 an opaque one",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         // Transparency is clamped to 0-100 before it becomes alpha: 150 counts as 100 and gives
         // alpha 0, -5 counts as 0 and gives alpha 100. The invisible interior still gets its fill
         // record, and the outline is still drawn.
         c.window(10, 10, 30, 30, Chrome::Window::active, 150);
         EXPECT_EQ(s.picture[ChromeScene::at(20, 20)], test::kBackground);
         EXPECT_EQ(s.picture[ChromeScene::at(12, 10)], ChromeScene::window_colour(2));
         EXPECT_EQ(s.fill.windows.at(s.fill.owner[ChromeScene::at(20, 20)] - 1).alpha, 0);
         c.window(50, 10, 30, 30, Chrome::Window::active, -5);
         const std::size_t p = ChromeScene::at(60, 20);
         EXPECT_EQ(s.fill.windows.at(s.fill.owner[p] - 1).alpha, 100);
         EXPECT_EQ(s.picture[p], ChromeScene::window_colour(ChromeScene::art_index(4, 2, 2)));
       }},
      {"a plain pixel over text clears the record",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         // The last flag is false on purpose. A default record has shadow true, so the check after
         // pixel() shows that the whole record was reset and not just its kind.
         c.text_pixel(5, 5, ink, false, false);
         EXPECT_EQ(s.text.pixels[ChromeScene::at(5, 5)].kind, emu::UiText::kInk);
         c.pixel(5, 5, 0x123456);
         EXPECT_EQ(s.text.pixels[ChromeScene::at(5, 5)], emu::UiText::Pixel{});
         EXPECT_TRUE(s.text.pixels[ChromeScene::at(5, 5)].shadow);
         EXPECT_TRUE(s.text.touched);
       }},
      {"a window over text and a bar clears their records, rows without them as well",
       [&](ChromeScene& s) {
         Chrome c = s.chrome();
         c.text_pixel(20, 20, ink, false, true);
         s.text.bars.rects.push_back({30, 25, 4, 1, 0.5f});
         // Marks the pixel as part of bar 1 by hand, with a colour and an under colour that the
         // window must wipe.
         s.text.bars.pixels[ChromeScene::at(31, 25)] = {1, 0x123456, 0x654321, false};
         // Cleared because text_pixel has already set it; only then does the later check show that
         // window() sets it by itself.
         s.text.touched = false;
         c.window(10, 10, 40, 30);
         const emu::UiText fresh;
         EXPECT_EQ(s.text.pixels, fresh.pixels);
         const emu::UiBars::Pixel& bar = s.text.bars.pixels[ChromeScene::at(31, 25)];
         EXPECT_EQ(bar.bar, 0u);
         EXPECT_EQ(bar.colour, 0u);
         EXPECT_EQ(bar.under, 0u);
         EXPECT_TRUE(s.text.touched);
         s.text.touched = false;
         c.window(100, 60, 20, 20);
         EXPECT_TRUE(s.text.touched) << "a window over empty records marks them drawn on too";
       }},
  };
  // A failed ASSERT inside a lambda returns from that lambda alone, so the remaining scenes still
  // run, each on a fresh ChromeScene.
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    ChromeScene s;
    scene.run(s);
  }
}

TEST(ChromeTabbedWindow, CornerRecordOnBothSides) {
  struct Case {
    int right_front;
    int cx;
    bool mirrored;
  };
  // The tabs meet at x = 10 + 40 = 50. The 8-wide corner cell lies two columns from that line on
  // the side of the back tab: 52-59 with the left tab in front, 40-47 and mirrored with the right
  // one.
  for (const Case c : {Case{0, 10 + 40 + 2, false}, Case{1, 10 + 40 - 10, true}}) {
    ChromeScene s;
    s.chrome().tabbed_window(10, 12, 120, 80, 16, 40, c.right_front);
    ASSERT_EQ(s.text.corners.size(), 1u);
    const emu::UiText::Corner& k = s.text.corners[0];
    EXPECT_EQ(k.x, c.cx);
    // The body starts at row 28, so the cell covers rows 22-29, six above the body's first row and
    // two inside it.
    EXPECT_EQ(k.y, 12 + 16 - 6);
    EXPECT_EQ(k.mirrored, c.mirrored);
    EXPECT_EQ(k.band_top, 12);
    // The bottom is exclusive, 12 + 80. The band spans tab and body together, so the corner's
    // gradient matches the fill around it.
    EXPECT_EQ(k.band_bottom, 92);
    ASSERT_EQ(s.fill.windows.size(), 1u) << "the whole tabbed window is one gradient band";
    EXPECT_EQ(k.top_colour, s.fill.windows[0].top_colour);
    EXPECT_EQ(k.bottom_colour, s.fill.windows[0].bottom_colour);
    EXPECT_EQ(k.outline_colour, ChromeScene::window_colour(2));
    EXPECT_EQ(k.bevel_colour, ChromeScene::window_colour(6));
    EXPECT_EQ(k.inner_bevel_colour, ChromeScene::window_colour(7));
    int corner_pixels = 0;
    for (int y = k.y; y < k.y + 8; ++y) {
      for (int x = k.x; x < k.x + 8; ++x) {
        const emu::UiText::Pixel& t = s.text.pixels[ChromeScene::at(x, y)];
        // The corner number counts from one, like fill owners. The recorded colour must equal the
        // picture's.
        corner_pixels += t.kind == emu::UiText::kCorner && t.corner == 1 &&
                         t.colour == s.picture[ChromeScene::at(x, y)] && !t.shadow;
      }
    }
    EXPECT_EQ(corner_pixels, 64);
    // With the 64 found inside the cell, a total of 64 proves that no corner pixel was recorded
    // elsewhere.
    EXPECT_EQ(std::count_if(s.text.pixels.begin(), s.text.pixels.end(),
                            [](const auto& t) { return t.kind == emu::UiText::kCorner; }),
              64);
    // The corner's bevel is concave: its outline runs down the tab's side into the body, so the
    // cell holds the outline colour and both bevel colours.
    int outline = 0;
    for (int y = k.y; y < k.y + 8; ++y) {
      for (int x = k.x; x < k.x + 8; ++x) {
        outline += s.picture[ChromeScene::at(x, y)] == ChromeScene::window_colour(2);
      }
    }
    EXPECT_GT(outline, 0);
  }
}

TEST(ChromeTabbedWindow, LimitsDrawNothing) {
  struct Case {
    // The tab's height comes before its width, in the order tabbed_window takes them.
    int w, h, tab_h, tab_w;
  };
  // Each case breaks one limit: a tab 15 high, a tab wider than 120 - 16 = 104, a body of only 31
  // - 16 = 15 rows, a tab 15 wide. A refused window must leave picture, mask and records
  // untouched.
  for (const Case c : {Case{120, 80, 15, 40}, Case{120, 80, 16, 105}, Case{120, 31, 16, 40},
                       Case{120, 80, 16, 15}}) {
    ChromeScene s;
    const emu::UiText fresh;
    s.chrome().tabbed_window(10, 10, c.w, c.h, c.tab_h, c.tab_w, 0);
    EXPECT_EQ(std::count(s.picture.begin(), s.picture.end(), test::kBackground), Chrome::kPixels)
        << c.w << "x" << c.h << " tab " << c.tab_w << "x" << c.tab_h;
    EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 0), Chrome::kPixels);
    EXPECT_EQ(s.text.pixels, fresh.pixels);
    EXPECT_TRUE(s.fill.windows.empty());
  }
  ChromeScene s;
  s.chrome().tabbed_window(10, 10, 120, 80, 16, 104, 0);
  EXPECT_EQ(s.text.corners.size(), 1u) << "tab_w = w - 16 is the widest tab";
}

TEST(ChromeTabbedWindow, InteriorPatternRunsOnAcrossTabsAndBody) {
  for (const int right_front : {0, 1}) {
    ChromeScene s;
    // Neither the position nor the tab height is a multiple of 8, so a pattern aligned to the
    // picture or to the tab's top would show up as wrong pixels.
    const int x = 13;
    const int y = 7;
    const int tab_h = 19;
    s.chrome().tabbed_window(x, y, 150, 90, tab_h, 50, right_front);
    int interior = 0;
    int wrong = 0;
    for (int py = y; py < y + 90; ++py) {
      for (int px = x; px < x + 150; ++px) {
        const std::size_t p = ChromeScene::at(px, py);
        // Outline and bevel pixels have no owner and do not follow the centre tile's pattern.
        if (s.fill.owner[p] == 0) continue;
        ++interior;
        // The pattern is anchored at the body's top left corner. Rows in the tabs give negative
        // offsets, which & 7 wraps upwards: the first tab row is -19, and -19 & 7 is 5. A % 8
        // would yield a negative line.
        const int k = ChromeScene::art_index(4, (px - x) & 7, (py - y - tab_h) & 7);
        wrong += s.picture[p] != ChromeScene::window_colour(k) || s.fill.colour[p] != s.picture[p];
      }
    }
    // Without this, a window that recorded no fill at all would pass the check for wrong pixels.
    EXPECT_GT(interior, 150 * 90 / 2);
    EXPECT_EQ(wrong, 0) << "right_front " << right_front;
    // The front tab opens into the body; the back tab's side stays closed.
    const int front_x = right_front != 0 ? x + 120 : x + 20;
    const int back_x = right_front != 0 ? x + 20 : x + 120;
    // One row below the body's top edge: fill under the front tab, bevel colour under the back
    // one.
    EXPECT_NE(s.fill.owner[ChromeScene::at(front_x, y + tab_h + 1)], 0u);
    EXPECT_EQ(s.picture[ChromeScene::at(back_x, y + tab_h + 1)], ChromeScene::window_colour(6));
  }
}

TEST(ChromeSpeakerWindow, NameTabWidthAndTheRemovedBackTab) {
  struct Case {
    int w, name_w;
    int tab;  // 0: nothing drawn
  };
  // The name's width is held between 16 and w - 16: 4 becomes 16, and 500 in a window of 120
  // becomes 104. At w = 30 the upper limit, 14, falls below the lower one and nothing is drawn; 32
  // is the narrowest that works.
  for (const Case c : {Case{120, 4, 16}, Case{120, 60, 60}, Case{120, 500, 104}, Case{30, 20, 0},
                       Case{32, 4, 16}}) {
    ChromeScene s;
    const int x = 20;
    const int y = 30;
    s.chrome().speaker_window(x, y, c.w, 60, c.name_w);
    SCOPED_TRACE(std::to_string(c.w) + " wide, name " + std::to_string(c.name_w));
    if (c.tab == 0) {
      EXPECT_EQ(std::count(s.picture.begin(), s.picture.end(), test::kBackground),
                Chrome::kPixels);
      EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 0), Chrome::kPixels);
      continue;
    }
    ASSERT_EQ(s.text.corners.size(), 1u);
    // The same place as in a tabbed window whose left tab is in front.
    EXPECT_EQ(s.text.corners[0].x, x + c.tab + 2);
    // Above the body, right of the name tab, the picture behind is back, mask and all.
    const std::size_t behind = ChromeScene::at(x + c.w - 3, y + 3);
    EXPECT_EQ(s.picture[behind], test::kBackground);
    // The mask returns to its earlier value, which is 0 here because nothing had been drawn
    // before.
    EXPECT_EQ(s.mask[behind], 0);
    EXPECT_EQ(s.picture[ChromeScene::at(x + c.tab + 5, y + 3)], test::kBackground);
    // The name tab itself stays.
    EXPECT_EQ(s.picture[ChromeScene::at(x + 3, y)], ChromeScene::window_colour(2));
    // Corner pixels given back to the background show it inside the curve.
    for (const auto& t : s.text.pixels) {
      // These are the pixels of the corner cell that show the picture behind, so both recorded
      // colours have to be the background.
      if (t.kind == emu::UiText::kCorner && t.corner_under) {
        EXPECT_EQ(t.colour, test::kBackground);
        EXPECT_EQ(t.under, test::kBackground);
      }
    }
  }
}

TEST(ChromeThinWindow, GameBoyRingsFollowTheCutCorners) {
  ChromeScene s;
  auto palette = test::kPalette15;
  // Palette entries have four bits per channel, and each digit is doubled on the way to the
  // picture: 0x555 becomes 0x555555, 0xFD0 becomes 0xFFDD00.
  palette[2] = 0x555;  // the outline is not the brightest colour here
  s.palette(15, palette);
  const std::uint32_t outline = 0x555555;
  const std::uint32_t light = 0xFFDD00;   // 0xFD0: the first of the two brightest
  const std::uint32_t second = 0x999999;  // the brightest below it
  const std::uint32_t bg = test::kBackground;
  s.chrome(true).window(10, 10, 40, 30);
  // The top left 4 × 4 pixels by row, then column. From outside in: outline, second colour,
  // outline again, then the light interior. The outer ring steps inwards at (1, 1), so the second
  // ring has no pixel of its own there.
  const std::uint32_t expected[4][4] = {{bg, bg, outline, outline},
                                        {bg, outline, second, second},
                                        {outline, second, outline, outline},
                                        {outline, second, outline, light}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(s.picture[ChromeScene::at(10 + c, 10 + r)], expected[r][c]) << c << "," << r;
    }
  }
  EXPECT_EQ(s.picture[ChromeScene::at(30, 25)], light);
  EXPECT_EQ(s.picture[ChromeScene::at(49, 39)], bg) << "the bottom-right corner is cut too";
  // Inactive style and transparency make no difference in this look.
  ChromeScene t;
  t.palette(15, palette);
  // Both arguments would change the picture in the normal look, so comparing whole pictures shows
  // that neither is used here.
  t.chrome(true).window(10, 10, 40, 30, Chrome::Window::inactive, 70);
  EXPECT_EQ(t.picture, s.picture);
}

}  // namespace
}  // namespace tamrok
