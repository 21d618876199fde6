// The battle-effect capture on the fixture's effect player: frame counts and sheets, the line
// records a scroll, a recolouring and a window leave, the sprites, which action runs an effect,
// and the two faults that end the extraction.

#include "game/gb/effect_capture.h"

#include <gtest/gtest.h>

#include "gb_cartridge.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

using test::EffectParams;

constexpr std::uint8_t kRecolour = 1, kRedSprite = 2, kRedBackground = 4, kActionScroll = 8,
                       kWindow = 16;

class GbEffectCapture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::uint8_t> rom = test::gb_base_cartridge();
    test::set_effect(rom, 1, {});                              // returns in its first frame
    test::set_effect(rom, 2, {5, 0, kRecolour, 8});            // nine frames, sprites
    test::set_effect(rom, 3, {0, 8, 0, 1});                    // scrolled up by 8
    test::set_effect(rom, 4, {0, 0, kWindow | kRecolour, 0});  // two pattern pixels a line
    test::set_effect(rom, 5, {0, 0, kActionScroll, 0});        // scrolled by its action
    test::set_action(rom, 5, 0x80, 1);
    test::set_action(rom, 6, 0x81, 2);
    test::set_action(rom, 20, 0xC0, 3);
    test::set_action(rom, 30, 0x80, 4);
    test::set_action(rom, 12, 0x80, 5);
    test::set_action(rom, 9, 0x80, 5);
    test::set_action(rom, 40, 0x7F, 6);  // no bit 7: listed, not captured
    test::set_action(rom, 41, 0x80, 0);  // effect 0: none
    // Scrolled by 128: 32 pattern pixels a line at each end of the canvas, one half shifted by
    // 128 and the other by -128.
    test::set_effect(rom, 8, {128, 0, 0, 0});
    test::set_action(rom, 50, 0x80, 8);
    test::SessionLog log;
    testing::internal::CaptureStderr();
    files_ = new GbFiles(extract_gb_battle_effects(rom, [](float p) { progress_.push_back(p); }));
    stderr_ = testing::internal::GetCapturedStderr();
    log_ = log.text();
  }
  static void TearDownTestSuite() { delete files_; }

  static std::string rows() { return test::text_of((*files_)["gb/effect_rows.csv"]); }

  static GbFiles* files_;
  static std::vector<float> progress_;
  static std::string stderr_;
  static std::string log_;
};
GbFiles* GbEffectCapture::files_ = nullptr;
std::vector<float> GbEffectCapture::progress_;
std::string GbEffectCapture::stderr_;
std::string GbEffectCapture::log_;

TEST_F(GbEffectCapture, ActionsAreListedAndEachFlaggedEffectCapturedOnce) {
  const std::string actions = test::text_of((*files_)["gb/effect_actions.csv"]);
  EXPECT_EQ(actions.substr(0, 38), "action,effect,flags\n0,0,0\n1,0,0\n2,0,0\n");
  EXPECT_EQ(std::count(actions.begin(), actions.end(), '\n'), 257);
  for (const char* row :
       {"\n5,1,128\n", "\n6,2,129\n", "\n9,5,128\n", "\n40,6,127\n", "\n41,0,128\n"}) {
    EXPECT_NE(actions.find(row), std::string::npos) << row;
  }
  std::vector<std::string> names;
  for (const auto& entry : *files_) names.push_back(entry.first);
  EXPECT_EQ(names,
            (std::vector<std::string>{"gb/effect_1.png", "gb/effect_2.png", "gb/effect_3.png",
                                      "gb/effect_4.png", "gb/effect_5.png", "gb/effect_8.png",
                                      "gb/effect_actions.csv", "gb/effect_rows.csv"}));
  // Each effect's length on the handheld is for whoever checks an extraction: the log has it,
  // a player's terminal does not.
  EXPECT_NE(log_.find("GB effect 01: 1 original frames\nGB effect 02: 9 original frames\n"
                      "GB effect 03: 2 original frames\nGB effect 04: 1 original frames\n"
                      "GB effect 05: 1 original frames\nGB effect 08: 1 original frames\n"),
            std::string::npos)
      << log_;
  EXPECT_EQ(stderr_, "");
  // The warm-up's 80 reports up to 0.6, then one before each of the six effects.
  ASSERT_EQ(progress_.size(), 86u);
  EXPECT_FLOAT_EQ(progress_.front(), 0.0075f);
  EXPECT_FLOAT_EQ(progress_[79], 0.6f);
  EXPECT_FLOAT_EQ(progress_.back(), 0.6f + 0.4f * 5 / 6);
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
}

