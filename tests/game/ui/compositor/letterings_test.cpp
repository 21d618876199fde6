// The intro's captions and prologue and the ending's notice, lettered in the host font.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/text/wrap.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/chrome_scene.h"
#include "game/ui/compositor/compositor_rig.h"
#include "game/ui/compositor/host_picture.h"

namespace tamrok::test {
namespace {

using game::Chrome;
using game::hooks::Event;
using Picture = game::HostPicture::Picture;

// Drives the host's lettering with emitted game events and judges it by the pixels that come back.
// LetteringRig prepares the machine memory the drawing relies on, and NoticeRig adds a rendered
// two-colour frame to it. The intro tests composite over one flat colour and measure the ink's
// bounds and colours with drawn(), while the notice tests compare whole pictures. Events have to
// come before compositing, because they set the pages and the notice that the compositing then
// draws.
constexpr std::uint32_t kGround = 0x204080;
constexpr std::uint16_t kCaptionRecord = 0x0200;  // CS:BP of the caption the game shows

struct LetteringRig : CompositorRig {
  LetteringRig() {
    session().text_table.translated = 1;
    // With CS at 0, CS:BP is the plain RAM address 0x0200, so caption_delay() can write the record
    // straight into wsc->ram.
    wsc->cpu.registers().cs = 0;
    wsc->cpu.registers().bp = kCaptionRecord;
    caption_delay(10);
    // The toolkit letters only over the game's window art; palette 4 holds the story inks.
    for (int t = 0; t < 9; ++t) {
      // Each tile takes 32 bytes, so the nine window tiles lie back to back from kArtAddress.
      const auto bytes = tile_bytes(kWindowArt[static_cast<std::size_t>(t)]);
      std::copy(bytes.begin(), bytes.end(), &wsc->ram[kArtAddress + 32 * t]);
    }
    for (int c = 0; c < 16; ++c) {
      // A palette is 16 colours of two bytes, 32 in all, which puts palette 4 at 0xFE00 + 4 * 32 =
      // 0xFE80. The low byte goes first.
      wsc->ram[0xFE80 + 2 * c] = static_cast<std::uint8_t>(kPalette15[c] & 0xFF);
      wsc->ram[0xFE81 + 2 * c] = static_cast<std::uint8_t>(kPalette15[c] >> 8);
    }
  }
  game::Session& session() { return game::Session::of(*wsc); }
  // The delay is the byte at offset 4 of the record. Tests that change it do so before emitting
  // the scene event that shows the caption.
  void caption_delay(std::uint8_t delay) { wsc->ram[kCaptionRecord + 4] = delay; }
  void host_text(const std::string& key, std::u32string text) {
    session().text_table.host_texts[key] = std::move(text);
  }
  // Starts from a flat kGround picture rather than the machine's own frame, so every pixel that
  // differs afterwards was put there by the intro lettering.
  Picture intro_picture() {
    Picture picture(emu::kScreenPixels, kGround);
    host.intro.composite(*wsc, picture, emu::kColorPlain);
    return picture;
  }
};

// Bounds of the pixels that differ from the ground.
struct Drawn {
  // The starting bounds are inverted, just outside the 224x144 screen: the first inked pixel
  // replaces all four, and x1 stays -1 when nothing was drawn, which is what any() tests.
  int x0 = 224, y0 = 144, x1 = -1, y1 = -1;  // inclusive
  std::set<std::uint32_t> colours;
  bool any() const { return x1 >= 0; }
  // Looks at rows top to bottom - 1 of the picture passed in, not at the stored bounds, and
  // compares with kGround whatever ground drawn() was given.
  bool rows_have_ink(const Picture& picture, int top, int bottom) const {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 224; ++x) {
        if (picture[static_cast<std::size_t>(y * 224 + x)] != kGround) return true;
      }
    }
    return false;
  }
};
Drawn drawn(const Picture& picture, std::uint32_t ground = kGround) {
  Drawn d;
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 224; ++x) {
      const std::uint32_t c = picture[static_cast<std::size_t>(y * 224 + x)];
      if (c == ground) continue;
      d.x0 = std::min(d.x0, x);
      d.y0 = std::min(d.y0, y);
      d.x1 = std::max(d.x1, x);
      d.y1 = std::max(d.y1, y);
      d.colours.insert(c);
    }
  }
  return d;
}

