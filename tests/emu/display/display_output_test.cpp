// Palettes and colours, the pictures as 32-bit pixels (`framebuffer_rgb`) with the publication
// of the game's host text, the overlay records, and the CPU timing scope.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/cpu_scope.h"
#include "display_test_rig.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

// Follows a colour from the palette to the caller's 32-bit picture. The palette tests check 12-bit
// colours out of ports and RAM; the output tests check how framebuffer_rgb converts them, picks
// one of several pictures and, in the same call, publishes the game's text into a host record.
// That publication depends on state the fixture sets up together: the text record, the mask, the
// framebuffer and the underlay. The last tests cover clearing and copying the records, and the CPU
// timing output.
TEST(DisplayPalette, GameBoyGreysByLuma) {
  EXPECT_EQ(hex3(Wsc::gb_grey(0xFFF)), hex3(0xFFF)) << "L = 1500";
  EXPECT_EQ(hex3(Wsc::gb_grey(0x888)), hex3(0xAAA)) << "L = 800";
  EXPECT_EQ(hex3(Wsc::gb_grey(0x333)), hex3(0x555)) << "L = 300";
  EXPECT_EQ(hex3(Wsc::gb_grey(0x222)), hex3(0x000)) << "L = 200";
  // A grey of level n has L = 100n, so 0x888 gives 800. Full green alone gives 15 × 59 = 885 and
  // falls in the same step.
  EXPECT_EQ(hex3(Wsc::gb_grey(0x0F0)), hex3(0xAAA)) << "green weighs most: L = 885";
}

TEST(DisplayPalette, FadesAddCapOrRaiseEachChannel) {
  // Kind 0 adds to each channel and stops at 0 and 15: F - 3 = C, 8 - 3 = 5, and 0 - 3 stays 0.
  EXPECT_EQ(hex3(Wsc::faded(0x0F80, {0, -3})), hex3(0x0C50));
  // Kind 1 caps each channel at the amount, so F and 8 drop to 4 and 0 stays. Kind 2, on the next
  // line, lifts channels below the amount and leaves the others.
  EXPECT_EQ(hex3(Wsc::faded(0x0F80, {1, 4})), hex3(0x0440));
  EXPECT_EQ(hex3(Wsc::faded(0x0F80, {2, 4})), hex3(0x0F84));
  EXPECT_EQ(hex3(Wsc::faded(0x0F80, {0, 9})), hex3(0x0FF9)) << "sums clamp at 15";
  EXPECT_EQ(hex3(Wsc::faded(0xFF80, {0, 0})), hex3(0x0F80)) << "bits 12-15 are dropped";
}

TEST(DisplayPalette, MonochromePalettesPickShadesFromTheShadeTable) {
  DisplayRig rig(kMono);
  // Palette 5 = ports 0x2A (colours 0, 1) and 0x2B (colours 2, 3); only bits 0-2 of a nibble.
  rig.port(0x2A) = 0x9E;  // colour 0: nibble 14 -> shade 6; colour 1: nibble 9 -> shade 1
  rig.port(0x2B) = 0x03;  // colour 2: shade 3
  // Each port holds two shades, the even one in the low nibble and the odd one in the high nibble,
  // so shade 1 is the 4 here and shade 6 the low nibble of 0x1F.
  rig.port(0x1C) = 0x40;  // shade 1: level 4
  rig.port(0x1D) = 0xB0;  // shade 3: level 11
  rig.port(0x1F) = 0x02;  // shade 6: level 2
  // Levels count darkness, so the grey is 15 minus the level. Colour 0 goes from nibble 14 to
  // shade 6 to level 2, which gives 13.
  EXPECT_EQ(hex3(rig.wsc().raw_palette_color(5, 0)), hex3(13 * 0x111));
  EXPECT_EQ(hex3(rig.wsc().raw_palette_color(5, 1)), hex3(11 * 0x111));
  EXPECT_EQ(hex3(rig.wsc().raw_palette_color(5, 2)), hex3(4 * 0x111));
  EXPECT_EQ(hex3(rig.wsc().raw_palette_color(5, 3)), hex3(15 * 0x111));
}

