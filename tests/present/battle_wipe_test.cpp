/*
 * Checks the battle wipe by reading back where each column of its snapshot lands. The snapshot
 * holds its own column numbers, so a canvas pixel of 5 shows snapshot column 5. SetUp fills the
 * snapshot and then greys the canvas; a test sets up the fake capture, calls draw and reads
 * pixels, and grey means nothing was drawn there.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "present/battle_wipe.h"
#include "present/software_canvas.h"

namespace tamrok::app {
namespace {

// A capture of one frame laid out as the machine keeps it: line flags, port copies and one
// record per pixel of which only the flag byte matters here.
struct FakeCapture {
  static constexpr std::size_t kRecord = 14;
  static constexpr std::size_t kFlagByte = 9;
  std::array<std::uint8_t, 144> valid{};
  std::array<std::uint8_t, 144 * 24> ports{};
  std::vector<std::uint8_t> screen2 = std::vector<std::uint8_t>(224 * 144 * kRecord, 0);

  WipeLayers layers() const {
    return {valid.data(), ports.data(), 24, screen2.data() + kFlagByte, kRecord};
  }
  void cover(int line, int column) { screen2[(line * 224 + column) * kRecord + kFlagByte] = 0x11; }
};

class BattleWipeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(canvas.ok()) << SDL_GetError();
    // The snapshot: the 224x144 picture of column numbers, taken at scale 1.
    std::vector<std::uint32_t> columns(224 * 144);
    for (int i = 0; i < 224 * 144; ++i) columns[i] = static_cast<std::uint32_t>(i % 224);
    SDL_Texture* picture = canvas.texture(columns, 224, 144);
    ASSERT_TRUE(wipe.begin(canvas.renderer(), 224, 144, 7, 3, {0, 0, 224, 144}));
    // After begin, drawing goes to the snapshot, so this copy fills it. The previous target must
    // be restored before the clear, or the grey would overwrite the snapshot.
    SDL_RenderTexture(canvas.renderer(), picture, nullptr, nullptr);
    SDL_SetRenderTarget(canvas.renderer(), wipe.previous_target());
    SDL_DestroyTexture(picture);
    canvas.clear(0xAA, 0xAA, 0xAA);
  }

  test::SoftwareCanvas canvas{224, 144};
  BattleWipe wipe;
  FakeCapture capture;
};

TEST_F(BattleWipeTest, RedrawsCapturedLinesDisplacedByTheirScroll) {
  EXPECT_EQ(wipe.generation(), 7u);
  EXPECT_EQ(wipe.map(), 3);
  capture.valid[0] = 1;
  capture.valid[1] = 1;
  capture.ports[0 * 24 + 0x10] = 5;                              // line 0 scrolled 5 right
  capture.ports[1 * 24 + 0x10] = static_cast<std::uint8_t>(-3);  // line 1 scrolled 3 left
  capture.cover(1, 100);
  wipe.draw(canvas.renderer(), capture.layers(), {0, 0, 224, 144}, 1);
  EXPECT_EQ(canvas.pixel(0, 0), 5u);
  EXPECT_EQ(canvas.pixel(218, 0), 223u);
  EXPECT_EQ(canvas.pixel(219, 0), 0u) << "a run does not wrap: column 224 is column 0";
  EXPECT_EQ(canvas.pixel(0, 1), 221u);
  EXPECT_EQ(canvas.pixel(99, 1), 96u);
  EXPECT_EQ(canvas.pixel(100, 1), 0xAAAAAAu) << "screen 2's window covers column 100";
  EXPECT_EQ(canvas.pixel(101, 1), 98u);
  EXPECT_EQ(canvas.pixel(50, 2), 0xAAAAAAu) << "a line that was not captured is not drawn";
}

TEST_F(BattleWipeTest, DrawsNothingAtAlphaZeroOrWithoutCapture) {
  capture.valid.fill(1);
  // Each call has just one reason to draw nothing: a full capture at alpha 0, then alpha 1 with
  // null layers.
  wipe.draw(canvas.renderer(), capture.layers(), {0, 0, 224, 144}, 0);
  wipe.draw(canvas.renderer(), WipeLayers{}, {0, 0, 224, 144}, 1);
  EXPECT_EQ(canvas.pixel(10, 10), 0xAAAAAAu);
}

}  // namespace
}  // namespace tamrok::app