TEST(IntroLettering, CaptionIsRevealedFromTheLeftAsTheGameReports) {
  LetteringRig rig;
  rig.host_text("intro_caption_1", U"Tower");
  EXPECT_FALSE(rig.host.intro.active(*rig.wsc));
  // The event counts pages from 1 while page() counts from 0, so page 1 here is read back as
  // page(0).
  rig.emit(Event::intro_scene, 3, 1);
  ASSERT_TRUE(rig.host.intro.active(*rig.wsc));
  EXPECT_EQ(rig.host.intro.page(0).duration, 40) << "four frames a delay step";
  EXPECT_FALSE(drawn(rig.intro_picture()).any()) << "progress 0 shows nothing";

  const int width = Chrome::text_width(U"Tower");
  // Captions are centred and then moved one column to the left.
  const int x = (224 - width) / 2 - 1;
  // Progress 10 out of a duration of 40 (delay 10 times 4) uncovers a quarter of the text's width.
  rig.emit(Event::intro_strip_reveal, 1, 10);
  const Drawn quarter = drawn(rig.intro_picture());
  ASSERT_TRUE(quarter.any());
  EXPECT_GE(quarter.x0, x);
  EXPECT_LT(quarter.x1, x + width / 4 + 1) << "a quarter and one column";
  EXPECT_GE(quarter.y0, 65);
  EXPECT_LT(quarter.y1, 75);

  rig.emit(Event::intro_strip_reveal, 9, 40);  // no page 9: nothing changes
  EXPECT_EQ(rig.host.intro.page(0).progress, 10);

  rig.caption_delay(0);  // duration 0 counts as 1
  rig.emit(Event::intro_scene, 3, 1);
  // With a duration of 1, progress 1 uncovers the whole caption. Against the earlier duration of
  // 40 it would show a fortieth, so ink past the middle proves the new duration is in use.
  rig.emit(Event::intro_strip_reveal, 1, 1);
  EXPECT_GT(drawn(rig.intro_picture()).x1, x + width / 2);
}

TEST(IntroLettering, PagesSitAtTheirRowsAndTheLastTakesTheAccent) {
  LetteringRig rig;
  struct Case {
    int page;
    std::u32string text;
    int top;
    int lines;
  };
  const std::u32string three = U"Alpha{n}Beta{n}Gamma";
  const Case cases[] = {
      {1, U"One", 65, 1}, {4, U"Four", 57, 1}, {5, three, 76, 3},
      {7, U"Seven", 81, 1}, {8, U"Eight", 65, 1}, {3, U"Up{n}Down", 60, 2},
  };
  std::set<std::uint32_t> shade;
  std::set<std::uint32_t> accent;
  for (const Case& c : cases) {
    // Without this the ink of the previous case would still be in the picture and spoil the bounds
    // and the colour sets.
    rig.emit(Event::intro_scene, 0);  // clears every page
    rig.host_text("intro_caption_" + std::to_string(c.page), c.text);
    rig.emit(Event::intro_scene, 3, c.page);
    // Progress 40 equals the full duration at the rig's delay of 10, so the whole text is visible
    // when it is measured.
    rig.emit(Event::intro_strip_reveal, c.page, 40);
    const Picture picture = rig.intro_picture();
    const Drawn d = drawn(picture);
    ASSERT_TRUE(d.any()) << c.page;
    EXPECT_GE(d.y0, c.top) << c.page;
    EXPECT_LT(d.y1, c.top + 10 * c.lines) << c.page;
    // Lines are 10 rows apart. Page 5 starts at row 76, so its three lines must have ink in rows
    // 76-85, 86-95 and 96-105; the bounds alone would not notice a missing middle line.
    for (int line = 0; line < c.lines; ++line) {
      EXPECT_TRUE(d.rows_have_ink(picture, c.top + 10 * line, c.top + 10 * line + 10))
          << c.page << " line " << line;
    }
    (c.page == 8 ? accent : shade).insert(d.colours.begin(), d.colours.end());
  }
  // Page 8's colours are compared with the union of those from all the other pages, so the sets
  // differ only if the last page is inked differently.
  EXPECT_NE(accent, shade);
}

TEST(IntroLettering, PrologueFollowsScreenTwoAndItsWindow) {
  LetteringRig rig;
  rig.emit(Event::intro_scene, 3, 2);
  rig.emit(Event::intro_scene, 6);
  EXPECT_TRUE(rig.host.intro.prologue());
  EXPECT_TRUE(rig.host.intro.page(1).empty()) << "the prologue replaces the captions";
  const Drawn open = drawn(rig.intro_picture());
  ASSERT_TRUE(open.any());
  EXPECT_LT(open.y0, 20) << "the first line sits at row 9";
  EXPECT_GE(open.x0, 24);
  EXPECT_LT(open.x1, 200);

  // Bit 5 turns on screen 2's window, with its top row in port 0x09 and its bottom row in port
  // 0x0B. Top 20 cuts off the first line at row 9; bottom 200 lies past the screen, so row 143 is
  // the limit.
  rig.wsc->ports[0x00] |= 0x20;
  rig.wsc->ports[0x09] = 20;
  rig.wsc->ports[0x0B] = 200;
  const Drawn windowed = drawn(rig.intro_picture());
  EXPECT_GE(windowed.y0, 20);
  EXPECT_LE(windowed.y1, 143);

  // Every other display bit on (the layers, the sprite window, the window's outside mode):
  // only bit 5 opens screen 2's window, so ports 0x09 and 0x0B are not read.
  rig.wsc->ports[0x00] = 0x1F;
  // Ports 0x13 and 0x12 are screen 2's vertical and horizontal scroll. Scrolling by 3 and 4 moves
  // the text up three rows and left four columns.
  rig.wsc->ports[0x13] = 3;
  rig.wsc->ports[0x12] = 4;
  const Drawn scrolled = drawn(rig.intro_picture());
  EXPECT_EQ(scrolled.y0, open.y0 - 3);
  EXPECT_EQ(scrolled.x1, open.x1 - 4);
  EXPECT_GE(scrolled.x0, 24) << "cut at the window's left edge";
}