TEST_F(GbEffectCapture, LineRecordsFollowScrollRecolouringAndWindow) {
  std::string expected = "effect,frame,first,last,dx,dy,fill,c0,c1,c2,c3\n";
  expected += "1,0,0,63,0,0,-1,0,1,2,3\n";
  for (int f = 0; f < 9; ++f) expected += "2," + std::to_string(f) + ",0,63,5,0,-1,3,3,0,1\n";
  for (int f = 0; f < 2; ++f) {
    // Map rows past the pattern show screen 1, whose pixel at x = 191 is black.
    expected += "3," + std::to_string(f) + ",0,55,0,8,-1,0,1,2,3\n";
    expected += "3," + std::to_string(f) + ",56,63,0,0,3,0,1,2,3\n";
  }
  // Only pattern values 2 and 3 show through the window; 0 and 1 keep their own greys.
  expected += "4,0,0,63,0,0,-1,0,1,0,1\n";
  // Run as action 9, the lower of the two that name it.
  expected += "5,0,0,54,0,9,-1,0,1,2,3\n5,0,55,63,0,0,3,0,1,2,3\n";
  // Two pairs of equal count: the lower dx wins.
  expected += "8,0,0,63,-128,0,-1,0,1,2,3\n";
  EXPECT_EQ(rows(), expected);
}

TEST_F(GbEffectCapture, SheetsHoldEightFramesARowAndTheSpritesInGrey) {
  const IndexedImage one = test::decode_sheet((*files_)["gb/effect_1.png"]);
  EXPECT_EQ(one.width, 1792);
  EXPECT_EQ(one.height, 64);
  EXPECT_EQ(std::count(one.pixels.begin(), one.pixels.end(), 0), 1792 * 64);
  EXPECT_EQ(test::png_palette((*files_)["gb/effect_1.png"]),
            (std::vector<std::uint32_t>{0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000}));
  const IndexedImage nine = test::decode_sheet((*files_)["gb/effect_2.png"]);
  ASSERT_EQ(nine.width, 1792);
  ASSERT_EQ(nine.height, 128);
  // The sprite set in frame 0 is latched at its vertical blank and shows from frame 1 on: tile
  // values 0, 0, 2, 2, 1, 1, 3, 3 a row in white, dark grey and black.
  const std::uint8_t row[8] = {0, 0, 3, 3, 1, 1, 4, 4};
  for (int f = 0; f < 16; ++f) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 224; ++x) {
        const bool sprite = f >= 1 && f < 9 && x >= 40 && x < 48 && y >= 10 && y < 18;
        ASSERT_EQ(
            nine.pixels[static_cast<std::size_t>((64 * (f / 8) + y) * 1792 + 224 * (f % 8) + x)],
            sprite ? row[x - 40] : 0)
            << "frame " << f << " pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(GbEffectCaptureFaults, AColourOutsideTheGreysOrARoutineThatNeverReturnsEndsTheCapture) {
  struct Case {
    EffectParams params;
    const char* error;
  };
  const Case cases[] = {
      {{0, 0, kRedSprite, 3}, "RIVIRUDOZ effect produced a non-GB color"},
      {{0, 0, kRedBackground, 0}, "RIVIRUDOZ effect produced a non-GB color"},
      {{0, 0, 0, 0xFF}, "RIVIRUDOZ effect extraction exceeded its frame bound"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> rom = test::gb_base_cartridge();
    test::set_effect(rom, 7, c.params);
    test::set_action(rom, 1, 0x80, 7);
    try {
      extract_gb_battle_effects(rom, {});
      ADD_FAILURE() << "no error, expected " << c.error;
    } catch (const GbExtractError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace tamrok::game