TEST(DisplayPalette, ColourPalettesIgnoreTheTopFourBits) {
  DisplayRig rig(kColour2);
  // A palette takes 32 bytes and a colour two, low byte first: palette 7, colour 3 lies at 0xFEE6.
  // The bytes 9C F5 form 0xF59C, which reads as 0x59C.
  rig.ram()[0xFE00 + 32 * 7 + 2 * 3] = 0x9C;
  rig.ram()[0xFE00 + 32 * 7 + 2 * 3 + 1] = 0xF5;
  EXPECT_EQ(hex3(rig.wsc().raw_palette_color(7, 3)), hex3(0x59C));
  EXPECT_EQ(hex3(rig.wsc().palette_color(7, 3)), hex3(0x59C));
  // Without a second picture, asking for it gives the machine's own colour, never grey.
  EXPECT_EQ(hex3(rig.wsc().presentation_palette_color(7, 3, true, true)), hex3(0x59C));
  // The palette pointer refers to the machine's own RAM, not to a copy.
  EXPECT_EQ(rig.wsc().palette_ram, rig.wsc().ram.data());
}

std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

TEST(DisplayOutput, ConvertsEveryColourInBothModes) {
  DisplayRig rig;
  Wsc& w = rig.wsc();
  // 32,256 pixels are more than seven times 4,096, so every 12-bit colour occurs in the picture.
  for (int i = 0; i < emu::kScreenPixels; ++i)
    w.framebuffer[i] = static_cast<std::uint16_t>(i % 4096);
  const auto plain = w.framebuffer_rgb(emu::kColorPlain, false, false, false);
  const auto lcd = w.framebuffer_rgb(emu::kColorCorrected, false, false, false);
  ASSERT_EQ(plain.size(), 32256u);
  ASSERT_EQ(lcd.size(), 32256u);
  for (int i = 0; i < emu::kScreenPixels; ++i) {
    const int r = (i % 4096) >> 8, g = (i >> 4) & 15, b = i & 15;
    // Multiplying by 17 repeats the nibble, so 0 stays 0 and 15 becomes 255.
    ASSERT_EQ(plain[i], rgb(17 * r, 17 * g, 17 * b)) << "colour " << hex3(i % 4096);
    // In the corrected mode the weights of each output channel add up to 16, so greys stay grey
    // and white ends at 240 instead of 255.
    ASSERT_EQ(lcd[i], rgb(13 * r + 2 * g + b, 12 * g + 4 * b, 11 * b + 2 * g + 3 * r))
        << "colour " << hex3(i % 4096);
  }
  EXPECT_EQ(lcd[0xFFF], rgb(240, 240, 240));
  EXPECT_EQ(lcd[0xF00], rgb(195, 0, 45));
  EXPECT_EQ(plain[0xF00], rgb(255, 0, 0));
  EXPECT_EQ(w.framebuffer_rgb(static_cast<emu::ColorMode>(7), false, false, false), plain)
      << "any mode but 1 is plain";

  // Into a buffer the caller keeps: one holding an older picture, or of another size.
  for (const std::size_t size : {std::size_t{32256}, std::size_t{7}, std::size_t{40000}}) {
    // The sizes are exact, too short and too long. The filler word exposes any pixel left
    // unwritten, and comparing whole vectors also checks that the buffer was resized to 32,256.
    std::vector<std::uint32_t> kept(size, 0xDEADBEEF);
    w.framebuffer_rgb(kept, emu::kColorCorrected, false, false, false);
    EXPECT_EQ(kept, lcd) << "a kept buffer of " << size << " words";
  }
}

