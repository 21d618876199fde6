// The opening and vignettes at the "GB" level: the scenes the game announces turned into pages
// typed into the second picture's overlay, skipped with a press, faded, and the map fly-over.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/gb/gb_intro.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "gb_swap_world.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

// Drives the intro by emitting intro_scene events, as the game would, and by setting the machine's
// frame counter by hand, then reads the result back from scene_picture. An event takes its start
// time from frame_counter, so tests of exact frames set the counter before calling scene(). After
// that, frame() draws what belongs to the elapsed time, and keys() can cut the typing short. Pages
// are white with 0x000 letters, so counting black pixels measures how much has been typed.
constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kStart = emu::Wsc::kKeyStart;

// Ten lines of ten letters: a page of exactly 100 characters.
std::u32string hundred_characters() {
  std::u32string text;
  for (int line = 0; line < 10; ++line)
    text += (line == 0 ? U"" : U"{n}") + std::u32string(10, U'a');
  return text;
}

class GbIntroPages : public GbSwapWorld {
 protected:
  GbIntroPages() {
    wsc_.set_second(true);
    intro().attach(wsc_);
    text("intro_caption_1", hundred_characters());
    text("intro_prologue", U"Long ago{n}{n}the end");
  }
  GbIntro& intro() { return swap_.intro; }
  void text(const char* key, std::u32string value) {
    Session::of(wsc_).text_table.host_texts[key] = std::move(value);
  }
  // For phase 3, b picks the text (1 is intro_caption_1) and c is the duration in frames; for
  // phase 10, b is the fade level.
  void scene(int phase, int b = 0, int c = 0) {
    Machine m = machine();
    hooks::emit(hooks::Event::intro_scene, m, {phase, b, c});
  }
  // Sets the counter outright instead of stepping it, so a test can jump ahead or go back: what is
  // drawn depends on the time since the page's start, not on how many frames were drawn before.
  void at_frame(std::uint64_t frame) {
    wsc_.frame_counter = frame;
    intro().frame(wsc_, true);
  }
  // The picture is stored row by row, 224 words to a line, and is empty while uncovered, so a page
  // must be up before this is called.
  std::uint16_t pixel(int x, int y) const {
    return wsc_.scene_picture[static_cast<std::size_t>(224 * y + x)];
  }
  int black() const {
    int n = 0;
    for (const std::uint16_t word : wsc_.scene_picture) n += word == 0x000;
    return n;
  }
};

TEST_F(GbIntroPages, ACaptionFillsItsDurationButNeverTypesSlowerThanOneInTwoFrames) {
  struct Case {
    int duration;
    std::uint64_t typed_by;  // frames after the start when the last character shows
  };
  // The typing time is the smaller of the duration and two frames per character. With 100
  // characters, a duration of 400 is cut to 200 frames, while 100 is already shorter and is kept.
  for (const Case c : {Case{400, 200}, Case{100, 100}}) {
    SCOPED_TRACE(c.duration);
    wsc_.frame_counter = 1000;
    scene(3, 1, c.duration);
    ASSERT_EQ(intro().total, 100u);
    EXPECT_EQ(intro().state, 3);
    EXPECT_EQ(wsc_.scene_clears_host_sprites, 1) << "the page covers the game's picture";
    at_frame(1000);
    EXPECT_EQ(black(), 0) << "nothing typed yet";
    at_frame(1000 + c.typed_by - 1);
    EXPECT_TRUE(intro().typing(wsc_));
    const int before_last = black();
    at_frame(1000 + c.typed_by);
    EXPECT_FALSE(intro().typing(wsc_));
    const int whole = black();
    EXPECT_GT(whole, before_last) << "the last letter shows at frame " << c.typed_by;
    // Setting skipped forces the whole page to be drawn. An equal black count proves that typing
    // had really finished, not just that typing() said so.
    intro().skipped = true;
    intro().frame(wsc_, true);
    EXPECT_EQ(black(), whole) << "the whole page is typed by frame " << c.typed_by;
    intro().skipped = false;
    at_frame(1000 + c.typed_by / 2);
    EXPECT_GT(black(), 0);
    EXPECT_LT(black(), before_last) << "half way, part of the page";
  }
}