TEST(IntroLettering, InactiveWithoutEnglishOrAfterANewGame) {
  LetteringRig rig;
  rig.emit(Event::intro_scene, 3, 1);
  rig.emit(Event::intro_strip_reveal, 1, 40);
  rig.session().text_table.translated = 0;
  EXPECT_FALSE(rig.host.intro.active(*rig.wsc));
  EXPECT_FALSE(drawn(rig.intro_picture()).any());
  // Switching the translation off only suspends the lettering: the pages are kept, and it is
  // active again with no new event.
  rig.session().text_table.translated = 1;
  EXPECT_TRUE(rig.host.intro.active(*rig.wsc));
  // A new generation makes the recorded pages count as another game's. The next scene event starts
  // afresh, so only page 2 is filled and page(0) stays empty.
  rig.session().new_generation();
  EXPECT_FALSE(rig.host.intro.active(*rig.wsc));
  rig.emit(Event::intro_scene, 3, 2);
  EXPECT_TRUE(rig.host.intro.active(*rig.wsc));
  EXPECT_TRUE(rig.host.intro.page(0).empty()) << "the old game's pages went";
}

TEST(IntroLettering, CompositorLettersTheIntroAndDropsStaleRecords) {
  LetteringRig rig;
  // Leftovers are planted in the mask, the text records and the window fills, so that the checks
  // after picture() show the compositor cleared them rather than finding them empty.
  rig.mask[0] = 255;
  rig.text.pixels[0].kind = emu::UiText::kInk;
  rig.fill.windows.push_back({});
  rig.emit(Event::intro_scene, 3, 1);
  rig.emit(Event::intro_strip_reveal, 1, 40);
  EXPECT_TRUE(rig.host.native_full_screen(*rig.wsc));
  rig.picture();
  EXPECT_EQ(rig.mask[0], 0);
  EXPECT_EQ(rig.text.pixels[0].kind, emu::UiText::kNone);
  EXPECT_TRUE(rig.fill.windows.empty());
  EXPECT_FALSE(rig.host.showing_retained());
}

// A machine picture of two colours: the backdrop, and a dot of palette 0 colour 1 at the
// top-left of every 8×8 cell of screen 1.
struct NoticeRig : LetteringRig {
  static constexpr std::uint32_t kDot = 0xFF0000;
  static constexpr std::uint32_t kBackdrop = 0xFFFFFF;
  NoticeRig() {
    wsc->ram[0xFE02] = 0x00;
    wsc->ram[0xFE03] = 0x0F;  // palette 0 colour 1: red
    wsc->ram[0x4000] = 0x10;  // tile 0's first pixel is colour 1
    wsc->ports[0x07] = 0x01;  // screen 1's map at 0x0800: tile 0 everywhere
    wsc->ports[0x00] |= 0x01;
    // The frame is rendered last, so that framebuffer_rgb() returns the palette, tile and map set
    // above.
    wsc->run_frame();
  }
  Picture notice(bool gb = false) {
    Picture picture = wsc->framebuffer_rgb(emu::kColorPlain, gb, false, false);
    host.ending_notice.composite(*wsc, picture, emu::kColorPlain, gb);
    return picture;
  }
  // The notice as its lines should fall: drawn by the toolkit at the rows given.
  Picture expected(const std::vector<std::u32string>& lines, const std::vector<int>& rows) {
    // 0xFF00FF marks pixels the toolkit left alone. Whatever shade it letters in, a changed pixel
    // counts as ink, which reduces the text to a plain two-colour shape.
    Picture scratch(emu::kScreenPixels, 0xFF00FF);
    Chrome chrome(*wsc, scratch, emu::kColorPlain, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int x = (224 - Chrome::text_width(lines[i])) / 2;
      chrome.text(lines[i], x, rows[i], Chrome::Ink::story_accent, 192, Chrome::Window::active,
                  false);
    }
    Picture out = wsc->framebuffer_rgb(emu::kColorPlain, false, false, false);
    // The band covers rows 16 to 121. Inside it untouched pixels become the dot colour and inked
    // ones the backdrop; rows outside keep the machine's picture.
    for (int i = 16 * 224; i < 122 * 224; ++i) {
      out[static_cast<std::size_t>(i)] = scratch[static_cast<std::size_t>(i)] == 0xFF00FF ? kDot
                                                                                          : kBackdrop;
    }
    return out;
  }
};

