// The notices' places: the fast-forward indicator first under the picture's top-right corner,
// the encounters notice below it with its fade, its lettering shrinking with the Enhanced level.

#include "app/shell/notices.h"

#include <gtest/gtest.h>

#include "ui/skin.h"

namespace tamrok::app {
namespace {

constexpr SDL_FRect kGame = {100, 50, 672, 432};  // scale 3
constexpr float kScale = 3;
constexpr std::uint64_t kMs = 1'000'000;

// The deadline itself counts as over: with encounters_until equal to now, the notice is already
// gone.
TEST(Notices, NothingShowsWithoutFastForwardOrARecentEncountersKey) {
  NoticeInputs in;
  in.now = 5000 * kMs;
  in.encounters_until = 5000 * kMs;  // ended just now
  const NoticeLayout layout = lay_out_notices(in, kGame, kScale);
  EXPECT_FALSE(layout.indicator);
  EXPECT_TRUE(layout.boxes.empty());
}

// The notice stays opaque until 400 ms are left, then fades in proportion: 400 ms still gives 1.0,
// and 100 ms gives 100 / 400 = 0.25.
TEST(Notices, TheEncountersNoticeFadesOverItsLastFourTenths) {
  struct Case {
    std::uint64_t left_ms;
    bool off;
    float alpha;
    const char* text;
  };
  const Case cases[] = {
      {2000, true, 1.0f, "Encounters Off"},
      {400, false, 1.0f, "Encounters On"},
      {100, true, 0.25f, "Encounters Off"},
  };
  for (const Case& c : cases) {
    NoticeInputs in;
    in.now = 10'000 * kMs;
    in.encounters_until = in.now + c.left_ms * kMs;
    in.encounters_off = c.off;
    const NoticeLayout layout = lay_out_notices(in, kGame, kScale);
    ASSERT_EQ(layout.boxes.size(), 1u) << c.left_ms << " ms left";
    const NoticeBox& box = layout.boxes[0];
    EXPECT_EQ(box.text, c.text);
    EXPECT_FLOAT_EQ(box.alpha, c.alpha) << c.left_ms << " ms left";
    // Right-aligned 3 pixels inside the picture, 3 pixels down, 12 pixels high at scale 3.
    const float width = ui::Skin::text_width(c.text, 1) + 4;
    EXPECT_FLOAT_EQ(box.box.x + box.box.w, kGame.x + kGame.w - 3 * kScale);
    // The width is measured at scale 1, with 4 pixels added to the text, and only then multiplied
    // by 3, so the box grows with its lettering.
    EXPECT_FLOAT_EQ(box.box.w, kScale * width);
    EXPECT_FLOAT_EQ(box.box.y, kGame.y + 3 * kScale);
    EXPECT_FLOAT_EQ(box.box.h, 12 * kScale);
  }
}

TEST(Notices, TheIndicatorComesFirstAndTheEnhancedLevelHalvesTheBoxes) {
  NoticeInputs in;
  in.now = 1000 * kMs;
  in.encounters_until = 2000 * kMs;
  in.fast_forward = true;
  in.enhanced_weight = 1.0f;
  const NoticeLayout layout = lay_out_notices(in, kGame, kScale);
  ASSERT_TRUE(layout.indicator);
  // The left edge is 772 - 51 = 721 and the width 42, so the right edge falls at 763, the same
  // 3-pixel margin the encounters notice keeps. The full Enhanced weight does not shrink the
  // indicator.
  EXPECT_FLOAT_EQ(layout.indicator_rect.x, kGame.x + kGame.w - 17 * kScale);
  EXPECT_FLOAT_EQ(layout.indicator_rect.y, kGame.y + 3 * kScale);
  EXPECT_FLOAT_EQ(layout.indicator_rect.w, 14 * kScale);
  EXPECT_FLOAT_EQ(layout.indicator_rect.h, 12 * kScale);
  ASSERT_EQ(layout.boxes.size(), 1u);
  const NoticeBox& box = layout.boxes[0];
  EXPECT_FLOAT_EQ(box.scale, kScale / 2);
  // The offset uses the full scale although the box is halved: 50 + 9 + 42 = 101. The indicator
  // ends at 59 + 36 = 95, which leaves a gap of 6, or 2 pixels at scale 3.
  EXPECT_FLOAT_EQ(box.box.y, kGame.y + 3 * kScale + 14 * kScale) << "below the indicator";
  // Twelve pixels at the halved scale of 1.5 give 18, the same as 6 at scale 3.
  EXPECT_FLOAT_EQ(box.box.h, 6 * kScale);
}

}  // namespace
}  // namespace tamrok::app