TEST(DisplayOutput, ChoosesThePictureAsked) {
  DisplayRig rig;
  Wsc& w = rig.wsc();
  w.framebuffer.assign(32256, 0x111);
  w.underlay_picture[0].assign(32256, 0x222);
  w.no_screen2[0].assign(32256, 0x333);
  EXPECT_EQ(w.framebuffer_rgb(emu::kColorPlain, false, false, false)[5], rgb(0x11, 0x11, 0x11));
  EXPECT_EQ(w.framebuffer_rgb(emu::kColorPlain, false, true, false)[5], rgb(0x22, 0x22, 0x22));
  EXPECT_EQ(w.framebuffer_rgb(emu::kColorPlain, false, false, true)[5], rgb(0x33, 0x33, 0x33));
  EXPECT_EQ(w.framebuffer_rgb(emu::kColorPlain, false, true, true)[5], rgb(0x22, 0x22, 0x22))
      << "the underlay wins over the picture without screen 2";
  EXPECT_EQ(w.framebuffer_rgb(emu::kColorPlain, true, false, false)[5], rgb(0x11, 0x11, 0x11))
      << "without a second picture the Game Boy flag gives the machine's own";
}

// Sets up one text pixel that counts as visible in both the normal picture and the underlay, plus
// stale content in the host record. Each test then changes one condition and looks at whether the
// pixel was published and whether the stale content survived.
class DisplayHostText : public testing::Test {
 protected:
  void SetUp() override {
    w_.capture_layers(true, false);
    w_.host_text = &host_;
    record_.kind = emu::UiText::kInk;
    record_.colour = 0x302;
    record_.under = 0x0F4;
    record_.shadow = false;
    w_.ui_text->pixels[kAt] = record_;
    w_.text_mask[kAt] = 1;
    // Text counts as still showing where the picture holds the colour its record names, so these
    // two values must match the record's 0x302.
    w_.framebuffer[kAt] = 0x302;
    w_.underlay_picture[0][kAt] = 0x302;
    // Stale content that publication clears.
    host_.pixels[9].kind = 2;
    host_.corners.emplace_back();
  }
  static constexpr std::size_t kAt = 1000;
  DisplayRig rig_;
  // Bound to the machine inside rig_, so rig_ has to stay declared before it: members are
  // initialised in declaration order.
  Wsc& w_ = rig_.wsc();
  emu::UiText host_;
  emu::UiText::Pixel record_;
};

TEST_F(DisplayHostText, VisibleGameTextIsPublishedInTheRequestedColours) {
  w_.framebuffer_rgb(emu::kColorPlain, false, false, false);
  // Starting from the whole record means that all fields other than the two colours must arrive
  // unchanged.
  emu::UiText::Pixel expected = record_;
  expected.colour = rgb(0x33, 0x00, 0x22);
  expected.under = rgb(0x00, 0xFF, 0x44);
  EXPECT_EQ(host_.pixels[kAt], expected);
  EXPECT_EQ(host_.pixels[9], emu::UiText::Pixel{}) << "the record was cleared first";
  EXPECT_TRUE(host_.corners.empty());

  w_.framebuffer_rgb(emu::kColorCorrected, false, false, false);
  // The second call starts again from the 12-bit 0x302, not from the RGB already published: red is
  // 13 × 3 + 2 = 41, green 4 × 2 = 8 and blue 11 × 2 + 3 × 3 = 31.
  EXPECT_EQ(host_.pixels[kAt].colour, rgb(13 * 3 + 2, 0 + 8, 22 + 9));
}

TEST_F(DisplayHostText, CoveredTextIsNotPublished) {
  w_.framebuffer[kAt] = 0x303;  // something of another colour was drawn over the text pixel
  w_.framebuffer_rgb(emu::kColorPlain, false, false, false);
  EXPECT_EQ(host_.pixels[kAt], emu::UiText::Pixel{});
}

TEST_F(DisplayHostText, UnderlayPublishesOnlyMaskedText) {
  w_.framebuffer_rgb(emu::kColorPlain, false, true, false);
  EXPECT_EQ(host_.pixels[kAt].kind, emu::UiText::kInk);
  // The underlay still holds the text's colour, so the mask is all that changes between the two
  // calls.
  w_.text_mask[kAt] = 0;
  w_.framebuffer_rgb(emu::kColorPlain, false, true, false);
  EXPECT_EQ(host_.pixels[kAt].kind, emu::UiText::kNone);
}