TEST_F(GbIntroPages, APressShowsTheWholePageAndOnlyANewOne) {
  struct Press {
    std::uint16_t held;
    bool active;
    bool skipped;  // after the press
  };
  struct Case {
    const char* what;
    std::vector<int> scenes;
    std::uint16_t held_before;
    std::vector<Press> presses;
  };
  // A press is a button that is down now and was up at the previous keys() call. In the last case
  // Start is already down when A joins it, so the new A alone causes the skip.
  const std::vector<Case> cases = {
      {"a caption takes B", {3}, 0, {{kB, true, true}}},
      {"a caption takes Start", {3}, 0, {{kStart, true, true}}},
      {"A held from the step before is no press",
       {3},
       kA,
       {{kA, true, false}, {0, true, false}, {kA, true, true}}},
      {"not at the level", {3}, 0, {{kA, false, false}}},
      {"the prologue takes A only",
       {6, 7},
       0,
       {{kB, true, false}, {kStart, true, false}, {kA | kStart, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wsc_.frame_counter = 500;
    // Seeds the buttons remembered from the step before, which the first press of the case is
    // compared with.
    intro().keys(wsc_, c.held_before, true);
    scene(1);
    for (const int phase : c.scenes) scene(phase, 1, 400);
    // Scene 6 leaves the page faded out, all 0x000, and black() would then count the background as
    // letters.
    intro().fade = 15;  // the prologue's page fully faded in
    at_frame(510);
    const int typed = black();
    for (const Press& p : c.presses) {
      EXPECT_EQ(intro().keys(wsc_, p.held, p.active), p.held) << "the game sees its buttons";
      EXPECT_EQ(intro().skipped, p.skipped) << "held " << p.held;
    }
    // No frame() call comes between the press and this check, so keys() itself must have redrawn
    // the page.
    if (intro().skipped) {
      EXPECT_GT(black(), typed) << "redrawn whole at once";
      EXPECT_FALSE(intro().typing(wsc_));
    }
  }
}

TEST_F(GbIntroPages, TheFadeFollowsItsLevelOnTheNextPicture) {
  scene(6);
  EXPECT_EQ(pixel(0, 0), 0x000) << "the prologue starts faded out";
  // The pairs agree with (level + 2) / 5, held to 0-3 and multiplied by 0x555: 2 gives 0, 3 gives
  // 1, 12 gives 2 and 13 gives 3. Levels -7 and 40 would give -1 and 8, so they test the two
  // limits.
  const std::vector<std::pair<int, std::uint16_t>> greys = {{-7, 0x000}, {-6, 0x000}, {2, 0x000},
                                                            {3, 0x555},  {8, 0xAAA},  {12, 0xAAA},
                                                            {13, 0xFFF}, {40, 0xFFF}};
  for (const auto& [level, grey] : greys) {
    // 0x123 is none of the four greys, so any drawing over it shows.
    wsc_.scene_picture.assign(224 * 144, 0x123);
    scene(10, level);
    EXPECT_EQ(intro().fade, level);
    EXPECT_EQ(pixel(0, 0), 0x123) << "nothing is drawn until the next frame";
    intro().frame(wsc_, true);
    EXPECT_EQ(pixel(0, 0), grey) << "fade " << level;
  }
  EXPECT_EQ(black(), 0) << "the prologue's first showing has no letters";
}

TEST_F(GbIntroPages, ThePrologueTurnsToItsSecondPage) {
  // Only the first double break splits the text, and later ones stay in the second page. The
  // result has two entries even when there is no break.
  EXPECT_EQ(GbIntro::pages(U"a{n}{n}b{n}{n}c"), (std::vector<std::u32string>{U"a", U"b{n}{n}c"}));
  EXPECT_EQ(GbIntro::pages(U"a{n}b"), (std::vector<std::u32string>{U"a{n}b", U""}));

  for (const bool split : {true, false}) {
    SCOPED_TRACE(split);
    text("intro_prologue", split ? U"Long ago{n}{n}the end" : U"Long ago{n}the end");
    scene(6);
    wsc_.frame_counter = 2000;
    scene(7);
    EXPECT_EQ(intro().lines.size(), split ? 1u : 2u);
    // The page turns by itself 438 frames after scene 7, here at 2000 + 438. The second page then
    // counts its own typing from that frame.
    at_frame(2437);
    EXPECT_FALSE(intro().second_page_shown);
    at_frame(2438);
    EXPECT_TRUE(intro().second_page_shown);
    EXPECT_EQ(intro().page_start, 2438u);
    EXPECT_EQ(intro().total, split ? 7u : 0u) << "without a break the second page is empty";
    scene(8);
    EXPECT_EQ(intro().total, split ? 7u : 0u) << "the page already turned";
  }
}

TEST_F(GbIntroPages, TheFlyOverFollowsItsPath) {
  std::vector<std::tuple<int, int, int, int>> drawn;
  // Replaces the map drawing with a recorder, so the path is checked without any map data.
  intro().draw_map = [&](int map, int x, int y, std::vector<std::uint16_t>&, int top) {
    drawn.emplace_back(map, x, y, top);
  };
  wsc_.frame_counter = 100;
  scene(5);
  struct Step {
    std::uint64_t t;
    std::tuple<int, int, int, int> call;
  };
  // Map 88 reaches its end point by t = 234 and holds it until the cut to map 1 at 310. From 619
  // the top becomes -96 as the view climbs on, and after 927 it stays put.
  const std::vector<Step> steps = {
      {0, {88, 316, 336, -1048576}},   {234, {88, 200, 184, -1048576}},
      {309, {88, 200, 184, -1048576}}, {310, {1, 528, 552, -1048576}},
      {618, {1, 392, 320, -1048576}},  {619, {1, 392, 320, -96}},
      {927, {1, 392, -320, -96}},      {5000, {1, 392, -320, -96}},
  };
  for (const Step& s : steps) {
    drawn.clear();
    at_frame(100 + s.t);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], s.call) << "t = " << s.t;
  }
}

TEST_F(GbIntroPages, TheFlyOverDrawsTheBandAboveTheMapsTop) {
  // Map 1's only cells are the row holding line -96: above it the band repeats, all the way up.
  GfxSwap::Map map;
  map.metatiles.push_back({});
  map.metatiles[0].fill(2);
  // Rows are 16 lines high and wrap at 256, so line -96 is row -6, stored as 250. At t = 927 the
  // view is at y = -320, well above that row, so both corners checked below can only come from the
  // repeated band.
  for (int column = 0; column < 256; ++column) map.cell_list.append_sorted(250 * 256 + column, 0);
  swap_.field_maps.emplace(1, std::move(map));
  wsc_.set_second(false);
  swap_.set_enabled(wsc_, true);
  wsc_.frame_counter = 0;
  scene(5);
  at_frame(927);
  EXPECT_EQ(pixel(0, 0), 0x555);
  EXPECT_EQ(pixel(223, 143), 0x555);
}

// The game's font paints each glyph's ink (colour 2) over its shadow (1) and the window's blue
// (9): only the ink is typed, so a glyph reads as its letter and not as a block. Past the
// cartridge's end a glyph is an empty cell.
TEST_F(GbIntroPages, AGameGlyphTypesItsInkOnlyAndPastTheCartridgeIsAnEmptyCell) {
  // Glyph 1: a vertical stroke of ink in column 2 over its shadow in column 3, on the window.
  const std::size_t glyph = GbIntro::kGameFont + 32;
  // Each byte holds two pixels, the left one in the high four bits: 0x21 is ink in column 2 and
  // shadow in column 3, and 0x99 is two window pixels. Four bytes make a row and 32 a glyph, hence
  // glyph 1 at + 32.
  for (int y = 0; y < 8; ++y) {
    wsc_.rom[glyph + 4 * static_cast<std::size_t>(y)] = 0x99;
    wsc_.rom[glyph + 4 * static_cast<std::size_t>(y) + 1] = 0x21;
    wsc_.rom[glyph + 4 * static_cast<std::size_t>(y) + 2] = 0x99;
    wsc_.rom[glyph + 4 * static_cast<std::size_t>(y) + 3] = 0x99;
  }
  text("intro_caption_1", U"\uE001I");
  scene(3, 1, 1);
  at_frame(100);
  const int with_glyph = black();

  emu::Wsc small(test::CartridgeImage(0x10000).bytes(), 0);
  Session::of(small).text_table.host_texts["intro_caption_1"] = U"\uE001I";
  small.set_second(true);
  GbIntro other;
  other.attach(small);
  Machine m = Machine::of(small);
  hooks::emit(hooks::Event::intro_scene, m, {3, 1, 1});
  small.frame_counter = 100;
  other.frame(small, true);
  int without = 0;
  for (const std::uint16_t word : small.scene_picture) without += word == 0x000;
  EXPECT_EQ(with_glyph - without, 8) << "the glyph's stroke of ink, without its shadow or window";
  EXPECT_GT(without, 0) << "the letter after it is still drawn";
  // The glyph, leftmost on its line: its ink typed black, the shadow beside it left white.
  const int top = ((144 - 12) >> 1) | 1;
  int stroke = 0;
  while (stroke < 223 && pixel(stroke, top) != 0x000) ++stroke;
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(pixel(stroke, top + y), 0x000) << "the ink in row " << y;
    EXPECT_EQ(pixel(stroke + 1, top + y), 0xFFF) << "the shadow in row " << y;
  }
}