TEST(EndingNoticeLettering, LinesFallAtTheirRowsInTheScreensTwoColours) {
  NoticeRig rig;
  ASSERT_EQ(rig.wsc->framebuffer_rgb(emu::kColorPlain, false, false, false)[16 * 224], NoticeRig::kDot)
      << "the band's ground is the colour at row 16, column 0";
  rig.emit(Event::ending_sequence, 1);
  ASSERT_TRUE(rig.host.ending_notice.active(*rig.wsc));
  struct Case {
    std::u32string text;
    std::vector<std::u32string> lines;
    std::vector<int> rows;
  };
  // Lines are 14 rows apart and the block stays centred on the single line's row 63: each added
  // line moves the top up by 7, giving 63, 56 and 49.
  const Case cases[] = {
      {U"One", {U"One"}, {63}},
      {U"One{n}Two", {U"One", U"Two"}, {56, 70}},
      {U"One{n}Two{n}Three", {U"One", U"Two", U"Three"}, {49, 63, 77}},
  };
  for (const Case& c : cases) {
    rig.host_text("ui_ending_notice", c.text);
    EXPECT_EQ(rig.notice(), rig.expected(c.lines, c.rows)) << c.lines.size() << " lines";
  }
}

TEST(EndingNoticeLettering, SingleColourBandHidesTheText) {
  LetteringRig rig;  // a plain backdrop only
  rig.emit(Event::ending_sequence, 1);
  // Without NoticeRig's dots the band holds one colour, so there is no second one to letter in and
  // the picture must come back unchanged.
  const Picture before = rig.wsc->framebuffer_rgb(emu::kColorPlain, false, false, false);
  Picture picture = before;
  rig.host.ending_notice.composite(*rig.wsc, picture, emu::kColorPlain, false);
  EXPECT_EQ(picture, before);
}

TEST(EndingNoticeLettering, OnFromTheEndingUntilTheMenusAndForOneGame) {
  NoticeRig rig;
  rig.emit(Event::ending_sequence, 0);
  EXPECT_FALSE(rig.host.ending_notice.active(*rig.wsc)) << "argument 0 changes nothing";
  const Picture plain = rig.wsc->framebuffer_rgb(emu::kColorPlain, false, false, false);
  EXPECT_EQ(rig.notice(), plain);
  for (Event closing : {Event::party_menu, Event::save_menu}) {
    // The notice is opened again on each pass, so that the second menu event also has something to
    // close.
    rig.emit(Event::ending_sequence, 1);
    EXPECT_TRUE(rig.host.ending_notice.active(*rig.wsc));
    rig.emit(closing, 1);
    EXPECT_FALSE(rig.host.ending_notice.active(*rig.wsc)) << static_cast<int>(closing);
  }
  rig.emit(Event::ending_sequence, 1);
  rig.session().text_table.translated = 0;
  EXPECT_EQ(rig.notice(), plain) << "without English the picture stays";
  rig.session().text_table.translated = 1;
  EXPECT_NE(rig.notice(), plain);
  rig.session().new_generation();
  // shown() still reports the recorded event after the game changes; active() also takes the
  // generation into account, so it turns false.
  EXPECT_TRUE(rig.host.ending_notice.shown());
  EXPECT_FALSE(rig.host.ending_notice.active(*rig.wsc));
}

TEST(EndingNoticeLettering, CompositorShowsItInBothPicturesWithoutStaleRecords) {
  NoticeRig rig;
  rig.wsc->set_second(true);
  // A frame has to run after the second picture is switched on, before picture(true) and
  // notice(true) read it.
  rig.wsc->run_frame();
  rig.emit(Event::ending_sequence, 1);
  rig.mask[5] = 255;
  rig.text.pixels[5].kind = emu::UiText::kInk;
  const Picture main = rig.picture(false);
  EXPECT_EQ(rig.mask[5], 0);
  EXPECT_EQ(rig.text.pixels[5].kind, emu::UiText::kNone);
  // notice() composites the notice alone over the frame, so equality shows that the full
  // compositor adds nothing else to the picture.
  EXPECT_EQ(main, rig.notice(false));
  EXPECT_EQ(rig.picture(true), rig.notice(true));
  EXPECT_TRUE(rig.host.native_full_screen(*rig.wsc));
}

}  // namespace
}  // namespace tamrok::test