// The stale pixel 9 works as a marker: a call that cleared the host record would reset its kind
// from 2. The pixel at kAt is visible text, so its staying empty shows that nothing was published
// either.
TEST_F(DisplayHostText, OtherPicturesAndHostDrawingLeaveTheRecordAlone) {
  w_.framebuffer_rgb(emu::kColorPlain, true, false, false);
  w_.framebuffer_rgb(emu::kColorPlain, false, false, true);
  EXPECT_EQ(host_.pixels[9].kind, 2) << "second picture and picture without screen 2";
  host_.touched = true;
  w_.framebuffer_rgb(emu::kColorPlain, false, false, false);
  EXPECT_EQ(host_.pixels[9].kind, 2) << "the toolkit drew this frame";
  EXPECT_EQ(host_.pixels[kAt].kind, emu::UiText::kNone);
}

// The renderer's own records, end to end: text drawn through cell pixels and partly covered by
// a sprite of another colour is published only where it still shows.
TEST(DisplayHostTextRendered, SpriteOverTextHidesIt) {
  DisplayRig rig(kColour4Packed);
  Wsc& w = rig.wsc();
  // The overlay value 2 in palette 3 gives 0x302, the colour expected below. The sprite draws from
  // a ramp starting at 0x800, so its pixels cannot be mistaken for the text.
  rig.ramp(3, 0x300);
  rig.ramp(8, 0x800);
  rig.solid_tile(2, 1);
  rig.map(1, 0, 0, DisplayRig::entry(0, 3));
  emu::CellPixels cell;
  cell.entry = DisplayRig::entry(0, 3);
  cell.overlay.fill(2);
  w.cell_pixels[static_cast<std::uint16_t>(kMap1)] = cell;
  rig.sprite(0, 2, 0x00, 0, 4);  // covers x 4-7 of the text cell
  rig.port(0x00) = 0x05;
  w.capture_layers(true, false);
  emu::UiText host;
  w.host_text = &host;
  rig.render(0);
  w.framebuffer_rgb(emu::kColorPlain, false, false, false);
  // Pixels 3 and 4 lie on either side of the sprite's left edge, so an error of one pixel in
  // either direction fails.
  EXPECT_EQ(host.pixels[3].kind, emu::UiText::kInk);
  EXPECT_EQ(host.pixels[3].colour, rgb(0x33, 0x00, 0x22));
  EXPECT_EQ(host.pixels[4].kind, emu::UiText::kNone);
}

TEST(DisplayRecords, ClearRestoresDefaultsAndKeepsBarPixels) {
  emu::UiText text;
  ASSERT_EQ(text.pixels.size(), 32256u);
  ASSERT_EQ(text.bars.pixels.size(), 32256u);
  // An empty pixel is not all zeros: its shadow flag is set and its shadow colour is 0x111111.
  // Clearing therefore has to restore defaults, and filling with zeros would not do.
  EXPECT_TRUE(text.pixels[0].shadow);
  EXPECT_EQ(text.pixels[0].shadow_colour, 0x111111u);
  // A record with every field away from its default.
  const emu::UiText::Pixel written{.colour = 2,
                                   .under = 3,
                                   .shadow_colour = 4,
                                   .corner = 5,
                                   .kind = 1,
                                   .shadow = false,
                                   .corner_under = true};
  text.pixels[5] = written;
  text.bars.rects.push_back({1, 2, 3, 4, 0.5f});
  text.bars.pixels[8] = {1, 2, 3, true};
  text.corners.emplace_back();
  text.touched = true;
  // Pixels of the first row, the next, the middle and the last are emptied alike.
  constexpr std::size_t kSpread[] = {224, 20000, 32255};
  for (const std::size_t at : kSpread) {
    text.pixels[at] = written;
    text.bars.pixels[at] = {1, 2, 3, true};
  }
  text.clear();
  EXPECT_EQ(text.pixels[5], emu::UiText::Pixel{});
  EXPECT_TRUE(text.bars.rects.empty());
  // Clearing also resets this flag, which otherwise keeps framebuffer_rgb from publishing the
  // game's text.
  EXPECT_EQ(text.bars.pixels.size(), 32256u);
  EXPECT_EQ(text.bars.pixels[8].bar, 0u);
  for (const std::size_t at : kSpread) {
    SCOPED_TRACE(at);
    EXPECT_EQ(text.pixels[at], emu::UiText::Pixel{});
    EXPECT_EQ(text.bars.pixels[at].bar, 0u);
    EXPECT_FALSE(text.bars.pixels[at].shadow);
  }
  EXPECT_EQ(text.pixels.size(), 32256u);
  EXPECT_TRUE(text.corners.empty());
  EXPECT_FALSE(text.touched);
}