TEST_F(GbIntroPages, AResetAndANewGameUncoverThePicture) {
  scene(3, 1, 100);
  EXPECT_EQ(wsc_.scene_clears_host_sprites, 1);
  // The new generation takes effect at the next frame() call, whereas scene 4 and reset() below
  // uncover the picture at once.
  Session::of(wsc_).new_generation();
  intro().frame(wsc_, true);
  EXPECT_EQ(intro().state, 0);
  EXPECT_EQ(wsc_.scene_clears_host_sprites, 0);

  scene(1);
  EXPECT_EQ(wsc_.scene_clears_host_sprites, 1);
  EXPECT_EQ(black(), 0) << "a blank page";
  scene(4);
  EXPECT_EQ(wsc_.scene_clears_host_sprites, 0);
  EXPECT_TRUE(wsc_.scene_picture.empty());
  intro().frame(wsc_, true);
  EXPECT_TRUE(wsc_.scene_picture.empty()) << "nothing drawn while uncovered";
  scene(3, 1, 100);
  intro().reset(wsc_);
  EXPECT_EQ(wsc_.scene_clears_host_sprites, 0);
}

TEST_F(GbIntroPages, TheSecondPictureShowsTheCaptionPage) {
  text("intro_caption_2", U"III");
  scene(3, 2, 1);
  at_frame(50);
  ASSERT_GT(black(), 0);
  // The framebuffer is filled line by line, so all 144 lines must be rendered before it is read.
  for (int line = 0; line < 144; ++line) wsc_.render_line(line);
  const std::vector<std::uint32_t> shown =
      wsc_.framebuffer_rgb(emu::kColorPlain, true, false, false);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::uint32_t want = wsc_.scene_picture[i] == 0x000 ? 0x000000u : 0xFFFFFFu;
    ASSERT_EQ(shown[i], want) << "pixel " << i % 224 << ", " << i / 224;
  }
}

}  // namespace
}  // namespace tamrok::game