TEST(DisplayRecords, CopiesAreIndependentAndSelfAssignmentKeepsTheRecord) {
  emu::UiText text;
  text.pixels[3].kind = 2;
  text.bars.rects.push_back({1, 2, 3, 4, 0.25f});
  text.touched = true;
  emu::UiText copy = text;
  copy.pixels[3].kind = 1;
  EXPECT_EQ(text.pixels[3].kind, 2);
  EXPECT_EQ(copy.bars.rects.size(), 1u);
  EXPECT_TRUE(copy.touched);
  emu::UiText& same = text;
  // An assignment that emptied its target before copying would lose the record here.
  text = same;
  EXPECT_EQ(text.pixels[3].kind, 2);
  EXPECT_EQ(text.bars.rects.size(), 1u);

  // Assignment carries the bar plane whichever side has bars: onto a bar-less record, and back
  // from one, which leaves the plane at its defaults.
  emu::UiText barred;
  barred.bars.rects.push_back({0, 0, 4, 1, 0.5f});
  barred.bars.pixels[2] = {1, 0x123456, 0x123456, false};
  emu::UiText plain;
  // The entries refer to the records instead of copying them, and their order matters: the target
  // keeps its bar from the first round, so the second shows that assigning a bar-less record
  // removes it.
  const struct {
    const char* name;
    const emu::UiText& from;
    std::uint32_t bar;
  } kAssignments[] = {{"a record with a bar", barred, 1u}, {"a record without", plain, 0u}};
  emu::UiText target;
  for (const auto& c : kAssignments) {
    SCOPED_TRACE(c.name);
    target = c.from;
    EXPECT_EQ(target.bars.pixels[2].bar, c.bar);
    EXPECT_EQ(target.bars.rects.size(), c.from.bars.rects.size());
  }

  emu::UiFill fill;
  EXPECT_EQ(fill.owner.size(), 32256u);
  EXPECT_EQ(fill.colour.size(), 32256u);
  EXPECT_EQ(fill.backing.size(), 32256u);
  EXPECT_TRUE(fill.windows.empty());
}

// The timing switch is read once per process; ctest runs each test in its own process.
TEST(DisplayCpuScope, SlowScopePrintsItsCostWhenTimingIsOn) {
  ScopedEnv timing("TAMROK_GPU_CPU_TIMING", "1");
  // If something in this process has already read the switch, setting the variable has no effect,
  // so the test is skipped instead of failing.
  if (!CpuScope::enabled()) GTEST_SKIP() << "the switch was read before this test set it";
  testing::internal::CaptureStderr();
  { CpuScope fast("fast", 7); }
  {
    // The inner braces end the scope before stderr is collected. The sleep lasts at least 2 ms,
    // enough for this scope to be reported, while the empty one before it must stay silent.
    CpuScope slow("slow part", 42);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("fast"), std::string::npos) << err;
  // A match at position 0 means the output begins with the slow scope's line, with nothing printed
  // ahead of it.
  EXPECT_EQ(err.rfind("GPU CPU slow part t=", 0), 0u) << err;
  EXPECT_NE(err.find(" ms frame=42\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace tamrok::test
